#include "Brenlow/doc-manager/launch_prefetch.h"

#include <condition_variable>
#include <string_view>

#include "Brenlow/doc-manager/file_signatures.h"
#include "platform/atomic_file.h"
#include "platform/perf_log.h"
#include "platform/serial_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-formats/import/import_dispatcher.h"

namespace brenlow {

struct LaunchPrefetch::Slot {
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  std::optional<PrefetchedFile> file;
};

namespace {

// The queue lives as long as the process: a read may still run at exit.
platform::SerialQueue& prefetch_queue() {
  static auto* queue = new platform::SerialQueue("korvi.launch-prefetch");
  return *queue;
}

// Images are decoded ahead on the open road; layered TIFF and PSD files are
// left to the main road, where what their readers leave out reaches the
// document as its note.
bool decodes_ahead(std::string_view bytes) {
  return !looks_like_tiff(bytes) && !looks_like_psd(bytes) && looks_like_raster_image(bytes);
}

void fetch(const std::filesystem::path& path, LaunchPrefetch::Slot& slot) {
  std::optional<PrefetchedFile> file;
  PrefetchedFile fetched;
  if (platform::read_file(path, &fetched.bytes) && !fetched.bytes.empty()) {
    if (decodes_ahead(fetched.bytes)) {
      const double start = platform::now_ms();
      std::string message;
      fetched.document = photodoc::open_image_forward(reinterpret_cast<const std::uint8_t*>(fetched.bytes.data()),
                                                      fetched.bytes.size(), path.filename().string(), &message);
      fetched.decode_ms = platform::now_ms() - start;
    }
    file = std::move(fetched);
  }
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.file = std::move(file);
  slot.done = true;
  slot.done_changed.notify_all();
}

}  // namespace

LaunchPrefetch& LaunchPrefetch::shared() {
  static auto* prefetch = new LaunchPrefetch();
  return *prefetch;
}

std::filesystem::path LaunchPrefetch::key(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return (ec ? path : absolute).lexically_normal();
}

void LaunchPrefetch::start(const std::vector<std::filesystem::path>& files) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::filesystem::path& path : files) {
    auto slot = std::make_shared<Slot>();
    slots_.emplace_back(key(path), slot);
    prefetch_queue().async([path, slot] { fetch(path, *slot); });
  }
}

std::optional<PrefetchedFile> LaunchPrefetch::take(const std::filesystem::path& path) {
  std::shared_ptr<Slot> slot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::filesystem::path wanted = key(path);
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
      if (it->first == wanted) {
        slot = it->second;
        slots_.erase(it);
        break;
      }
    }
  }
  if (!slot) return std::nullopt;
  const double start = platform::now_ms();
  std::unique_lock<std::mutex> lock(slot->mutex);
  slot->done_changed.wait(lock, [&] { return slot->done; });
  if (slot->file && slot->file->document) {
    platform::perf_log("open:   decode_bytes " + platform::perf_ms(slot->file->decode_ms) +
                       " ms  (decoded ahead, waited " + platform::perf_ms(platform::now_ms() - start) + " ms)");
  }
  return std::move(slot->file);
}

void LaunchPrefetch::discard() {
  // A read under way frees what it made when it ends: its task holds the
  // last reference to the slot.
  std::lock_guard<std::mutex> lock(mutex_);
  slots_.clear();
}

}  // namespace brenlow
