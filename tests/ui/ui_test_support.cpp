/*
 * Builds small projects on disk for the editor window's tests and stands in for the person at its
 * dialogs. Sample rows go through the XML writer into a folder, and ReadFile gives a file's bytes
 * back for comparison. A fake dialog does not wait: it records the call and returns the answer the
 * test set beforehand. ModalAnswer handles real modal dialogs, which it finds from a timer while
 * they are open.
 */
#include "ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <fstream>
#include <iterator>

#include "database/datapacket/cp1251.h"
#include "database/datapacket/datapacket_xml.h"
#include "database/datapacket/file_io.h"
#include "database/project/marks_tables.h"

namespace waybook::test {

void WriteProjectTables(const std::filesystem::path& dir, const std::vector<CatRow>& cats,
                        const std::vector<MarkRow>& marks) {
  std::filesystem::create_directories(dir);
  std::string catsXml;
  AppendXmlDatapacket(catsXml, CategoriesPacket(cats, 10), XmlWriteMode::Merged);
  WriteFileAtomically(dir / kCategoriesFile, catsXml);
  std::string marksXml;
  AppendXmlDatapacket(marksXml, MarksPacket(marks, 100), XmlWriteMode::Merged);
  WriteFileAtomically(dir / kMarksFile, marksXml);
}

std::string Cp(const char* utf8) { return Utf8ToCp1251(utf8); }

std::vector<CatRow> SampleCategories() {
  return {{1, Cp("Родники")}, {2, Cp("Броды")}, {3, Cp("Скрытые"), false}};
}

std::vector<MarkRow> SampleMarks() {
  return {{11, Cp("Ключ"), 1, 5, Cp("Холодная вода\r\nвсегда")},
          {12, "Spring", 1, 1},
          {13, Cp("Исток"), 1, 5, std::nullopt, "Spring.PNG"},
          {21, Cp("Брод у моста"), 2, 0},
          {31, Cp("Тайник"), 3, 0}};
}

std::string ReadFile(const std::filesystem::path& file) {
  // Binary mode keeps line ends such as \r\n as stored. A file that cannot be opened reads as an
  // empty string.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void FakeDialogs::noteCursor() {
  // The override cursor is null unless one was set for the whole application, so boxes shown under
  // the normal cursor are not counted.
  if (QApplication::overrideCursor() != nullptr) ++underWaitCursor;
}

void FakeDialogs::ShowError(QWidget*, const QString& message) {
  noteCursor();
  errors << message;
}

void FakeDialogs::ShowMessage(QWidget*, const QString& message, const QString& detail) {
  noteCursor();
  messages << message;
  details << detail;
}

TCloseAnswer FakeDialogs::AskSaveChanges(QWidget*) {
  noteCursor();
  ++saveQuestions;
  return closeAnswer;
}

bool FakeDialogs::AskConfirmation(QWidget*, const QString& question) {
  noteCursor();
  confirmations << question;
  return confirmAnswer;
}

QStringList FakeDialogs::AskImportFileNames(QWidget*) {
  ++importDialogs;
  noteCursor();
  return importFiles;
}

TImportChoice FakeDialogs::AskImport(QWidget* parent) {
  // The cursor and the dialog are counted inside AskImportFileNames; counting here too would
  // record one import twice.
  return {AskImportFileNames(parent), true, importTarget};
}

QString ShownTitle(const QWidget& window) {
  QString title = window.windowTitle();
  // A doubled marker stands for a literal one, so it is set aside first. While modified,
  // "a[*][*]b[*]" becomes "a[*]b*"; replacing single markers first would give "a**b*".
  title.replace(QStringLiteral("[*][*]"), QChar(1));
  title.replace(QStringLiteral("[*]"), window.isWindowModified() ? QStringLiteral("*") : QString());
  title.replace(QChar(1), QStringLiteral("[*]"));
  return title;
}

TRestoreAnswer FakeDialogs::AskRestore(QWidget*, const QString& when) {
  noteCursor();
  restoreQuestions << when;
  return restoreAnswer;
}

QString FakeDialogs::ChooseDirectory(QWidget*) {
  noteCursor();
  ++directoryChoosers;
  if (directories.empty()) return {};
  QString dir = directories.front();
  directories.pop_front();
  return dir;
}

QString FakeDialogs::AskSaveFileName(QWidget*, const TSaveDialogPreset& preset) {
  noteCursor();
  saveDialogs.push_back(preset);
  return saveFileName;
}

ModalAnswer::ModalAnswer(std::function<void(QWidget&)> answer) : answer_(std::move(answer)) {
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      // Stopped before the answer runs, so that an event loop inside it cannot start the same
      // answer again.
      timer_.stop();
      answered_ = true;
      // The answer may delete the dialog; the guarded pointer then turns null and the check below
      // is skipped.
      QPointer<QWidget> open(dialog);
      answer_(*dialog);
      // An answer that failed part way must not leave the test waiting:
      // the dialog is closed and the answer counts as not given.
      if (auto* left = qobject_cast<QDialog*>(open.data()); left && left->isVisible()) {
        answered_ = false;
        left->reject();
      }
    }
  });
  timer_.start(10);
}

}  // namespace waybook::test
