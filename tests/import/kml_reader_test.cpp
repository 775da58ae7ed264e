// The KML reader over small documents: what each kind of placemark gives,
// and what is skipped with which warning.

#include <gtest/gtest.h>

#include "database/datapacket/error.h"
#include "import/kml_reader.h"
#include "import_fixture.h"

namespace waybook {
namespace {

// Small documents go through ReadKml and the outcome is compared as text. Cases() builds the
// table, with Kml() putting the common frame, including the gx namespace, around a body and
// Point() writing short points. ReadsEachKindOfPlacemark compares the marks with an exact dump, so
// names, order and points all count, while a warning is matched by pieces of its text and by the
// number of warnings. RejectsWhatIsNoKml takes the documents that must end in an Error and give no
// result at all.
std::string Kml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
         "xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document>" +
         body + "</Document></kml>\n";
}

// Longitude and latitude are both n, so Point(7) is dumped as "7 7"; n has to stay within 90 to be
// a valid latitude.
std::string Point(int n) {
  return "<Point><coordinates>" + std::to_string(n) + "," + std::to_string(n) +
         "</coordinates></Point>";
}

// One row of the table. A bad object inside a readable document belongs here, as it costs a
// warning and the rest is still read; a document that cannot be read at all belongs in
// RejectsWhatIsNoKml.
struct KmlCase {
  // Shown by SCOPED_TRACE when the row fails, so it should state the rule that the row is there
  // for.
  const char* what;
  // The full document, frame included. Two rows write it out without Kml(), because they need
  // their own XML declaration or document type.
  std::string document;
  // One line a mark, in document order. Parts are numbered only when several of them make marks,
  // and then by the marks made: of the three tracks of "T" the second is bad, which leaves "T (1)"
  // and "T (2)", while "half" and "U" keep one good part each and so their bare names. Nested
  // multi-geometries count through, so the line inside the inner one is "M (2)".
  std::string marks;                               // Describe() of the result
  // The pieces of one inner list must all stand in the same warning, and there must be as many
  // lists as warnings. A part is numbered here by its place in the placemark, not by the marks
  // made, so the bad track of "T" is "part 2" although a mark "T (2)" exists. A placemark without
  // a name is called by its position: the one with "inf" is the seventh, hence "placemark 7".
  std::vector<std::vector<std::string>> warnings;  // pieces of each expected warning
};

// Some rows rest on counts. In the row on lost marks, the first placemark has 6 such letters in
// its name and 10 in its description; the second adds a "u" with a combining mark, composed to "ü"
// first, and a lone accent that vanishes, which makes 18. Its "и" with a breve composes to "й",
// which Windows-1251 has, and is not counted. In "Привет 漢字?" only two characters are replaced, as
// the third question mark was there before. Expanding "&c;" would give 10 x 10 x 10 = 1000
// letters, but the name stays "&c;".
std::vector<KmlCase> Cases() {
  // Rules that several rows share: an icon is reduced to the decoded last part of its path, a
  // placemark's own style wins over its styleUrl, a style map counts by its "normal" pair, and a
  // style in another document gives no icon and no warning. An open ring gets its first point
  // again, so three points become four, but a closed one gets no fifth. A description loses the
  // white space around it, whereas a name keeps it, with a line break turned into a space.
  // Altitudes are dropped.
  return {
      {"a point at any depth, name and CDATA description with entities",
       Kml("<Folder><Folder><Placemark><name>Tom &amp; Jerry</name><description>\n  "
           "<![CDATA[<b>bold</b> &amp; more]]>\n</description>"
           "<Point><coordinates> 30.5,50.25,0 "
           "</coordinates></Point></Placemark></Folder></Folder>"),
       "Tom & Jerry | <b>bold</b> &amp; more |  | 30.5 50.25\n",
       {}},
      {"text description: entities decoded, line breaks kept",
       Kml("<Placemark><name>A</name><description>a &lt; b&#10;c</description>"
           "<Point><coordinates>1,2</coordinates></Point></Placemark>"),
       "A | a < b\\nc |  | 1 2\n",
       {}},
      {"line string, coordinates separated by any white space",
       Kml("<Placemark><name>L</name><LineString><coordinates>1,2,3\n\t4,5,6\r\n  7,8"
           "</coordinates></LineString></Placemark>"),
       "L |  |  | 1 2, 4 5, 7 8\n",
       {}},
      {"an open linear ring is closed",
       Kml("<Placemark><name>R</name><LinearRing><coordinates>0,0 1,0 1,1</coordinates>"
           "</LinearRing></Placemark>"),
       "R |  |  | 0 0, 1 0, 1 1, 0 0\n",
       {}},
      {"polygon: outer boundary kept with its closing point, inner dropped",
       Kml("<Placemark><name>P</name><Polygon><outerBoundaryIs><LinearRing><coordinates>"
           "0,0 4,0 4,4 0,0</coordinates></LinearRing></outerBoundaryIs><innerBoundaryIs>"
           "<LinearRing><coordinates>1,1 2,1 2,2 1,1</coordinates></LinearRing>"
           "</innerBoundaryIs></Polygon></Placemark>"),
       "P |  |  | 0 0, 4 0, 4 4, 0 0\n",
       {{"t.kml", "placemark \"P\"", "inner boundaries"}}},
      {"multi-geometry: each part a mark named \"name (n)\", nested ones too",
       Kml("<Placemark><name>M</name><description>d</description><MultiGeometry>"
           "<Point><coordinates>1,1</coordinates></Point><MultiGeometry><LineString>"
           "<coordinates>2,2 3,3</coordinates></LineString></MultiGeometry></MultiGeometry>"
           "</Placemark>"),
       "M (1) | d |  | 1 1\nM (2) | d |  | 2 2, 3 3\n",
       {}},
      {"icons: own style, shared style, style map, icon path of our own KML",
       Kml("<Style id=\"s\"><IconStyle><Icon><href>http://x.org/i/shared.png</href></Icon>"
           "</IconStyle></Style><StyleMap id=\"m\"><Pair><key>highlight</key><styleUrl>#h"
           "</styleUrl></Pair><Pair><key>normal</key><styleUrl>#s</styleUrl></Pair></StyleMap>"
           "<Style id=\"h\"><IconStyle><Icon><href>big.png</href></Icon></IconStyle></Style>"
           "<Placemark><name>own</name><styleUrl>#s</styleUrl><Style><IconStyle><Icon><href>"
           "C:\\Tools\\MarksIcons\\camp%20site.png</href></Icon></IconStyle></Style>"
           "<Point><coordinates>1,1</coordinates></Point></Placemark>"
           "<Placemark><name>shared</name><styleUrl>#s</styleUrl>"
           "<Point><coordinates>2,2</coordinates></Point></Placemark>"
           "<Placemark><name>mapped</name><styleUrl>#m</styleUrl>"
           "<Point><coordinates>3,3</coordinates></Point></Placemark>"
           "<Placemark><name>elsewhere</name><styleUrl>other.kml#s</styleUrl>"
           "<Point><coordinates>4,4</coordinates></Point></Placemark>"),
       "own |  | camp site.png | 1 1\nshared |  | shared.png | 2 2\nmapped |  | shared.png | 3 3\n"
       "elsewhere |  |  | 4 4\n",
       {}},
      {"an icon name longer than a mark holds",
       Kml("<Placemark><name>I</name><Style><IconStyle><Icon><href>a-very-long-icon-name.png"
           "</href></Icon></IconStyle></Style><Point><coordinates>1,1</coordinates></Point>"
           "</Placemark>"),
       "I |  |  | 1 1\n",
       {{"t.kml", "a-very-long-icon-name.png", "longer than 20"}}},
      {"Cyrillic kept, a character without a Windows-1251 form becomes ?",
       Kml("<Placemark><name>Привет 漢字?</name><Point><coordinates>1,1</coordinates></Point>"
           "</Placemark>"),
       "Привет ??? |  |  | 1 1\n",
       {{"t.kml", "2 characters", "\"?\""}}},
      {"bad objects are skipped, naming file and object; the others stay",
       Kml("<Placemark><name>ok</name><Point><coordinates>1,1</coordinates></Point></Placemark>"
           "<Placemark><name>nan</name><Point><coordinates>x,1</coordinates></Point></Placemark>"
           "<Placemark><name>far</name><Point><coordinates>181,1</coordinates></Point></Placemark>"
           "<Placemark><name>pole</name><LineString><coordinates>1,1 1,-90.5</coordinates>"
           "</LineString></Placemark>"
           "<Placemark><name>empty</name><LineString><coordinates> </coordinates></LineString>"
           "</Placemark>"
           "<Placemark><name>lonely</name><Point><coordinates>5</coordinates></Point></Placemark>"
           "<Placemark><Point><coordinates>inf,1</coordinates></Point></Placemark>"
           "<Placemark><name>none</name></Placemark>"
           "<Placemark><name>half</name><MultiGeometry><Point><coordinates>1,1</coordinates>"
           "</Point><Point><coordinates>1,nan</coordinates></Point></MultiGeometry></Placemark>"),
       "ok |  |  | 1 1\nhalf |  |  | 1 1\n",
       {{"t.kml", "placemark \"nan\"", "not a number", "skipped"},
        {"t.kml", "placemark \"far\"", "longitude outside"},
        {"t.kml", "placemark \"pole\"", "latitude outside"},
        {"t.kml", "placemark \"empty\"", "empty geometry"},
        {"t.kml", "placemark \"lonely\"", "no latitude"},
        {"t.kml", "placemark 7", "not a number"},
        {"t.kml", "placemark \"none\"", "no geometry"},
        {"t.kml", "placemark \"half\" part 2", "not a number"}}},
      {"gx:Track and KML 2.3 Track: a path of the coord points; times and the rest left out",
       Kml("<Placemark><name>Ride</name><gx:Track><when>2024-05-01T07:00:00Z</when>"
           "<when>2024-05-01T07:00:05Z</when><gx:coord>13.4 52.5 40</gx:coord>"
           "<gx:coord>\n13.5\t52.625 </gx:coord><gx:angles>0 0 0</gx:angles><Model><Link><href>"
           "m.dae</href></Link></Model></gx:Track></Placemark>"
           "<Placemark><name>Walk</name><Track><coord>1 2 3</coord><coord>2 3</coord>"
           "<ExtendedData><SchemaData schemaUrl=\"#s\"><SimpleArrayData name=\"speed\"><value>5"
           "</value><value>6</value></SimpleArrayData></SchemaData></ExtendedData></Track>"
           "</Placemark>"),
       "Ride |  |  | 13.4 52.5, 13.5 52.625\nWalk |  |  | 1 2, 2 3\n",
       {}},
      {"MultiTrack: a mark a track, named \"name (n)\" when there are several",
       Kml("<Placemark><name>Day</name><description>d</description><gx:MultiTrack>"
           "<altitudeMode>absolute</altitudeMode><gx:interpolate>1</gx:interpolate><gx:Track>"
           "<gx:coord>1 1</gx:coord><gx:coord>2 2</gx:coord></gx:Track><gx:Track><gx:coord>3 3"
           "</gx:coord></gx:Track></gx:MultiTrack></Placemark>"
           "<Placemark><name>Alone</name><MultiTrack><Track><coord>5 5</coord><coord>6 6</coord>"
           "</Track></MultiTrack></Placemark>"
           "<Placemark><name>Mixed</name><MultiGeometry>" +
           Point(7) + "<gx:Track><gx:coord>8 8</gx:coord></gx:Track></MultiGeometry></Placemark>"),
       "Day (1) | d |  | 1 1, 2 2\nDay (2) | d |  | 3 3\nAlone |  |  | 5 5, 6 6\n"
       "Mixed (1) |  |  | 7 7\nMixed (2) |  |  | 8 8\n",
       {}},
      {"empty coord entries (a tracker's pauses) are passed over, the other points kept",
       Kml("<Placemark><name>Paused</name><gx:Track><when>2024-05-01T07:00:00Z</when><when/>"
           "<when>2024-05-01T07:00:09Z</when><gx:coord>1 1 5</gx:coord><gx:coord/>"
           "<gx:coord> </gx:coord><gx:coord>2 2 5</gx:coord></gx:Track></Placemark>"
           "<Placemark><name>Still</name><Track><coord></coord><coord>3 3</coord></Track>"
           "</Placemark>"
           "<Placemark><name>Blank</name><gx:Track><gx:coord/></gx:Track></Placemark>"),
       "Paused |  |  | 1 1, 2 2\nStill |  |  | 3 3\n",
       {{"t.kml", "placemark \"Blank\"", "empty geometry"}}},
      {"bad tracks are skipped; only the parts that make marks are numbered",
       Kml("<Placemark><name>T</name><gx:MultiTrack><gx:Track><gx:coord>1 1</gx:coord>"
           "</gx:Track><gx:Track><gx:coord>1</gx:coord></gx:Track><gx:Track><gx:coord>2 2"
           "</gx:coord></gx:Track></gx:MultiTrack></Placemark>"
           "<Placemark><name>U</name><gx:MultiTrack><gx:Track><gx:coord>1 1</gx:coord></gx:Track>"
           "<gx:Track><when>2024-05-01T07:00:00Z</when></gx:Track></gx:MultiTrack></Placemark>"
           "<Placemark><name>V</name><gx:Track><gx:coord>x 1</gx:coord></gx:Track></Placemark>"
           "<Placemark><name>W</name><Track><coord>1 91</coord></Track></Placemark>"
           "<Placemark><name>S</name><Model><Location><longitude>1</longitude><latitude>2"
           "</latitude></Location></Model></Placemark>"
           "<Placemark><name>G</name><MultiGeometry><LineString><coordinates>1,1 2,x</coordinates>"
           "</LineString>" +
           Point(3) + Point(4) + "</MultiGeometry></Placemark>"),
       "T (1) |  |  | 1 1\nT (2) |  |  | 2 2\nU |  |  | 1 1\nG (1) |  |  | 3 3\nG (2) |  |  | 4 "
       "4\n",
       {{"t.kml", "placemark \"T\" part 2", "\"1\" has no latitude", "skipped"},
        {"t.kml", "placemark \"U\" part 2", "empty geometry"},
        {"t.kml", "placemark \"V\"", "\"x 1\" is not a number"},
        {"t.kml", "placemark \"W\"", "latitude outside"},
        {"t.kml", "placemark \"S\"", "Model is not supported"},
        {"t.kml", "placemark \"S\"", "no geometry"},
        {"t.kml", "placemark \"G\" part 1", "not a number"}}},
      {"a description holding markup keeps it as written, white space between elements too",
       Kml("<Placemark><name>C</name><description>Description<br/><i>Interesting</i> <b>&amp;"
           "</b> old &lt;x&gt;</description>" +
           Point(1) +
           "</Placemark><Placemark><name>X</name><description>\n  <div "
           "xmlns=\"http://www.w3.org/1999/xhtml\"><p class='a&quot;b'>Open <b>daily</b>\n"
           "<![CDATA[<u>&</u>]]></p><img src=\"a.png\" /></div>\n</description>" +
           Point(2) +
           "</Placemark><Placemark><name>\n Y </name><description>plain &lt;b&gt; text"
           "</description>" +
           Point(3) +
           "</Placemark><Placemark><name>Z</name><description>\n <![CDATA[<b>bold</b>]]>\n"
           "</description>" +
           Point(4) + "</Placemark>"),
       "C | Description<br/><i>Interesting</i> <b>&amp;</b> old &lt;x&gt; |  | 1 1\n"
       "X | <div xmlns=\"http://www.w3.org/1999/xhtml\"><p class=\"a&quot;b\">Open <b>daily</b>"
       "\\n<u>&</u></p><img src=\"a.png\"/></div> |  | 2 2\n"
       "  Y  | plain <b> text |  | 3 3\nZ | <b>bold</b> |  | 4 4\n",
       {}},
      {"letters Windows-1251 lacks lose their marks, composed first; the rest become ?",
       Kml("<Placemark><name>Münster šđčćž</name><description>Straße Ærø Łódź ﬁx ｘ Hà Nội"
           "</description>" +
           Point(1) + "</Placemark><Placemark><name>Mu\u0308nster и\u0306 ё \u0301</name>" +
           Point(2) + "</Placemark><Placemark><name>漢字 ½</name>" + Point(3) + "</Placemark>"),
       "Munster sdccz | Strasse AEro Lodz fix x Ha Noi |  | 1 1\nMunster й ё  |  |  | 2 2\n"
       "?? ? |  |  | 3 3\n",
       {{"t.kml", "18 characters have no Windows-1251 form and were stored without their marks",
         "(\"ü\" as \"u\")"},
        {"t.kml", "3 characters have no Windows-1251 form and became \"?\""}}},
      {"entities of a document type declaration are not expanded",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE kml [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
       "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n"
       "<kml><Placemark><name>&c;</name><Point><coordinates>1,1</coordinates></Point>"
       "</Placemark></kml>",
       "&c; |  |  | 1 1\n",
       {{"t.kml", "document type declaration", "not expanded"}}},
      {"a document declared Windows-1251",
       "<?xml version=\"1.0\" encoding=\"windows-1251\"?><kml><Placemark><name>\xCF\xF0\xE8"
       "</name><description>&#1046;&#8364;&#26666;</description>"
       "<Point><coordinates>1,1</coordinates></Point></Placemark></kml>",
       "При | Ж€? |  | 1 1\n",
       {{"t.kml", "1 character has"}}},
  };
}

// The checks are EXPECTs, so a row that fails in one respect still shows the others, and the rows
// after it run as well.
TEST(KmlReader, ReadsEachKindOfPlacemark) {
  // The vector that Cases() returns lives until the loop ends, so the reference stays valid.
  for (const KmlCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    // The second argument is the name that messages use for the document; the warning lists above
    // start with it, which checks that a user importing several files can tell which one is meant.
    const TImportResult result = ReadKml(c.document, "t.kml");
    // Describe() turns the Windows-1251 texts of the marks into UTF-8, so the expected lines can
    // be plain literals. A line break in a description shows as a backslash and "n", which keeps
    // one mark on one line.
    EXPECT_EQ(test::Describe(result.Marks), c.marks);
    // HasWarning below finds only what is missing; a surplus warning shows up in this count. The
    // row with the placemarks T to G expects seven, two of them for "S", whose Model is
    // unsupported and which then has no geometry left.
    EXPECT_EQ(result.Warnings.size(), c.warnings.size());
    for (const auto& pieces : c.warnings) {
      // The last piece is printed because it is the most telling one, the first being the file
      // name. Reading it needs a list with at least one piece.
      EXPECT_TRUE(test::HasWarning(result.Warnings, pieces))
          << pieces[pieces.size() - 1] << "\n"
          << testing::PrintToString(result.Warnings);
    }
  }
}

// Here the whole document is refused by an exception, since there are no marks that could be kept.
TEST(KmlReader, RejectsWhatIsNoKml) {
  // An empty file is an error too, not an import of nothing. The cut at 80 bytes falls inside the
  // start tag of the kml element, so the document ends in the middle of a tag. The last row is
  // well-formed XML and fails only for its root element, which is why its message differs.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "not a well-formed XML document"},
      {"just text", "not a well-formed XML document"},
      {Kml("<Placemark><name>cut").substr(0, 80), "not a well-formed XML document"},
      {"<gpx><wpt lat=\"1\" lon=\"1\"/></gpx>", "not a KML document"},
  };
  for (const auto& [document, message] : cases) {
    SCOPED_TRACE(document);
    // Only Error is caught; an exception of another type leaves the loop and fails the test.
    try {
      ReadKml(document, "t.kml");
      // Reached only when ReadKml returns. ADD_FAILURE records the failure without throwing or
      // returning, so the remaining documents are still tried.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      // The file name has to come first, followed by a colon; the reason may stand anywhere after
      // it, so the next check searches for it.
      EXPECT_TRUE(std::string(e.what()).starts_with("t.kml: ")) << e.what();
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace waybook
