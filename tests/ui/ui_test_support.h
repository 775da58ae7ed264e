#pragma once
// Projects on disk, tables in memory and dialogs that answer in place of a
// person, for the editor window's tests.

#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "table_builders.h"
#include "ui/dialogs/editor_dialogs.h"

class QWidget;

namespace waybook::test {

// Writes "Categorymarks.sml" and "marks.sml" into `dir` in the saved XML form.
void WriteProjectTables(const std::filesystem::path& dir, const std::vector<CatRow>& cats,
                        const std::vector<MarkRow>& marks);

// Two categories, "Родники" (id 1, three marks) and "Броды" (id 2, one
// mark), plus an invisible "Скрытые" (id 3, one mark). Names in
// Windows-1251 bytes.
std::vector<CatRow> SampleCategories();
std::vector<MarkRow> SampleMarks();

std::string ReadFile(const std::filesystem::path& file);

// The window's title as its title bar shows it: Qt's modified marker "[*]"
// as "*" while the window is modified, else left out.
QString ShownTitle(const QWidget& window);

// Windows-1251 bytes of a UTF-8 literal.
std::string Cp(const char* utf8);

// Calls `answer` with the modal dialog once it is open. An answer that
// leaves its dialog open counts as not given, and the dialog is closed.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget&)> answer);
  bool Answered() const { return answered_; }

 private:
  std::function<void(QWidget&)> answer_;
  QTimer timer_;
  bool answered_ = false;
};

// Records every box and answers every question from its fields.
class FakeDialogs : public EditorDialogs {
 public:
  void ShowError(QWidget* parent, const QString& message) override;
  void ShowMessage(QWidget* parent, const QString& message, const QString& detail) override;
  TCloseAnswer AskSaveChanges(QWidget* parent) override;
  int ProgressDelayMs() const override { return progressDelayMs; }
  bool AskConfirmation(QWidget* parent, const QString& question) override;
  QString ChooseDirectory(QWidget* parent) override;
  QStringList AskImportFileNames(QWidget* parent) override;
  TImportChoice AskImport(QWidget* parent) override;
  QString AskSaveFileName(QWidget* parent, const TSaveDialogPreset& preset) override;
  TRestoreAnswer AskRestore(QWidget* parent, const QString& when) override;

  // Answers.
  TCloseAnswer closeAnswer = TCloseAnswer::caCancel;
  std::deque<QString> directories;         // one per folder chooser; none left: cancelled
  int progressDelayMs = kProgressDelayMs;  // the long-work tests show progress sooner
  QString saveFileName;                    // empty: cancelled
  bool confirmAnswer = false;              // OK or Cancel
  QStringList importFiles;                 // the files "Import" opens; empty: cancelled
  TImportTarget importTarget = TImportTarget::itCurrentCategory;
  TRestoreAnswer restoreAnswer = TRestoreAnswer::raLater;

  // What was shown.
  QStringList errors;
  QStringList messages;
  QStringList details;
  int saveQuestions = 0;
  QStringList confirmations;
  int directoryChoosers = 0;
  int importDialogs = 0;
  std::vector<TSaveDialogPreset> saveDialogs;
  QStringList restoreQuestions;  // the time each names
  // Boxes and dialogs shown while the wait cursor was on.
  int underWaitCursor = 0;

 private:
  void noteCursor();
};

}  // namespace waybook::test
