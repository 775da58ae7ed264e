#pragma once
// The map page's browser page: it hears the page's "loaded" report on the
// console, keeps every other console line quiet (tile failures included),
// and sends links the user clicks (the attribution) to the desktop browser
// instead of replacing the map.

#include <QWebEnginePage>

#include <functional>

namespace waybook {

class MapWebPage : public QWebEnginePage {
  Q_OBJECT

 public:
  MapWebPage(QWebEngineProfile& profile, std::function<void()> pageLoaded, QObject* parent);

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int lineNumber, const QString& sourceId) override;
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  std::function<void()> pageLoaded_;
};

}  // namespace waybook
