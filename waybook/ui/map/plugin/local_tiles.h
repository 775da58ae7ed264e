#pragma once
// Tiles of a local tile folder for the map page, which reads no file://
// URL: the scheme kLocalTileScheme, registered once before the browser
// starts, answers each request with the file it names. The page's request
// filter has let it through first (a URL made from the configured
// template).

#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace waybook {

// Registers the scheme; before the first browser profile is made.
void RegisterLocalTileScheme();

class LocalTileHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;

  // Installs one handler in the profile, which owns it.
  static void InstallIn(QWebEngineProfile& profile);
};

}  // namespace waybook
