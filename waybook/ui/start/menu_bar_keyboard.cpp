/*
 * Moves the keyboard focus to the menu bar and back, remembering in between the widget that had
 * it.
 */
#include "ui/start/menu_bar_keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMetaObject>

namespace waybook {

MenuBarKeyboard::MenuBarKeyboard(QMenuBar& bar) : QObject(&bar), bar_(bar) {
  bar.installEventFilter(this);
  connect(&bar, &QMenuBar::triggered, this, [this] { giveBack(); });
}

void MenuBarKeyboard::Enter() {
  for (QAction* item : bar_.actions()) {
    if (!item->isVisible() || !item->isEnabled() || item->isSeparator()) continue;
    // Entering again while the bar has the focus must not replace the remembered widget with the
    // bar itself.
    if (QApplication::focusWidget() != &bar_) previous_ = QApplication::focusWidget();
    bar_.setFocus(Qt::MenuBarFocusReason);
    bar_.setActiveAction(item);
    return;
  }
}

bool MenuBarKeyboard::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Once the bar has let its item go.
    QMetaObject::invokeMethod(
        this, [this] { giveBack(); }, Qt::QueuedConnection);
  }
  return QObject::eventFilter(object, event);
}

void MenuBarKeyboard::giveBack() {
  if (previous_ && bar_.hasFocus() && bar_.activeAction() == nullptr) {
    previous_->setFocus(Qt::MenuBarFocusReason);
  }
  previous_ = nullptr;
}

}  // namespace waybook
