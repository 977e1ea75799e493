/*
 * Puts small framed pictures on menu items that carry a file path as their data. refresh sets the
 * icons already kept in applied_ and posts a decode for each path that is due; the worker decodes
 * and frames a QImage, and the main queue turns it into an icon and hands it to apply. The maps
 * and the menu are touched on the main thread alone, so they need no lock.
 */
#include "Brenlow/WexoRecentMenuThumbnails.h"

#include <QAction>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QScreen>

#include <chrono>

#include "Brenlow/models/menus/WexoRecentDocuments.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"

namespace brenlow {

namespace {

constexpr double kSide = 18;
constexpr double kLookupPause = 3;
// A picture larger than this is refused before it is decoded.
constexpr qint64 kMaxPixels = 200'000'000;

// Decodes a small picture of the file; null when it cannot be read.
QImage decode_thumbnail(const std::string& path, int side_pixels) {
  QImageReader reader(QString::fromStdString(path));
  reader.setAutoTransform(true);
  QSize size = reader.size();
  // The product is taken in 64 bits because two large int sides could overflow. An image whose
  // size the reader cannot tell is refused as well.
  if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > kMaxPixels) return {};
  // Scaling is set before read so that the full picture need not be returned: 4000 x 3000 with a
  // side of 36 comes back as 36 x 27. Smaller pictures keep their size.
  if (size.width() > side_pixels || size.height() > side_pixels) {
    reader.setScaledSize(size.scaled(side_pixels, side_pixels, Qt::KeepAspectRatio));
  }
  return reader.read();
}

}  // namespace

QImage framed_thumbnail(const QImage& picture, double scale) {
  // At scale 2 the image is 36 pixels wide with a device pixel ratio of 2, so the painter below
  // still works in 18 points.
  const int pixels = static_cast<int>(std::lround(kSide * scale));
  QImage framed(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  framed.setDevicePixelRatio(scale);
  framed.fill(Qt::transparent);
  const double w = picture.width() / picture.devicePixelRatio() / scale * scale;
  const double h = picture.height() / picture.devicePixelRatio() / scale * scale;
  WexoThumbnailFrame frame = recent_thumbnail_frame(w / scale, h / scale, kSide);
  if (frame.width <= 0) return framed;
  QPainter painter(&framed);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QRectF target(frame.x, frame.y, frame.width, frame.height);
  painter.drawImage(target, picture);
  QColor outline = QGuiApplication::palette().color(QPalette::WindowText);
  outline.setAlphaF(0.18);
  painter.setPen(QPen(outline, 1));
  // Moving each edge in by half the pen width keeps the whole outline inside the target.
  painter.drawRect(target.adjusted(0.5, 0.5, -0.5, -0.5));
  return framed;
}

WexoRecentMenuThumbnails::WexoRecentMenuThumbnails()
    : queue_(std::make_unique<platform::SerialQueue>("menu-thumbnails")) {
  now = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
}

WexoRecentMenuThumbnails::~WexoRecentMenuThumbnails() { *alive_ = false; }

WexoRecentMenuThumbnails& WexoRecentMenuThumbnails::shared() {
  static WexoRecentMenuThumbnails* thumbnails = new WexoRecentMenuThumbnails();
  return *thumbnails;
}

void WexoRecentMenuThumbnails::attach(QMenu* menu) {
  menu_ = menu;
  refresh();
}

void WexoRecentMenuThumbnails::refresh() {
  if (!menu_) return;
  const double time = now();
  QScreen* screen = QGuiApplication::primaryScreen();
  const double scale = screen ? screen->devicePixelRatio() : 1;
  for (QAction* item : menu_->actions()) {
    const std::string path = item->data().toString().toStdString();
    if (path.empty()) continue;
    // A kept icon is shown at once, but the path can still be looked up again below, so a changed
    // file gets a new picture.
    if (auto found = applied_.find(path); found != applied_.end()) {
      item->setIcon(found->second);
      item->setIconVisibleInMenu(true);
    }
    if (in_flight_.count(path)) continue;
    // Time counts from the start of the last look-up: after one at 10.0, a refresh at 12.9 skips
    // the path and one at 13.0 decodes again.
    if (auto last = last_lookup_.find(path); last != last_lookup_.end() && time - last->second < kLookupPause) continue;
    in_flight_.insert(path);
    last_lookup_[path] = time;
    ++lookups_started_;
    std::weak_ptr<bool> alive = alive_;
    const int side_pixels = static_cast<int>(std::lround(kSide * scale));
    queue_->async([this, alive, path, side_pixels, scale] {
      QImage picture = decode_thumbnail(path, side_pixels);
      QImage framed = picture.isNull() ? QImage() : framed_thumbnail(picture, scale);
      platform::main_queue_post([this, alive, path, framed] {
        // This runs on the main thread, where alive_ is released, so the test comes before any use
        // of the object.
        if (alive.expired()) return;
        // Cleared before the null test, so a file that failed to decode can be tried again after
        // the pause; an earlier icon stays.
        in_flight_.erase(path);
        if (framed.isNull()) return;
        applied_[path] = QIcon(QPixmap::fromImage(framed));
        apply(path);
      });
    });
  }
}

// Walks the menu as it is now, since it may have been rebuilt or replaced during the decode. Items
// that share a path all get the icon.
void WexoRecentMenuThumbnails::apply(const std::string& path) {
  if (!menu_) return;
  for (QAction* item : menu_->actions()) {
    if (item->data().toString().toStdString() == path) {
      item->setIcon(applied_[path]);
      item->setIconVisibleInMenu(true);
    }
  }
}

}  // namespace brenlow
