/*
 * Turns decoded images into documents with a single layer. A builder runs in three steps: begin
 * checks the size and allocates planes, convert writes bands of rows into them, and finish fills
 * the rows no band delivered and hands the planes to make_single_layer_document. The functions
 * that take a whole image pick a builder and pass the image through it as one band. Planes are
 * allocated unwritten, so the record of written rows is what keeps uninitialised samples out of
 * the result. Failures in begin go to the error string; a conversion that runs out of memory only
 * sets a flag, which the RGB and CMYK finish turn into null.
 */
#include "raster-formats/assembly/document_assembly.h"

#include <atomic>
#include <cstring>
#include <new>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-decode/image_drawing.h"

namespace photodoc {

namespace {

// Work size given to parallel_for by the loops that scan, draw or invert rows. They cost more per
// row than plain copying, so they are split finer than the copying loop.
constexpr int kRowsPerBand = 16;
// Rows that only copy samples: a decoder's whole band is one pool task.
constexpr int kCopiedRowsPerBand = 64;

// True when a sample in the first height x width is below 255. ANDing a row yields 255 only if
// every sample is 255: a single 254 clears the lowest bit. The flag is just an early exit, so a
// relaxed load is enough; a task that sees it late scans a few more rows and the answer stays the
// same.
bool any_below(const Plane8& alpha, std::int32_t height, std::int32_t width) {
  std::atomic<bool> found{false};
  platform::parallel_for(0, height, [&](int begin, int end) {
    for (int y = begin; y < end && !found.load(std::memory_order_relaxed); ++y) {
      const std::uint8_t* row = alpha.row(y);
      unsigned all = 255;
      for (int x = 0; x < width; ++x) all &= row[x];
      if (all != 255) found = true;
    }
  }, kRowsPerBand);
  return found;
}

// The 16-bit counterpart takes its size from the plane itself. Opaque means exactly 65535 here, so
// a sample of 65534 already counts as transparency.
bool any_below(const Plane16& alpha) {
  std::atomic<bool> found{false};
  platform::parallel_for(0, alpha.rows, [&](int begin, int end) {
    for (int y = begin; y < end && !found.load(std::memory_order_relaxed); ++y) {
      const std::uint16_t* row = alpha.row(y);
      unsigned all = 65535;
      for (int x = 0; x < alpha.cols; ++x) all &= row[x];
      if (all != 65535) found = true;
    }
  }, kRowsPerBand);
  return found;
}

// Leaves the depth and the colour table at what the document starts with; the callers set the
// table, and the 16-bit one the depth.
std::unique_ptr<DivuzDocument> base_document(Mode mode, std::int32_t height, std::int32_t width, double resolution) {
  auto doc = std::make_unique<DivuzDocument>();
  doc->mode = mode;
  doc->height = height;
  doc->width = width;
  doc->dpi = resolution;
  return doc;
}

// The one-layer rule's naming: "Layer 0" keeps its transparency, an opaque
// layer is the Background.
void name_single_layer(PixelLayer& layer, bool transparent) {
  layer.name = transparent ? "Layer 0" : "Background";
  layer.background = !transparent;
}

// Ownership passes to the document's layers, and what insert returns for the new layer becomes the
// active one. The caller's pointer is empty afterwards, so the layer has to be complete before
// this call.
void adopt_single_layer(DivuzDocument& doc, std::unique_ptr<PixelLayer> layer) {
  doc.active_layer = doc.layers.insert(std::unique_ptr<Layer>(std::move(layer)), 0, -1);
}

// Unwritten: the converters write every row, so the pages are first touched
// by the conversion as the bands arrive rather than by a fill before the
// decode starts (a fill of a large image from many threads at once costs
// more than the decode here).
std::vector<Plane8> allocate_planes(int count, std::int32_t height, std::int32_t width) {
  std::vector<Plane8> planes;
  for (int i = 0; i < count; ++i) {
    planes.push_back(Plane8::allocate_unwritten(height, width));
    // An empty vector stands for failure: the planes made so far are released and the caller tests
    // only for empty. A count of 0 would read as a failure too.
    if (!planes.back().has_data()) return {};
  }
  return planes;
}

// Which rows of a builder's unwritten planes the converter wrote. A decoder
// that ends early leaves rows behind; they get the fill a filled allocation
// would have had. Rows are marked from several threads, each its own.
class WrittenRows {
 public:
  // Resizes the record and clears the marks. It belongs in begin, before a band can be converted,
  // because reassigning the vector while another thread marks a row would be a race.
  void start(std::int32_t rows) { written_.assign(static_cast<std::size_t>(rows), 0); }
  void mark(std::int32_t row) { written_[static_cast<std::size_t>(row)] = 1; }
  // For use after the last convert, since the marks are read without a lock. If a decoder of a
  // 100-row image stopped after row 59, rows 60 to 99 are filled and the others stay as converted.
  void fill_missing(Plane8& plane, std::uint8_t fill) const {
    for (std::size_t y = 0; y < written_.size(); ++y) {
      if (written_[y] != 0) continue;
      std::memset(plane.row_to_write(static_cast<std::int32_t>(y)), fill, static_cast<std::size_t>(plane.cols));
    }
  }
  void fill_missing(std::vector<Plane8>& planes, std::uint8_t fill) const {
    for (Plane8& plane : planes) fill_missing(plane, fill);
  }

