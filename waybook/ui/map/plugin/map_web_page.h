#pragma once
// The map page's browser page: it hears the page's "loaded" report on the
// console and keeps every other console line quiet (tile failures
// included). The page goes nowhere: the only navigations are to the map
// page itself and to the blank page. A link the user clicks (the
// attribution's, which opens in a new window) goes to the desktop browser
// when it is http or https; the browser lets a page open a window only on
// a user's click.

#include <QWebEnginePage>

#include <functional>

namespace waybook {

// The page of the map, in the plugin's resources.
inline constexpr QLatin1StringView kMapPageUrl("qrc:/waybook-map/map.html");

class MapWebPage : public QWebEnginePage {
  Q_OBJECT

 public:
  MapWebPage(QWebEngineProfile& profile, std::function<void()> pageLoaded, QObject* parent);

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int lineNumber, const QString& sourceId) override;
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  std::function<void()> pageLoaded_;
};

}  // namespace waybook
