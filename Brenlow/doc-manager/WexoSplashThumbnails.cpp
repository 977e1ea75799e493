/*
 * Finds out what a recent-file row shows and caches the small pictures. loadInfo deals each row to
 * a worker queue, which reads the file facts; the main thread then looks in the cache, and only a
 * miss goes back to the same queue to decode. The result returns to the main thread to be stored
 * and handed to the caller. The lookup and the store both run there, so the cache and its order
 * list need no lock. Qt's reader is tried first, then the in-house decoder, then the file type's
 * icon.
 */
#include "Brenlow/doc-manager/WexoSplashThumbnails.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Brenlow/models/menus/WexoSplashContent.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"
#include "raster-decode/image_codec.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"
#include "raster-decode/system_formats.h"
#include "raw/decode/camera_metadata.h"

namespace brenlow {

namespace {

// A picture larger than this is refused before it is decoded.
constexpr qint64 kMaxPixels = 400'000'000;
// Formats Qt cannot read go through Korvi's own decoder, which decodes at
// full size: only files and pictures of a reasonable size.
constexpr std::uintmax_t kMaxOwnDecoderFileBytes = 512u << 20;
// The RGBA copy made below takes four bytes per pixel, so this bound keeps it to 400 million
// bytes.
constexpr std::int64_t kMaxOwnDecoderPixels = 100'000'000;

// Formats only OpenImageIO decodes are left to their icon: loading its
// libraries for a list row costs the launch most of a second, and a load
// still running on a worker as the process exits aborts inside them.
bool decoded_without_openimageio(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> head(photodoc::kSniffBytes);
  file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // A file shorter than the sniff size, or one that did not open, fills only part of the buffer.
  // Cutting it to the bytes really read keeps the zero filling from being sniffed as content.
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  const photodoc::SystemFormat* format = photodoc::sniff_system_format(head, path);
  return format && format->open != nullptr && format->open != &photodoc::open_oiio_codec;
}

// The checks run from cheap to costly: file size, then the leading bytes, and only then opening
// the source. A non-null result holds at least one image, so callers may ask for index 0.
std::unique_ptr<photodoc::ImageSource> own_source(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
  if (ec || bytes == 0 || bytes > kMaxOwnDecoderFileBytes) return nullptr;
  if (!decoded_without_openimageio(path)) return nullptr;
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_path(path);
  // The move is required: both arms become a unique_ptr value, and a unique_ptr cannot be copied.
  return source && source->image_count() > 0 ? std::move(source) : nullptr;
}

QImage own_decode(const std::string& path) {
  std::unique_ptr<photodoc::ImageSource> source = own_source(path);
  photodoc::ImageProperties properties;
  if (!source || !source->properties(0, &properties)) return {};
  // Checked from the properties, before any pixels are decoded: 12000 by 9000 is 108 million and
  // refused, while exactly 100 million passes.
  if (properties.pixel_width < 1 || properties.pixel_height < 1 ||
      properties.pixel_width * properties.pixel_height > kMaxOwnDecoderPixels) {
    return {};
  }
  photodoc::DecodedImage decoded;
  if (!source->decode(0, &decoded) || !decoded.has_pixels()) return {};
  QImage image(decoded.width, decoded.height, QImage::Format_RGBA8888);
  if (image.isNull()) return {};
  const photodoc::RgbaRowDrawer drawer(decoded, false);
  // Rows go through scanLine because QImage may pad the end of a row.
  for (int y = 0; y < decoded.height; ++y) drawer.draw_row(decoded, y, image.scanLine(y));
  return image;
}

// Fits the picture in a square of side_pixels. A null image means it could not be shown, and
// loadInfo then takes the type icon.
QImage decode_picture(const std::string& path, int side_pixels) {
  QImageReader reader(QString::fromStdString(path));
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (!size.isValid()) {
    const QImage own = own_decode(path);
    return own.isNull() ? own : own.scaled(side_pixels, side_pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // Widened before multiplying, since 50000 by 50000 is 2.5 billion and would overflow an int.
  if (static_cast<qint64>(size.width()) * size.height() > kMaxPixels) return {};
  // Smaller pictures keep their own size on this path. A 6000 by 4000 picture with a side of 68 is
  // read at 68 by 45; as the box is square, a quarter turn on reading still fits.
  if (size.width() > side_pixels || size.height() > side_pixels) {
    // JPEG decodes straight at the reduced size.
    reader.setScaledSize(size.scaled(side_pixels, side_pixels, Qt::KeepAspectRatio));
  }
  return reader.read();
}

QImage type_icon(const std::string& path, int side_pixels) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
  QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), QIcon::fromTheme("image-x-generic")));
  return icon.pixmap(side_pixels, side_pixels).toImage();
}

}  // namespace

// Rows are dealt out in turn, so the fifth of five rows waits behind the first.
constexpr int kLoadQueues = 4;

WexoSplashThumbnails::WexoSplashThumbnails() {
  for (int i = 0; i < kLoadQueues; ++i) {
    queues_.push_back(std::make_unique<platform::SerialQueue>("splash-thumbnails-" + std::to_string(i)));
  }
}

