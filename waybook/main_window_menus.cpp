// The window's menu bar, its keys and the grids' menus.
#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <tuple>

#include "UnMain.h"
#include "database/datapacket/message_text.h"
#include "ui/grid/table_text.h"
#include "ui/start/menu_bar_keyboard.h"
#include "ui/status/mark_measure_label.h"

namespace waybook {
namespace {

// The object name stays the same in every language, while the caption is translated; code that
// looks an item up should go by the name.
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

// A disabled "|" that divides the menu bar into groups.
void AddDivider(QMenuBar& bar, const char* name) {
  // Being disabled, it cannot be triggered.
  AddItem(bar, name, QStringLiteral("|"))->setEnabled(false);
}

}  // namespace

// The menu bar's items have access keys (Alt and the underlined letter).
void TfrmMain::CreateMenus() {
  // Besides the menus, this creates the parts that hang on them, in order of need: the edit
  // commands supply the history and menu that later parts take, the map panel comes before the
  // marks on it, and the marks' popup before the bulk edits. The grids and the layout must exist
  // before the call. Items appear in the bar in the order they are added, so moving a block also
  // moves its item.
  QMenuBar& bar = *menuBar();
  bar.setObjectName(QStringLiteral("MainMenu1"));
  connect(AddItem(bar, "Load1", tr("&Load")), &QAction::triggered, this, &TfrmMain::Load1Click);
  QAction* open = AddItem(bar, "Open1", tr("&Open…"));
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(open, &QAction::triggered, this, &TfrmMain::Open1Click);
  recentMenu_ = bar.addMenu(tr("Open &Recent"));
  recentMenu_->setObjectName(QStringLiteral("OpenRecentMenu"));
  // A submenu and the action that opens it are separate objects, so each gets its own name.
  recentMenu_->menuAction()->setObjectName(QStringLiteral("OpenRecent1"));
  // Filled each time it is about to open, so the list need not be kept up to date in between.
  connect(recentMenu_, &QMenu::aboutToShow, this, &TfrmMain::FillRecentMenu);
  QAction* save = AddItem(bar, "Save1", tr("&Save"));
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(save, &QAction::triggered, this, &TfrmMain::Save1Click);
  // Ctrl+Q closes the window, with the close question.
  auto* quit = new QAction(this);
  quit->setObjectName(QStringLiteral("Quit1"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // An action's shortcut works only once the action belongs to a widget. This one is in no menu,
  // so it is added to the window itself; the same holds for the focus and F10 actions below.
  addAction(quit);
  connect(quit, &QAction::triggered, this, &QWidget::close);
  // Each direction has two keys. The backward one names Key_Backtab because Qt reports Shift+Tab
  // as that key, not as Tab with Shift.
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
    // The init-capture copies the flag, which otherwise refers to an element of the loop's
    // temporary list, gone by the time the key is pressed.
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
  // GPX has no slot of its own and calls RunExport directly. The last argument, true, asks for the
  // count report at the end, as the other exports of visible marks do.
  connect(AddItem(*exportMenu, "mnExportVisibleGPX", tr("Visible to GPX")), &QAction::triggered,
          this, [this] { RunExport(&MarksExporter::ExportGpx, TExportScope::esVisible, true); });

  QAction* import = AddItem(bar, "Import1", tr("&Import"));
  import->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  connect(import, &QAction::triggered, this, &TfrmMain::Import1Click);
  // Created at this point so that its menu follows Import in the bar, and before everything below
  // that uses its history or menu.
  edit_ = new EditCommands(*this, project_, *GrCats_, *GRMarks_,
                           [this](const std::exception& error) { ReportError(error); });
  bar.addMenu(&edit_->Menu());
  // The journal and the unsaved state further down take the same history stack, so both follow the
  // same steps.
  journal_ = new EditJournal(project_.CDCats(), project_.CDMarks(), edit_->History().Stack(),
                             JournalFolder());
  new MarkMeasureLabel(*this, project_.CDMarks());
  // The state is asked of the project at each call rather than stored here, so it cannot go stale.
  unsaved_ = new UnsavedState(*this, edit_->History().Stack(),
                              [this] { return project_.HasUnsavedChanges(); });
  // A failing journal is told in the status bar, not in a box, so it does not interrupt the user's
  // editing.
  journal_->SetErrorSink([this](const std::exception& error) {
    statusBar()->showMessage(
        tr("Unsaved changes are not journaled: %1").arg(FromMessageText(error.what())));
  });
  find_ = new FindBar(project_, *GrCats_, *GRMarks_, layout_.pn_Marks);
  // The cast gives null if the panel's layout is not a box layout, and the find bar is then not
  // inserted. Index 0 puts it ahead of the panel's other contents.
  if (auto* marksLayout = qobject_cast<QBoxLayout*>(layout_.pn_Marks->layout())) {
    marksLayout->insertWidget(0, find_);
  }
  // Added to the edit commands' menu rather than the bar, and to the window as well.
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
  // The panel is given the Show item itself, so that item has to be created first.
  map_ = new MapPanel(*layout_.Splitter2, *layout_.pnlGoogle, *show1, this);
  connect(show1, &QAction::triggered, this, &TfrmMain::Show1Click);
  // The callbacks are matched by position, so their order must stay: go to a mark, place a new
  // one, report an error, give the selected records, show the marks of an area. The selection is
  // read when asked for, not now.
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
  // QT_TR_NOOP only marks the captions for translation; the tr call in the loop translates them.
  for (const auto& [name, text, shape] :
       {std::tuple("NewPointOnMap1", QT_TR_NOOP("Point"), TMarkShape::msPoint),
        std::tuple("NewPathOnMap1", QT_TR_NOOP("Path"), TMarkShape::msPolyline),
        std::tuple("NewAreaOnMap1", QT_TR_NOOP("Area"), TMarkShape::msPolygon)}) {
    // One handler serves all three items; the shape is copied into it because the tuple does not
    // outlive the loop.
    connect(AddItem(*newOnMap, name, tr(text)), &QAction::triggered, this,
            [this, shape = shape] { mapMarks_->StartPlacing(shape); });
  }
  connect(GRMarks_, &QAbstractItemView::doubleClicked, this, &TfrmMain::GRMarksDblClick);

  // This menu is not in the bar; ShowGridMenu opens it over the category grid. Its exports take
  // the whole category, whatever marks are selected.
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
  // Both popups hold the same undo action, so its caption and enabled state agree in the two.
  PopupCats_->addAction(&edit_->UndoAction());

  PopupMarks_ = new QMenu(this);
  PopupMarks_->setObjectName(QStringLiteral("PopupMarks"));
  connect(AddItem(*PopupMarks_, "mnSaveSelectedToKml", tr("Export To Kml")), &QAction::triggered,
          this, &TfrmMain::mnSaveSelectedToKmlClick);
  connect(AddItem(*PopupMarks_, "mnSaveSelectedToWpt", tr("Export To Wpt")), &QAction::triggered,
          this, &TfrmMain::mnSaveSelectedToWptClick);
  connect(AddItem(*PopupMarks_, "mnExportToKmz", tr("Export To Kmz")), &QAction::triggered, this,
          &TfrmMain::mnExportToKmzClick);
  // These exports take the selected marks and pass false, so no count report follows, unlike those
  // of a category.
  connect(AddItem(*PopupMarks_, "mnSaveSelectedToGpx", tr("Export To Gpx")), &QAction::triggered,
          this, [this] { RunExport(&MarksExporter::ExportGpx, TExportScope::esSelected, false); });
  PopupMarks_->addSeparator();
  PopupMarks_->addAction(&edit_->UndoAction());
  // Comes after the marks' popup, since AddTo puts its items into that popup as well as the edit
  // menu.
  bulk_ = new BulkEdits(*this, project_, *GrCats_, *GRMarks_, edit_->History(), dialogs_);
  bulk_->AddTo(edit_->Menu(), *PopupMarks_);

  // Under this policy Qt emits customContextMenuRequested instead of handling the click itself;
  // without it the two connections below would never fire.
  for (DataGrid* grid : {GrCats_, GRMarks_}) grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GrCats_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { ShowGridMenu(*GrCats_, *PopupCats_, pos); });
  connect(GRMarks_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { ShowGridMenu(*GRMarks_, *PopupMarks_, pos); });
}

// A right click makes the clicked row current, leaving the selection as it
// is, then opens the grid's menu.
void TfrmMain::ShowGridMenu(DataGrid& grid, QMenu& menu, const QPoint& pos) {
  // For a scrolling view the position is relative to the viewport, which is what indexAt expects
  // and why the viewport also maps it to the screen.
  const QModelIndex clicked = grid.indexAt(pos);
  // A click below the last row gives an invalid index: the current row stays, and the menu still
  // opens.
  if (clicked.isValid()) grid.Model().MoveCursor(clicked.row());
  // popup returns at once, so code placed after it would run before the user has chosen.
  menu.popup(grid.viewport()->mapToGlobal(pos));
}

}  // namespace waybook
