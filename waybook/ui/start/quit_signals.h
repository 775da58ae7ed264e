#pragma once
// SIGTERM and SIGHUP (a logout, a shutdown, `kill`) end the window program
// the way it can end with nobody to answer a question: the handler only
// wakes the event loop, which then calls `quit` on its own thread.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace waybook {

class QuitSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers for the object's lifetime; one object at a time.
  explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
  ~QuitSignals() override;
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 private:
  std::function<void()> quit_;
  int fds_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace waybook