 private:
  // One byte per row and not vector<bool>, whose packed bits would make threads that mark
  // neighbouring rows write to the same word.
  std::vector<std::uint8_t> written_;
};

}  // namespace

// Takes 64-bit values so that a size can be tested before it is narrowed to the 32 bits the planes
// use. Zero and negative sizes fail as well.
bool image_size_supported(std::int64_t width, std::int64_t height) {
  return width >= 1 && width <= kMaxDocumentWidth && height >= 1 && height <= kMaxDocumentHeight;
}

std::unique_ptr<DivuzDocument> make_single_layer_document(Mode mode, std::int32_t height, std::int32_t width,
                                                          std::vector<Plane8> planes, std::optional<Plane8> alpha,
                                                          ColorTableBytes table, double resolution) {
  auto doc = base_document(mode, height, width, resolution);
  if (table) {
    // The table is copied, so the caller's bytes need to live only through this call. Its three
    // runs of 256 put the red of entry 5 at byte 5, the green at 261 and the blue at 517.
    std::memcpy(doc->color_table.r, table, 256);
    std::memcpy(doc->color_table.g, table + 256, 256);
    std::memcpy(doc->color_table.b, table + 512, 256);
  } else {
    ColorTable::identity(&doc->color_table);
  }
  // The samples decide, not the presence of a plane: an alpha plane that is 255 throughout gives
  // an opaque Background, and the plane is dropped with the parameter. The test has to come before
  // alpha is moved into the layer.
  const bool transparent = alpha && alpha->has_data() && any_below(*alpha, height, width);
  auto layer = std::make_unique<PixelLayer>();
  layer->bounds = {0, 0, height, width};
  layer->planes = std::move(planes);
  name_single_layer(*layer, transparent);
  if (transparent) layer->alpha = std::move(alpha);
  adopt_single_layer(*doc, std::move(layer));
  return doc;
}

std::unique_ptr<DivuzDocument> make_single_layer_document16(Mode mode, std::int32_t height, std::int32_t width,
                                                            std::vector<Plane16> planes, std::optional<Plane16> alpha,
                                                            double resolution) {
  const bool transparent = alpha && alpha->has_data() && any_below(*alpha);
  auto doc = base_document(mode, height, width, resolution);
  doc->depth = 16;
  ColorTable::identity(&doc->color_table);
  auto layer = std::make_unique<PixelLayer>();
  const IRect bounds{0, 0, height, width};
  // These are the 8-bit planes that stand beside the 16-bit ones, with an alpha plane only if
  // transparency was found. The plane count is read here, before the vector is moved away on the
  // next line.
  if (!layer->allocate_planes(bounds, static_cast<std::int32_t>(planes.size()), transparent, 0, 255)) return nullptr;
  layer->deep_planes = std::move(planes);
  name_single_layer(*layer, transparent);
  if (transparent) layer->deep_alpha = std::move(alpha);
  // Runs after both moves above because the 8-bit samples are derived from deep_planes and
  // deep_alpha, which must already be in the layer.
  layer->proxy_from_deep(bounds);
  adopt_single_layer(*doc, std::move(layer));
  return doc;
}

namespace {

// The converters' common start: the size check, then `count` planes of the image's size.
bool start_planes(const DecodedImage& shape, int count, std::vector<Plane8>* planes, WrittenRows* written,
                  std::string* error) {
  // Checked before anything is allocated, so an unsupported size costs no memory. The row record
  // is started only on success; after false the builder must not be given bands.
  if (!image_size_supported(shape.width, shape.height)) {
    set_error(error, kImageSizeUnsupported);
    return false;
  }
  *planes = allocate_planes(count, shape.height, shape.width);
  if (planes->empty()) {
    set_error(error, "plane allocation failed");
    return false;
  }
  written->start(shape.height);
  return true;
}

// Fills one gray plane or three colour planes, plus alpha if the image has it. Where the drawer
// reports that drawing a row is a plain copy, samples go straight from the band to the planes;
// otherwise each row is drawn as RGBA into a scratch row and split.
class RgbBuilder final : public BandedDocumentBuilder {
 public:
  RgbBuilder(bool gray, bool own_space, double resolution)
      : gray_(gray), own_space_(own_space), resolution_(resolution) {}

