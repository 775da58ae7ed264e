#pragma once
// The map view of the plugin: a QWebEngineView named "WebBrowser1" in the
// map panel, showing the map page from the plugin's resources.

#include <QPointer>
#include <QWebEngineView>

#include "ui/map/map_view.h"

namespace waybook {

class MapWebPage;

class WebMapView : public MapView {
 public:
  WebMapView(QWidget& parent, QWebEngineProfile& profile, MapViewOptions options);
  ~WebMapView() override;

  QWidget& Widget() override { return *view_; }
  void LoadPage() override;
  void Blank() override;
  void RunScript(const QString& script, std::function<void(const QVariant&)> done) override;

 private:
  // The panel owns the widget and may delete it first, on closing.
  QPointer<QWebEngineView> view_;
};

}  // namespace waybook
