/*
 * Renders PDF pages ahead of need on a serial queue while the caller works on. Each start() queues
 * one page, and each collect() waits for one finished render and takes the result for its index.
 * The semaphore counts finished renders, not particular pages, so collect in the order of
 * starting: after starting 0 and 1, collect(1) may wake when only 0 is done and return null.
 */
#include "Brenlow/doc-manager/WexoPDFPagePrefetch.h"

#include "platform/atomic_file.h"
#include "platform/serial_queue.h"
#include "raster-formats/import/pdf_page_raster.h"

namespace brenlow {

std::unique_ptr<WexoPDFPagePrefetch> WexoPDFPagePrefetch::make(const std::filesystem::path& url,
                                                               std::vector<std::int32_t> pages, double dpi) {
  auto source = std::make_shared<std::string>();
  if (!platform::read_file(url, source.get())) return nullptr;
  return make(std::shared_ptr<const std::string>(std::move(source)), std::move(pages), dpi);
}

std::unique_ptr<WexoPDFPagePrefetch> WexoPDFPagePrefetch::make(std::shared_ptr<const std::string> bytes,
                                                               std::vector<std::int32_t> pages, double dpi) {
  if (!bytes) return nullptr;
  return std::unique_ptr<WexoPDFPagePrefetch>(new WexoPDFPagePrefetch(std::move(bytes), std::move(pages), dpi));
}

WexoPDFPagePrefetch::WexoPDFPagePrefetch(std::shared_ptr<const std::string> source, std::vector<std::int32_t> pages,
                                         double dpi)
    : source_(std::move(source)),
      pages_(std::move(pages)),
      dpi_(dpi),
      queue_(std::make_unique<platform::SerialQueue>("org.korvi.pdf-page-raster")) {}

WexoPDFPagePrefetch::~WexoPDFPagePrefetch() {
  // Queued renders use this object, so they must finish before the queue and then the PDF are
  // released.
  drain();
  queue_.reset();
  pdf_.reset();
}

void WexoPDFPagePrefetch::start(std::size_t index) {
  if (index >= pages_.size()) return;
  ++in_flight_;
  // Results are keyed by position, not page: with pages 3 and 7, index 1 renders page 7 and index
  // 2 is ignored.
  const std::int32_t page = pages_[index];
  queue_->async([this, page, index] { render(page, index); });
}

void WexoPDFPagePrefetch::render(std::int32_t page, std::size_t index) {
  // The file is opened by the first render, on the queue; a failure is remembered so that later
  // pages do not retry it.
  if (!pdf_ && !unreadable_) {
    pdf_ = photodoc::PdfPages::open(source_);
    unreadable_ = !pdf_;
  }
  std::unique_ptr<photodoc::DivuzDocument> result = pdf_ ? photodoc::pdf_page_document(*pdf_, page, dpi_) : nullptr;
  if (result) {
    std::lock_guard<std::mutex> hold(lock_);
    ready_[index] = std::move(result);
  }
  // Released after a failed render too, or collect() and drain() would wait forever.
  arrived_.release();
}

std::unique_ptr<photodoc::DivuzDocument> WexoPDFPagePrefetch::collect(std::size_t index) {
  // With nothing in flight, waiting would never end.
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
