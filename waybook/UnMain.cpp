#include "UnMain.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QStatusBar>

#include <exception>
#include <filesystem>

#include "database/datapacket/error.h"
#include "database/datapacket/message_text.h"
#include "database/project/marks_tables.h"
#include "database/project/orphan_marks.h"
#include "database/project/project_icons.h"
#include "ui/dialogs/frozen_parts.h"
#include "ui/dialogs/work_progress.h"
#include "ui/grid/table_text.h"
#include "ui/map/map_mark_edits.h"
#include "ui/start/design_scale.h"
#include "ui/start/recent_projects.h"
#include "ui/start/user_settings.h"
#include "ui/start/window_layout.h"

namespace waybook {
namespace {

std::string WithTrailingSeparator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

constexpr const char* kTablesChangedOnDisk = QT_TRANSLATE_NOOP(
    "waybook::TfrmMain",
    "The tables changed on disk: \"Load\" shows them; \"Save\" merges your changes into them");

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
