/*
 * Turns one page of a PDF into pixels, and those pixels into a thumbnail, straight RGBA bytes, a
 * layered raster document, or a PNG inside an SVG. The path runs from open through the page box
 * and a pixel size derived from it to render_into, where size limits and the instruction budget
 * are tested before poppler draws. Two poppler documents read the same bytes: one made at opening
 * for the page count and boxes, one made at the first drawing and kept. Drawn words are
 * premultiplied, so each consumer lays them over white or divides the alpha out through one shared
 * table.
 */
#include "raster-formats/import/pdf_page_raster.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>
#include <poppler/glib/poppler.h>

#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/base64.h"
#include "platform/numbers.h"
#include "platform/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/plane_ops.h"
#include "raster-decode/decode_limits.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_image.h"
#include "raster-formats/import/pdf_page_budget.h"
#include "vector-engine/scene/scene.h"

namespace photodoc {

namespace {

// Poppler prints damaged-file chatter on stderr; the callers report refusals.
void quiet_poppler(const std::string&, void*) {}

// Only quarter turns exist here, so box() can test for 90 and 270 to decide whether the sides
// swap.
std::int32_t orientation_degrees(poppler::page::orientation_enum orientation) {
  switch (orientation) {
    case poppler::page::landscape:
      return 90;
    case poppler::page::upside_down:
      return 180;
    case poppler::page::seascape:
      return 270;
    case poppler::page::portrait:
      break;
  }
  return 0;
}

// Written as "greater than zero" on both sides, so a NaN or negative side counts as empty too.
bool has_area(const poppler::rectf& r) { return r.width() > 0 && r.height() > 0; }

// Rounds to a pixel count that always fits: 2.5 gives 3, while 0.4, negatives and NaN give 0. A
// value past INT_MAX is held there, because converting an out-of-range double to an integer is
// undefined. Callers treat 0 as no size, or raise it to 1.
std::int32_t nearest(double v) {
  const double r = std::round(v);  // halves away from zero
  if (!(r > 0)) return 0;
  return r >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<std::int32_t>(r);
}

}  // namespace

// Boxes and turns come from poppler's C++ front, pixels from its Cairo
// front, which draws over a transparent surface of our own allocation.
struct PdfPages::Poppler {
  std::unique_ptr<poppler::document> document;
  // Wraps the bytes of PdfPages::data_ without a copy, so that string has to outlive this struct.
  GBytes* bytes = nullptr;
  // Made by the first render_into and reused by later ones. It is mutable because drawing is a
  // const call, and no lock guards it.
  mutable PopplerDocument* drawn = nullptr;
  // Made at the first check and kept, so that drawing the same page again does not count its
  // instructions again.
  mutable std::unique_ptr<PdfContentBudget> budget;
  // The drawing document goes before the bytes it was made from. The C++ document is released
  // after this body, as a member.
  ~Poppler() {
    if (drawn) g_object_unref(drawn);
    if (bytes) g_bytes_unref(bytes);
  }
};

// data_ is declared before poppler_, and members are destroyed in reverse, so the poppler
// documents are gone before the bytes they read. Keep that order in the class.
PdfPages::PdfPages(std::shared_ptr<const std::string> data, std::unique_ptr<Poppler> poppler)
    : data_(std::move(data)), poppler_(std::move(poppler)) {}

PdfPages::~PdfPages() = default;

std::unique_ptr<PdfPages> PdfPages::open(std::shared_ptr<const std::string> data, std::string* error) {
  // Poppler's loader takes the length as an int, so a file past INT_MAX bytes is refused before
  // the cast below.
  if (!data || data->empty() || data->size() > static_cast<std::size_t>(INT_MAX)) {
    platform::set_error(error, "The file is not a PDF document.");
    return nullptr;
  }
  try {
    // The handler is one setting for the whole process, not for this document. Setting it before
    // loading keeps the load itself quiet.
    poppler::set_debug_error_function(quiet_poppler, nullptr);
    auto poppler = std::make_unique<Poppler>();
    poppler->document.reset(
        poppler::document::load_from_raw_data(data->data(), static_cast<int>(data->size())));
    if (!poppler->document) {
      platform::set_error(error, "The PDF document could not be read.");
      return nullptr;
    }
    if (poppler->document->is_locked()) {
      platform::set_error(error, "The PDF document is protected by a password.");
      return nullptr;
    }
    if (poppler->document->pages() < 1) {
      platform::set_error(error, "The PDF document has no pages.");
      return nullptr;
    }
    // Has to come before the next line, which moves `data` away. The string object itself stays
    // put, so the pointer remains good.
    poppler->bytes = g_bytes_new_static(data->data(), data->size());
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<PdfPages>(new PdfPages(std::move(data), std::move(poppler)));
  } catch (const std::exception&) {
    platform::set_error(error, "The PDF document could not be read.");
    return nullptr;
  }
}

std::int32_t PdfPages::page_count() const { return poppler_->document->pages(); }

// With 5 pages, 9 becomes 5, 3 stays 3, and 0 or -4 becomes 1. open refuses a document without
// pages, so the result names an existing page.
std::int32_t PdfPages::clamp_page(std::int32_t page) const {
  const std::int32_t p = std::min(page, page_count());
  return p < 2 ? 1 : p;
}

std::optional<PdfPageBox> PdfPages::box(std::int32_t page) const {
  try {
    // Poppler counts pages from 0, so the clamped 1-based number drops by one.
    std::unique_ptr<poppler::page> p(poppler_->document->create_page(clamp_page(page) - 1));
    if (!p) return std::nullopt;
    poppler::rectf r = p->page_rect(poppler::crop_box);
    if (!has_area(r)) r = p->page_rect(poppler::media_box);
    if (!has_area(r)) return std::nullopt;
    PdfPageBox box;
    box.box_width = r.width();
    box.box_height = r.height();
    box.rotation = orientation_degrees(p->orientation());
    // A 612 × 792 box turned by 90 is displayed as 792 × 612; at 180 the sides stay as they are.
    // box_width and box_height keep the unturned size.
    const bool turned = box.rotation == 90 || box.rotation == 270;
    box.width = turned ? box.box_height : box.box_width;
    box.height = turned ? box.box_width : box.box_height;
    return box;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<PdfPageBitmap> PdfPages::render(std::int32_t page, double scale, std::int32_t width,
                                              std::int32_t height, std::int32_t max_width,
                                              std::int32_t max_height) const {
  // Tested before the allocation below, so an oversized request costs no memory. Writing !(scale >
  // 0) refuses NaN as well as zero and negatives.
  if (width < 1 || height < 1 || width > max_width || height > max_height || !(scale > 0)) return std::nullopt;
  PdfPageBitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  try {
    // The zero fill is the transparent ground the page is drawn over, as render_into expects.
    bitmap.argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (!render_into(page, scale, width, height, max_width, max_height, bitmap.argb.data())) return std::nullopt;
  return bitmap;
}

bool PdfPages::render_into(std::int32_t page, double scale, std::int32_t width, std::int32_t height,
                           std::int32_t max_width, std::int32_t max_height, std::uint32_t* pixels) const {
  // The same limits as in render, since pdf_page_document calls this directly with its own block.
  if (!pixels || width < 1 || height < 1 || width > max_width || height > max_height || !(scale > 0)) return false;
  // The budget is settled before poppler is asked to draw, because the drawing below has no way to
  // stop partway.
  if (!box(page) || !content_within_budget(page)) return false;
  // If this fails the pointer stays null, so a later call tries again.
  if (!poppler_->drawn) {
    poppler_->drawn = poppler_document_new_from_bytes(poppler_->bytes, nullptr, nullptr);
    if (!poppler_->drawn) return false;
  }
  PopplerPage* p = poppler_document_get_page(poppler_->drawn, clamp_page(page) - 1);
  if (!p) return false;
  // The surface borrows `pixels` and never frees them. The stride is 4 bytes per pixel with no
  // padding, which suits ARGB32 rows at any width; at the widest page, 30720 pixels, it is 122880.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                 CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_t* cr = cairo_create(surface);
  // Unhinted outlines at their true positions, as a page is printed.
  cairo_font_options_t* fonts = cairo_font_options_create();
  cairo_font_options_set_hint_style(fonts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fonts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(fonts, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, fonts);
  cairo_font_options_destroy(fonts);
  // Poppler draws in points, so the scale has to be set before the render call: at scale 2, a page
  // 612 points wide covers 1224 pixels.
  cairo_scale(cr, scale, scale);
  // Poppler turns the page by its own rotation into the displayed rectangle.
  poppler_page_render(p, cr);
  // Cairo keeps its first error in the context and ignores later calls, so one check here covers
  // the surface, the context and the drawing. poppler_page_render itself returns nothing.
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // Pending drawing has to reach `pixels` before the caller reads them.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  g_object_unref(p);
  return ok;
}

bool PdfPages::content_within_budget(std::int32_t page) const {
  // The budget shares data_, so counting needs no second copy of the file.
  if (!poppler_->budget) poppler_->budget = std::make_unique<PdfContentBudget>(data_);
  return poppler_->budget->page_within(clamp_page(page) - 1);
}

std::optional<PdfPageBitmap> PdfPages::thumbnail(std::int32_t page, std::int32_t max_width,
                                                 std::int32_t max_height) const {
  const std::optional<PdfPageBox> b = box(page);
  // The maxima are tested before std::clamp below, which requires its lower bound of 1 not to
  // exceed the upper.
  if (!b || max_width < 1 || max_height < 1) return std::nullopt;
  // The tighter side decides. A 612 × 792 page in 200 × 200 takes 200 / 792, about 0.2525, and
  // comes out 155 × 200. A very thin page would round to 0 on one side, so the clamp keeps it at
  // 1.
  const double scale = std::min(max_width / b->width, max_height / b->height);
  const std::int32_t w = std::clamp(nearest(b->width * scale), 1, max_width);
  const std::int32_t h = std::clamp(nearest(b->height * scale), 1, max_height);
  std::optional<PdfPageBitmap> bitmap = render(page, scale, w, h, max_width, max_height);
  if (!bitmap) return bitmap;
  // Over white, as a page is seen.
  for (std::uint32_t& px : bitmap->argb) {
    // White adds 255 - a to each premultiplied channel: alpha 128 with red 64 gives 64 + 127 =
    // 191. A premultiplied channel is at most its alpha, so the sum stays within 255 and cannot
    // carry into the next channel.
    const std::uint32_t a = px >> 24, rest = 255 - a;
    const auto over = [&](int shift) { return ((px >> shift) & 0xFF) + rest; };
    px = 0xFF000000u | (over(16) << 16) | (over(8) << 8) | over(0);
  }
  return bitmap;
}

bool looks_like_pdf(std::string_view data) {
  if (data.size() < 5) return false;
  // The marker need not come first, but all five of its bytes have to lie in the window, so it
  // starts at offset 4091 at the latest.
  return data.substr(0, 4096).find("%PDF-") != std::string_view::npos;
}

std::optional<PdfPixelSize> pdf_page_pixel_size(const PdfPageBox& box, double dpi) {
  PdfPixelSize size;
  // At 150 dpi the scale is 2.0833, so 612 × 792 points become 1275 × 1650 pixels. Zero, negative
  // and NaN dpi fall back to one pixel per point.
  size.scale = dpi > 0 ? dpi / 72 : 1;
  size.width = nearest(size.scale * box.width);
  size.height = nearest(size.scale * box.height);
  // A side under half a pixel rounds to 0 and gives no size. An enormous one is held at INT_MAX by
  // nearest and refused by the callers' limits.
  if (size.width < 1 || size.height < 1) return std::nullopt;
  return size;
}

std::optional<PdfPageBitmap> render_pdf_page(const PdfPages& pdf, std::int32_t page, double dpi) {
  const std::optional<PdfPageBox> box = pdf.box(page);
  if (!box) return std::nullopt;
  const std::optional<PdfPixelSize> size = pdf_page_pixel_size(*box, dpi);
  if (!size) return std::nullopt;
  // The height limit is the first height refused, hence the minus one; render applies both limits.
  return pdf.render(page, size->scale, size->width, size->height, kPdfRasterMaxWidth, kPdfRasterHeightLimit - 1);
}

std::optional<PdfPageBitmap> render_pdf_page(std::string_view data, std::int32_t page, double dpi) {
  // The view is copied into a shared string, because the opened document goes on reading its bytes
  // until the page is drawn.
  std::unique_ptr<PdfPages> pdf = PdfPages::open(std::make_shared<const std::string>(data));
  if (!pdf) return std::nullopt;
  return render_pdf_page(*pdf, page, dpi);
}

namespace {

// straight[a][c]: a premultiplied sample c under alpha a made straight,
// rounded to nearest (0 where nothing covers).
const std::uint8_t* straight_table() {
  // Built once, on first use, and a static local is initialised safely even when several threads
  // arrive together. Later calls only read its 64 KiB.
  static const std::array<std::uint8_t, 256 * 256> table = [] {
    std::array<std::uint8_t, 256 * 256> t{};
    // Alpha 128 with sample 64 gives (64 × 255 + 64) / 128 = 128; adding a / 2 is what rounds to
    // nearest. The cap at 255 serves entries with c above a, such as a = 1, c = 2, which would
    // otherwise wrap in a byte. Alpha 0 is set apart to avoid dividing by zero.
    for (std::uint32_t a = 0; a < 256; ++a)
      for (std::uint32_t c = 0; c < 256; ++c)
        t[a * 256 + c] = a == 255 ? static_cast<std::uint8_t>(c)
                         : a == 0 ? 0
                                  : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    return t;
  }();
  return table.data();
}

// `count` premultiplied words as straight planes (r, g, b, a).
void straighten_row(const std::uint32_t* in, std::int32_t count, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                    std::uint8_t* a) {
  const std::uint8_t* table = straight_table();
  for (std::int32_t x = 0; x < count; ++x) {
    const std::uint32_t px = in[x];
    const std::uint32_t alpha = px >> 24;
    // Alpha picks a row of 256 entries, so each colour is one lookup with no division per pixel.
    const std::uint8_t* row = table + alpha * 256;
    r[x] = row[(px >> 16) & 0xFF];
    g[x] = row[(px >> 8) & 0xFF];
    b[x] = row[px & 0xFF];
    a[x] = static_cast<std::uint8_t>(alpha);
  }
}

// An anonymous, zeroed block whose pages go back to the system a range at
// a time, so a page's drawing shrinks while it is moved into planes.
class ReturnableBlock {
 public:
  explicit ReturnableBlock(std::size_t bytes) : bytes_(bytes) {
    // mmap refuses a length of zero, so an empty block is treated as a failed one: data() is null,
    // and callers have to test it.
    void* p = bytes ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : MAP_FAILED;
    data_ = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
  }
  ~ReturnableBlock() {
    if (data_) ::munmap(data_, bytes_);
  }
  ReturnableBlock(const ReturnableBlock&) = delete;
  ReturnableBlock& operator=(const ReturnableBlock&) = delete;
  std::uint8_t* data() const { return data_; }
  // Gives back the whole pages inside [from, to); they read as zero after.
  void give_back(std::size_t from, std::size_t to) const {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // The start rounds up and the end down, so bytes outside the range are never dropped. With
    // 4096-byte pages, 5000 to 13000 returns only 8192 to 12288. A range holding no whole page
    // returns nothing.
    const std::size_t first = (from + page - 1) / page * page, last = std::min(to, bytes_) / page * page;
    if (data_ && last > first) ::madvise(data_ + first, last - first, MADV_DONTNEED);
  }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace

std::vector<std::uint8_t> straight_rgba(const PdfPageBitmap& bitmap) {
  const std::uint8_t* table = straight_table();
  std::vector<std::uint8_t> out(bitmap.argb.size() * 4);
  std::uint8_t* o = out.data();
  for (const std::uint32_t px : bitmap.argb) {
    const std::uint32_t a = px >> 24;
    const std::uint8_t* row = table + a * 256;
    // Bytes are stored one by one as r, g, b, a, so the result does not depend on the machine's
    // byte order.
    o[0] = row[(px >> 16) & 0xFF];
    o[1] = row[(px >> 8) & 0xFF];
    o[2] = row[px & 0xFF];
    o[3] = static_cast<std::uint8_t>(a);
    o += 4;
  }
  return out;
}

std::unique_ptr<DivuzDocument> pdf_page_document(const PdfPages& pdf, std::int32_t page, double dpi) {
  const std::optional<PdfPageBox> box = pdf.box(page);
  if (!box) return nullptr;
  const std::optional<PdfPixelSize> size = pdf_page_pixel_size(*box, dpi);
  // render_into tests these limits too, but the block is mapped before that call, so they are
  // needed here first.
  if (!size || size->width > kPdfRasterMaxWidth || size->height > kPdfRasterHeightLimit - 1) return nullptr;
  const std::int32_t w = size->width, h = size->height;
  const std::size_t row_bytes = static_cast<std::size_t>(w) * 4;
  // A 1275 × 1650 page takes 8,415,000 bytes drawn. Its three colour planes and alpha, one byte
  // per sample each, take the same again, hence the doubling in the check below.
  const std::size_t pixel_bytes = row_bytes * static_cast<std::size_t>(h);
  // The drawing and the planes it becomes, before either is allocated.
  if (!check_import_bytes(static_cast<std::uint64_t>(pixel_bytes) * 2)) return nullptr;
  const ReturnableBlock drawn(pixel_bytes);
  if (!drawn.data()) return nullptr;
  // Mapped memory starts on a page boundary, so reading it as 32-bit words is aligned. It is also
  // zeroed, as render_into requires.
  auto* words = reinterpret_cast<std::uint32_t*>(drawn.data());
  if (!pdf.render_into(page, size->scale, w, h, kPdfRasterMaxWidth, kPdfRasterHeightLimit - 1, words)) return nullptr;

  auto doc = std::make_unique<DivuzDocument>();
  doc->mode = Mode::RGB;
  doc->height = h;
  doc->width = w;
  doc->dpi = dpi > 0 ? dpi : 72;
  ColorTable::identity(&doc->color_table);
  auto layer = std::make_unique<PixelLayer>();
  layer->name = "Layer 1";
  layer->background = false;
  layer->bounds = {0, 0, h, w};
  for (int k = 0; k < 3; ++k) {
    // The band loop below writes every sample of these planes and of alpha, so nothing relies on
    // what they hold at first.
    layer->planes.push_back(Plane8::allocate_unwritten(h, w));
    if (!layer->planes.back().has_data()) return nullptr;
  }
  layer->alpha = Plane8::allocate_unwritten(h, w);
  if (!layer->alpha->has_data()) return nullptr;
  PixelLayer& target = *layer;
  // Each band gives its drawn rows back a few at a time, so the planes
  // grow as fast as the drawing shrinks whatever the band's size.
  const int step = static_cast<int>(std::max<std::size_t>(1, (std::size_t{256} << 10) / row_bytes));
  // Each call reads and writes only rows r0 up to r1, so one band does not depend on another.
  plane_ops::for_row_bands(h, row_bytes, [&](int r0, int r1) {
    for (int y0 = r0; y0 < r1; y0 += step) {
      const int y1 = std::min(r1, y0 + step);
      for (int y = y0; y < y1; ++y)
        straighten_row(words + static_cast<std::size_t>(y) * static_cast<std::size_t>(w), w,
                       target.planes[0].row_to_write(y), target.planes[1].row_to_write(y),
                       target.planes[2].row_to_write(y), target.alpha->row_to_write(y));
      // Starts at r0, not y0: a memory page straddling two steps lies whole in neither, but falls
      // inside the range once the later step is done. Returning earlier pages again does no harm,
      // as their rows are already moved. A page shared with a neighbouring band stays, because
      // give_back rounds inward.
      drawn.give_back(static_cast<std::size_t>(r0) * row_bytes, static_cast<std::size_t>(y1) * row_bytes);
    }
  });
  // The layer is handed over here, so `layer` is empty afterwards; an id of 0 is taken as failure.
  const std::uint64_t id = doc->layers.insert(std::unique_ptr<Layer>(std::move(layer)), 0, -1);
  if (id == 0) return nullptr;
  doc->active_layer = id;
  return doc;
}

std::unique_ptr<DivuzDocument> pdf_page_document(std::string_view data, std::int32_t page, double dpi) {
  // The copied bytes and the poppler documents end with this call; the returned document holds
  // only pixels.
  std::unique_ptr<PdfPages> pdf = PdfPages::open(std::make_shared<const std::string>(data));
  if (!pdf) return nullptr;
  return pdf_page_document(*pdf, page, dpi);
}

namespace {

// The bitmap's premultiplied words made straight RGBA bytes in place, in
// row bands: each word is read whole before its four bytes are written.
void straighten_in_place(PdfPageBitmap& bitmap) {
  const std::uint8_t* table = straight_table();
  const std::size_t w = static_cast<std::size_t>(bitmap.width);
  std::uint32_t* words = bitmap.argb.data();
  plane_ops::for_row_bands(bitmap.height, w * 4, [&](int r0, int r1) {
    std::uint32_t* in = words + static_cast<std::size_t>(r0) * w;
    std::uint32_t* const end = words + static_cast<std::size_t>(r1) * w;
    for (; in < end; ++in) {
      const std::uint32_t px = *in;
      const std::uint32_t a = px >> 24;
      const std::uint8_t* row = table + a * 256;
      const std::array<std::uint8_t, 4> out{row[(px >> 16) & 0xFF], row[(px >> 8) & 0xFF], row[px & 0xFF],
                                            static_cast<std::uint8_t>(a)};
      // From here the vector holds r, g, b, a bytes rather than ARGB words, so nothing may read it
      // as premultiplied pixels or straighten it again.
      std::memcpy(in, out.data(), 4);
    }
  });
}

}  // namespace

double pdf_page_image_scale(double width, double height, PdfPageImageFloor floor) {
  // The least of three scales, for area, long side and 300 pixels per inch. For 612 × 792 they are
  // about 9.08, 10.34 and 4.17, so resolution decides; for 3000 × 2000 they are 2.58, 2.73 and
  // 4.17, so area does. Both sides have to be positive, which box() ensures.
  const double m = std::min({std::sqrt(40'000'000.0 / (width * height)), 8192.0 / std::max(width, height), 300.0 / 72});
  // A page of 10000 × 1000 points gets 0.8192 from its long side; the 72 dpi floor lifts that to
  // 1, and the image is 10000 pixels wide.
  return floor == PdfPageImageFloor::at_72_dpi ? std::max(m, 1.0) : m;
}

std::optional<RenderedPDFPage> renderPDFPageImage(std::string_view data, std::int32_t page, PdfPageImageFloor floor) {
  std::unique_ptr<PdfPages> pdf = PdfPages::open(std::make_shared<const std::string>(data));
  if (!pdf) return std::nullopt;
  const std::optional<PdfPageBox> box = pdf->box(page);
  if (!box) return std::nullopt;
  const double m = pdf_page_image_scale(box->width, box->height, floor);
  std::int32_t w = nearest(box->width * m), h = nearest(box->height * m);
  std::int32_t max_width = kPdfRasterMaxWidth, max_height = kPdfRasterHeightLimit - 1;
  if (floor == PdfPageImageFloor::none) {
    // Rounding up may pass a bound by a pixel; rounding down never does.
    if (std::max(w, h) > 8192 || std::int64_t(w) * h > 40'000'000) {
      // A 3000 × 2000 page rounds to 7746 × 5164, which is 40,000,344 pixels and over the bound.
      // Rounded down it is 7745 × 5163, or 39,987,435.
      w = static_cast<std::int32_t>(std::floor(box->width * m));
      h = static_cast<std::int32_t>(std::floor(box->height * m));
    }
    // A sliver such as 20000 × 1 points scales to 0.41 pixels on its short side, so it is held at
    // 1 rather than refused by render.
    w = std::max(w, 1);
    h = std::max(h, 1);
    max_width = max_height = 8192;
  }
  // A page at least 8192 points long keeps 72 pixels per inch, so its side
  // may pass 8192 pixels; the raster document's limits still hold.
  std::optional<PdfPageBitmap> bitmap = pdf->render(page, m, w, h, max_width, max_height);
  if (!bitmap) return std::nullopt;
  // One page of pixels at a time: the drawing becomes the encoder's
  // straight samples where it lies, and is let go before the text is made.
  straighten_in_place(*bitmap);
  FlatImage image;
  image.width = bitmap->width;
  image.height = bitmap->height;
  image.channels = 4;
  image.bits = 8;
  // The image only points into the bitmap, which therefore has to live until the encoder returns.
  image.samples = reinterpret_cast<const std::uint8_t*>(bitmap->argb.data());
  // Pixels per inch of the drawn page: 300 at the largest scale, 72 at scale 1.
  image.resolution = 72 * m;
  std::vector<std::uint8_t> png;
  const bool encoded = encode_png_image(image, 1, &png, nullptr) && !png.empty();
  bitmap.reset();
  if (!encoded) return std::nullopt;
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  RenderedPDFPage out;
  // Room for the whole text is taken at once, so appending does not regrow the string and hold two
  // copies of it.
  out.href.reserve(kPrefix.size() + platform::base64_length(png.size()));
  out.href = kPrefix;
  platform::base64_append(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &out.href);
  // The size in points and the size in pixels are kept apart: the image is placed at the page's
  // own size, whatever scale it was drawn at.
  out.width = box->width;
  out.height = box->height;
  out.pixel_width = w;
  out.pixel_height = h;
  return out;
}

std::optional<std::string> buildImportedPDFSVG(std::string_view data, std::int32_t page, std::string_view colour_mode) {
  const std::optional<RenderedPDFPage> r = renderPDFPageImage(data, page);
  if (!r) return std::nullopt;
  // The same two strings serve the root size, the viewBox and the image, so they agree exactly and
  // one SVG unit is one point.
  const std::string w = platform::format_trimmed(r->width, 2), h = platform::format_trimmed(r->height, 2);
  std::string svg;
  svg.reserve(r->href.size() + 512);
  svg += "<svg width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
         "\" data-wexo-color-mode=\"" + std::string(colour_mode) +
         "\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"" + std::string(svgscene::kEditorNamespaceUri) +
         "\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n";
  svg += " <g class=\"layer\">\n";
  svg += "  <se:title>Layer 1</se:title>\n";
  svg += "  <image x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" xlink:href=\"";
  // Base64 text has no character that needs escaping inside an attribute.
  svg += r->href;
  svg += "\"/>\n";
  svg += " </g>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace photodoc
