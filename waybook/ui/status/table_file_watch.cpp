#include "ui/status/table_file_watch.h"

#include <utility>

namespace waybook {

// A save writes a temporary file and renames it: the folder changes several
// times within a few milliseconds, and the window looks once.
constexpr int kSettleMilliseconds = 300;

TableFileWatch::TableFileWatch(std::function<void()> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMilliseconds);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
  connect(&settle_, &QTimer::timeout, this, [this] {
    rewatch();
    changed_();
  });
}

void TableFileWatch::Watch(const QString& dir, const QStringList& files) {
  settle_.stop();
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  dir_ = dir;
  files_ = files;
  if (!dir_.isEmpty()) watcher_.addPath(dir_);
  rewatch();
}

void TableFileWatch::rewatch() {
  if (dir_.isEmpty()) return;
  for (const QString& file : files_) {
    const QString path = dir_ + file;
    if (!watcher_.files().contains(path)) watcher_.addPath(path);
  }
}

}  // namespace waybook
