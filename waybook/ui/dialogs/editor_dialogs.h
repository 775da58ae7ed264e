#pragma once
// Every question and message box the editor window shows. The window asks
// through this interface, so tests answer in place of a person.

#include <QString>
#include <QStringList>

class QWidget;

namespace waybook {

inline constexpr const char* kApplicationTitle = "Tarn.Globe Marks Editor";

enum class TCloseAnswer { caYes, caNo, caCancel };

// What to do with the unsaved changes of a window that ended without saving
// them: replay them ("Restore"), remove them ("Discard"), or leave them for
// another time (the box closed otherwise).
enum class TRestoreAnswer { raRestore, raDiscard, raLater };

// Where "Import" puts the marks.
enum class TImportTarget {
  itCurrentCategory,  // all into the current category
  itNewCategoryEach,  // each file into a new category named after it
};

// What the open dialog of "Import" gives.
struct TImportChoice {
  QStringList files;                  // empty when cancelled
  bool skipMarksAlreadyThere = true;  // "Skip marks that are already there"
  TImportTarget target = TImportTarget::itCurrentCategory;
};

// What the save dialog proposes; the filter is "description|pattern" pairs.
struct TSaveDialogPreset {
  QString defaultExt;  // with its dot: ".kml"
  QString fileName;
  QString filter;
};

// Work that runs longer than this shows a progress dialog.
inline constexpr int kProgressDelayMs = 500;

class EditorDialogs {
 public:
  virtual ~EditorDialogs() = default;

  // An error box: stop icon, the application title, the error's message.
  virtual void ShowError(QWidget* parent, const QString& message) = 0;
  // A plain box with an OK button titled with the application title; the
  // detail, when given, is shown below the message.
  virtual void ShowMessage(QWidget* parent, const QString& message, const QString& detail) = 0;
  // "Save Changes?" titled "Have changes..." with Yes, No and Cancel.
  virtual TCloseAnswer AskSaveChanges(QWidget* parent) = 0;
  // A confirmation with OK and Cancel; true for OK.
  virtual bool AskConfirmation(QWidget* parent, const QString& question) = 0;
  // The tables changed on disk and cannot be merged (`reason`): "Overwrite"
  // (true) or "Cancel". By default a confirmation with that question.
  virtual bool AskOverwrite(QWidget* parent, const QString& reason) {
    return AskConfirmation(parent, reason + QStringLiteral("\n\nOverwrite them? The version on "
                                                           "disk goes to the backup files."));
  }
  // The folder chooser titled "Select Main Directory"; empty when cancelled.
  virtual QString ChooseDirectory(QWidget* parent) = 0;
  // How long work runs before its progress dialog shows, in milliseconds.
  virtual int ProgressDelayMs() const { return kProgressDelayMs; }
  // The open dialog of "Import": KML, KMZ, GPX and waypoint files, several
  // at once; empty when cancelled.
  virtual QStringList AskImportFileNames(QWidget* parent) = 0;
  // The same dialog with, below the files, the target ("Into the current
  // category", chosen when it opens, or "Into a new category named after
  // each file") and the check box "Skip marks that are already there", on
  // when it opens. By default the files of AskImportFileNames into the
  // current category with the box on.
  virtual TImportChoice AskImport(QWidget* parent) { return {AskImportFileNames(parent), true}; }
  // The save dialog with a preset; empty when cancelled. An existing file
  // is replaced without a question.
  virtual QString AskSaveFileName(QWidget* parent, const TSaveDialogPreset& preset) = 0;
  // "Unsaved changes from <when> were found for this project." with
  // "Restore" and "Discard". By default the changes are left for later.
  virtual TRestoreAnswer AskRestore(QWidget* /*parent*/, const QString& /*when*/) {
    return TRestoreAnswer::raLater;
  }
};

// The dialogs of the platform.
class QtEditorDialogs : public EditorDialogs {
 public:
  void ShowError(QWidget* parent, const QString& message) override;
  void ShowMessage(QWidget* parent, const QString& message, const QString& detail) override;
  TCloseAnswer AskSaveChanges(QWidget* parent) override;
  bool AskConfirmation(QWidget* parent, const QString& question) override;
  bool AskOverwrite(QWidget* parent, const QString& reason) override;
  QString ChooseDirectory(QWidget* parent) override;
  // The files AskImport gives.
  QStringList AskImportFileNames(QWidget* parent) override;
  // Qt's own file dialog, not the platform's, which takes no added widget.
  TImportChoice AskImport(QWidget* parent) override;
  QString AskSaveFileName(QWidget* parent, const TSaveDialogPreset& preset) override;
  // In restore_question.cpp.
  TRestoreAnswer AskRestore(QWidget* parent, const QString& when) override;
};

// "Track Files ( *.kml)|*.kml|All Files (*.* )|*.*" as the name filters of
// Qt's file dialogs: "Track Files ( *.kml) (*.kml)", "All Files (*.* ) (*)".
// The pattern "*.*" means every file, as it does on Windows.
QStringList QtNameFilters(const QString& filter);

}  // namespace waybook
