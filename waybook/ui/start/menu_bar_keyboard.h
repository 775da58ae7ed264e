#pragma once
// F10 gives the menu bar the keyboard with its first item highlighted, as
// Alt pressed and released alone does: the arrow keys move along it, Enter
// or Down opens the item. Escape on the bar, or an item run, gives the
// keyboard back to where it was.

#include <QObject>
#include <QPointer>

class QMenuBar;
class QWidget;

namespace waybook {

class MenuBarKeyboard : public QObject {
 public:
  // Lives as long as the bar, which owns it.
  explicit MenuBarKeyboard(QMenuBar& bar);

  void Enter();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void giveBack();

  QMenuBar& bar_;
  QPointer<QWidget> previous_;
};

}  // namespace waybook
