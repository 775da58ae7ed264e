#include "web_map_view.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineSettings>

#include "map_web_page.h"

namespace waybook {

WebMapView::WebMapView(QWidget& parent, QWebEngineProfile& profile, MapViewOptions options)
    : view_(new QWebEngineView(&parent)) {
  view_->setObjectName(QStringLiteral("WebBrowser1"));
  view_->setContextMenuPolicy(Qt::NoContextMenu);
  // The panel may be narrower than any web page wants to be.
  view_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  QObject* bridge = options.bridge;
  auto* page = new MapWebPage(profile, std::move(options.pageLoaded), view_);
  if (bridge != nullptr) {
    // The page reaches the program only through this object.
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("waybook"), bridge);
    page->setWebChannel(channel);
  }
  // Tiles of a local tile folder (a file:// URL template) may be shown too.
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
  view_->setPage(page);
}

WebMapView::~WebMapView() { delete view_.data(); }

// The page's text is set with a file:// base, so that it may show tiles of
// a local tile folder; its styles and scripts come from the resources.
void WebMapView::LoadPage() {
  QFile page(QStringLiteral(":/waybook-map/map.html"));
  if (!page.open(QIODevice::ReadOnly)) return;  // built in: never missing
  view_->setHtml(QString::fromUtf8(page.readAll()), QUrl(QStringLiteral("file:///waybook-map/")));
}

void WebMapView::Blank() { view_->load(QUrl(QStringLiteral("about:blank"))); }

void WebMapView::RunScript(const QString& script, std::function<void(const QVariant&)> done) {
  if (done) {
    view_->page()->runJavaScript(script, std::move(done));
  } else {
    view_->page()->runJavaScript(script);
  }
}

}  // namespace waybook
