#pragma once
// A loaded editor window for the grid tests, and real mouse and key input
// on its grids.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>

#include "UnMain.h"
#include "ui_test_support.h"

class QLineEdit;

namespace waybook::test {

// Category 1 "Родники" holds five marks A..E (ids 11..15, scale 1..5), the
// first and third with icons, the second naming an icon that does not
// exist; category 2 "Броды" holds one; category 3 none. MarksIcons holds a
// red "Spring.PNG".
class GridWindowTest : public ::testing::Test {
 protected:
  GridWindowTest();
  ~GridWindowTest() override;

  // The window with the project loaded and "Родники" current.
  std::unique_ptr<TfrmMain> LoadedWindow();
  // A further window opened with "New" on a second project (marks 51..53
  // in its category 7).
  TfrmMain& SecondWindow(TfrmMain& main);

  static QPoint Cell(const DataGrid& grid, int row, const char* field);
  static void Click(DataGrid& grid, int row, const char* field,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    Qt::MouseButton button = Qt::LeftButton);
  static void Key(DataGrid& grid, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // The open cell editor of the grid, or nullptr.
  static QLineEdit* Editor(const DataGrid& grid);
  // Types into the open editor, replacing its text, and presses Enter.
  static void TypeIntoEditor(DataGrid& grid, const QString& text);
  static QString Text(const DataGrid& grid, int row, const char* field);
  // Sends a drag of marks from the window with this id onto a point of the
  // grid's cells, as Qt delivers it: enter, move, drop. True when the drop
  // was accepted.
  static bool DropMarks(DataGrid& target, const QPoint& point, const QByteArray& origin);
  static QByteArray OriginOf(const TfrmMain& window);

  QTemporaryDir temp_;
  std::filesystem::path projectDir_;
  std::filesystem::path secondDir_;
  FakeDialogs dialogs_;
};

}  // namespace waybook::test
