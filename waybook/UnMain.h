#pragma once
// TfrmMain, the editor window: one window per opened project directory. It
// owns the project (both tables and the icons), the exporter, the grids, the
// description memo and the menus, and turns every command into a call of
// the project or the exporter. Errors of a command are shown in an error box
// and the window stays usable.

#include <QMainWindow>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/project/project.h"
#include "export/marks_exporter.h"
#include "ui/dialogs/editor_dialogs.h"
#include "ui/dialogs/wait_cursor.h"
#include "ui/edit/bulk_edits.h"
#include "ui/edit/edit_commands.h"
#include "ui/edit/edit_journal.h"
#include "ui/edit/find_bar.h"
#include "ui/edit/marks_drag_drop.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/description_memo.h"
#include "ui/grid/table_model.h"
#include "ui/map/map_panel.h"
#include "ui/map/marks_on_map.h"
#include "ui/start/batch_start.h"
#include "ui/start/main_layout.h"
#include "ui/status/table_file_watch.h"
#include "ui/status/unsaved_state.h"

class QMenu;
class QSessionManager;

namespace waybook {

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // `mainForm` is the program's first window, which owns every further
  // window; nullptr makes this window the first. `exeDir` is the folder that
  // "Load" opens and whose "MarksIcons" the exports read.
  TfrmMain(EditorDialogs& dialogs, std::string exeDir, TfrmMain* mainForm = nullptr);
  ~TfrmMain() override;

