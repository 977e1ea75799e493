/*
 * Turns preset PNGs into small images for the menu and caches them by file signature. Both lookups
 * compute the signature first, so a file whose signature has changed misses its old entry. Only
 * HeskPresetThumbnail() decodes and fills the cache; HeskCachedPresetThumbnail() just looks.
 */
#include "Brenlow/camera-raw/HeskPresetThumbnails.h"

#include <QColor>
#include <QImageReader>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <string>

#include "Brenlow/camera-raw/HeskDevelopPresets.h"

namespace brenlow {

namespace {

constexpr int kThumbnailPixels = 80;
constexpr double kThumbnailPoints = 40;

HeskSignatureCache<QImage>& thumbnail_cache() {
  // Allocated once and never freed, so no destructor runs at exit while another thread may still
  // use it.
  static auto* cache = new HeskSignatureCache<QImage>(kHeskPresetCacheLimit);
  return *cache;
}

}  // namespace

QImage HeskPresetPlaceholderImage() {
  static const QImage placeholder = [] {
    // 80x54 pixels at a ratio of 2 are 40x27 points; the drawing below is in points.
    QImage box(80, 54, QImage::Format_ARGB32_Premultiplied);
    box.setDevicePixelRatio(2);
    box.fill(Qt::transparent);
    QPainter g(&box);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(128, 128, 128, 60));
    g.drawRoundedRect(QRectF(0.5, 0.5, 39, 26), 2, 2);
    return box;
  }();
  return placeholder;
}

std::optional<QImage> HeskCachedPresetThumbnail(const std::filesystem::path& png) {
  const std::optional<std::string> signature = HeskPresetFileSignature(png);
  return signature ? thumbnail_cache().find(*signature) : std::nullopt;
}

std::optional<QImage> HeskPresetThumbnail(const std::filesystem::path& png) {
  const std::optional<std::string> signature = HeskPresetFileSignature(png);
  if (!signature) return std::nullopt;
  if (std::optional<QImage> cached = thumbnail_cache().find(*signature)) return cached;
  QImageReader reader(QString::fromStdString(png.string()));
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull() || image.width() < 1 || image.height() < 1) return std::nullopt;
  // A 1600x900 picture becomes 80x45 with ratio 2, while a 60x40 one keeps its pixels with ratio
  // 1.5.
  const int longer = std::max(image.width(), image.height());
  if (longer > kThumbnailPixels)
    image = image.scaled(kThumbnailPixels, kThumbnailPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  // Shown at 40 points on its longer side whatever its pixel count.
  image.setDevicePixelRatio(double(std::max(image.width(), image.height())) / kThumbnailPoints);
  // Failures return before this, so an undecodable file is tried again on the next call.
  thumbnail_cache().insert(*signature, image);
  return image;
}

}  // namespace brenlow
