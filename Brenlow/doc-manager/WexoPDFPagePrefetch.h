#pragma once

// The pages of one PDF open rasterised ahead: while the main thread reads
// page i's document and builds its window, page i + 1 is rendered on the
// prefetch queue, one job at a time. Every page draws from one shared,
// immutable copy of the file, opened once.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace platform {
class SerialQueue;
}

namespace photodoc {
class PdfPages;
}

namespace brenlow {

class WexoPDFPagePrefetch {
 public:
  // None when the file cannot be read.
  static std::unique_ptr<WexoPDFPagePrefetch> make(const std::filesystem::path& url, std::vector<std::int32_t> pages,
                                                   double dpi);
  // Over bytes already read; none without them.
  static std::unique_ptr<WexoPDFPagePrefetch> make(std::shared_ptr<const std::string> bytes,
                                                   std::vector<std::int32_t> pages, double dpi);
  // Waits for every job still in flight.
  ~WexoPDFPagePrefetch();
  WexoPDFPagePrefetch(const WexoPDFPagePrefetch&) = delete;
  WexoPDFPagePrefetch& operator=(const WexoPDFPagePrefetch&) = delete;

  // Queues the render of position `index` of `pages`; nothing outside them.
  void start(std::size_t index);
  // The document of position `index` once its job finished (null when it
  // gave none or no job is in flight). Main thread.
  std::unique_ptr<photodoc::DivuzDocument> collect(std::size_t index);
  // Waits for every job in flight. Main thread.
  void drain();
  std::int32_t inFlight() const { return in_flight_; }
  // The file every page is drawn from.
  const std::shared_ptr<const std::string>& source() const { return source_; }

 private:
  WexoPDFPagePrefetch(std::shared_ptr<const std::string> source, std::vector<std::int32_t> pages, double dpi);
  void render(std::int32_t page, std::size_t index);

  std::mutex lock_;
  std::map<std::size_t, std::unique_ptr<photodoc::DivuzDocument>> ready_;  // guarded by lock_
  std::counting_semaphore<> arrived_{0};
  std::shared_ptr<const std::string> source_;
  std::unique_ptr<photodoc::PdfPages> pdf_;  // opened by the first job; prefetch queue only
  bool unreadable_ = false;                  // prefetch queue only
  std::vector<std::int32_t> pages_;
  double dpi_ = 300;
  std::int32_t in_flight_ = 0;  // main thread
  std::unique_ptr<platform::SerialQueue> queue_;
};

}  // namespace brenlow
