/*
 * Translates between Qt's types and the plain records of the feedback models. Pictures cross as
 * tightly packed RGBA bytes and are deep-copied, so neither side depends on the other's buffer.
 * Clipboard and drag data share that picture conversion but are read differently: the pasteboard
 * gathers types, files, addresses and pictures side by side, while a drop takes the first kind
 * present and ignores the rest.
 */
#include "Brenlow/feedback/feedback_qt_bridge.h"

#include <QApplication>
#include <QMimeData>
#include <QPalette>
#include <QUrl>

#include "Brenlow/models/feedback/feedback_video_types.h"

namespace brenlow {

QImage feedback_qimage(const FeedbackPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  // This QImage only borrows the picture's bytes; the copy returned below owns its own and may
  // outlive the picture.
  QImage image(picture.rgba.data(), picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888);
  return image.copy();
}

QColor feedback_accent(double opacity) {
  QColor c = QApplication::palette().color(QPalette::Highlight);
  c.setAlphaF(static_cast<float>(opacity));
  return c;
}

FeedbackPictureRef feedback_picture(const QImage& image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return nullptr;
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  auto picture = std::make_shared<FeedbackPicture>();
  picture->width = rgba.width();
  picture->height = rgba.height();
  picture->rgba.resize(static_cast<std::size_t>(rgba.width()) * rgba.height() * 4);
  // Copied row by row, because a QImage may pad its scan lines while the record has no padding.
  for (int y = 0; y < rgba.height(); ++y)
    std::memcpy(picture->rgba.data() + static_cast<std::size_t>(y) * rgba.width() * 4, rgba.constScanLine(y),
                static_cast<std::size_t>(rgba.width()) * 4);
  return picture;
}

WexoFeedbackPasteboard feedback_pasteboard(const QMimeData& data) {
  WexoFeedbackPasteboard pb;
  for (const QString& format : data.formats()) {
    const std::string type = format.toStdString();
    pb.types.push_back(type);
    // Other types are listed by name only; their bytes are not fetched.
    if (isImagePasteboardType(type) || type == "image/svg+xml") {
      const QByteArray bytes = data.data(format);
      pb.data.emplace_back(type, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
  }
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile())
      pb.file_paths.push_back(url.toLocalFile().toStdString());
    else
      pb.urls.push_back(url.toString().toStdString());
  }
  // Text counts as an address only when no other address was found and the whole of it, trimmed,
  // parses as http or https.
  if (data.hasText() && pb.urls.empty()) {
    const QUrl url(data.text().trimmed());
    if (url.isValid() && (url.scheme() == "https" || url.scheme() == "http")) pb.urls.push_back(url.toString().toStdString());
  }
  if (data.hasImage()) pb.images.push_back(feedback_picture(qvariant_cast<QImage>(data.imageData())));
  // An image that Qt could not supply came back null from feedback_picture; readers of the record
  // need not test for it.
  std::erase(pb.images, nullptr);
  return pb;
}

std::vector<WexoFeedbackDropItem> feedback_drop_items(const QMimeData& data) {
  std::vector<WexoFeedbackDropItem> items;
  using Kind = WexoFeedbackDropItem::Kind;
  if (data.hasFormat("image/svg+xml")) {
    const QByteArray svg = data.data("image/svg+xml");
    items.push_back({Kind::svg, std::string(svg.constData(), static_cast<std::size_t>(svg.size())), {}, nullptr, {}});
    return items;
  }
  bool files = false;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) {
      const std::string path = url.toLocalFile().toStdString();
      std::string ext = std::filesystem::path(path).extension().string();
      // Drops the dot, and the next line lowers the case, so "Clip.MP4" is tested as "mp4".
      if (!ext.empty()) ext.erase(0, 1);
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      items.push_back({isVideoExtension(ext) ? Kind::movie : Kind::file, {}, path, nullptr, {}});
      files = true;
    }
  }
  // Local files win over a picture or web addresses in the same drag.
  if (files) return items;
  if (data.hasImage()) {
    if (FeedbackPictureRef p = feedback_picture(qvariant_cast<QImage>(data.imageData())))
      items.push_back({Kind::image, {}, {}, p, {}});
    return items;
  }
  for (const QUrl& url : data.urls()) items.push_back({Kind::url, {}, {}, nullptr, url.toString().toStdString()});
  return items;
}

bool feedback_drop_acceptable(const QMimeData& data) {
  if (data.hasFormat("image/svg+xml") || data.hasImage()) return true;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) return url.scheme() == "https" || url.scheme() == "http";
    // A local file that is not accepted does not end the search; a later one may still qualify.
    if (isAcceptedFeedbackFile(url.toLocalFile().toStdString())) return true;
  }
  return false;
}

}  // namespace brenlow
