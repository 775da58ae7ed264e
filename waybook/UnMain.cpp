#include "UnMain.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif
#include <QStatusBar>

#include <chrono>
#include <exception>
#include <filesystem>
#include <tuple>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/project/journal_replay.h"
#include "database/project/marks_tables.h"
#include "database/project/orphan_marks.h"
#include "database/project/project_icons.h"
#include "import/marks_import.h"
#include "ui/dialogs/frozen_parts.h"
#include "ui/dialogs/work_progress.h"
#include "ui/grid/table_text.h"
#include "ui/map/map_mark_edits.h"
#include "ui/start/design_scale.h"
#include "ui/start/menu_bar_keyboard.h"
#include "ui/start/recent_projects.h"
#include "ui/start/user_settings.h"
#include "ui/start/window_layout.h"
#include "ui/status/mark_measure_label.h"

namespace waybook {
namespace {

std::string WithTrailingSeparator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

QAction* AddItem(QMenu& menu, const char* name, const QString& caption) {
  QAction* item = menu.addAction(caption);
  item->setObjectName(QString::fromUtf8(name));
  return item;
}

QAction* AddItem(QMenuBar& bar, const char* name, const QString& caption) {
  QAction* item = bar.addAction(caption);
  item->setObjectName(QString::fromUtf8(name));
  return item;
}

constexpr const char* kTablesChangedOnDisk = QT_TRANSLATE_NOOP(
    "waybook::TfrmMain",
    "The tables changed on disk: \"Load\" shows them; \"Save\" merges your changes into them");

// "N warnings:" and the first five of them, for the detail of a report box.
QString WarningsDetail(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return {};
  QString detail = QCoreApplication::translate("waybook::TfrmMain", "%n warnings:", nullptr,
                                               int(warnings.size()));
  for (std::size_t i = 0; i < warnings.size() && i < 5; ++i) {
    detail += QChar('\n') + QString::fromStdString(warnings[i]);
  }
  return detail;
}

// Why a folder cannot be opened as a project for want of its tables, or "".
std::string MissingProjectTables(const std::string& dir) {
  std::vector<std::string> missing;
  for (const char* file : {kCategoriesFile, kMarksFile}) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(dir) / file, error)) missing.push_back(file);
  }
  if (missing.empty()) return {};
  if (missing.size() > 1) {
    return Message(QT_TRANSLATE_NOOP(
                       "waybook", "The folder '%1' holds no project: %2 and %3 are missing there."),
                   {dir, missing.front(), missing.back()});
  }
  return Message(
      QT_TRANSLATE_NOOP("waybook", "The folder '%1' holds no project: %2 is missing there."),
      {dir, missing.front()});
}

// A disabled "|" that divides the menu bar into groups.
void AddDivider(QMenuBar& bar, const char* name) {
  AddItem(bar, name, QStringLiteral("|"))->setEnabled(false);
}

}  // namespace

TfrmMain::TfrmMain(EditorDialogs& dialogs, std::string exeDir, TfrmMain* mainForm)
    : dialogs_(dialogs),
      exeDir_(WithTrailingSeparator(std::move(exeDir))),
      mainForm_(mainForm ? mainForm : this),
      exporter_(ExportContext{project_.CDCats(),
                              project_.CDMarks(),
                              {},
                              exeDir_,
                              [this] { return GRMarks_->SelectedBookmarks(); },
                              [this](TExportFormat format) { return AskExportFileName(format); },
                              ReadExportSettings()}),
      catsModel_(project_.CDCats(), CategoryGridColumns()),
      marksModel_(project_.CDMarks(), MarkGridColumns()) {
  FormCreate();
}

// The grids and the memo refer to the models and tables, which are members:
// they go first.
TfrmMain::~TfrmMain() {
  further_.clear();
  delete journal_;
  delete bulk_;
  delete edit_;
  delete dragDrop_;
  delete takeCentralWidget();
}

void TfrmMain::FormCreate() {
  if (IsMainForm()) setObjectName(QStringLiteral("frmMain"));
  const auto sink = [this](const QString& message) { ReportErrorLater(message); };
  catsModel_.SetErrorSink(sink);
  marksModel_.SetErrorSink(sink);
  marksModel_.SetIconLookup(
      "picname", [this](std::string_view name) { return project_.IconImages().Find(name); });

  GrCats_ = new DataGrid(catsModel_, false, this);
  GRMarks_ = new DataGrid(marksModel_, true, this);
  DBMemo1_ = new DescriptionMemo(project_.CDMarks(), "descr", this);
  DBMemo1_->SetErrorSink(sink);
  const double scale = GrCats_->WidthScale();
  layout_ = BuildMainLayout(*this, *GrCats_, *GRMarks_, *DBMemo1_, scale);
  CreateMenus();
  for (DataGrid* grid : {GrCats_, GRMarks_}) {
    grid->SetConfirm(
        [this](const QString& question) { return dialogs_.AskConfirmation(this, question); });
  }
  dragDrop_ = new MarksDragDrop(
      *GrCats_, *GRMarks_, std::uintptr_t(this),
      [this](std::uintptr_t id) { return FindMarksGrid(id); },
      [this](const std::exception& error) { ReportErrorLater(FromMessageText(error.what())); },
      this);
  tableWatch_ = new TableFileWatch([this] { ShowDiskState(); }, this);

  UpdateCaption();
  move(DesignedWindowPlace(scale));
  resize(ScaledWidth(kDesignedWidth, scale), ScaledWidth(kDesignedHeight, scale));
  RestoreWindowLayout(*this, *layout_.Splitter1, *map_);
}

