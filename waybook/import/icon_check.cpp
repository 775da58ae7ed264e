/*
 * Decodes the icon once to learn whether it can be used, then gives back either the bytes as they
 * came or, when the decoder had to shrink the picture, a new PNG encoded in memory.
 */
#include "import/icon_check.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include "database/datapacket/message_text.h"
#include "database/project/project_icons.h"

namespace waybook {

std::optional<std::string> CheckedIconBytes(std::string bytes, std::string& problem) {
  bool scaled = false;
  const std::optional<QImage> image = DecodeIconImage(bytes, problem, &scaled);
  if (!image) return std::nullopt;
  // A picture that needed no scaling is not encoded again.
  if (!scaled) return bytes;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(*image)) {
    problem = Message(QT_TRANSLATE_NOOP("waybook", "the scaled image cannot be written (%1)"),
                      {writer.errorString().toStdString()});
    return std::nullopt;
  }
  return png.toStdString();
}

}  // namespace waybook
