/*
 * Reads a waypoint file in one pass over views into the caller's bytes, cutting lines off the
 * front and then fields out of each line. A wrong first line ends the read with an Error; after
 * that a bad line costs only itself and leaves a warning in the log, which hands its warnings to
 * the result at the end. The log is told the text form before any field goes through it.
 */
#include "import/wpt_reader.h"

#include <vector>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/datapacket/value_text.h"
#include "import/import_log.h"

namespace waybook {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kHeader = "OziExplorer Waypoint File";
constexpr std::size_t kHeaderLines = 4;

// The next line, without its line break (CR LF, LF or a lone CR).
std::string_view nextLine(std::string_view& text) {
  const std::size_t end = text.find_first_of("\r\n");
  const std::string_view line = text.substr(0, end);
  if (end == std::string_view::npos) {
    text = {};
  } else {
    // CR LF has to count as one break; taken as two it would yield an extra empty line and shift
    // the line numbers given in warnings.
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
  return line;
}

// Empty fields are kept so that positions hold: "a,,b" gives three fields, and an empty line gives
// one. Quotes have no special meaning.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = line.find(',');
    fields.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

}  // namespace

TImportResult ReadWpt(std::string_view bytes, const std::string& source) {
  ImportLog log(source);
  const bool utf8 = bytes.starts_with(kUtf8Bom);
  // The mark must go before the first line is compared, as the header is expected at its very
  // start.
  if (utf8) bytes.remove_prefix(kUtf8Bom.size());
  log.SetTextForm(utf8 ? ImportLog::TextForm::Utf8 : ImportLog::TextForm::Cp1251);
  std::string_view text = bytes;
  const std::string_view first = nextLine(text);
  // Only the beginning of the line is compared, so the version after it is not checked.
  if (first.size() < kHeader.size() ||
      !EqualsIgnoringAsciiCase(first.substr(0, kHeader.size()), kHeader)) {
    throw Error(Message(QT_TRANSLATE_NOOP("waybook",
                                          "%1: not an OziExplorer waypoint file (the "
                                          "first line is not \"%2 Version 1.1\")"),
                        {source, kHeader}));
  }
  const std::string_view datum = TrimBlanks(nextLine(text));
  if (!EqualsIgnoringAsciiCase(datum, "WGS 84")) {
    log.Warn(Message(
        QT_TRANSLATE_NOOP("waybook",
                          "the datum is \"%1\", not WGS 84; coordinates are taken as they are"),
        {datum}));
  }
  // Passes over lines three and four. If the text ends sooner, the calls return empty views and
  // the loop below does not run.
  for (std::size_t i = 2; i < kHeaderLines; ++i) nextLine(text);

  TImportResult result;
  std::size_t lineNumber = kHeaderLines;
  while (!text.empty()) {
    const std::string_view line = nextLine(text);
    // Counted before blank lines are skipped, so that the number matches the file; the first
    // waypoint line is 5.
    ++lineNumber;
    if (TrimBlanks(line).empty()) continue;
    const std::vector<std::string_view> fields = splitFields(line);
    const std::string label =
        Message(QT_TRANSLATE_NOOP("waybook", "line %1"), {std::to_string(lineNumber)});
    if (fields.size() < 4) {
      log.Warn(label, Message(QT_TRANSLATE_NOOP("waybook", "fewer than 4 fields; skipped")));
      continue;
    }
    TImportedMark mark;
    mark.Name = log.LineText(fields[1]);
    // Index 10 is the eleventh field; a shorter line is still accepted and just gets no
    // description.
    if (fields.size() > 10) mark.Descr = log.LineText(fields[10]);
    TImportPoint p;
    const std::string_view latText = TrimBlanks(fields[2]), lonText = TrimBlanks(fields[3]);
    std::string problem;
    // The range is looked at only when both texts parsed, and a problem left empty means the point
    // is good.
    if (!ParseDegrees(latText, p.Lat) || !ParseDegrees(lonText, p.Lon)) {
      problem =
          Message(QT_TRANSLATE_NOOP("waybook", "the coordinates \"%1\", \"%2\" are not numbers"),
                  {latText, lonText});
    } else {
      problem = PointProblem(p.Lon, p.Lat);
    }
    if (!problem.empty()) {
      // The number is the place the mark would have taken among those kept: after two good marks
      // it is 3, however many lines were skipped between.
      log.Warn(label + " (" +
                   log.ObjectLabel(QT_TRANSLATE_NOOP("waybook", "waypoint"), mark.Name,
                                   result.Marks.size() + 1) +
                   ")",
               Message(QT_TRANSLATE_NOOP("waybook", "%1; skipped"), {problem}));
      continue;
    }
    mark.Points.push_back(p);
    result.Marks.push_back(std::move(mark));
  }
  result.Warnings = log.TakeWarnings();
  return result;
}

}  // namespace waybook