// The menu bar's items have access keys (Alt and the underlined letter).
void TfrmMain::CreateMenus() {
  QMenuBar& bar = *menuBar();
  bar.setObjectName(QStringLiteral("MainMenu1"));
  connect(AddItem(bar, "Load1", tr("&Load")), &QAction::triggered, this, &TfrmMain::Load1Click);
  QAction* open = AddItem(bar, "Open1", tr("&Open…"));
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(open, &QAction::triggered, this, &TfrmMain::Open1Click);
  recentMenu_ = bar.addMenu(tr("Open &Recent"));
  recentMenu_->setObjectName(QStringLiteral("OpenRecentMenu"));
  recentMenu_->menuAction()->setObjectName(QStringLiteral("OpenRecent1"));
  connect(recentMenu_, &QMenu::aboutToShow, this, &TfrmMain::FillRecentMenu);
  QAction* save = AddItem(bar, "Save1", tr("&Save"));
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(save, &QAction::triggered, this, &TfrmMain::Save1Click);
  // Ctrl+Q closes the window, with the close question.
  auto* quit = new QAction(this);
  quit->setObjectName(QStringLiteral("Quit1"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  addAction(quit);
  connect(quit, &QAction::triggered, this, &QWidget::close);
  for (const auto& [name, keys, forward] :
       {std::tuple("NextPart1", QList<QKeySequence>{Qt::Key_F6, Qt::CTRL | Qt::Key_Tab}, true),
        std::tuple(
            "PreviousPart1",
            QList<QKeySequence>{Qt::SHIFT | Qt::Key_F6, Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab},
            false)}) {
    auto* move = new QAction(this);
    move->setObjectName(QString::fromUtf8(name));
    move->setShortcuts(keys);
    addAction(move);
    connect(move, &QAction::triggered, this,
            [this, forward = forward] { MoveFocusBetweenParts(forward); });
  }

  // F10 reaches the menu bar as Alt alone does.
  auto* toMenuBar = new QAction(this);
  toMenuBar->setObjectName(QStringLiteral("MenuBar1"));
  toMenuBar->setShortcut(QKeySequence(Qt::Key_F10));
  addAction(toMenuBar);
  auto* keyboard = new MenuBarKeyboard(bar);
  connect(toMenuBar, &QAction::triggered, keyboard, &MenuBarKeyboard::Enter);

  QMenu* exportMenu = bar.addMenu(tr("E&xport"));
  exportMenu->setObjectName(QStringLiteral("mnExportMPMenu"));
  exportMenu->menuAction()->setObjectName(QStringLiteral("mnExportMP"));
  connect(AddItem(*exportMenu, "mnExportVisiblelKML", tr("Visible to KML")), &QAction::triggered,
          this, &TfrmMain::mnExportVisiblelKMLClick);
  connect(AddItem(*exportMenu, "mnExportVisibleKMZ", tr("Visible to KMZ")), &QAction::triggered,
          this, &TfrmMain::mnExportVisibleKMZClick);
  connect(AddItem(*exportMenu, "mnExportSelectedWPT", tr("Visible to WPT")), &QAction::triggered,
          this, &TfrmMain::mnExportSelectedWPTClick);
  exportMenu->addSeparator()->setObjectName(QStringLiteral("N3"));
  connect(AddItem(*exportMenu, "mnExportVisiblelMP", tr("Visible to MP")), &QAction::triggered,
          this, &TfrmMain::mnExportVisiblelMPClick);
  connect(AddItem(*exportMenu, "mnExportVisibleGPX", tr("Visible to GPX")), &QAction::triggered,
          this, [this] { RunExport(&MarksExporter::ExportGpx, TExportScope::esVisible, true); });

  QAction* import = AddItem(bar, "Import1", tr("&Import"));
  import->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  connect(import, &QAction::triggered, this, &TfrmMain::Import1Click);
  edit_ = new EditCommands(*this, project_, *GrCats_, *GRMarks_,
                           [this](const std::exception& error) { ReportError(error); });
  bar.addMenu(&edit_->Menu());
  journal_ = new EditJournal(project_.CDCats(), project_.CDMarks(), edit_->History().Stack(),
                             JournalFolder());
  new MarkMeasureLabel(*this, project_.CDMarks());
  unsaved_ = new UnsavedState(*this, edit_->History().Stack(),
                              [this] { return project_.HasUnsavedChanges(); });
  journal_->SetErrorSink([this](const std::exception& error) {
    statusBar()->showMessage(
        tr("Unsaved changes are not journaled: %1").arg(FromMessageText(error.what())));
  });
  find_ = new FindBar(project_, *GrCats_, *GRMarks_, layout_.pn_Marks);
  if (auto* marksLayout = qobject_cast<QBoxLayout*>(layout_.pn_Marks->layout())) {
    marksLayout->insertWidget(0, find_);
  }
  QAction* find = AddItem(edit_->Menu(), "Find1", tr("Find…"));
  find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  addAction(find);
  connect(find, &QAction::triggered, find_, &FindBar::Start);

  AddDivider(bar, "N1");
  connect(AddItem(bar, "Reindex1", tr("Rein&dex")), &QAction::triggered, this,
          &TfrmMain::Reindex1Click);
  connect(AddItem(bar, "New1", tr("&New")), &QAction::triggered, this, &TfrmMain::New1Click);
  AddDivider(bar, "N2");
  QAction* show1 = AddItem(bar, "Show1", tr("Show &Google"));
  map_ = new MapPanel(*layout_.Splitter2, *layout_.pnlGoogle, *show1, this);
  connect(show1, &QAction::triggered, this, &TfrmMain::Show1Click);
  mapMarks_ = new MarksOnMap(
      *map_, project_, edit_->History(),
      {[this](std::int64_t id) { GoToMark(id); },
       [this](TMarkShape shape, const std::vector<GeoPoint>& points) {
         PlaceNewMark(shape, points);
       },
       [this](const std::exception& error) { ReportErrorLater(FromMessageText(error.what())); },
       [this] { return GRMarks_->SelectedBookmarks(); },
       [this](const std::vector<DataTable::Bookmark>& records) { ShowMarksOfArea(records); }},
      this);
  QMenu* newOnMap = edit_->Menu().addMenu(tr("New mark on map"));
  newOnMap->menuAction()->setObjectName(QStringLiteral("NewMarkOnMap1"));
  for (const auto& [name, text, shape] :
       {std::tuple("NewPointOnMap1", QT_TR_NOOP("Point"), TMarkShape::msPoint),
        std::tuple("NewPathOnMap1", QT_TR_NOOP("Path"), TMarkShape::msPolyline),
        std::tuple("NewAreaOnMap1", QT_TR_NOOP("Area"), TMarkShape::msPolygon)}) {
    connect(AddItem(*newOnMap, name, tr(text)), &QAction::triggered, this,
            [this, shape = shape] { mapMarks_->StartPlacing(shape); });
  }
  connect(GRMarks_, &QAbstractItemView::doubleClicked, this, &TfrmMain::GRMarksDblClick);

  PopupCats_ = new QMenu(this);
  PopupCats_->setObjectName(QStringLiteral("PopupCats"));
  connect(AddItem(*PopupCats_, "mnExportCatalogToKml", tr("Export To Kml")), &QAction::triggered,
          this, &TfrmMain::mnExportCatalogToKmlClick);
  connect(AddItem(*PopupCats_, "mnExportCatalogToWpt", tr("Export To Wpt")), &QAction::triggered,
          this, &TfrmMain::mnExportCatalogToWptClick);
  connect(AddItem(*PopupCats_, "ExportCatalogToKmz", tr("Export To Kmz")), &QAction::triggered,
          this, &TfrmMain::ExportCatalogToKmzClick);
  connect(AddItem(*PopupCats_, "mnExportCatalogToGpx", tr("Export To Gpx")), &QAction::triggered,
          this, [this] { RunExport(&MarksExporter::ExportGpx, TExportScope::esCategory, true); });
  PopupCats_->addSeparator();
  PopupCats_->addAction(&edit_->UndoAction());

  PopupMarks_ = new QMenu(this);
  PopupMarks_->setObjectName(QStringLiteral("PopupMarks"));
  connect(AddItem(*PopupMarks_, "mnSaveSelectedToKml", tr("Export To Kml")), &QAction::triggered,
          this, &TfrmMain::mnSaveSelectedToKmlClick);
  connect(AddItem(*PopupMarks_, "mnSaveSelectedToWpt", tr("Export To Wpt")), &QAction::triggered,
          this, &TfrmMain::mnSaveSelectedToWptClick);
  connect(AddItem(*PopupMarks_, "mnExportToKmz", tr("Export To Kmz")), &QAction::triggered, this,
          &TfrmMain::mnExportToKmzClick);
  connect(AddItem(*PopupMarks_, "mnSaveSelectedToGpx", tr("Export To Gpx")), &QAction::triggered,
          this, [this] { RunExport(&MarksExporter::ExportGpx, TExportScope::esSelected, false); });
  PopupMarks_->addSeparator();
  PopupMarks_->addAction(&edit_->UndoAction());
  bulk_ = new BulkEdits(*this, project_, *GrCats_, *GRMarks_, edit_->History(), dialogs_);
  bulk_->AddTo(edit_->Menu(), *PopupMarks_);

  for (DataGrid* grid : {GrCats_, GRMarks_}) grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GrCats_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { ShowGridMenu(*GrCats_, *PopupCats_, pos); });
  connect(GRMarks_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { ShowGridMenu(*GRMarks_, *PopupMarks_, pos); });
}

// A right click makes the clicked row current, leaving the selection as it
// is, then opens the grid's menu.
void TfrmMain::ShowGridMenu(DataGrid& grid, QMenu& menu, const QPoint& pos) {
  const QModelIndex clicked = grid.indexAt(pos);
  if (clicked.isValid()) grid.Model().MoveCursor(clicked.row());
  menu.popup(grid.viewport()->mapToGlobal(pos));
}

template <typename Work>
void TfrmMain::RunLong(const QString& label, Work&& work) {
  if (!isVisible() || map_->MapShown() || find_->Searching() || find_->Running() ||
      centralWidget() == nullptr) {
    work();
    return;
  }
  // What is queued to read the tables (a status bar text) reads them now,
  // before the work begins.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const FrozenParts frozen(*centralWidget(), {GrCats_, GRMarks_, DBMemo1_, find_},
                           {&project_.CDCats(), &project_.CDMarks()}, frozen_);
  RunAside(this, label, work, dialogs_.ProgressDelayMs());
}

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