  bool begin(const DecodedImage& shape, std::string* error) override {
    if (!start_planes(shape, gray_ ? 1 : 3, &planes_, &written_, error)) return false;
    h_ = shape.height;
    w_ = shape.width;
    if (shape.has_alpha()) {
      alpha_ = Plane8::allocate_unwritten(h_, w_);
      if (!alpha_->has_data()) {
        set_error(error, "alpha plane allocation failed");
        return false;
      }
    }
    // One drawer, set up from the shape alone, serves all bands. The tasks of convert share it, so
    // draw_row has to allow calls from several threads at once.
    drawer_ = std::make_unique<RgbaRowDrawer>(shape, own_space_);
    return true;
  }

  void convert(int first_row, const DecodedImage& band) override {
    if (drawer_->copies_samples()) {
      platform::parallel_for(0, band.height, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) copy_samples(band, i, first_row + i);
      }, kCopiedRowsPerBand);
      return;
    }
    platform::parallel_for(0, band.height, [&](int begin, int end) {
      // The exception is caught inside the task because convert promises to throw nothing. Rows
      // the task did not reach stay unmarked, and the flag makes finish return null.
      try {
        draw_rows(band, first_row, begin, end);
      } catch (const std::bad_alloc&) {
        note_out_of_memory();
      }
    }, kRowsPerBand);
  }

  std::unique_ptr<DivuzDocument> finish() override {
    // Tested before the fill, which would otherwise pass off rows lost to a failed allocation as
    // black ones. Rows that simply never arrived become black and fully opaque, so a truncated
    // image without transparency is still a Background. The planes are moved out below, so finish
    // works once per begin.
    if (ran_out_of_memory()) return nullptr;
    written_.fill_missing(planes_, 0);
    if (alpha_) written_.fill_missing(*alpha_, 255);
    return make_single_layer_document(gray_ ? Mode::Grayscale : Mode::RGB, h_, w_, std::move(planes_),
                                      std::move(alpha_), nullptr, resolution_);
  }

 private:
  // Band rows [begin, end) drawn as RGBA and split into the planes.
  void draw_rows(const DecodedImage& band, int first_row, int begin, int end) {
    // Allocated per task, so no two tasks write to the same scratch row. At the widest supported
    // image, 30720 pixels, it takes 122880 bytes.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w_) * 4);
    for (int i = begin; i < end; ++i) {
      const int y = first_row + i;
      drawer_->draw_row(band, i, rgba.data());
      const std::uint8_t* s = rgba.data();
      if (gray_) {
        std::uint8_t* g = planes_[0].row_to_write(y);
        // No luminance is computed: gray takes the first of the four bytes of each pixel, so pixel
        // 3 is read from s[12].
        for (int x = 0; x < w_; ++x) g[x] = s[4 * x];
      } else {
        std::uint8_t* r = planes_[0].row_to_write(y);
        std::uint8_t* g = planes_[1].row_to_write(y);
        std::uint8_t* b = planes_[2].row_to_write(y);
        for (int x = 0; x < w_; ++x) r[x] = s[4 * x], g[x] = s[4 * x + 1], b[x] = s[4 * x + 2];
      }
      if (alpha_) {
        std::uint8_t* a = alpha_->row_to_write(y);
        for (int x = 0; x < w_; ++x) a[x] = s[4 * x + 3];
      }
      written_.mark(y);
    }
  }

