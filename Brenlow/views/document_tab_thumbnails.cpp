/*
 * Supplies small pictures of files without blocking the caller. A lookup answers from memory or
 * returns null and queues a load; the worker takes the desktop's thumbnail cache first and decodes
 * the file otherwise, then posts the result to the main queue, where it is stored or marked failed
 * and onChange_ is called. One key string links the cached, pending, failed and timer entries of a
 * request. The worker's job touches none of these itself.
 */
#include "Brenlow/views/document_tab_thumbnails.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "packages/utilities/foundation/extensions.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/serial_queue.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"
#include "vector-engine/render/cairo_objects.h"

namespace brenlow {

namespace {

constexpr double kReferenceDateOffset = 978307200;  // 2001-01-01 in seconds since 1970
constexpr std::chrono::milliseconds kTimeout{4000};
// A tab picture is a few dozen pixels; larger files are not decoded for it.
constexpr std::uintmax_t kMaxDecodedFileBytes = std::uintmax_t(256) << 20;

platform::SerialQueue& worker() {
  // Allocated once and never deleted, so no destructor runs at exit while a job may still be using
  // it.
  static platform::SerialQueue* queue = new platform::SerialQueue("korvi.tab-thumbnails");
  return *queue;
}

TabThumbnail adopt(cairo_surface_t* surface) {
  svgscene::cairo::Surface owned(surface);
  // Cairo reports failure through a non-null surface in an error state, so the status is tested
  // too. The positive size is what lets fitted divide by it.
  if (!owned || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(surface) <= 0 ||
      cairo_image_surface_get_height(surface) <= 0) {
    return nullptr;
  }
  return TabThumbnail(std::move(owned));
}

// The picture scaled to fit `pixels` square, never enlarged.
TabThumbnail fitted(cairo_surface_t* source, int pixels) {
  int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
  // 4000 × 3000 into 32 pixels gives k = 0.008 and 32 × 24. A very flat picture could round to 0,
  // hence the minimum of 1 for each side.
  double k = std::min(1.0, std::min(static_cast<double>(pixels) / w, static_cast<double>(pixels) / h));
  int tw = std::max(1, static_cast<int>(std::lround(w * k))), th = std::max(1, static_cast<int>(std::lround(h * k)));
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
  TabThumbnail result = adopt(out);
  if (!result) return nullptr;
  const svgscene::cairo::Context context(cairo_create(out));
  cairo_t* cr = context.get();
  // Each axis is scaled by its rounded size, so the picture fills the target exactly.
  cairo_scale(cr, static_cast<double>(tw) / w, static_cast<double>(th) / h);
  cairo_set_source_surface(cr, source, 0, 0);
  // The filter belongs to the current source pattern, so it must be set after the source.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  return result;
}

// The freedesktop cache's picture when it is at least as new as the file.
TabThumbnail fromThumbnailCache(const std::filesystem::path& file, int pixels) {
  const char* cacheHome = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path root = cacheHome != nullptr && *cacheHome != '\0' ? std::filesystem::path(cacheHome)
                               : home != nullptr                          ? std::filesystem::path(home) / ".cache"
                                                                          : std::filesystem::path();
  // An empty XDG_CACHE_HOME counts as unset; with HOME unset as well the cache is skipped and the
  // file gets decoded.
  if (root.empty()) return nullptr;
  // Cache files are named by the MD5 of the file's URI, so the path must be absolute and escaped
  // as other programs do it, or the lookup misses.
  std::string uri = "file://" + utilities::percent_encoded(std::filesystem::absolute(file).string(), "/");
  std::string name = utilities::md5Hex(uri) + ".png";
  struct stat fileInfo {};
  if (::stat(file.c_str(), &fileInfo) != 0) return nullptr;
  // The preferred size comes first, normal up to 128 pixels and large above; the fixed pair after
  // it makes sure both are tried.
  for (const char* size : {pixels <= 128 ? "normal" : "large", "large", "normal"}) {
    std::filesystem::path candidate = root / "thumbnails" / size / name;
    struct stat thumbInfo {};
    // Whole seconds are compared and equal times pass.
    if (::stat(candidate.c_str(), &thumbInfo) != 0 || thumbInfo.st_mtime < fileInfo.st_mtime) continue;
    TabThumbnail image = adopt(cairo_image_surface_create_from_png(candidate.c_str()));
    if (image) return fitted(image.get(), pixels);
  }
  return nullptr;
}

TabThumbnail decoded(const std::filesystem::path& file, int pixels) {
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(file, ec);
  // An unreadable size, an empty file or one above 256 MiB gives no picture.
  if (ec || size == 0 || size > kMaxDecodedFileBytes) return nullptr;
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_path(file.string());
  if (!source || source->image_count() < 1) return nullptr;
  photodoc::DecodedImage image;
  if (!source->decode(0, &image) || !image.has_pixels() || image.width <= 0 || image.height <= 0) return nullptr;
  TabThumbnail whole = adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
  if (!whole) return nullptr;
  cairo_surface_t* full = whole.get();
  photodoc::RgbaRowDrawer drawer(image, false);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(image.width) * 4);
  unsigned char* data = cairo_image_surface_get_data(full);
  int stride = cairo_image_surface_get_stride(full);
  for (int y = 0; y < image.height; ++y) {
    drawer.draw_row(image, y, rgba.data());
    // Rows are found by the stride, which cairo may make longer than width × 4 bytes.
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t a = rgba[x * 4 + 3];
      // Cairo's ARGB32 holds colours already multiplied by alpha. Adding 127 rounds to nearest:
      // 201 at alpha 100 gives 20227 / 255 = 79, where plain division would give 78.
      auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      out[x] = (a << 24) | (pre(rgba[x * 4]) << 16) | (pre(rgba[x * 4 + 1]) << 8) | pre(rgba[x * 4 + 2]);
    }
  }
  // Cairo has to be told of pixels written directly before it reads the surface as a source.
  cairo_surface_mark_dirty(full);
  return fitted(full, pixels);
}

}  // namespace

