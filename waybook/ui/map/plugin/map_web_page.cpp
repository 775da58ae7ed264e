#include "map_web_page.h"

#include <QDesktopServices>

namespace waybook {
namespace {

// The line the page's own script logs once its functions are defined.
constexpr QLatin1StringView kLoadedMessage("waybook-map:page-loaded");
// Where the page's scripts come from.
constexpr QLatin1StringView kPageFolder("qrc:/waybook-map/");

}  // namespace

MapWebPage::MapWebPage(QWebEngineProfile& profile, std::function<void()> pageLoaded,
                       QObject* parent)
    : QWebEnginePage(&profile, parent), pageLoaded_(std::move(pageLoaded)) {}

void MapWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                          int, const QString& sourceId) {
  if (message == kLoadedMessage && sourceId.startsWith(kPageFolder) && pageLoaded_) pageLoaded_();
}

bool MapWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (type == NavigationTypeLinkClicked) {
    QDesktopServices::openUrl(url);
    return false;
  }
  // The map page itself comes as HTML text (a data: URL), the blank page
  // as about:blank; the page goes nowhere else.
  if (!isMainFrame) return false;
  return url.scheme() == QLatin1StringView("data") || url == QUrl(QStringLiteral("about:blank"));
}

}  // namespace waybook