  // Row i of the band straight into the planes' row y, as draw_row would
  // have drawn it when it only copies samples.
  void copy_samples(const DecodedImage& band, int i, int y) {
    const std::uint8_t* s = band.row(i);
    const std::size_t colors = static_cast<std::size_t>(band.color_components);
    const std::size_t w = static_cast<std::size_t>(w_);
    if (gray_ || colors == 1) {
      std::uint8_t* g = planes_[0].row_to_write(y);
      if (colors == 1) {
        std::memcpy(g, s, w);
      } else {
        // The step is the component count: with three components the gray of pixel 2 is s[6].
        for (std::size_t x = 0; x < w; ++x) g[x] = s[colors * x];
      }
      // A one-component image in an RGB document gets the same row in all three planes, hence
      // equal red, green and blue. A Grayscale document has a single plane, and the loop does
      // nothing.
      for (std::size_t k = 1; k < planes_.size(); ++k) std::memcpy(planes_[k].row_to_write(y), g, w);
    } else {
      std::uint8_t* r = planes_[0].row_to_write(y);
      std::uint8_t* g = planes_[1].row_to_write(y);
      std::uint8_t* b = planes_[2].row_to_write(y);
      // Reached only for an RGB document and more than one component. The step is fixed at 3, so
      // this relies on copies_samples admitting only rows of three adjacent 8-bit samples here.
      for (std::size_t x = 0; x < w; ++x) r[x] = s[3 * x], g[x] = s[3 * x + 1], b[x] = s[3 * x + 2];
    }
    written_.mark(y);
  }

  bool gray_, own_space_;
  double resolution_;
  std::int32_t h_ = 0, w_ = 0;
  std::vector<Plane8> planes_;
  std::optional<Plane8> alpha_;
  WrittenRows written_;
  std::unique_ptr<RgbaRowDrawer> drawer_;
};

// Splits four interleaved inks into planes and stores each inverted: ink 0 becomes 255, ink 200
// becomes 55. It never passes an alpha plane on, so its layer is a Background.
class CmykBuilder final : public BandedDocumentBuilder {
 public:
  explicit CmykBuilder(double resolution) : resolution_(resolution) {}

  bool begin(const DecodedImage& shape, std::string* error) override {
    h_ = shape.height;
    w_ = shape.width;
    return start_planes(shape, 4, &planes_, &written_, error);
  }

  void convert(int first_row, const DecodedImage& band) override {
    platform::parallel_for(0, band.height, [&](int begin, int end) {
      std::vector<std::uint8_t> ink;
      // Only the allocation is guarded, and the buffer is declared outside so that the loop below
      // can use it. A task that fails here leaves its whole range of rows unmarked.
      try {
        ink.resize(static_cast<std::size_t>(w_) * 4);
      } catch (const std::bad_alloc&) {
        note_out_of_memory();
        return;
      }
      for (int i = begin; i < end; ++i) {
        draw_ink_row(band, i, ink.data());
        for (int k = 0; k < 4; ++k) {
          std::uint8_t* p = planes_[static_cast<std::size_t>(k)].row_to_write(first_row + i);
          // Pixel x starts at 4 * x in the ink row, so component 2 of pixel 5 is ink[22].
          for (int x = 0; x < w_; ++x) p[x] = static_cast<std::uint8_t>(255 - ink[4 * std::size_t(x) + k]);
        }
        written_.mark(first_row + i);
      }
    }, kRowsPerBand);
  }

