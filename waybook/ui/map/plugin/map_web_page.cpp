#include "map_web_page.h"

#include <QDesktopServices>
#include <QPointer>

namespace waybook {
namespace {

// The line the page's own script logs once its functions are defined.
constexpr QLatin1StringView kLoadedMessage("waybook-map:page-loaded");
// Where the page's scripts come from.
constexpr QLatin1StringView kPageFolder("qrc:/waybook-map/");

bool WebAddress(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1StringView("http") || url.scheme() == QLatin1StringView("https"));
}

// The window a link of the map asked for: it shows nothing, hands the
// link's address to the desktop browser and goes away.
class LinkWindow : public QWebEnginePage {
 public:
  LinkWindow(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    if (!isMainFrame) return false;
    if (WebAddress(url)) QDesktopServices::openUrl(url);
    deleteLater();
    return false;
  }
};

}  // namespace

MapWebPage::MapWebPage(QWebEngineProfile& profile, std::function<void()> pageLoaded,
                       QObject* parent)
    : QWebEnginePage(&profile, parent), pageLoaded_(std::move(pageLoaded)) {}

void MapWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                          int, const QString& sourceId) {
  if (message == kLoadedMessage && sourceId.startsWith(kPageFolder) && pageLoaded_) pageLoaded_();
}

bool MapWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (!isMainFrame || type == NavigationTypeLinkClicked) return false;
  return url == QUrl(kMapPageUrl) || url == QUrl(QStringLiteral("about:blank"));
}

QWebEnginePage* MapWebPage::createWindow(WebWindowType type) {
  if (type != WebBrowserTab && type != WebBrowserBackgroundTab && type != WebBrowserWindow) {
    return nullptr;
  }
  return new LinkWindow(profile(), this);
}

}  // namespace waybook