TabThumbnail loadTabThumbnail(const std::filesystem::path& file, int pixels) {
  if (TabThumbnail cachedImage = fromThumbnailCache(file, pixels)) return cachedImage;
  // A throwing decoder becomes a null picture, so the worker's job still goes on to post finish.
  try {
    return decoded(file, pixels);
  } catch (const std::exception&) {
    return nullptr;
  }
}

DocumentTabThumbnails& DocumentTabThumbnails::shared() {
  // The instance is never deleted, so the pointer held by queued jobs and timers stays valid.
  static DocumentTabThumbnails* cache = new DocumentTabThumbnails();
  return *cache;
}

// The time is part of the key, so a file saved again gets a fresh request even if its earlier
// version failed.
std::string DocumentTabThumbnails::key(const std::filesystem::path& file, std::optional<double> modified, int pixels) {
  std::string seconds = modified ? platform::format_fixed(*modified - kReferenceDateOffset, 0) : "0";
  return file.string() + "|" + seconds + "|" + std::to_string(pixels);
}

int DocumentTabThumbnails::pixelsFor(double side, double scale) {
  int px = static_cast<int>(std::lround(side * scale));
  // Sizes of 8 or less become 8: side 16 at scale 1.5 gives 24, side 3 at scale 2 gives 8.
  return px < 9 ? 8 : px;
}

TabThumbnail DocumentTabThumbnails::thumbnail(const std::filesystem::path& file, std::optional<double> modified,
                                              int pixels) {
  if (file.empty()) return nullptr;
  std::string k = key(file, modified, pixels);
  auto found = cache_.find(k);
  // Null covers both a load under way and a failed one; callers ask again after onChange_.
  if (found != cache_.end()) return found->second;
  request(file, k, pixels);
  return nullptr;
}

void DocumentTabThumbnails::request(const std::filesystem::path& file, const std::string& k, int pixels) {
  // Repeated lookups, as from repaints, start one job per key, and a failed key is not retried.
  if (pending_.contains(k) || failed_.contains(k)) return;
  pending_.insert(k);
  // The timer is dropped when the request finishes, never from its own callback.
  timeouts_[k] = platform::Timer::once(kTimeout, [this, k] {
    // The timeout only reclassifies the key; the job runs on, and a late picture is still stored
    // and found, since lookups check cache_ first.
    if (pending_.erase(k) > 0) failed_.insert(k);
  });
  worker().async([this, file, k, pixels] {
    TabThumbnail image = loadTabThumbnail(file, pixels);
    platform::main_queue_post([this, k, image] { finish(k, image); });
  });
}

void DocumentTabThumbnails::finish(const std::string& k, TabThumbnail image) {
  pending_.erase(k);
  timeouts_.erase(k);
  if (image) store(k, std::move(image));
  else fail(k);
}

void DocumentTabThumbnails::store(const std::string& k, TabThumbnail image) {
  // A key enters order_ only together with cache_, so both hold the same keys.
  if (!cache_.contains(k)) {
    cache_.emplace(k, std::move(image));
    order_.push_back(k);
    // Evicts the picture stored first, whether or not it was used lately.
    while (order_.size() > kCapacity) {
      cache_.erase(order_.front());
      order_.pop_front();
    }
  }
  // Called after storing, so a lookup made from the callback finds the picture.
  if (onChange_) onChange_();
}

void DocumentTabThumbnails::fail(const std::string& k) {
  // Marked before the callback: finish has already cleared pending_, so a lookup from onChange_
  // would otherwise queue the file again.
  failed_.insert(k);
  if (onChange_) onChange_();
}

}  // namespace brenlow