void TfrmMain::ReportError(const std::exception& error) {
  if (const auto* backup = dynamic_cast<const BackupError*>(&error)) {
    dialogs_.ShowMessage(this, QCoreApplication::translate("waybook", kBackupErrorMessage),
                         FromMessageText(backup->Detail()));
    return;
  }
  dialogs_.ShowError(this, FromMessageText(error.what()));
}

void TfrmMain::ReportErrorLater(const QString& message) {
  QMetaObject::invokeMethod(
      this, [this, message] { dialogs_.ShowError(this, message); }, Qt::QueuedConnection);
}

DataGrid* TfrmMain::FindMarksGrid(std::uintptr_t windowId) const {
  if (std::uintptr_t(mainForm_) == windowId) return mainForm_->GRMarks_;
  for (const auto& window : mainForm_->further_) {
    if (std::uintptr_t(window.get()) == windowId) return window->GRMarks_;
  }
  return nullptr;
}

// The caption carries Qt's modified marker, shown as "*" while there are
// unsaved changes; a "[*]" of the path itself stays as it is.
void TfrmMain::UpdateCaption() {
  QString caption = FromPathText(project_.Caption());
  caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  setWindowTitle(caption + QStringLiteral("[*]"));
}

// The caption names the new directory even when the open fails part way.
// An open that fails leaves the window on the project it had, with its
// changes and their history.
void TfrmMain::OpenProject(const std::string& dir) {
  // The tables are given new data: a search of the old ones ends first.
  if (!find_->isHidden()) find_->Cancel();
  for (DataTable* table : {&project_.CDCats(), &project_.CDMarks()}) {
    if (table->Active()) table->CheckBrowseMode();
  }
  RunLong(tr("Opening %1...").arg(FromPathText(dir)), [&] { project_.OpenProject(dir); });
  edit_->History().Clear();
  // The changes the journal held were saved or dropped when the user was asked.
  journal_->Discard();
  journal_->Start(project_.ProjectDir());
  UpdateCaption();
  tableWatch_->Watch(FromPathText(project_.ProjectDir()),
                     {QString::fromUtf8(kCategoriesFile), QString::fromUtf8(kMarksFile)});
  ShowDiskState();
  ShowOpenWarnings();
  CheckOpenedProject();
  OfferRecovery();
  unsaved_->Refresh();
  try {
    RememberProject(project_.ProjectDir());
  } catch (const std::exception&) {
    // The list of recent projects is a convenience: a folder it cannot be
    // written to costs nothing else.
  }
}

