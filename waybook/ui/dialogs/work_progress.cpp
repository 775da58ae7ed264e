#include "ui/dialogs/work_progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <climits>
#include <future>
#include <utility>

namespace waybook {
namespace {

// The bar counts in steps a QProgressDialog can hold.
constexpr int kBarSteps = 1000;

}  // namespace

WorkProgress::WorkProgress(QWidget* window, QString label, bool cancellable, int showAfterMs)
    : window_(window),
      label_(std::move(label)),
      cancellable_(cancellable),
      showAfterMs_(showAfterMs) {
  started_.start();
}

WorkProgress::~WorkProgress() { Close(); }

void WorkProgress::Close() {
  dialog_.reset();
  if (busyCursor_) QApplication::restoreOverrideCursor();
  busyCursor_ = false;
}

void WorkProgress::show() {
  dialog_ = std::make_unique<QProgressDialog>(
      label_, cancellable_ ? QCoreApplication::translate("WorkProgress", "Cancel") : QString(), 0,
      kBarSteps, window_);
  dialog_->setObjectName(QStringLiteral("WorkProgress"));
  dialog_->setWindowTitle(QCoreApplication::applicationName());
  dialog_->setWindowModality(Qt::WindowModal);
  // Shown here, when the work has taken long enough, not by its own clock.
  dialog_->setMinimumDuration(INT_MAX);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  // The dialog stays, without its button, until the work has stopped:
  // the window takes no input before.
  QObject::connect(dialog_.get(), &QProgressDialog::canceled, [this] {
    cancelled_ = true;
    hideCancel();
    dialog_->setLabelText(QCoreApplication::translate("WorkProgress", "Cancelling..."));
    dialog_->show();
  });
  dialog_->show();
  // The wait cursor would say that "Cancel" takes no click.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  busyCursor_ = true;
}

// Hidden, not removed: it may be in the middle of its click.
void WorkProgress::hideCancel() {
  if (auto* button = dialog_->findChild<QPushButton*>()) button->hide();
}

void WorkProgress::setBar(std::size_t done, std::size_t total) {
  if (total == 0) {
    dialog_->setRange(0, 0);
  } else {
    dialog_->setRange(0, kBarSteps);
    dialog_->setValue(int(double(std::min(done, total)) * kBarSteps / double(total)));
  }
}

void WorkProgress::ShowWithoutEvents(const QString& label, std::size_t done, std::size_t total) {
  if (lastStep_.isValid() && lastStep_.elapsed() < kUpdateEveryMs) return;
  lastStep_.start();
  label_ = label;
  cancellable_ = false;
  if (!dialog_) {
    if (started_.elapsed() < showAfterMs_) return;
    show();
  }
  hideCancel();
  dialog_->setLabelText(label);
  // The dialog's setValue takes events, its bar's does not.
  if (auto* bar = dialog_->findChild<QProgressBar*>()) {
    bar->setRange(0, total == 0 ? 0 : kBarSteps);
    if (total != 0) bar->setValue(int(double(std::min(done, total)) * kBarSteps / double(total)));
  }
  dialog_->repaint();
}

void WorkProgress::ShowNow() {
  if (!dialog_) show();
  hideCancel();
  dialog_->setRange(0, 0);
  QElapsedTimer waited;
  waited.start();
  do {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  } while (!(dialog_->windowHandle() && dialog_->windowHandle()->isExposed()) &&
           waited.elapsed() < 200);
  dialog_->repaint();
}

void WorkProgress::SetLabel(const QString& label) {
  label_ = label;
  if (dialog_ && !cancelled_) dialog_->setLabelText(label);
}

bool WorkProgress::Step(std::size_t done, std::size_t total) {
  if (lastStep_.isValid() && lastStep_.elapsed() < kUpdateEveryMs) return !cancelled_;
  lastStep_.start();
  if (!dialog_) {
    if (started_.elapsed() < showAfterMs_) {
      // The window is drawn where a dialog closed just before stood; input
      // waits until the work is done.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      return !cancelled_;
    }
    show();
  }
  setBar(done, total);
  // The dialog blocks the window's input: what comes in is for the dialog
  // (its "Cancel") or for other windows.
  QCoreApplication::processEvents();
  return !cancelled_;
}

void RunAside(QWidget* window, const QString& label, const std::function<void()>& work,
              int showAfterMs) {
  WorkProgress progress(window, label, false, showAfterMs);
  std::future<void> done = std::async(std::launch::async, work);
  while (done.wait_for(std::chrono::milliseconds(WorkProgress::kUpdateEveryMs)) !=
         std::future_status::ready) {
    progress.Step(0, 0);
  }
  progress.Close();
  done.get();
}

}  // namespace waybook
