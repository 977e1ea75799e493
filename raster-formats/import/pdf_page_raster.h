#pragma once

// PDF pages as pixels: the one page renderer (poppler) behind opening a page
// as a raster document, the page picker's thumbnails, the page embedded in
// an imported vector document and PDF data pasted from another program.
// Every size is computed from the page box and checked before any bitmap
// is allocated. Page numbers are 1-based; the picker's indexes 0-based.
// Any thread; each call or PdfPages object owns its own poppler document.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace photodoc {

class DivuzDocument;

// Premultiplied 0xAARRGGBB words in native order, top row first, rows packed.
struct PdfPageBitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> argb;
};

// The page box in points: the crop box, or the media box when the crop box
// is empty; `rotation` is the page's own turn in 0…359, and the displayed
// size has width and height exchanged at 90 and 270.
struct PdfPageBox {
  double box_width = 0;
  double box_height = 0;
  std::int32_t rotation = 0;
  double width = 0;   // displayed
  double height = 0;  // displayed
};

// An opened PDF over bytes it shares: page count, page boxes, renders.
// One thread at a time per object.
class PdfPages {
 public:
  // None for data poppler cannot open, a locked file, or no pages.
  static std::unique_ptr<PdfPages> open(std::shared_ptr<const std::string> data, std::string* error = nullptr);
  ~PdfPages();
  PdfPages(const PdfPages&) = delete;
  PdfPages& operator=(const PdfPages&) = delete;

  std::int32_t page_count() const;
  // The page of a 1-based request: min(page, count), and page 1 below 2.
  std::int32_t clamp_page(std::int32_t page) const;
  // The box of a 1-based page number (clamped); none when it has no area.
  std::optional<PdfPageBox> box(std::int32_t page) const;
  // The displayed page drawn at `scale` pixels per point into
  // width × height pixels (the caller's rounding of the displayed size),
  // over transparency. None for sizes outside 1…max_width × 1…max_height
  // or past the content budget, or when poppler fails.
  std::optional<PdfPageBitmap> render(std::int32_t page, double scale, std::int32_t width, std::int32_t height,
                                      std::int32_t max_width, std::int32_t max_height) const;
  // render into the caller's zeroed width × height words (rows packed),
  // for a caller that owns the block; false where render gives none.
  bool render_into(std::int32_t page, double scale, std::int32_t width, std::int32_t height, std::int32_t max_width,
                   std::int32_t max_height, std::uint32_t* pixels) const;
  // Whether the page's drawing instructions unpack to at most 256 MiB (a
  // page past that is never drawn: a Flate bomb would keep the renderer
  // reading for minutes).
  bool content_within_budget(std::int32_t page) const;
  // The page fitted into max_width × max_height pixels, aspect kept, over
  // white (a picker's thumbnail); `page` is 1-based.
  std::optional<PdfPageBitmap> thumbnail(std::int32_t page, std::int32_t max_width, std::int32_t max_height) const;
  // The whole shared file.
  const std::shared_ptr<const std::string>& data() const { return data_; }

 private:
  struct Poppler;
  PdfPages(std::shared_ptr<const std::string> data, std::unique_ptr<Poppler> poppler);
  std::shared_ptr<const std::string> data_;
  std::unique_ptr<Poppler> poppler_;
};

// The widest page a raster document takes, and the first height it does not.
inline constexpr std::int32_t kPdfRasterMaxWidth = 30720;
inline constexpr std::int32_t kPdfRasterHeightLimit = 32768;

// "%PDF-" within the first 4096 bytes.
bool looks_like_pdf(std::string_view data);

// The pixel size of a page at `dpi` (72 when not positive): the displayed
// size × dpi / 72, each rounded to the nearest integer. None without area.
struct PdfPixelSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  double scale = 1;
};
std::optional<PdfPixelSize> pdf_page_pixel_size(const PdfPageBox& box, double dpi);

// A page as a raster document's pixels at `dpi`; none beyond 30720 wide or
// from 32768 high, or when the data is not a readable PDF.
std::optional<PdfPageBitmap> render_pdf_page(std::string_view data, std::int32_t page, double dpi);
std::optional<PdfPageBitmap> render_pdf_page(const PdfPages& pdf, std::int32_t page, double dpi);

// A page as a raster document at `dpi` (72 when not positive): one
// transparent RGB layer, "Layer 1", of the straight samples of
// render_pdf_page's pixels, the dpi recorded. The page is drawn once and
// moved into the layer's planes in row bands, each band's drawn pixels
// given back as it is moved, so the peak stays near one page of pixels.
// Null where render_pdf_page gives none or memory runs out.
std::unique_ptr<DivuzDocument> pdf_page_document(const PdfPages& pdf, std::int32_t page, double dpi);
std::unique_ptr<DivuzDocument> pdf_page_document(std::string_view data, std::int32_t page, double dpi);

// The page as an embedded PNG for a vector document: at most 300 pixels
// per inch, 8192 pixels on its long side and about 40 megapixels.
struct RenderedPDFPage {
  std::string href;  // "data:image/png;base64,…"
  double width = 0;  // points, displayed
  double height = 0;
  std::int32_t pixel_width = 0;
  std::int32_t pixel_height = 0;
};
// An imported page never drops below 72 pixels per inch, so a page longer
// than 8192 points passes the side and pixel bounds; pasted artwork comes
// from outside and stays inside both, at 8192 pixels and 40 megapixels
// exactly, however large its page.
enum class PdfPageImageFloor { at_72_dpi, none };
// The scale of that image for a displayed page size in points.
double pdf_page_image_scale(double width, double height, PdfPageImageFloor floor = PdfPageImageFloor::at_72_dpi);
std::optional<RenderedPDFPage> renderPDFPageImage(std::string_view data, std::int32_t page,
                                                  PdfPageImageFloor floor = PdfPageImageFloor::at_72_dpi);

// The six-line SVG document of an imported page: one layer, "Layer 1",
// holding the page image at the page's size in points, the root marked
// with `colour_mode` ("rgb" or "cmyk", the caller's vote of the page's
// colours). None when the page cannot be drawn.
std::optional<std::string> buildImportedPDFSVG(std::string_view data, std::int32_t page, std::string_view colour_mode);

// Straight (unpremultiplied) RGBA bytes of a bitmap.
std::vector<std::uint8_t> straight_rgba(const PdfPageBitmap& bitmap);

}  // namespace photodoc
