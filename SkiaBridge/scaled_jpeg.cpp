/*
 * Makes small upright JPEG or PNG copies of pictures held in memory, in a file, as raw RGBA or as
 * the first page of a PDF. Each route works out the target size, feeds source rows through one
 * area reducer and ends in a shared encoding step. Decoded images arrive band by band through a
 * row sink, while PDF pages and raw pixels are handed over as a single band. The reducer has to be
 * started before rows are added, and its result is read after the last row.
 */
#include "SkiaBridge/scaled_jpeg.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/mapped_file.h"
#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-engine/geometry/plane_resample.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/decoded_image.h"
#include "raster-decode/image_codec.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_properties.h"
#include "raster-decode/image_source.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_image.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/import/pdf_page_raster.h"

namespace skiabridge {

namespace {

constexpr const char* kNotAPicture = "The file is not a picture that can be read.";
constexpr const char* kNoMemory = "There is not enough memory to scale the picture.";

// Area reduction of 8-bit RGBA rows, handed over top to bottom, into
// premultiplied float sums of the reduced picture.
class AreaReducer {
 public:
  using RowFill = std::function<void(int y, std::uint8_t* rgba)>;

  // Must succeed before add is called, since it sets the sizes and weights the other methods index
  // by. The sums take four floats per reduced pixel, so 40 × 20 needs 3200 of them, and they start
  // at zero because rows are added into them.
  bool start(int src_w, int src_h, int dst_w, int dst_h, bool premultiplied) {
    namespace fast = photodoc::fast;
    if (!fast::build_resample_axis(src_w, dst_w, fast::kArea, ax_) ||
        !fast::build_resample_axis(src_h, dst_h, fast::kArea, ay_)) {
      return false;
    }
    src_w_ = src_w;
    dst_w_ = dst_w;
    dst_h_ = dst_h;
    premultiplied_ = premultiplied;
    try {
      sums_.assign(static_cast<std::size_t>(dst_w) * static_cast<std::size_t>(dst_h) * 4, 0.0f);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // Source rows [first, first + count), each made by `fill` (called from
  // several threads at once for different rows).
  bool add(int first, int count, const RowFill& fill) {
    if (count <= 0) return true;
    const std::size_t reduced = static_cast<std::size_t>(dst_w_) * 4;
    try {
      // Holds the band already narrowed to the target width, one row for each source row, so its
      // size follows the band's height and not the source's width.
      band_.resize(static_cast<std::size_t>(count) * reduced);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // The horizontal pass can run in parallel because each source row writes its own slice of
    // band_, and each chunk of rows has its own line buffer.
    platform::parallel_for(
        0, count,
        [&](int b0, int b1) {
          std::vector<std::uint8_t> line(static_cast<std::size_t>(src_w_) * 4);
          for (int i = b0; i < b1; ++i) {
            fill(first + i, line.data());
            reduce_line(line.data(), band_.data() + static_cast<std::size_t>(i) * reduced);
          }
        },
        8);
    // The vertical pass stays on one thread and in row order: neighbouring source rows add into
    // the same destination row, and the cursor moves forward with y.
    for (int i = 0; i < count; ++i) accumulate(first + i, band_.data() + static_cast<std::size_t>(i) * reduced);
    return true;
  }

  // The picture with straight alpha as packed RGBA.
  std::vector<std::uint8_t> finish_rgba() const {
    const std::size_t n = static_cast<std::size_t>(dst_w_) * static_cast<std::size_t>(dst_h_);
    std::vector<std::uint8_t> rgba(n * 4);
    for (std::size_t p = 0; p < n; ++p) {
      const float* s = sums_.data() + p * 4;
      const float a = std::clamp(s[3], 0.0f, 255.0f);
      for (int c = 0; c < 3; ++c) {
        // Divides the alpha back out. A sum of 64 with alpha 128 gives 64 · 255 / 128 = 127.5,
        // stored as 128. Zero alpha would divide by zero, so such pixels become transparent black.
        const float v = a > 0 ? std::clamp(s[c] * 255.0f / a, 0.0f, 255.0f) : 0.0f;
        rgba[p * 4 + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(v + 0.5f);
      }
      rgba[p * 4 + 3] = static_cast<std::uint8_t>(a + 0.5f);
    }
    return rgba;
  }

  // The picture flattened on white as packed RGB.
  std::vector<std::uint8_t> finish() const {
    const std::size_t n = static_cast<std::size_t>(dst_w_) * static_cast<std::size_t>(dst_h_);
    std::vector<std::uint8_t> rgb(n * 3);
    for (std::size_t p = 0; p < n; ++p) {
      const float* s = sums_.data() + p * 4;
      // The sums are already premultiplied, so white is added by what alpha leaves open: red 64
      // with alpha 128 becomes 64 + 127 = 191.
      const float paper = 255.0f - std::clamp(s[3], 0.0f, 255.0f);
      for (int c = 0; c < 3; ++c) {
        const float v = std::clamp(s[c] + paper, 0.0f, 255.0f);
        rgb[p * 3 + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(v + 0.5f);
      }
    }
    return rgb;
  }

 private:
  // Narrows one source row to dst_w_ pixels of premultiplied floats. Colour is weighted by alpha
  // so that transparent pixels do not tint their neighbours: opaque red and transparent green at
  // weights of 0.5 give red 127.5, green 0 and alpha 127.5, which is pure red again once the alpha
  // is divided out.
  void reduce_line(const std::uint8_t* rgba, float* out) const {
    for (int x = 0; x < dst_w_; ++x) {
      const std::size_t ux = static_cast<std::size_t>(x);
      const std::int32_t j0 = ax_.first[ux];
      const float* w = ax_.weights.data() + ax_.offset[ux];
      float r = 0, g = 0, b = 0, a = 0;
      for (std::int32_t t = 0; t < ax_.count[ux]; ++t) {
        const std::uint8_t* p = rgba + static_cast<std::size_t>(j0 + t) * 4;
        const float alpha = p[3];
        // Premultiplied input already carries its alpha; multiplying by it again would darken
        // every translucent pixel.
        const float k = premultiplied_ ? w[t] : w[t] * alpha * (1.0f / 255.0f);
        r += k * p[0];
        g += k * p[1];
        b += k * p[2];
        a += w[t] * alpha;
      }
      out[ux * 4] = r;
      out[ux * 4 + 1] = g;
      out[ux * 4 + 2] = b;
      out[ux * 4 + 3] = a;
    }
  }

  // A reduced source row into every destination row whose taps hold it.
  void accumulate(int y, const float* reduced) {
    // A row above the last one means the source is being walked again from higher up, so the
    // search restarts at the first destination row.
    if (y < last_y_) cursor_ = 0;
    last_y_ = y;
    // Passes the destination rows that are complete. One with first 4 and count 3 takes source
    // rows 4 to 6, so it is left behind at y = 7.
    while (cursor_ < dst_h_ && ay_.first[static_cast<std::size_t>(cursor_)] +
                                       ay_.count[static_cast<std::size_t>(cursor_)] <= y) {
      ++cursor_;
    }
    // Stops at the first destination row that begins below y, which relies on the axis listing its
    // first taps in rising order.
    for (int d = cursor_; d < dst_h_ && ay_.first[static_cast<std::size_t>(d)] <= y; ++d) {
      const std::size_t ud = static_cast<std::size_t>(d);
      const std::int32_t tap = y - ay_.first[ud];
      if (tap >= ay_.count[ud]) continue;
      // The weight belongs to the tap's place within this destination row: for y = 5 and first = 4
      // it is the second weight after the row's offset.
      const float w = ay_.weights[static_cast<std::size_t>(ay_.offset[ud] + tap)];
      float* row = sums_.data() + ud * static_cast<std::size_t>(dst_w_) * 4;
      for (std::size_t i = 0, n = static_cast<std::size_t>(dst_w_) * 4; i < n; ++i) row[i] += w * reduced[i];
    }
  }

  photodoc::fast::ResampleAxis ax_, ay_;
  int src_w_ = 0, dst_w_ = 0, dst_h_ = 0;
  bool premultiplied_ = false;
  // The cursor is the first destination row that may still take a source row, kept between bands
  // so that each band need not search from the top.
  int cursor_ = 0, last_y_ = -1;
  std::vector<float> sums_;
  // A member and not a local so that later bands can reuse its memory.
  std::vector<float> band_;
};

// Packed pixels of `channels` bytes turned upright by their EXIF orientation
// (2 to 8; anything else leaves them): mirrored, turned or both, the sides
// swapped for 5 to 8.
void upright(std::vector<std::uint8_t>& rgb, std::int32_t& width, std::int32_t& height, int orientation,
             std::size_t channels = 3) {
  if (orientation < 2 || orientation > 8) return;
  // Copies of the old sides: the mapping below needs them, while width and height are the caller's
  // and change at the end.
  const std::int32_t w = width, h = height;
  const bool swapped = orientation >= 5;
  const std::int32_t ow = swapped ? h : w, oh = swapped ? w : h;
  std::vector<std::uint8_t> out(rgb.size());
  for (std::int32_t y = 0; y < oh; ++y) {
    for (std::int32_t x = 0; x < ow; ++x) {
      std::int32_t sx = x, sy = y;
      // Goes from each output pixel back to its source, so no output pixel is left unset. With
      // orientation 6, a 4 × 2 picture becomes 2 × 4, and output (0, 0) reads source (0, 1): the
      // bottom left corner moves to the top left, a clockwise quarter turn.
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y; sy = x; break;
        case 6: sx = y; sy = h - 1 - x; break;
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;
        // Only 8 gets here, as the check at the top lets 2 to 8 through.
        default: sx = w - 1 - y; sy = x; break;
      }
      const std::uint8_t* from = rgb.data() + (static_cast<std::size_t>(sy) * w + sx) * channels;
      std::copy(from, from + channels, out.data() + (static_cast<std::size_t>(y) * ow + x) * channels);
    }
  }
  rgb = std::move(out);
  width = ow;
  height = oh;
}

std::optional<ScaledJPEG> encoded(const AreaReducer& reducer, std::int32_t width, std::int32_t height,
                                  double quality, std::string* error, int orientation = 1, bool as_png = false) {
  ScaledJPEG picture;
  if (as_png) {
    std::vector<std::uint8_t> rgba = reducer.finish_rgba();
    // Turns the small picture, not the large source. The four channels must be named because the
    // default is three, and width and height may come back swapped, so the row stride below is
    // worked out after this call.
    upright(rgba, width, height, orientation, 4);
    picture.width = width;
    picture.height = height;
    if (!photodoc::encode_png(rgba.data(), height, width, 4, static_cast<std::size_t>(width) * 4, {}, &picture.png)) {
      platform::set_error(error, kNoMemory);
      return std::nullopt;
    }
    return picture;
  }
  picture.rgb = reducer.finish();
  upright(picture.rgb, width, height, orientation);
  picture.width = width;
  picture.height = height;
  photodoc::FlatImage image;
  image.width = width;
  image.height = height;
  image.channels = 3;
  image.bits = 8;
  // Points into picture.rgb, so that vector must stay as it is until the encoder returns.
  image.samples = picture.rgb.data();
  if (!photodoc::encode_jpeg(image, quality, &picture.jpeg, error)) return std::nullopt;
  return picture;
}

// Scales the decoder's bands as they arrive, in device RGB.
class ScalingSink final : public photodoc::RowSink {
 public:
  // The scaled size comes from the header: a decoder may hand over the
  // picture already shrunk (never below that size).
  ScalingSink(std::int32_t target_width, std::int32_t target_height) : width(target_width), height(target_height) {}
  bool begin(const photodoc::DecodedImage& shape) override {
    // The reducer is meant for shrinking, so a shape below the target on either side is refused;
    // started then stays false, which the caller checks.
    if (shape.width < width || shape.height < height) return false;
    drawer_ = std::make_unique<photodoc::RgbaRowDrawer>(shape, false);
    alpha = shape.has_alpha();
    started = reducer.start(shape.width, shape.height, width, height, false);
    return started;
  }
  void rows(int first_row, const photodoc::DecodedImage& band) override {
    // The reducer counts rows in the whole picture and the drawer in the band: with first_row 64,
    // row 70 is the band's row 6. One drawer serves several threads at once here, each drawing a
    // different row.
    if (!reducer.add(first_row, band.height,
                     [&](int y, std::uint8_t* rgba) { drawer_->draw_row(band, y - first_row, rgba); })) {
      // This method returns nothing, so running out of memory is noted here and looked at once
      // decoding ends.
      failed = true;
    }
  }

  AreaReducer reducer;
  std::int32_t width = 0, height = 0;
  bool started = false, failed = false, alpha = false;

 private:
  std::unique_ptr<photodoc::RgbaRowDrawer> drawer_;
};

std::optional<ScaledJPEG> pdf_picture(std::span<const std::uint8_t> bytes, const ScaledJPEGSpec& spec,
                                      std::string* error) {
  constexpr const char* kNoPage = "The PDF file could not be read, or its first page could not be drawn.";
  std::unique_ptr<photodoc::PdfPages> pdf = photodoc::PdfPages::open(
      std::make_shared<const std::string>(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const std::optional<photodoc::PdfPageBox> box = pdf ? pdf->box(1) : std::nullopt;
  // A page of 595 × 842 points with long_side 421 has scale 0.5 and becomes 298 × 421, as 297.5
  // rounds up. A page already within long_side keeps its size in points.
  const auto size = box ? scaled_picture_size(box->width, box->height, spec.long_side) : std::nullopt;
  // Drawn at the scaled size itself: the page's points stand for its pixels.
  const std::optional<photodoc::PdfPageBitmap> page =
      size ? pdf->render(1, std::min(1.0, spec.long_side / std::max(box->width, box->height)), size->first,
                         size->second, spec.long_side, spec.long_side)
           : std::nullopt;
  AreaReducer reducer;
  // A document, box or size that is missing leaves page empty, so this one test covers them all
  // and must come first, before page is read. The bitmap's colours are taken as premultiplied,
  // hence the true.
  if (!page || !reducer.start(page->width, page->height, size->first, size->second, true) ||
      !reducer.add(0, page->height, [&page](int y, std::uint8_t* rgba) {
        const std::uint32_t* words = page->argb.data() + static_cast<std::size_t>(y) * page->width;
        for (std::int32_t x = 0; x < page->width; ++x) {
          // Alpha sits in the top byte, then red, green and blue: 0x80400000 becomes 64, 0, 0,
          // 128.
          const std::uint32_t w = words[x];
          rgba[4 * x] = static_cast<std::uint8_t>(w >> 16);
          rgba[4 * x + 1] = static_cast<std::uint8_t>(w >> 8);
          rgba[4 * x + 2] = static_cast<std::uint8_t>(w);
          rgba[4 * x + 3] = static_cast<std::uint8_t>(w >> 24);
        }
      })) {
    platform::set_error(error, kNoPage);
    return std::nullopt;
  }
  // Neither orientation nor PNG is passed, so a page is flattened on white even when
  // png_when_alpha is set.
  return encoded(reducer, size->first, size->second, spec.quality, error);
}

}  // namespace

std::optional<std::pair<std::int32_t, std::int32_t>> scaled_picture_size(double width, double height,
                                                                         std::int32_t long_side) {
  if (long_side < 1) return std::nullopt;
  // The negated comparisons turn away NaN as well as zero and negative sides.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
  const double scale = std::min(long_side / std::max(width, height), 1.0);
  // For long_side 1024, 4000 × 3000 has scale 0.256 and gives 1024 × 768. A 5000 × 2 strip would
  // round to a height of 0, so each side is held at 1 or more.
  const auto side = [scale](double v) { return static_cast<std::int32_t>(std::max(1.0, std::round(v * scale))); };
  return std::pair{side(width), side(height)};
}

std::optional<ScaledJPEG> scaled_jpeg(std::span<const std::uint8_t> bytes, std::string_view name,
                                      const ScaledJPEGSpec& spec, std::string* error) {
  if (bytes.empty()) {
    platform::set_error(error, kNotAPicture);
    return std::nullopt;
  }
  if (photodoc::looks_like_pdf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    return pdf_picture(bytes, spec, error);
  photodoc::ImportScope scope;
  std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_bytes(bytes, name);
  if (!source || source->image_count() < 1) {
    platform::set_error(error, source && !source->open_failure().empty() ? source->open_failure() : kNotAPicture);
    return std::nullopt;
  }
  // The header's size is checked (for plausibility against the data too)
  // before the decoder allocates a row.
  photodoc::ImageProperties props;
  if (!source->properties(0, &props) ||
      !photodoc::check_import_pixels(props.pixel_width, props.pixel_height, 1, source->data_length(), error)) {
    // A more exact reason already in error is kept; the general sentence fills in when there is
    // none.
    if (error && error->empty()) *error = kNotAPicture;
    return std::nullopt;
  }
  // Measured on the sides as stored, before the EXIF turn. Swapping the sides does not change
  // which length is the longer, so the limit still holds afterwards.
  const auto size = scaled_picture_size(static_cast<double>(props.pixel_width), static_cast<double>(props.pixel_height),
                                        spec.long_side);
  if (!size) {
    platform::set_error(error, kNotAPicture);
    return std::nullopt;
  }
  ScalingSink sink(size->first, size->second);
  std::string why;
  // Decoding can fail by itself, or the sink can refuse the shape in begin; both end here, with
  // the decoder's reason if it gave one.
  if (!source->decode_rows_reduced(0, sink, size->first, size->second, &why) || !sink.started) {
    platform::set_error(error, why.empty() ? std::string(kNotAPicture) : why);
    return std::nullopt;
  }
  if (sink.failed) {
    platform::set_error(error, kNoMemory);
    return std::nullopt;
  }
  // A missing orientation counts as 1, which means no turn. PNG needs both the caller's wish and
  // an alpha channel in the decoded shape.
  return encoded(sink.reducer, sink.width, sink.height, spec.quality, error, props.orientation.value_or(1),
                 spec.png_when_alpha && sink.alpha);
}

std::optional<ScaledJPEG> scaled_jpeg_from_file(const std::string& path, const ScaledJPEGSpec& spec,
                                                std::string* error) {
  platform::MappedFile file;
  if (!file.open(path, error)) return std::nullopt;
  if (file.size() > spec.max_file_bytes) {
    platform::set_error(error, "The file is too large to read as a picture.");
    return std::nullopt;
  }
  // The name hint is the last path component, so "/a/b.jpg" gives "b.jpg". The span points into
  // the mapping, which lasts until this function returns.
  const std::size_t slash = path.find_last_of('/');
  return scaled_jpeg(std::span<const std::uint8_t>(file.data(), file.size()),
                     slash == std::string::npos ? path : path.substr(slash + 1), spec, error);
}

std::optional<ScaledJPEG> scaled_jpeg_from_rgba(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                                                const ScaledJPEGSpec& spec, std::string* error) {
  const auto size = scaled_picture_size(width, height, spec.long_side);
  AreaReducer reducer;
  // The order of the tests matters: size is read after it is known to be set, and the rows are
  // copied after the null check. The whole picture goes in as one band, since it is in memory
  // already.
  if (rgba == nullptr || !size || !reducer.start(width, height, size->first, size->second, false) ||
      !reducer.add(0, height, [&](int y, std::uint8_t* out) {
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        std::copy(row, row + static_cast<std::size_t>(width) * 4, out);
      })) {
    platform::set_error(error, size ? kNoMemory : kNotAPicture);
    return std::nullopt;
  }
  return encoded(reducer, size->first, size->second, spec.quality, error);
}

}  // namespace skiabridge
