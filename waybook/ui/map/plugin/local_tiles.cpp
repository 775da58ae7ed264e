/*
 * Gives the map page pictures from the disk through a scheme of the program's own: the scheme is
 * registered, a handler is put in the browser profile, and each request is answered with the file
 * its path names. Registering and installing do nothing when already done, so both may be repeated
 * for every view.
 */
#include "local_tiles.h"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "ui/map/map_view.h"

namespace waybook {

void RegisterLocalTileScheme() {
  const QByteArray name = QByteArray(kLocalTileScheme.data(), kLocalTileScheme.size());
  // An unknown name yields a scheme whose name is empty, so equal names mean it is registered.
  if (QWebEngineUrlScheme::schemeByName(name).name() == name) return;
  QWebEngineUrlScheme scheme(name);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  // As safe as the page's own scheme, so that the page may show its pictures.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void LocalTileHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  QUrl url = job->requestUrl();
  url.setScheme(QStringLiteral("file"));
  // The job owns the file, which must stay open while the reply is read.
  auto* file = new QFile(url.toLocalFile(), job);
  if (job->requestMethod() != QByteArrayLiteral("GET") || !file->open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  const QByteArray type = QMimeDatabase().mimeTypeForFile(file->fileName()).name().toLatin1();
  job->reply(type, file);
}

void LocalTileHandler::InstallIn(QWebEngineProfile& profile) {
  const QByteArray name = QByteArray(kLocalTileScheme.data(), kLocalTileScheme.size());
  if (profile.urlSchemeHandler(name) == nullptr) {
    profile.installUrlSchemeHandler(name, new LocalTileHandler(&profile));
  }
}

}  // namespace waybook