  std::unique_ptr<DivuzDocument> finish() override {
    if (ran_out_of_memory()) return nullptr;
    // A stored 0 stands for an ink of 255, so missing rows come out dark, as they do in the RGB
    // builder.
    written_.fill_missing(planes_, 0);
    return make_single_layer_document(Mode::CMYK, h_, w_, std::move(planes_), std::nullopt, nullptr, resolution_);
  }

 private:
  double resolution_;
  std::int32_t h_ = 0, w_ = 0;
  std::vector<Plane8> planes_;
  WrittenRows written_;
};

// Unpacks palette indices to one byte per pixel and turns the palette into the 768-byte table.
// begin dereferences the colour space and reads its table without further checks, so the shape
// must have passed indexed_image_is_taken. convert runs on the calling thread and needs no scratch
// buffer.
class IndexedBuilder final : public BandedDocumentBuilder {
 public:
  explicit IndexedBuilder(double resolution) : resolution_(resolution) {}

  bool begin(const DecodedImage& shape, std::string* error) override {
    if (!start_planes(shape, 1, &planes_, &written_, error)) return false;
    const ImageColorSpace& space = *shape.color_space;
    // Starts as a gray ramp, so entries past the palette's end have a defined colour: with 16
    // palette entries, entry 200 stays 200, 200, 200.
    for (int i = 0; i < 256; ++i) table_[i] = table_[256 + i] = table_[512 + i] = static_cast<std::uint8_t>(i);
    const int comps = space.base_components();
    for (int i = 0; i < space.table_count; ++i) {
      const std::uint8_t* e = space.table.data() + static_cast<std::size_t>(i) * comps;
      if (comps == 3) {
        table_[i] = e[0], table_[256 + i] = e[1], table_[512 + i] = e[2];
      } else if (comps == 1) {
        table_[i] = table_[256 + i] = table_[512 + i] = e[0];
      } else {
        // Any other base is read as four inks per entry. Each ink's complement is scaled by the
        // complement of the fourth: the entry 55, 0, 255, 55 gives k = 200, then red 200 * 200 /
        // 255 = 156, green 200 and blue 0.
        const unsigned k = 255u - e[3];
        table_[i] = static_cast<std::uint8_t>((255u - e[0]) * k / 255u);
        table_[256 + i] = static_cast<std::uint8_t>((255u - e[1]) * k / 255u);
        table_[512 + i] = static_cast<std::uint8_t>((255u - e[2]) * k / 255u);
      }
    }
    h_ = shape.height;
    w_ = shape.width;
    depth_ = shape.bits_per_component;
    return true;
  }

  void convert(int first_row, const DecodedImage& band) override {
    // Needs a depth of 1, 2, 4 or 8, which divide a byte evenly. Depth 2 gives four pixels per
    // byte and a mask of 3.
    const int per_byte = 8 / depth_;
    const unsigned mask = (1u << depth_) - 1;
    for (int i = 0; i < band.height; ++i) {
      const std::uint8_t* src = band.row(i);
      std::uint8_t* dst = planes_[0].row_to_write(first_row + i);
      written_.mark(first_row + i);
      if (depth_ == 8) {
        std::memcpy(dst, src, static_cast<std::size_t>(w_));
        continue;
      }
      for (int x = 0; x < w_; ++x) {
        const int m = x % per_byte;
        // The leftmost pixel sits in the highest bits. At depth 2, pixel 5 is in byte 1 with m =
        // 1, so the shift is 8 - 4 = 4 and bits 5 and 4 are taken.
        dst[x] = static_cast<std::uint8_t>((src[x / per_byte] >> (8 - (m + 1) * depth_)) & mask);
      }
    }
  }

  std::unique_ptr<DivuzDocument> finish() override {
    // Missing rows get index 0, so they show the palette's first colour, whatever it is.
    written_.fill_missing(planes_, 0);
    return make_single_layer_document(Mode::Indexed, h_, w_, std::move(planes_), std::nullopt, table_, resolution_);
  }

 private:
  double resolution_;
  std::int32_t h_ = 0, w_ = 0;
  int depth_ = 8;
  std::uint8_t table_[768] = {};
  std::vector<Plane8> planes_;
  WrittenRows written_;
};

}  // namespace

