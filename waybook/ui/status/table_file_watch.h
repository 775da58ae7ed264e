#pragma once
// Watches a project's two table files while a window holds them, so that the
// window can say when another program (the viewer, another window, a batch
// import) changed them. Replacing a file by rename ends a watch on its path,
// so the folder is watched as well and the files are watched anew.

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace waybook {

class TableFileWatch : public QObject {
  Q_OBJECT

 public:
  // `changed` is called once things on disk have settled after a change.
  TableFileWatch(std::function<void()> changed, QObject* parent = nullptr);

  // Watches the files of `dir` (ending with a separator); an empty folder ends the watch.
  void Watch(const QString& dir, const QStringList& files);

 private:
  void rewatch();

  std::function<void()> changed_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  QString dir_;
  QStringList files_;
};

}  // namespace waybook
