#include "web_map_view.h"

#include <QWebChannel>
#include <QWebEngineSettings>

#include "map_request_interceptor.h"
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
  // The page can only draw: it reads no files and reaches no server by
  // itself, opens windows only on a user's click, and loads nothing the
  // program does not allow (tiles made from the configured template).
  QWebEngineSettings& settings = *page->settings();
  settings.setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings.setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings.setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  page->setUrlRequestInterceptor(new MapRequestInterceptor(std::move(options.allowRequest), page));
  view_->setPage(page);
}

WebMapView::~WebMapView() { delete view_.data(); }

// The page comes from the plugin's resources, with their origin.
void WebMapView::LoadPage() { view_->load(QUrl(kMapPageUrl)); }

void WebMapView::Blank() { view_->load(QUrl(QStringLiteral("about:blank"))); }

void WebMapView::RunScript(const QString& script, std::function<void(const QVariant&)> done) {
  if (done) {
    view_->page()->runJavaScript(script, std::move(done));
  } else {
    view_->page()->runJavaScript(script);
  }
}

}  // namespace waybook
