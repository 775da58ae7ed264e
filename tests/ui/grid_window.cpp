/*
 * Builds two small projects in a temporary directory and gives the grid tests their means of
 * input. Tests first obtain a window from LoadedWindow(), then address cells by row and field
 * name; Cell() turns these into a viewport point and Click() sends the mouse event there. Key()
 * and TypeIntoEditor() rely on Editor() to find an open cell editor. DropMarks() plays a whole
 * drag by sending its events directly to the viewport.
 */
#include "grid_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "ui/edit/marks_drag_drop.h"

namespace waybook::test {

namespace fs = std::filesystem;

// Both paths are built from temp_, which must therefore stay declared before them in the class.
// The tables are written here, before a test creates its window.
GridWindowTest::GridWindowTest()
    : projectDir_(fs::path(temp_.path().toStdString()) / "marksdb"),
      secondDir_(fs::path(temp_.path().toStdString()) / "other") {
  WriteProjectTables(projectDir_, {{1, Cp("Родники")}, {2, Cp("Броды")}, {3, Cp("Пустая")}},
                     {{11, "A", 1, 1, std::nullopt, "spring.png", PointRecord(30.25, 59.5)},
                      {12, "B", 1, 2, std::nullopt, "nothing.png"},
                      {13, "C", 1, 3, std::nullopt, "Spring.PNG"},
                      {14, "D", 1, 4, std::string(1000, 'a') + std::string(500, 'b')},
                      {15, "E", 1, 5},
                      {21, "F", 2, 0}});
  fs::create_directories(projectDir_ / "MarksIcons");
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  // The file name differs in case from the "spring.png" of mark 11, which lets a test check that
  // icons are found regardless of case.
  icon.save(QString::fromStdString((projectDir_ / "MarksIcons" / "Spring.PNG").string()), "PNG");
  // Ids of the second project do not overlap those of the first, so marks moved between windows
  // can be told apart.
  WriteProjectTables(secondDir_, {{7, "Other"}},
                     {{51, "X", 7, 1, std::string("x"), std::nullopt,
                       PointList({{10.5, 20.25}, {11, 21}, {10.5, 20.25}})},
                      {52, "Y", 7, 2, std::nullopt, "Spring.PNG", PointRecord(-70.125, -33.5)},
                      {53, "Z", 7, 3}});
}

GridWindowTest::~GridWindowTest() = default;

std::unique_ptr<TfrmMain> GridWindowTest::LoadedWindow() {
  auto window = std::make_unique<TfrmMain>(dialogs_, projectDir_.string());
  window->show();
  window->activateWindow();
  // Keyboard focus needs an active window. This is not an ASSERT because those return without a
  // value, which does not compile in a function returning a pointer.
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->findChild<QAction*>("Load1")->trigger();
  DataGrid& cats = window->GrCats();
  for (int row = 0; row < cats.Model().rowCount(); ++row) {
    // The category is found by its name because its row depends on the grid's sort order.
    if (Text(cats, row, "name") == QString::fromUtf8("Родники")) Click(cats, row, "name");
  }
  // The click left the focus in the category grid; tests expect to start in the marks grid.
  window->GRMarks().setFocus();
  return window;
}

TfrmMain& GridWindowTest::SecondWindow(TfrmMain& main) {
  // The directory is queued before the action runs, so that the answer is ready when "New" asks
  // for it.
  dialogs_.directories.push_back(QString::fromStdString(secondDir_.string()));
  main.findChild<QAction*>("New1")->trigger();
  return *main.FurtherWindows().back();
}

QPoint GridWindowTest::Cell(const DataGrid& grid, int row, const char* field) {
  return grid.visualRect(grid.Model().index(row, grid.Model().ColumnOf(field))).center();
}

void GridWindowTest::Click(DataGrid& grid, int row, const char* field,
                           Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
  QTest::mouseClick(grid.viewport(), button, modifiers, Cell(grid, row, field));
}

void GridWindowTest::Key(DataGrid& grid, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = Editor(grid);
  // An open editor receives the key in place of the grid, as it would from a real keyboard.
  QTest::keyClick(target ? target : static_cast<QWidget*>(&grid), key, modifiers);
}

QLineEdit* GridWindowTest::Editor(const DataGrid& grid) {
  for (QLineEdit* editor : grid.viewport()->findChildren<QLineEdit*>()) {
    // Qt deletes a closed editor later, so a hidden one can still be among the children and must
    // be skipped.
    if (editor->isVisible()) return editor;
  }
  return nullptr;
}

void GridWindowTest::TypeIntoEditor(DataGrid& grid, const QString& text) {
  QLineEdit* editor = Editor(grid);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
}

QString GridWindowTest::Text(const DataGrid& grid, int row, const char* field) {
  return grid.Model().index(row, grid.Model().ColumnOf(field)).data().toString();
}

QByteArray GridWindowTest::OriginOf(const TfrmMain& window) {
  // A window is identified by its address, so the result is meaningful only while that window
  // exists.
  return MarksDragOrigin(std::uintptr_t(&window));
}

bool GridWindowTest::DropMarks(DataGrid& target, const QPoint& point, const QByteArray& origin) {
  QMimeData data;
  data.setData(QString::fromUtf8(kMarksMimeType), origin);
  const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
  QWidget* viewport = target.viewport();
  QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  if (!move.isAccepted()) {
    // A refused move is followed by a leave event, so that the grid can end the drag it accepted
    // on entering.
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    return false;
  }
  QDropEvent drop(QPointF(point), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  return drop.isAccepted();
}

}  // namespace waybook::test
