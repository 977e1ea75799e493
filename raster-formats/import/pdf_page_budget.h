#pragma once

// How much a PDF page's drawing instructions unpack to, counted before the
// page is drawn: its content streams and the forms it draws (a few levels
// deep), decoded through qpdf up to a limit. A few kilobytes of Flate can
// hold gigabytes of instructions that a renderer would read for minutes.
// One thread at a time per object.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace photodoc {

class PdfContentBudget {
 public:
  // What a page's instructions may unpack to.
  static constexpr std::size_t kLimit = std::size_t{256} << 20;

  explicit PdfContentBudget(std::shared_ptr<const std::string> data);
  ~PdfContentBudget();
  PdfContentBudget(const PdfContentBudget&) = delete;
  PdfContentBudget& operator=(const PdfContentBudget&) = delete;

  // False when page `index` (0-based) unpacks to more than `limit` bytes;
  // true otherwise, also when qpdf cannot read the file (the renderer then
  // decides). Answers are kept per page.
  bool page_within(std::int32_t index, std::size_t limit = kLimit);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace photodoc
