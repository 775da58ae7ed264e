#pragma once
// The progress of long work that runs on the window's thread (an export, an
// import, a reindex, a count): the work tells Step how far it has got, and
// once it has run for half a second a progress dialog, modal to the window,
// shows what it does with a bar. Step lets the window repaint meanwhile (at
// most every 50 ms, so that the work is not slowed), and only once the
// dialog blocks the window's input does it take input at all: no edit can
// come in between.

#include <QElapsedTimer>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

#include "ui/dialogs/editor_dialogs.h"

class QProgressDialog;
class QWidget;

namespace waybook {

class WorkProgress {
 public:
  static constexpr int kShowAfterMs = kProgressDelayMs;
  static constexpr int kUpdateEveryMs = 50;

  // `cancellable` gives the dialog a "Cancel" button; the dialog shows once
  // the work has run `showAfterMs`.
  WorkProgress(QWidget* window, QString label, bool cancellable, int showAfterMs = kShowAfterMs);
  ~WorkProgress();
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  // `done` of `total` (a total of 0 gives a busy bar). False once the user
  // cancelled.
  bool Step(std::size_t done, std::size_t total);
  // For a part of the work in which nothing else may run (changes to the
  // tables that make one step of the edit history): the bar and the label
  // are drawn, no event is taken, and the dialog has no "Cancel" from now on.
  void ShowWithoutEvents(const QString& label, std::size_t done, std::size_t total);
  // Shows the dialog now with a bar that stands still, for work in one call
  // that is known to take long and during which no event may be taken (a
  // change of many records that makes one step of the edit history): the
  // events that draw the dialog and the window are taken first.
  void ShowNow();
  // What the work does now, for work of several parts.
  void SetLabel(const QString& label);
  // The work is done: the dialog goes.
  void Close();
  bool Cancelled() const { return cancelled_; }
  // The dialog has been shown.
  bool Shown() const { return dialog_ != nullptr; }

 private:
  void show();
  void setBar(std::size_t done, std::size_t total);
  void hideCancel();

  QWidget* window_;
  QString label_;
  bool cancellable_;
  int showAfterMs_;
  bool cancelled_ = false;
  QElapsedTimer started_;
  QElapsedTimer lastStep_;
  std::unique_ptr<QProgressDialog> dialog_;
  bool busyCursor_ = false;
};

// Runs `work` on a thread of its own while this thread waits with a
// WorkProgress (a busy bar, no "Cancel"): the window is drawn meanwhile and
// takes no input. Whatever the window shows from the data the work changes
// must not be drawn meanwhile (see the window's FrozenParts). What the work
// throws is thrown here.
void RunAside(QWidget* window, const QString& label, const std::function<void()>& work,
              int showAfterMs = WorkProgress::kShowAfterMs);

}  // namespace waybook
