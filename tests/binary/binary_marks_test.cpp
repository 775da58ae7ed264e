// A marks project stored in the binary form opens in the two configured
// tables and saves exactly as its XML twin does.

#include <gtest/gtest.h>

#include <unistd.h>
#include "temp_dir.h"

#include <filesystem>

#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/file_io.h"
#include "database/project/marks_tables.h"
#include "database/table/data_table.h"
#include "packet_builder.h"
#include "sample_packets.h"

namespace waybook::test {
namespace {

namespace fs = std::filesystem;

std::string xmlOf(const Datapacket& packet, XmlWriteMode mode) {
  std::string xml;
  AppendXmlDatapacket(xml, packet, mode);
  return xml;
}

// The two tables of a project, opened from a folder.
struct OpenedProject {
  // cats is declared before marks and so is destroyed after it; marks is configured with a
  // reference to cats.
  DataTable cats{"CDCats"};
  DataTable marks{"CDMarks"};

  explicit OpenedProject(const fs::path& dir) {
    ConfigureCategoriesTable(cats);
    ConfigureMarksTable(marks, cats);
    cats.LoadFromFile(dir / kCategoriesFile);
    marks.LoadFromFile(dir / kMarksFile);
  }

  // "category: mark, mark; ..." as the grids present them.
  std::string Presented() {
    // Moves the cursors of both tables and leaves them at the end. marks is rewound for each
    // category because the previous walk ended at Eof. Category "A" with marks "x" and "y" gives
    // "A: x, y,;", one without marks "A:;".
    std::string out;
    const std::size_t catName = cats.Field("name");
    const std::size_t markName = marks.Field("name");
    for (cats.First(); !cats.Eof(); cats.Next()) {
      out += cats.AsString(catName) + ":";
      for (marks.First(); !marks.Eof(); marks.Next()) out += " " + marks.AsString(markName) + ",";
      out += ";";
    }
    return out;
  }
};

TEST(BinaryMarksProject, OpensAndSavesExactlyAsItsXmlTwin) {
  // binaryMarks is a column of its own because the packet with pending changes comes from a
  // separate builder instead of ToBinPacket.
  const struct {
    const char* name;
    Datapacket cats, marks;
    BinPacket binaryMarks;
  } cases[] = {
      {"settled", SampleCategories(), SampleMarks(), ToBinPacket(SampleMarks())},
      {"with pending changes", SampleCategories(), SampleMarksWithChanges(),
       SampleMarksWithChangesBinary()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path bin = dir.Path() / "bin", xml = dir.Path() / "xml";
    fs::create_directories(bin);
    fs::create_directories(xml);
    WriteFileAtomically(bin / kCategoriesFile, ToBinPacket(c.cats).Bytes());
    WriteFileAtomically(bin / kMarksFile, c.binaryMarks.Bytes());
    WriteFileAtomically(xml / kCategoriesFile, xmlOf(c.cats, XmlWriteMode::WithChanges));
    WriteFileAtomically(xml / kMarksFile, xmlOf(c.marks, XmlWriteMode::WithChanges));

    OpenedProject fromBinary(bin), fromXml(xml);
    // Compared with the sample's own log first, so two tables that both lost their changes would
    // not pass as equal.
    EXPECT_EQ(fromBinary.marks.ChangeCount(), int(c.marks.changeLog.size()));
    EXPECT_EQ(fromBinary.marks.ChangeCount(), fromXml.marks.ChangeCount());
    const std::string presented = fromBinary.Presented();
    EXPECT_NE(presented.find(": "), std::string::npos) << "no mark presented";
    EXPECT_EQ(presented, fromXml.Presented());
    // Both forms are compared before the merge below, while the pending changes are still in the
    // log.
    for (const auto mode : {XmlWriteMode::Merged, XmlWriteMode::WithChanges}) {
      EXPECT_EQ(fromBinary.cats.XmlText(mode), fromXml.cats.XmlText(mode));
      EXPECT_EQ(fromBinary.marks.XmlText(mode), fromXml.marks.XmlText(mode));
    }

    // Saving merges first and writes the XML form.
    for (OpenedProject* p : {&fromBinary, &fromXml}) {
      // Each project is saved over the files it was opened from. The bin folder therefore held
      // binary packets until now, and the XML declaration checked below proves that they were
      // replaced. Then the two folders must match byte for byte.
      p->marks.MergeChangeLog();
      const fs::path dirOut = p == &fromBinary ? bin : xml;
      p->cats.SaveToFile(dirOut / kCategoriesFile);
      p->marks.SaveToFile(dirOut / kMarksFile);
    }
    for (const char* file : {kCategoriesFile, kMarksFile}) {
      const std::string saved = ReadFileBytes(bin / file);
      EXPECT_TRUE(saved.starts_with(kXmlDeclaration)) << file;
      EXPECT_EQ(saved, ReadFileBytes(xml / file)) << file;
    }
  }
}

}  // namespace
}  // namespace waybook::test