void TfrmMain::OfferRecovery() {
  for (const FoundJournal& found : FindJournals(project_.ProjectDir())) {
    wait_.reset();
    const QString when = QDateTime::fromSecsSinceEpoch(found.modifiedSeconds)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    switch (dialogs_.AskRestore(this, when)) {
      case TRestoreAnswer::raRestore:
        RunCommand([&] { RestoreJournal(found.file); }, true);
        break;
      case TRestoreAnswer::raDiscard: {
        std::error_code error;
        if (!std::filesystem::remove(found.file, error) && error) {
          dialogs_.ShowError(this, tr("Cannot remove '%1': %2")
                                       .arg(FromPathText(found.file.native()),
                                            QString::fromStdString(error.message())));
        }
        break;
      }
      case TRestoreAnswer::raLater:
        break;
    }
  }
}

// The journal's steps become steps of this window's history, applied to the
// tables as they are on disk now; nothing is saved until the user saves.
void TfrmMain::RestoreJournal(const std::filesystem::path& file) {
  const JournalContents contents = ReadJournal(file);
  EditHistory& history = edit_->History();
  history.CloseStep();
  JournalReplay replay(project_.CDCats(), project_.CDMarks());
  journal_->BeginReplay();
  try {
    for (const JournalEntry& entry : contents.entries) {
      if (entry.type == JournalEntry::Type::Renumbering) {
        replay.Apply(entry);
        // Renumbering gives the table its data anew, which no step can undo.
        history.Clear();
        journal_->RecordRenumbering();
        continue;
      }
      history.NameStep(QString::fromStdString(entry.name));
      replay.Apply(entry);
      history.CloseStep();
      journal_->CloseEntry();
    }
  } catch (...) {
    journal_->FinishReplay(file);
    throw;
  }
  journal_->FinishReplay(file);
  if (replay.LeftOut().empty() && !contents.damaged) return;
  QString detail;
  for (const std::string& name : replay.LeftOut()) detail += FromTableText(name) + QChar('\n');
  dialogs_.ShowMessage(
      this,
      contents.damaged
          ? tr("The journal of unsaved changes was damaged at its end: the changes before the "
               "damage were restored.")
          : tr("Some unsaved changes could not be restored: their marks changed on disk "
               "meanwhile."),
      detail.trimmed());
}

