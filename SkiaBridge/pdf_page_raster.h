#pragma once

// The first page of a PDF drawn into pixels through poppler: the one page
// renderer behind pasted PDF data and PDF attachments. The page's size is
// checked before poppler allocates anything.

#include <cstdint>
#include <functional>
#include <string_view>

namespace skiabridge {

// Premultiplied ARGB32 words in native byte order, rows `row_bytes` apart;
// valid only during the call that hands them over.
struct PdfPageRaster {
  const std::uint8_t* data = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t row_bytes = 0;
};

// Renders page 1 of `bytes` at the pixels per point that `scale_for` picks
// from the page's media box (width, height in points), on transparent paper,
// and hands the pixels to `consume`, whose answer is returned. False for
// data that is no readable, unlocked PDF with a page, a scale that is not
// positive, or a page larger than max_width × max_height pixels.
bool render_first_pdf_page(std::string_view bytes, const std::function<double(double, double)>& scale_for,
                           std::int32_t max_width, std::int32_t max_height,
                           const std::function<bool(const PdfPageRaster&)>& consume);

}  // namespace skiabridge
