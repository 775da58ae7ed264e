#pragma once
// Whether a window has unsaved changes, where the user sees it: Qt's
// modified marker in the window title ("*" after the caption) and a
// permanent text in the status bar, "N unsaved changes" (the edit history's
// steps since the last save); after a save "Saved N marks in 1.3 s" for a
// few seconds.

#include <QObject>

#include <functional>

class QLabel;
class QMainWindow;
class QUndoStack;

namespace waybook {

class UnsavedState : public QObject {
  Q_OBJECT

 public:
  // `unsaved` tells whether the tables have pending changes. The window
  // and the stack must outlive this object.
  UnsavedState(QMainWindow& window, QUndoStack& stack, std::function<bool()> unsaved);

  // Brings the marker and the text up to date (after an open, a save, a
  // renumbering: whatever changes the tables without a step).
  void Refresh();
  // "Saved N marks in 1.3 s", for a few seconds.
  void ShowSaved(std::size_t marks, double seconds);

 private:
  QMainWindow& window_;
  QUndoStack& stack_;
  std::function<bool()> unsaved_;
  QLabel* label_ = nullptr;
};

}  // namespace waybook
