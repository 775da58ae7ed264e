#pragma once
// Lets through only the requests the program allows of the map page (its
// own resources and its tiles) and blocks every other.

#include <QWebEngineUrlRequestInterceptor>

#include <functional>

namespace waybook {

class MapRequestInterceptor : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT

 public:
  MapRequestInterceptor(std::function<bool(const QUrl&, bool)> allow, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), allow_(std::move(allow)) {}

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const bool image = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage;
    if (!allow_ || !allow_(info.requestUrl(), image)) info.block(true);
  }

 private:
  std::function<bool(const QUrl&, bool)> allow_;
};

}  // namespace waybook