std::unique_ptr<BandedDocumentBuilder> rgb_document_builder(bool gray, bool own_space, double resolution) {
  return std::make_unique<RgbBuilder>(gray, own_space, resolution);
}

std::unique_ptr<BandedDocumentBuilder> cmyk_document_builder(double resolution) {
  return std::make_unique<CmykBuilder>(resolution);
}

std::unique_ptr<BandedDocumentBuilder> indexed_document_builder(double resolution) {
  return std::make_unique<IndexedBuilder>(resolution);
}

// These conditions bound what IndexedBuilder reads: a depth that divides a byte, at most 256
// entries, a table long enough for them, and rows long enough for the width. Row bytes round up:
// 10 pixels at 1 bit need (10 + 7) / 8 = 2. The pointer test must stay ahead of the reads through
// space.
bool indexed_image_is_taken(const DecodedImage& shape) {
  const int depth = shape.bits_per_component;
  const ImageColorSpace* space = shape.color_space.get();
  return !shape.has_alpha() && !shape.float_components && shape.color_components == 1 &&
         (depth == 1 || depth == 2 || depth == 4 || depth == 8) && space && space->model == ColorModel::Indexed &&
         space->table_count >= 1 && space->table_count <= 256 &&
         space->table.size() >= static_cast<std::size_t>(space->table_count) * space->base_components() &&
         shape.bytes_per_row >= (static_cast<std::size_t>(shape.width) * depth + 7) / 8;
}

std::unique_ptr<DivuzDocument> build_from_whole_image(BandedDocumentBuilder& builder, const DecodedImage& image,
                                                      std::string* error) {
  if (!image.has_pixels()) {
    set_error(error, kImageSizeUnsupported);
    return nullptr;
  }
  if (!builder.begin(image, error)) return nullptr;
  builder.convert(0, image);
  std::unique_ptr<DivuzDocument> doc = builder.finish();
  // finish has no error parameter, so the reason is recovered from the flag. When begin fails it
  // has set its own sentence, which is left alone.
  if (!doc && builder.ran_out_of_memory()) set_error(error, kNotEnoughMemory);
  return doc;
}

std::unique_ptr<DivuzDocument> document_from_image(const DecodedImage& image, bool gray, std::string* error,
                                                   const ImageColorSpaceRef& space, bool* drew_in_space,
                                                   double resolution) {
  // The image's own space is the only one drawn "in" without conversion;
  // any other space given falls back to device RGB, as a failed context would.
  const bool own_space = space && space == image.color_space;
  // Cleared before any work, so each failure leaves it false; it turns true only once a document
  // exists that was drawn in the image's own space.
  if (drew_in_space) *drew_in_space = false;
  auto builder = rgb_document_builder(gray, own_space, resolution);
  auto doc = build_from_whole_image(*builder, image, error);
  if (doc && own_space && drew_in_space) *drew_in_space = true;
  return doc;
}

std::unique_ptr<DivuzDocument> cmyk_document_from_image(const DecodedImage& image, std::string* error,
                                                        double resolution) {
  // The fallback passes no space, which means device RGB, and has no caller's flag to report to.
  if (image.color_components != 4) return document_from_image(image, false, error, nullptr, nullptr, resolution);
  auto builder = cmyk_document_builder(resolution);
  return build_from_whole_image(*builder, image, error);
}

std::unique_ptr<DivuzDocument> indexed_document_from_image(const DecodedImage& image, const ImageColorSpaceRef& space,
                                                           std::string* error, double resolution) {
  // The palette is taken from the space argument, not from the image's own colour space. It goes
  // into a copy, so the caller's image is unchanged.
  DecodedImage shape = image.shape();
  shape.color_space = space;
  if (!indexed_image_is_taken(shape) || !image.has_pixels()) {
    return document_from_image(image, false, error, nullptr, nullptr, resolution);
  }
  auto builder = indexed_document_builder(resolution);
  // A second DecodedImage, this time with the pixels. The space has to be set again because begin
  // reads the palette from the image it is given.
  DecodedImage whole = image.band(0, image.height);
  whole.color_space = space;
  return build_from_whole_image(*builder, whole, error);
}

}  // namespace photodoc
