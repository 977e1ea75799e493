/*
 * Renders chosen pages of one PDF ahead of use on a serial queue. start posts a page, render
 * stores its raster in ready_ under lock_ and signals arrived_, and collect waits for one signal
 * and takes the raster out. The signal carries no index, so collect has to follow the order of the
 * start calls.
 */
#include "Brenlow/WexoPDFPagePrefetch.h"

#include "platform/atomic_file.h"
#include "platform/serial_queue.h"
#include "raster-formats/import/pdf_page_raster.h"

namespace brenlow {

std::unique_ptr<WexoPDFPagePrefetch> WexoPDFPagePrefetch::make(const std::filesystem::path& url,
                                                               std::vector<std::int32_t> pages, double dpi) {
  std::string source;
  if (!platform::read_file(url, &source)) return nullptr;
  return std::unique_ptr<WexoPDFPagePrefetch>(new WexoPDFPagePrefetch(std::move(source), std::move(pages), dpi));
}

WexoPDFPagePrefetch::WexoPDFPagePrefetch(std::string source, std::vector<std::int32_t> pages, double dpi)
    : source_(std::move(source)),
      pages_(std::move(pages)),
      dpi_(dpi),
      queue_(std::make_unique<platform::SerialQueue>("org.korvi.pdf-page-raster")) {}

// Queued renders use this object, so their signals are awaited before the queue and the other
// members go away.
WexoPDFPagePrefetch::~WexoPDFPagePrefetch() {
  drain();
  queue_.reset();
}

void WexoPDFPagePrefetch::start(std::size_t index) {
  if (index >= pages_.size()) return;
  ++in_flight_;
  const std::int32_t page = pages_[index];
  queue_->async([this, page, index] { render(page, index); });
}

void WexoPDFPagePrefetch::render(std::int32_t page, std::size_t index) {
  std::unique_ptr<photodoc::DivuzDocument> result = photodoc::pdf_page_document(source_, page, dpi_);
  if (result) {
    std::lock_guard<std::mutex> hold(lock_);
    ready_[index] = std::move(result);
  }
  // Signals a failed page too; otherwise collect or drain would wait forever for it.
  arrived_.release();
}

std::unique_ptr<photodoc::DivuzDocument> WexoPDFPagePrefetch::collect(std::size_t index) {
  // With nothing in flight no signal is due, and acquire would block.
  if (in_flight_ < 1) return nullptr;
  arrived_.acquire();
  --in_flight_;
  std::lock_guard<std::mutex> hold(lock_);
  auto found = ready_.find(index);
  if (found == ready_.end()) return nullptr;
  std::unique_ptr<photodoc::DivuzDocument> raster = std::move(found->second);
  ready_.erase(found);
  return raster;
}

void WexoPDFPagePrefetch::drain() {
  for (; in_flight_ > 0; --in_flight_) arrived_.acquire();
}

}  // namespace brenlow
