/*
 * Searches the marks as the user types and shows the matches in the marks grid, with an extra
 * column for their category. Each change of the text starts a new search, which a timer carries on
 * in short slices so that the window keeps handling events. Matches are shown early once and again
 * when the search is done. A ready-made list of records can be shown the same way without a
 * search. Opening the bar notes the current category and mark; cancelling returns there, while
 * accepting goes to the current result in its own category.
 */
#include "ui/edit/find_bar.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include "ui/grid/grid_columns.h"
#include "ui/grid/table_text.h"

namespace waybook {
namespace {

// Rows looked at between two looks at the clock, and how long one slice
// may keep the window from its events.
constexpr std::size_t kRowsPerStep = 16384;
constexpr qint64 kSliceMilliseconds = 12;
// Results shown before the search is done: a screenful, or whatever was
// found once this much time has passed.
constexpr std::size_t kFirstScreen = 60;
constexpr qint64 kFirstScreenMilliseconds = 40;

// Gives nothing where there is no stored record to return to: a closed or empty table, or a record
// still being inserted.
std::optional<std::int64_t> currentId(const DataTable& table) {
  if (!table.Active() || table.IsEmpty() || table.State() == TableState::Insert) return {};
  return table.AsInteger(table.Field("id"));
}

// Groups the digits in the English way whatever the system's locale: 500000 becomes "500,000".
QString number(std::size_t n) { return QLocale(QLocale::English).toString(qulonglong(n)); }

}  // namespace

FindBar::FindBar(MarksProject& project, DataGrid& cats, DataGrid& marks, QWidget* parent)
    : QWidget(parent), project_(project), cats_(cats), marks_(marks) {
  setObjectName(QStringLiteral("FindBar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 2);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("FindText"));
  field_->setAccessibleName(QStringLiteral("Find"));
  field_->setPlaceholderText(QStringLiteral("Find"));
  field_->setClearButtonEnabled(true);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("FindCount"));
  // The marks panel may be wider than the window shows: the field keeps to
  // a width that leaves the count in sight.
  field_->setMaximumWidth(320);
  layout->addWidget(field_, 1);
  layout->addWidget(count_, 0);
  layout->addStretch(1);
  hide();

  // With an interval of 0 the timer fires whenever the event loop has handled what was waiting, so
  // slices alternate with input and painting.
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &FindBar::slice);
  connect(field_, &QLineEdit::textChanged, this, &FindBar::restart);
  field_->installEventFilter(this);
  marks_.installEventFilter(this);

  TableModel& model = marks_.Model();
  DataTable& catsTable = project_.CDCats();
  DataTable& marksTable = project_.CDMarks();
  // Holds references to both tables, which must live as long as the model may ask for this column.
  // Each cell asked for scans the categories; a mark with no category, or with one not found,
  // shows empty text.
  model.SetComputedColumn(kCategoryColumn, [&catsTable, &marksTable](const Record& mark) {
    const DataTable& cats = catsTable;
    const std::size_t category = marksTable.Field("categoryid");
    if (mark.IsNull(category)) return QString();
    const std::int64_t id = mark.Int(category);
    const std::size_t idField = cats.Field("id");
    for (int i = 0; i < cats.RecordCount(); ++i) {
      const Record& r = cats.PresentedRecord(i);
      if (!r.IsNull(idField) && r.Int(idField) == id) {
        return FromTableText(r.Raw(cats.Field("name")));
      }
    }
    return QString();
  });
  // The category comes first on the screen; its place in the model stays last.
  const int column = model.ColumnOf(kCategoryColumn);
  if (column >= 0) marks_.horizontalHeader()->moveSection(column, 0);
}

// When the bar is already open its text and results stay; the text is selected, so typing replaces
// it.
void FindBar::Start() {
  if (!project_.CDMarks().Active()) return;
  begin();
  field_->setFocus();
  field_->selectAll();
}

void FindBar::begin() {
  // A bar already open keeps its first starting place; otherwise Cancel would return to one of the
  // results. Ids are noted rather than bookmarks, since an edit can move a record to another row.
  if (!isHidden()) return;
  startCategory_ = currentId(project_.CDCats());
  startMark_ = currentId(project_.CDMarks());
  show();
}

void FindBar::ShowRecords(const std::vector<DataTable::Bookmark>& records, const QString& what) {
  DataTable& marks = project_.CDMarks();
  if (!marks.Active()) return;
  begin();
  timer_.stop();
  search_.reset();
  {
    // Unblocked, clearing the text would call restart, which ends a list already shown and hides
    // its category column.
    const QSignalBlocker quiet(field_);
    field_->clear();
  }
  field_->setPlaceholderText(what);
  marks.ShowOnly(records);
  marks_.Model().SetColumnShown(kCategoryColumn, true);
  marks_.ApplyColumns();
  count_->setText(QStringLiteral("%1 of %2")
                      .arg(number(records.size()))
                      .arg(number(marks.IndexOrder().size())));
  marks_.selectAll();
  marks_.setFocus();
}

// True for a list from ShowRecords too, and false while a first search has not shown anything yet.
bool FindBar::Searching() const { return project_.CDMarks().ShowingOnly(); }

void FindBar::restart() {
  timer_.stop();
  search_.reset();
  // Results of the previous text stay in the grid until the new search presents its own.
  presented_ = false;
  field_->setPlaceholderText(QStringLiteral("Find"));
  DataTable& marks = project_.CDMarks();
  const QString text = field_->text();
  if (text.isEmpty() || !marks.Active()) {
    if (marks.ShowingOnly()) {
      marks.EndShowing();
      marks_.Model().SetColumnShown(kCategoryColumn, false);
      marks_.ApplyColumns();
    }
    count_->clear();
    return;
  }
  search_ = std::make_unique<MarkSearch>(marks, ToTableText(text));
  since_.start();
  timer_.start();
}

void FindBar::slice() {
  if (!search_) return timer_.stop();
  // A search that has gone stale is thrown away and begun again with the text still in the field.
  if (search_->Stale()) return restart();
  QElapsedTimer slice;
  slice.start();
  // The work is done in the condition. The clock is read only after a step of 16,384 rows, so a
  // slice can run over its 12 ms by part of a step. Half a million marks take 31 steps.
  while (!search_->Continue(kRowsPerStep) && slice.elapsed() < kSliceMilliseconds) {
  }
  if (search_->Done()) {
    timer_.stop();
    // The matches are read from the search, so it may be released only after this.
    present(true);
    search_.reset();
  } else if (!presented_ && (search_->Matches().size() >= kFirstScreen ||
                             since_.elapsed() >= kFirstScreenMilliseconds)) {
    present(false);
  }
}

// Needs a live search. While it runs the count reads like "60… of 500,000"; the finished one has
// no ellipsis.
void FindBar::present(bool finished) {
  DataTable& marks = project_.CDMarks();
  marks.ShowOnly(search_->Matches());
  presented_ = true;
  marks_.Model().SetColumnShown(kCategoryColumn, true);
  marks_.ApplyColumns();
  const std::size_t total = marks.IndexOrder().size();
  count_->setText(QStringLiteral("%1%2 of %3")
                      .arg(number(search_->Matches().size()))
                      .arg(finished ? QString() : QStringLiteral("\u2026"))
                      .arg(number(total)));
}

void FindBar::Accept() {
  DataTable& marks = project_.CDMarks();
  std::optional<std::int64_t> category;
  // Read while the results are still shown, as leaving ends that. A mark without a category leaves
  // the current category as it is.
  if (Searching() && !marks.IsEmpty() && marks.State() != TableState::Insert) {
    const Record& r = marks.PresentedRecord(marks.RecNo());
    const std::size_t f = marks.Field("categoryid");
    if (!r.IsNull(f)) category = r.Int(f);
  }
  leave(category, currentId(marks));
}

void FindBar::Cancel() { leave(startCategory_, startMark_); }

// An id not given leaves that table where it is.
void FindBar::leave(std::optional<std::int64_t> category, std::optional<std::int64_t> mark) {
  timer_.stop();
  search_.reset();
  DataTable& cats = project_.CDCats();
  DataTable& marks = project_.CDMarks();
  // Keeps the clearing below from calling restart, which would end the showing before the
  // selection has been looked at.
  const QSignalBlocker quiet(field_);
  field_->clear();
  field_->setPlaceholderText(QStringLiteral("Find"));
  count_->clear();
  hide();
  // The rows selected among the results are not carried into the category
  // (finding them there again takes most of a second for half a million);
  // its current row is selected, as after a click on it.
  const bool selected = marks_.selectionModel()->hasSelection();
  marks_.clearSelection();
  if (marks.Active()) marks.EndShowing();
  marks_.Model().SetColumnShown(kCategoryColumn, false);
  marks_.ApplyColumns();
  // The category comes first, so that the mark is then looked for within its own category.
  if (category && cats.Active()) cats.LocateInteger(cats.Field("id"), *category);
  if (mark && marks.Active()) marks.LocateInteger(marks.Field("id"), *mark);
  if (selected) marks_.SelectCurrentOnly();
  marks_.setFocus();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || isHidden()) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Escape in the grid first ends an edit of the record, as it always does.
  const bool browsing = project_.CDMarks().State() == TableState::Browse && !marks_.Editing();
  // In the field Escape closes the bar at once; in the grid it does so only when no edit is under
  // way.
  if (key->key() == Qt::Key_Escape && (watched == field_ || browsing)) {
    Cancel();
    return true;
  }
  // Enter is used up here even when no results are shown yet. In the grid it keeps its usual
  // meaning.
  if (watched == field_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    if (Searching()) Accept();
    return true;
  }
  if (watched == field_ && key->key() == Qt::Key_Down && Searching()) {
    marks_.setFocus();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace waybook