// Icons that could not be loaded are named in the status bar; their marks
// show no icon.
void TfrmMain::ShowOpenWarnings() {
  const std::vector<std::string>& warnings = project_.OpenWarnings();
  if (warnings.empty()) return;
  QString text = FromMessageText(warnings.front());
  if (warnings.size() > 1) text += tr(" (and %n more)", nullptr, int(warnings.size() - 1));
  statusBar()->showMessage(text);
}

void TfrmMain::CheckOpenedProject() {
  if (!project_.RepairNote().empty()) {
    dialogs_.ShowMessage(this, FromMessageText(project_.RepairNote()), {});
  }
  const std::size_t orphans = CountOrphanMarks(project_.CDCats(), project_.CDMarks());
  if (orphans == 0) return;
  const QString question =
      (orphans == 1
           ? tr("1 mark belongs to no category, so no category shows it. Put them into the "
                "category \"%1\"?")
           : tr("%n marks belong to no category, so no category shows them. Put them into the "
                "category \"%1\"?",
                nullptr, int(orphans)))
          .arg(QString::fromUtf8(kRecoveredCategory));
  if (dialogs_.AskConfirmation(this, question)) {
    AdoptOrphanMarks(project_.CDCats(), project_.CDMarks());
  }
}

void TfrmMain::ShowDiskState() {
  if (frozen_) return;  // told once the work is done
  if (project_.TablesChangedOnDisk()) {
    statusBar()->showMessage(tr(kTablesChangedOnDisk));
  } else if (QStatusBar* bar = findChild<QStatusBar*>(); bar != nullptr) {
    bar->clearMessage();
  }
}

bool TfrmMain::SaveProjectAsked() {
  SaveReport report;
  bool cancelled = false;
  SaveMode mode = SaveMode::MergeChanges;
  SaveLinks links = SaveLinks::Keep;
  const bool saved = RunCommand(
      [&] {
        // Each question is asked once; after a "yes" the save goes on.
        for (;;) {
          try {
            // Merging into tables changed on disk replays the changes
            // through the edit history, which lives here.
            if (project_.TablesChangedOnDisk()) {
              report = project_.SaveProject(mode, links);
            } else {
              RunLong(tr("Saving..."), [&] { report = project_.SaveProject(mode, links); });
            }
            return;
          } catch (const SaveConflictError& conflict) {
            if (mode == SaveMode::Overwrite) throw;
            wait_.reset();
            if (!dialogs_.AskOverwrite(this, FromMessageText(conflict.what()))) {
              cancelled = true;
              return;
            }
            mode = SaveMode::Overwrite;
          } catch (const HardLinkError& link) {
            if (links == SaveLinks::Break) throw;
            wait_.reset();
            if (!dialogs_.AskConfirmation(this, FromMessageText(link.what()) +
                                                    QStringLiteral("\n\n") +
                                                    tr("Save all the same?"))) {
              cancelled = true;
              return;
            }
            links = SaveLinks::Break;
          }
          wait_.emplace();
        }
      },
      true);
  ShowDiskState();
  if (!saved || cancelled) return false;
  // A merge gave records new ids and places: the steps before it no longer fit.
  if (report.Merged) {
    if (!find_->isHidden()) find_->Cancel();
    edit_->History().Clear();
  } else {
    edit_->History().MarkSaved();
  }
  if (report.Merged) {
    QString detail;
    if (!report.Conflicts.empty()) {
      detail = tr("Changed here and there, kept as changed here:");
      for (const std::string& record : report.Conflicts) detail += "\n" + FromTableText(record);
    }
    if (!report.KeptCategories.empty()) {
      if (!detail.isEmpty()) detail += "\n\n";
      detail += tr("Deleted here but kept, as marks were added to them elsewhere:");
      for (const std::string& record : report.KeptCategories) {
        detail += "\n" + FromTableText(record);
      }
    }
    dialogs_.ShowMessage(
        this, tr("The tables had changed on disk; your changes were merged into them."), detail);
  }
  // The tables were written; what failed after that is told, not taken back.
  for (const std::string& warning : report.Warnings) {
    dialogs_.ShowMessage(this, FromMessageText(warning), QString());
  }
  return true;
}

void TfrmMain::OpenProjectAtStart(const std::string& dir) {
  RunCommand([&] { OpenProject(dir); }, true);
}

void TfrmMain::Load1Click() {
  const std::string missing = MissingProjectTables(exeDir_);
  if (!missing.empty()) {
    dialogs_.ShowError(this, FromMessageText(missing));
    return;
  }
  if (bool dropped = false; !AskToSaveChanges(dropped)) return;
  RunCommand([this] { OpenProject(exeDir_); }, true);
}