  bool IsMainForm() const { return mainForm_ == this; }
  // Opens a project folder named on the command line; an error is shown in
  // the error box, as for "Load".
  void OpenProjectAtStart(const std::string& dir);
  MarksProject& Project() { return project_; }
  const MarksExporter& Exporter() const { return exporter_; }
  DataGrid& GrCats() const { return *GrCats_; }
  DataGrid& GRMarks() const { return *GRMarks_; }
  QMenu& PopupCats() const { return *PopupCats_; }
  QMenu& PopupMarks() const { return *PopupMarks_; }
  MapPanel& Map() const { return *map_; }
  MarksOnMap& MapMarks() const { return *mapMarks_; }
  EditCommands& Edit() const { return *edit_; }
  FindBar& Find() const { return *find_; }
  const MarksDragDrop& DragDrop() const { return *dragDrop_; }
  EditJournal& Journal() const { return *journal_; }
  // Writes the recovery journals of this window and of the windows "New"
  // opened to the disk now (the program is being ended).
  void FlushJournals();
#ifndef QT_NO_SESSIONMANAGER
  // A session manager asks to save before a logout: the close question of
  // every window with unsaved changes when it lets us ask, else the
  // journals flushed.
  void CommitSessionData(QSessionManager& manager);
#endif
  // The windows that "New" opened from any window of the program, oldest
  // first; a closed one is hidden and stays here until the program ends.
  const std::vector<std::unique_ptr<TfrmMain>>& FurtherWindows() const { return further_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void CreateMenus();
  bool FormCloseQuery();

  void Load1Click();
  void Open1Click();
  // Opens a folder as this window's project after the close question.
  void OpenAnotherProject(const std::string& dir);
  void FillRecentMenu();
  // F6 and Ctrl+Tab: the focus to the next part of the window (categories,
  // marks, description, the search field when shown, the map when shown);
  // Shift+F6 and Ctrl+Shift+Tab to the one before.
  void MoveFocusBetweenParts(bool forward);
  void Save1Click();
  void Reindex1Click();
  void New1Click();
  void mnExportVisiblelKMLClick();
  void mnExportVisibleKMZClick();
  void mnExportSelectedWPTClick();
  void mnExportVisiblelMPClick();
  void mnExportCatalogToKmlClick();
  void mnExportCatalogToWptClick();
  void ExportCatalogToKmzClick();
  void mnSaveSelectedToKmlClick();
  void mnSaveSelectedToWptClick();
  void mnExportToKmzClick();
  void Show1Click();
  void Import1Click();
  void GRMarksDblClick();
  // A mark clicked on the map: its category and it become current.
  void GoToMark(std::int64_t id);
  // A mark placed on the map: a new row of the current category, its name
  // cell open for typing.
  void PlaceNewMark(TMarkShape shape, const std::vector<GeoPoint>& points);
  void ShowMarksOfArea(const std::vector<DataTable::Bookmark>& records);

  void OpenProject(const std::string& dir);
  // Before this window's tables are replaced or it closes: an edit in
  // progress is posted, then the close question asked when there are
  // unsaved changes. False when the user cancelled or a save failed;
  // `dropped` tells that the user answered "No".
  bool AskToSaveChanges(bool& dropped);
  // Saves (SaveProjectAsked) and then removes the recovery journal.
  bool SaveProjectJournaled();
  // Offers the unsaved changes of windows that ended without saving them.
  void OfferRecovery();
  void RestoreJournal(const std::filesystem::path& file);
  // Saves, merging into tables another program changed meanwhile, or asking
  // to overwrite them where that cannot be done; false when the tables were
  // not saved (an error was shown, or the user cancelled).
  bool SaveProjectAsked();
  // After a project was opened: says what was done about an interrupted
  // save and offers to give marks of no category a category.
  void CheckOpenedProject();
  void ShowOpenWarnings();
  // The status bar says whether the tables changed on disk.
  void ShowDiskState();
  void RunExport(ExportOperation operation, TExportScope scope, bool showCount);
  std::string AskExportFileName(TExportFormat format);
  void ShowGridMenu(DataGrid& grid, QMenu& menu, const QPoint& pos);

  // Work on the tables that may take long (open, save, reindex) runs on a
  // thread of its own while the window shows its progress and repaints,
  // the parts that read the tables frozen as a picture of themselves (see
  // RunAside). With the map shown or a search under way, which read the
  // tables on their own, it runs here as before.
  template <typename Work>
  void RunLong(const QString& label, Work&& work);
  // Runs a command; an error it throws is reported and gives false.
  template <typename Command>
  bool RunCommand(Command&& command, bool showWaitCursor);
  void ReportError(const std::exception& error);
  // For errors raised while a view is busy: reported once control is back
  // in the event loop.
  void ReportErrorLater(const QString& message);
  void UpdateCaption();
  // The marks grid of the program's window with this address, or nullptr.
  DataGrid* FindMarksGrid(std::uintptr_t windowId) const;

  EditorDialogs& dialogs_;
  std::string exeDir_;
  TfrmMain* mainForm_;
  MarksProject project_;
  MarksExporter exporter_;
  TableModel catsModel_;
  TableModel marksModel_;
  DataGrid* GrCats_ = nullptr;
  DataGrid* GRMarks_ = nullptr;
  DescriptionMemo* DBMemo1_ = nullptr;
  MainLayout layout_;
  QMenu* recentMenu_ = nullptr;
  QMenu* PopupCats_ = nullptr;
  QMenu* PopupMarks_ = nullptr;
  MapPanel* map_ = nullptr;
  MarksOnMap* mapMarks_ = nullptr;
  MarksDragDrop* dragDrop_ = nullptr;
  TableFileWatch* tableWatch_ = nullptr;
  EditCommands* edit_ = nullptr;
  EditJournal* journal_ = nullptr;
  UnsavedState* unsaved_ = nullptr;
  BulkEdits* bulk_ = nullptr;
  FindBar* find_ = nullptr;
  std::optional<WaitCursor> wait_;
  // Work runs aside on the tables: nothing else may touch them.
  bool frozen_ = false;
  std::vector<std::unique_ptr<TfrmMain>> further_;
};

template <typename Command>
bool TfrmMain::RunCommand(Command&& command, bool showWaitCursor) {
  if (showWaitCursor) wait_.emplace();
  try {
    command();
  } catch (const std::exception& error) {
    wait_.reset();
    ReportError(error);
    return false;
  }
  wait_.reset();
  return true;
}

}  // namespace waybook
