/*
 * Builds a list with a "No icon" row and then one row for each icon, and keeps the icon's index in
 * the row as item data. Typing hides the rows that do not match and moves the current row to one
 * that is still shown; OK follows whether there is such a row. The caller reads the choice from
 * the current row after the dialog was accepted. The icon list is held by reference, so it must
 * outlive the dialog and keep its order.
 */
#include "ui/dialogs/icon_picker_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/grid/table_text.h"
#include "ui/start/design_scale.h"

namespace waybook {
namespace {

constexpr int kNoIcon = -1;  // the item data of "No icon"
constexpr int kSmallestIconSide = 16;
constexpr int kLargestIconSide = 32;
constexpr int kDesignedWidth = 300;
constexpr int kDesignedHeight = 400;

}  // namespace

IconPickerDialog::IconPickerDialog(const IconImageList& icons, std::string_view current,
                                   QWidget* parent)
    : QDialog(parent), icons_(icons) {
  setObjectName(QStringLiteral("IconPicker"));
  setWindowTitle(tr("Set icon"));
  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("IconFilter"));
  filter_->setPlaceholderText(tr("Type to filter by name"));
  filter_->setClearButtonEnabled(true);
  filter_->installEventFilter(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("IconList"));
  list_->setUniformItemSizes(true);

  // The side grows from 16 to the largest width or height among the icons and stops at 32: a
  // largest icon of 24 by 20 gives 24, one of 48 by 48 gives 32, and an empty list leaves 16.
  int side = kSmallestIconSide;
  for (const IconImage& icon : icons_) {
    side = std::max({side, icon.image.width(), icon.image.height()});
  }
  side = std::min(side, kLargestIconSide);
  list_->setIconSize(QSize(side, side));

  // An empty picture keeps the rows alike.
  QPixmap blank(side, side);
  blank.fill(Qt::transparent);
  auto* none = new QListWidgetItem(QIcon(blank), tr("No icon"), list_);
  none->setData(Qt::UserRole, kNoIcon);
  // Current from the start, so a name that matches no row leaves "No icon" chosen.
  list_->setCurrentItem(none);
  const long chosen = current.empty() ? -1 : icons_.IndexOf(current);
  for (std::size_t i = 0; i < icons_.Count(); ++i) {
    const IconImage& icon = icons_.At(i);
    auto* item =
        new QListWidgetItem(QIcon(QPixmap::fromImage(icon.image)), FromTableText(icon.name), list_);
    item->setData(Qt::UserRole, int(i));
    if (long(i) == chosen) list_->setCurrentItem(item);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(filter_, &QLineEdit::textChanged, this, &IconPickerDialog::applyFilter);
  // Connected only now that ok_ is set: the setCurrentItem calls above would otherwise reach
  // updateOk with a null button.
  connect(list_, &QListWidget::currentItemChanged, this, &IconPickerDialog::updateOk);
  connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(filter_);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  const double scale = DesignScale(font());
  resize(ScaledWidth(kDesignedWidth, scale), ScaledWidth(kDesignedHeight, scale));
  filter_->setFocus();
  updateOk();
}

// None stands both for the "No icon" row and for no current row at all, as when the filter matches
// nothing.
std::optional<std::string> IconPickerDialog::ChosenIcon() const {
  const QListWidgetItem* item = list_->currentItem();
  const int icon = item ? item->data(Qt::UserRole).toInt() : kNoIcon;
  if (icon == kNoIcon) return std::nullopt;
  return icons_.At(std::size_t(icon)).name;
}

// Items whose text holds the typed text stay, letter case ignored; the
// chosen item becomes the first of them when it went.
void IconPickerDialog::applyFilter(const QString& text) {
  const QString wanted = text.trimmed();
  QListWidgetItem* first = nullptr;
  for (int row = 0; row < list_->count(); ++row) {
    QListWidgetItem* item = list_->item(row);
    // The "No icon" row is filtered by its text like the others, so typing "park" hides it too.
    const bool shown = wanted.isEmpty() || item->text().contains(wanted, Qt::CaseInsensitive);
    item->setHidden(!shown);
    if (shown && first == nullptr) first = item;
  }
  QListWidgetItem* current = list_->currentItem();
  // With no match, first is null and the list has no current row; clearing the filter then makes
  // the top row current.
  if (current == nullptr || current->isHidden()) list_->setCurrentItem(first);
  if (list_->currentItem()) list_->scrollToItem(list_->currentItem());
  // Hiding or showing the current row does not signal a change of row, so OK is brought up to date
  // here.
  updateOk();
}

void IconPickerDialog::updateOk() {
  const QListWidgetItem* current = list_->currentItem();
  ok_->setEnabled(current != nullptr && !current->isHidden());
}

bool IconPickerDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == filter_ && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        // The focus stays in the filter, so typing can go on between moves; returning true keeps
        // the line edit from handling the key as well.
        QCoreApplication::sendEvent(list_, event);
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace waybook