// An edit being typed into a cell is posted first, as leaving its row would.
void TfrmMain::Save1Click() {
  for (DataGrid* grid : {GrCats_, GRMarks_}) grid->CommitEditor();
  SaveProjectJournaled();
}

void TfrmMain::Open1Click() {
  const QString dir = dialogs_.ChooseDirectory(this);
  if (!dir.isEmpty()) OpenAnotherProject(ToPathText(dir));
}

void TfrmMain::OpenAnotherProject(const std::string& dir) {
  const std::string missing = MissingProjectTables(WithTrailingSeparator(dir));
  if (!missing.empty()) {
    dialogs_.ShowError(this, FromMessageText(missing));
    return;
  }
  if (bool dropped = false; !AskToSaveChanges(dropped)) return;
  RunCommand([&] { OpenProject(dir); }, true);
}

void TfrmMain::MoveFocusBetweenParts(bool forward) {
  std::vector<QWidget*> parts{GrCats_, GRMarks_, DBMemo1_};
  if (!find_->isHidden()) parts.push_back(&find_->Field());
  if (map_->MapShown()) {
    for (QWidget* widget : layout_.pnlGoogle->findChildren<QWidget*>()) {
      if (widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus)) {
        parts.push_back(widget);
        break;
      }
    }
  }
  const QWidget* focused = QApplication::focusWidget();
  std::size_t current = parts.size() - 1;  // none of them: the first comes next
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (focused != nullptr && (parts[i] == focused || parts[i]->isAncestorOf(focused))) {
      current = i;
    }
  }
  if (!forward && current == parts.size() - 1 && focused == nullptr) current = 0;
  const std::size_t next =
      forward ? (current + 1) % parts.size() : (current + parts.size() - 1) % parts.size();
  // An edit typed into a cell is kept, as a click elsewhere keeps it.
  for (DataGrid* grid : {GrCats_, GRMarks_}) grid->CommitEditor();
  parts[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// The folders opened last; those that hold no project now are greyed.
void TfrmMain::FillRecentMenu() {
  recentMenu_->clear();
  for (const std::string& dir : RecentProjects()) {
    QString text = FromPathText(dir);
    QAction* item = recentMenu_->addAction(text.replace(QChar('&'), QStringLiteral("&&")));
    item->setEnabled(MissingProjectTables(dir).empty());
    connect(item, &QAction::triggered, this, [this, dir] { OpenAnotherProject(dir); });
  }
  if (recentMenu_->isEmpty()) recentMenu_->addAction(tr("(none)"))->setEnabled(false);
}

bool TfrmMain::SaveProjectJournaled() {
  const auto start = std::chrono::steady_clock::now();
  if (!SaveProjectAsked()) {
    unsaved_->Refresh();
    return false;
  }
  journal_->Discard();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  unsaved_->ShowSaved(project_.CDMarks().IndexOrder().size(), took.count());
  return true;
}

bool TfrmMain::AskToSaveChanges(bool& dropped) {
  dropped = false;
  const bool posted = RunCommand(
      [this] {
        for (DataTable* table : {&project_.CDCats(), &project_.CDMarks()}) {
          if (table->State() == TableState::Edit || table->State() == TableState::Insert) {
            table->CheckBrowseMode();
          }
        }
      },
      false);
  if (!posted) return false;
  if (!project_.HasUnsavedChanges()) return true;
  // A further window that was closed before shows itself with the question.
  if (isHidden()) show();
  raise();
  switch (dialogs_.AskSaveChanges(this)) {
    case TCloseAnswer::caYes:
      // A save that fails, also for want of a backup, keeps everything.
      return SaveProjectJournaled();
    case TCloseAnswer::caNo:
      dropped = true;
      return true;
    case TCloseAnswer::caCancel:
      break;
  }
  return false;
}

void TfrmMain::FlushJournals() {
  std::vector<TfrmMain*> windows{mainForm_};
  for (const auto& window : mainForm_->further_) windows.push_back(window.get());
  for (TfrmMain* window : windows) {
    try {
      window->journal_->Flush();
    } catch (const std::exception&) {
      // What was written stays; only its flush to the disk failed.
    }
  }
}

#ifndef QT_NO_SESSIONMANAGER
void TfrmMain::CommitSessionData(QSessionManager& manager) {
  if (!manager.allowsInteraction()) {
    FlushJournals();
    return;
  }
  std::vector<TfrmMain*> windows{mainForm_};
  for (const auto& window : mainForm_->further_) windows.push_back(window.get());
  for (TfrmMain* window : windows) {
    if (!window->FormCloseQuery()) {
      manager.cancel();
      break;
    }
  }
  manager.release();
  FlushJournals();
}
#endif

// Renumbering gives the table its data anew, which no step can undo.
void TfrmMain::Reindex1Click() {
  if (edit_->History().Stack().count() > 0 &&
      !dialogs_.AskConfirmation(
          this, tr("Reindex renumbers the marks and ends the edit history: what was done "
                   "before can no longer be undone. Go on?"))) {
    return;
  }
  if (!find_->isHidden()) find_->Cancel();
  if (RunCommand(
          [this] { RunLong(tr("Renumbering the marks..."), [this] { project_.ReindexMarks(); }); },
          true)) {
    journal_->RecordRenumbering();
  }
  edit_->History().Clear();
  unsaved_->Refresh();
}

// The new window opens where windows open (the designed place, or the one
// the last window closed was left at) and moves 20 pixels right
// and down, unless opening the chosen folder failed.
void TfrmMain::New1Click() {
  auto created = std::make_unique<TfrmMain>(dialogs_, exeDir_, mainForm_);
  TfrmMain& window = *created;
  mainForm_->further_.push_back(std::move(created));
  window.show();
  const QString dir = dialogs_.ChooseDirectory(&window);
  if (!dir.isEmpty() && !window.RunCommand([&] { window.OpenProject(ToPathText(dir)); }, true)) {
    return;
  }
  window.move(window.pos() + QPoint(20, 20));
}

std::string TfrmMain::AskExportFileName(TExportFormat format) {
  const TExportPreset& preset = ExportPreset(format);
  const auto text = [](std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
  };
  wait_.reset();
  const QString file = dialogs_.AskSaveFileName(
      this, TSaveDialogPreset{
                text(preset.DefaultExt), text(preset.FileName),
                QCoreApplication::translate("waybook", std::string(preset.Filter).c_str())});
  // The pass and the file step that follow may take a while.
  if (!file.isEmpty()) wait_.emplace();
  return ToPathText(file);
}

// A pass that runs longer than half a second shows its progress; its
// "Cancel" leaves no file behind and the count report out.
void TfrmMain::RunExport(ExportOperation operation, TExportScope scope, bool showCount) {
  // A search running in slices would change what the pass walks: the pass
  // then takes no events.
  std::optional<WorkProgress> progress;
  if (!find_->Running()) {
    exporter_.Context().progress = [&](std::size_t done, std::size_t total) {
      if (!progress) {
        progress.emplace(this, tr("Exporting..."), true, dialogs_.ProgressDelayMs());
      }
      return progress->Step(done, total);
    };
  }
  const bool done = RunCommand(
      [&] {
        exporter_.Context().projectDir = project_.ProjectDir();
        (exporter_.*operation)(scope, std::string());
      },
      false);
  exporter_.Context().progress = {};
  progress.reset();
  if (!done || !showCount || exporter_.Cancelled()) return;
  if (const auto report = exporter_.ShowExportCount()) {
    dialogs_.ShowMessage(this, QString::fromStdString(*report),
                         WarningsDetail(exporter_.Warnings()));
  }
}

void TfrmMain::mnExportVisiblelKMLClick() {
  RunExport(&MarksExporter::ExportKml, TExportScope::esVisible, true);
}
void TfrmMain::mnExportVisibleKMZClick() {
  RunExport(&MarksExporter::ExportKmz, TExportScope::esVisible, true);
}
void TfrmMain::mnExportSelectedWPTClick() {
  RunExport(&MarksExporter::ExportWpt, TExportScope::esVisible, true);
}
void TfrmMain::mnExportVisiblelMPClick() {
  RunExport(&MarksExporter::ExportMp, TExportScope::esVisible, true);
}
void TfrmMain::mnExportCatalogToKmlClick() {
  RunExport(&MarksExporter::ExportKml, TExportScope::esCategory, true);
}
void TfrmMain::mnExportCatalogToWptClick() {
  RunExport(&MarksExporter::ExportWpt, TExportScope::esCategory, true);
}
void TfrmMain::ExportCatalogToKmzClick() {
  RunExport(&MarksExporter::ExportKmz, TExportScope::esCategory, true);
}
void TfrmMain::mnSaveSelectedToKmlClick() {
  RunExport(&MarksExporter::ExportKml, TExportScope::esSelected, false);
}
void TfrmMain::mnSaveSelectedToWptClick() {
  RunExport(&MarksExporter::ExportWpt, TExportScope::esSelected, false);
}
void TfrmMain::mnExportToKmzClick() {
  RunExport(&MarksExporter::ExportKmz, TExportScope::esSelected, false);
}

// Marks of KML, KMZ, GPX and waypoint files become new marks of the current
// category, or of a new category for each file, pending like any edit;
// nothing is saved by the import. Reading the files shows its progress and
// can be cancelled, which adds nothing; adding the marks to the table cannot.
void TfrmMain::Import1Click() {
  DataTable& cats = project_.CDCats();
  if (!cats.Active() || cats.IsEmpty()) {
    dialogs_.ShowError(this, tr("Open a project and pick a category to import into."));
    return;
  }
  const TImportChoice chosen = dialogs_.AskImport(this);
  if (chosen.files.isEmpty()) return;
  const bool newCategories = chosen.target == TImportTarget::itNewCategoryEach;
  // The marks go into the current category, which a search does not show.
  if (find_->Searching()) find_->Accept();
  std::vector<std::filesystem::path> files;
  for (const QString& file : chosen.files) files.emplace_back(ToPathText(file));
  std::string category;
  WorkProgress progress(this, tr("Importing..."), true, dialogs_.ProgressDelayMs());
  TImportOptions options{chosen.skipMarksAlreadyThere && !newCategories};
  options.Adding = [&](std::size_t added, std::size_t total) {
    progress.ShowWithoutEvents(tr("Adding %n marks...", nullptr, int(total)), added, total);
  };
  // A file is read in one piece: the bar is busy meanwhile.
  const ImportProgress reading = [&](std::size_t fileDone, std::size_t total) {
    if (fileDone < total) {
      QString label = tr("Reading %1").arg(FromPathText(files[fileDone].filename().string()));
      if (total > 1) label += tr(" (%1 of %2)").arg(fileDone + 1).arg(total);
      progress.SetLabel(label + QStringLiteral("..."));
    }
    return progress.Step(0, 0);
  };
  TImportSummary summary;
  const bool done = RunCommand(
      [&] {
        const std::filesystem::path icons =
            std::filesystem::path(project_.ProjectDir()) / kIconFolder;
        if (newCategories) {
          summary = ImportFilesIntoNewCategories(cats, project_.CDMarks(), files, icons, reading,
                                                 options);
          for (const std::string& name : summary.NewCategories) {
            if (!category.empty()) category += "\", \"";
            category += FromTableText(name).toStdString();
          }
        } else {
          category = FromTableText(cats.AsString(cats.Field("name"))).toStdString();
          summary = ImportFiles(project_.CDMarks(), cats.AsInteger(cats.Field("id")), files, icons,
                                reading, options);
        }
        if (summary.Imported > 0) project_.LoadIconImages(project_.ProjectDir());
      },
      true);
  progress.Close();
  if (!done || summary.Cancelled) return;
  edit_->History().NameStep(tr("import of %n marks", nullptr, static_cast<int>(summary.Imported)));
  dialogs_.ShowMessage(this,
                       QString::fromStdString(ImportReportText(summary, files.size(), category)),
                       WarningsDetail(summary.Warnings));
}

void TfrmMain::Show1Click() {
  RunCommand([this] { map_->Show1Click(); }, false);
}

// The current mark on the map; nothing while the map is hidden.
// A double click on a search result leaves the search on that mark.
void TfrmMain::GRMarksDblClick() {
  if (find_->Searching()) {
    find_->Accept();
    return;
  }
  if (!map_->MapShown()) return;
  RunCommand([this] { map_->ShowMark(ReadCurrentMark(project_.CDMarks())); }, false);
}

void TfrmMain::GoToMark(std::int64_t id) {
  MarkIndex* index = mapMarks_->Index();
  DataTable& cats = project_.CDCats();
  DataTable& marks = project_.CDMarks();
  if (index == nullptr) return;
  if (find_->Searching()) find_->Cancel();
  for (DataTable* table : {&cats, &marks}) table->CheckBrowseMode();
  const DataTable::Bookmark mark = index->BookmarkOf(id);
  if (mark != DataTable::kNoBookmark && GoToMarkRecord(cats, marks, mark)) {
    GRMarks_->SelectCurrentOnly();
  }
}

// The marks inside a rectangle drawn on the map become the marks grid's
// rows, as the results of a search, all selected.
void TfrmMain::ShowMarksOfArea(const std::vector<DataTable::Bookmark>& records) {
  for (DataTable* table : {&project_.CDCats(), &project_.CDMarks()}) table->CheckBrowseMode();
  find_->ShowRecords(records, tr("Map area"));
}

void TfrmMain::PlaceNewMark(TMarkShape shape, const std::vector<GeoPoint>& points) {
  DataTable& cats = project_.CDCats();
  if (!cats.Active() || cats.IsEmpty()) {
    throw Error(Message(QT_TRANSLATE_NOOP(
        "waybook", "There is no category for the new mark: add a category first")));
  }
  if (find_->Searching()) find_->Cancel();
  cats.CheckBrowseMode();
  if (!marksModel_.InsertRecord(true)) return;
  try {
    FillPlacedMark(project_.CDMarks(), shape, points);
  } catch (...) {
    marksModel_.CancelRecord();
    throw;
  }
  const QModelIndex name =
      marksModel_.index(marksModel_.CurrentRow(), marksModel_.ColumnOf("name"));
  GRMarks_->setFocus();
  GRMarks_->setCurrentIndex(name);
  GRMarks_->edit(name);
}

// An edit typed into the memo but not yet posted is posted first, so that
// it counts as a change and the question protects it.
bool TfrmMain::FormCloseQuery() {
  if (frozen_) return false;  // the tables are being worked on
  bool dropped = false;
  if (!AskToSaveChanges(dropped)) return false;
  if (dropped) journal_->Discard();
  return true;
}

// Closing the first window ends the program, after every further window
// with unsaved changes was asked about them. A further window is only hidden.
void TfrmMain::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  if (IsMainForm()) {
    for (const auto& window : further_) {
      if (!window->FormCloseQuery()) {
        event->ignore();
        return;
      }
    }
  }
  event->accept();
  RememberWindowLayout(*this, *layout_.Splitter1, *map_);
  if (IsMainForm()) QCoreApplication::exit(0);
}

}  // namespace waybook