WexoSplashThumbnails::~WexoSplashThumbnails() { *alive_ = false; }

WexoSplashThumbnails& WexoSplashThumbnails::shared() {
  // Held by pointer and not deleted here, so no static destructor stops the queues at exit.
  static WexoSplashThumbnails* thumbnails = new WexoSplashThumbnails();
  return *thumbnails;
}

std::optional<std::string> WexoSplashThumbnails::pixelSizeText(const std::string& path) {
  if (skiabridge::CameraRawDocuments::isCameraRawFilename(path)) {
    int width = 0, height = 0;
    if (!korvi::raw::camera_file_pixel_size(path, &width, &height)) return std::nullopt;
    return std::to_string(width) + " × " + std::to_string(height) + " px";
  }
  QImageReader reader(QString::fromStdString(path));
  reader.setAutoTransform(false);
  QSize size = reader.size();
  // Qt reports -1 by -1 when it cannot tell the size. Only properties are read from the own
  // source, so the pixel limit of own_decode plays no part.
  if (size.width() < 1 || size.height() < 1) {
    std::unique_ptr<photodoc::ImageSource> source = own_source(path);
    photodoc::ImageProperties properties;
    if (!source || !source->properties(0, &properties)) return std::nullopt;
    if (properties.pixel_width < 1 || properties.pixel_height < 1) return std::nullopt;
    return std::to_string(properties.pixel_width) + " × " + std::to_string(properties.pixel_height) + " px";
  }
  return std::to_string(size.width()) + " × " + std::to_string(size.height()) + " px";
}

WexoSplashProbe WexoSplashThumbnails::probeFile(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists() || !info.isFile()) return {false, 0, 0, std::string(kRecentUnavailable)};
  WexoSplashProbe probe;
  probe.exists = true;
  const QDateTime modified = info.lastModified();
  // Milliseconds become seconds with a fraction, 1500 giving 1.5, and 0 stands for an unknown
  // time. The value is part of the cache key.
  probe.modified = modified.isValid() ? modified.toMSecsSinceEpoch() / 1000.0 : 0;
  probe.bytes = info.size();
  const std::string date =
      modified.isValid() ? QLocale().toString(modified.date(), QLocale::ShortFormat).toStdString() : std::string();
  probe.detail = recent_detail_text(pixelSizeText(path), static_cast<std::uint64_t>(probe.bytes), date);
  return probe;
}

void WexoSplashThumbnails::store(const Key& key, Cached cached) {
  cache_[key] = std::move(cached);
  // Two loads of one file can both miss and both store. Removing the key first keeps it in the
  // list once, so the list and the map hold the same keys.
  order_.remove(key);
  order_.push_back(key);
  while (order_.size() > kCacheSize) {
    // The front is the entry unused for longest. It is erased from the map before the pop, which
    // destroys the key being read.
    cache_.erase(order_.front());
    order_.pop_front();
  }
}

void WexoSplashThumbnails::loadInfo(const std::string& path, int side, double scale,
                                    std::function<void(const WexoSplashRecentInfo&)> done) {
  // Written as a negation so that NaN also falls back to the screen's ratio.
  if (!(scale > 0)) {
    QScreen* screen = QGuiApplication::primaryScreen();
    scale = screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 2;
  }
  const int px = static_cast<int>(std::lround(side * scale));
  // A weak pointer that has expired tells the main-thread steps that this object is gone, and they
  // stop before touching its members.
  std::weak_ptr<bool> alive = alive_;
  platform::SerialQueue* queue = queues_[next_queue_++ % queues_.size()].get();
  queue->async([this, alive, queue, path, px, done] {
    const WexoSplashProbe probe = probeFile(path);
    if (!probe.exists) {
      // A missing file needs neither the cache nor any member, so this reply goes out without the
      // alive test.
      platform::main_queue_post([probe, done] { done({QImage(), false, probe.detail, false}); });
      return;
    }
    platform::main_queue_post([this, alive, queue, path, px, probe, done] {
      if (alive.expired()) return;
      const Key key{path, probe.modified, probe.bytes, px};
      if (auto hit = cache_.find(key); hit != cache_.end()) {
        // A hit moves to the back, which makes it the last to be evicted.
        order_.remove(key);
        order_.push_back(key);
        done({hit->second.image, hit->second.isIconFallback, probe.detail, true});
        return;
      }
      queue->async([this, alive, path, px, probe, key, done] {
        QImage picture = decode_picture(path, px);
        const bool fallback = picture.isNull();
        if (fallback) picture = type_icon(path, px);
        platform::main_queue_post([this, alive, picture, fallback, probe, key, done] {
          if (alive.expired()) return;
          // Icons are cached too, so an undecodable file is not tried again while its entry lasts
          // and its time, size and pixel side stay the same.
          store(key, {picture, fallback});
          done({picture, fallback, probe.detail, true});
        });
      });
    });
  });
}

}  // namespace brenlow
