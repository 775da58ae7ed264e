#pragma once
// The search field above the marks grid (Ctrl+F): while it holds a text the
// marks grid shows the marks of every category whose name or description
// contains it, with their category in a column of its own, and the count
// beside the field ("128 of 1,000,000"). The search runs in slices between
// events, so typing never waits for it, and a newer text drops an older
// search. Enter or a double click on a result leaves the search with that
// mark current in its category; Escape leaves it where the user was before.
// Records found otherwise (the marks inside a rectangle drawn on the map)
// are shown the same way.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "database/project/mark_search.h"
#include "database/project/project.h"
#include "ui/grid/data_grid.h"

class QLabel;
class QLineEdit;

namespace waybook {

class FindBar : public QWidget {
  Q_OBJECT

 public:
  // Filters the marks grid's keys while it lives (Qt drops the filter with it).
  FindBar(MarksProject& project, DataGrid& cats, DataGrid& marks, QWidget* parent = nullptr);

  // Shows the field and puts the focus there.
  void Start();
  // The marks grid shows search results.
  bool Searching() const;
  // A search is still running in slices between events, which may change
  // what the marks table presents.
  bool Running() const { return timer_.isActive(); }
  // Leaves the search with the current result current in its category.
  void Accept();
  // Leaves the search back at the category and mark current before it.
  void Cancel();
  // Shows these records (current ones) as results, all selected, with the
  // field empty and `what` in its place; typing there starts a search.
  void ShowRecords(const std::vector<DataTable::Bookmark>& records, const QString& what);
  QLineEdit& Field() const { return *field_; }
  QLabel& Count() const { return *count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows the bar, remembering where the user was.
  void begin();
  void restart();
  void slice();
  void present(bool finished);
  void leave(std::optional<std::int64_t> category, std::optional<std::int64_t> mark);

  MarksProject& project_;
  DataGrid& cats_;
  DataGrid& marks_;
  QLineEdit* field_ = nullptr;
  QLabel* count_ = nullptr;
  std::unique_ptr<MarkSearch> search_;
  QTimer timer_;
  QElapsedTimer since_;
  bool presented_ = false;
  // Where the user was when the search began: ids, which outlive edits.
  std::optional<std::int64_t> startCategory_;
  std::optional<std::int64_t> startMark_;
};

}  // namespace waybook
