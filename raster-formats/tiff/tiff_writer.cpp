#include "raster-formats/tiff/tiff_writer.h"

#include <algorithm>
#include <ctime>
#include <numeric>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-formats/compression/lzw.h"

#include <zlib.h>
#include "raster-formats/tiff/tiff_builder.h"
#include "raster-formats/tiff/tiff_extra_tags.h"
#include "raster-formats/tiff/tiff_tags.h"

namespace phototiff {

using photodoc::Mode;
using photodoc::Plane16;
using photodoc::Plane8;
using photodoc::set_error;

namespace {

constexpr std::uint64_t kLargestFile = 4294967280ull;
constexpr const char* kTooLarge = "file would exceed 4 GB (classic TIFF limit)";

enum class Conversion { None, Complement, SignedAB };

struct SampleSource {
  const Plane8* narrow = nullptr;
  const Plane16* wide = nullptr;
  Conversion conversion = Conversion::None;
  std::int32_t extra = -1;  // ExtraSamples value; -1 for a colour sample
};

// The composite the strips are made of: pointers into a plain layer's own
// planes when it covers the canvas, else into planes made here.
struct Composite {
  std::vector<const Plane8*> planes;
  const Plane8* alpha = nullptr;
  std::vector<const Plane16*> deep;  // empty, or one per colour plane
  const Plane16* deep_alpha = nullptr;
  std::vector<Plane8> owned;
  std::optional<Plane8> owned_alpha;
  std::vector<Plane16> owned_deep;
  std::optional<Plane16> owned_deep_alpha;
};

bool canvas_sized(const Plane8* p, const photodoc::DivuzDocument& d) {
  return p && p->has_data() && p->rows == d.height && p->cols == d.width;
}

// The single plain layer when it covers exactly the canvas at full opacity:
// its planes are the composite as they are.
const photodoc::PixelLayer* canvas_layer(const photodoc::DivuzDocument& document) {
  const photodoc::PixelLayer* layer = nullptr;
  if (!find_single_plain_layer(document.layers.roots, &layer) || !layer) return nullptr;
  if (layer->bounds != photodoc::IRect{0, 0, document.height, document.width} || layer->opacity != 255) return nullptr;
  return layer;
}

bool make_composite(const photodoc::DivuzDocument& document, const TiffWriteOptions& options, bool deep_output,
                    Composite& c, std::string* error) {
  const std::int32_t expected = composite_colour_count(document);
  const photodoc::PixelLayer* layer = options.flatten ? nullptr : canvas_layer(document);
  if (layer && static_cast<std::int32_t>(layer->planes.size()) >= expected) {
    for (std::int32_t i = 0; i < expected; ++i) c.planes.push_back(&layer->planes[static_cast<std::size_t>(i)]);
    const bool twins = deep_output && layer->has_deep_planes() && layer->deep_planes_consistent() &&
                       (!layer->alpha || (layer->deep_alpha && layer->deep_alpha->has_data()));
    if (twins) {
      for (std::int32_t i = 0; i < expected; ++i) c.deep.push_back(&layer->deep_planes[static_cast<std::size_t>(i)]);
      if (layer->deep_alpha && layer->deep_alpha->has_data() && !plane_is_all(*layer->deep_alpha, 65535)) {
        c.deep_alpha = &*layer->deep_alpha;
        c.alpha = &*layer->alpha;
      }
    } else if (layer->alpha && layer->alpha->has_data() && !plane_is_all(*layer->alpha, 255)) {
      c.alpha = &*layer->alpha;
    }
    return true;
  }

  // A 16-bit document the normal stack draws exactly keeps its precision:
  // the composite is made at 16 bits and its 8-bit planes narrowed from it.
  if (deep_output && document.mode != Mode::Multichannel &&
      flatten_stack_to_deep_planes(document, expected, c.owned_deep, c.owned_deep_alpha)) {
    for (const Plane16& p : c.owned_deep) {
      c.owned.emplace_back();
      if (!narrow_plane16(p, c.owned.back())) {
        set_error(error, "allocation failed for the 16-bit composite");
        return false;
      }
    }
    for (std::size_t i = 0; i < c.owned.size(); ++i) {
      c.planes.push_back(&c.owned[i]);
      c.deep.push_back(&c.owned_deep[i]);
    }
    if (c.owned_deep_alpha) {
      c.owned_alpha.emplace();
      if (!narrow_plane16(*c.owned_deep_alpha, *c.owned_alpha)) {
        set_error(error, "allocation failed for the 16-bit composite");
        return false;
      }
      c.alpha = &*c.owned_alpha;
      c.deep_alpha = &*c.owned_deep_alpha;
    }
    return true;
  }

  std::string why;
  const bool flattened = options.flatten ? options.flatten(document, c.owned, c.owned_alpha, &why)
                                         : flatten_to_planes(document, c.owned, c.owned_alpha);
  if (!flattened) {
    set_error(error, why.empty() ? std::string("flatten failed") : why);
    return false;
  }
  const auto count = static_cast<std::int32_t>(c.owned.size());
  const bool count_ok = document.mode == Mode::Multichannel ? count >= 1 : count == expected;
  if (!count_ok) {
    set_error(error, "flatten returned the wrong number of colour planes");
    return false;
  }
  for (const Plane8& p : c.owned) {
    if (!canvas_sized(&p, document)) {
      set_error(error, "flatten returned a plane that is not canvas-sized");
      return false;
    }
    c.planes.push_back(&p);
  }
  if (c.owned_alpha) {
    if (!canvas_sized(&*c.owned_alpha, document)) {
      set_error(error, "flatten returned an alpha plane that is not canvas-sized");
      return false;
    }
    c.alpha = &*c.owned_alpha;
  }
  // A 16-bit single plain layer keeps its full precision; a composite only
  // the compositor draws (blend modes, effects, adjustments) is its 8-bit
  // values x 257.
  if (deep_output && !options.flatten &&
      flatten_to_deep_planes(document, count, c.owned_deep, c.owned_deep_alpha)) {
    for (const Plane16& p : c.owned_deep) c.deep.push_back(&p);
    if (c.owned_deep_alpha) {
      c.deep_alpha = &*c.owned_deep_alpha;
      if (!c.alpha) {
        c.owned_alpha.emplace();
        if (!narrow_plane16(*c.owned_deep_alpha, *c.owned_alpha)) {
          set_error(error, "allocation failed for the 16-bit composite");
          return false;
        }
        c.alpha = &*c.owned_alpha;
      }
    } else {
      c.alpha = nullptr;
    }
  }
  return true;
}

std::uint16_t photometric_of(Mode mode) {
  switch (mode) {
    case Mode::Bitmap: return 0;
    case Mode::Indexed: return 3;
    case Mode::RGB: return 2;
    case Mode::CMYK: return 5;
    case Mode::Lab: return 8;
    default: return 1;
  }
}

// The samples of one pixel in file order.
std::vector<SampleSource> sample_list(const photodoc::DivuzDocument& document, const Composite& c) {
  std::vector<SampleSource> list;
  const Conversion conversion = document.mode == Mode::CMYK ? Conversion::Complement : Conversion::None;
  for (std::size_t i = 0; i < c.planes.size(); ++i) {
    SampleSource s;
    s.narrow = c.planes[i];
    s.wide = i < c.deep.size() ? c.deep[i] : nullptr;
    s.conversion = document.mode == Mode::Lab && i > 0 ? Conversion::SignedAB : conversion;
    if (document.mode == Mode::Multichannel && i > 0) s.extra = 0;
    list.push_back(s);
  }
  if (document.mode == Mode::Bitmap) return list;
  if (c.alpha) list.push_back({c.alpha, c.deep_alpha, Conversion::None, 2});
  for (const photodoc::AlphaChannel& channel : document.alpha_channels) {
    list.push_back({&channel.plane, nullptr, Conversion::None, 0});
  }
  return list;
}

std::uint8_t convert8(std::uint8_t v, Conversion conversion) {
  switch (conversion) {
    case Conversion::Complement: return static_cast<std::uint8_t>(255 - v);
    case Conversion::SignedAB: return static_cast<std::uint8_t>(v ^ 0x80);
    default: return v;
  }
}

std::uint16_t convert16(std::uint16_t v, Conversion conversion) {
  switch (conversion) {
    case Conversion::Complement: return static_cast<std::uint16_t>(65535 - v);
    case Conversion::SignedAB: return static_cast<std::uint16_t>(v - 32768);
    default: return v;
  }
}

// One strip, raw: `rows` rows from `top`, `row_bytes` each.
void fill_strip(const std::vector<SampleSource>& samples, Mode mode, bool deep, bool predictor, std::int32_t cols,
                std::int32_t top, std::int32_t rows, std::uint64_t row_bytes, std::vector<std::uint8_t>& strip,
                std::vector<std::uint16_t>& words) {
  strip.assign(row_bytes * static_cast<std::uint64_t>(rows), 0);
  const std::size_t spp = samples.size();
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* out = strip.data() + static_cast<std::uint64_t>(r) * row_bytes;
    const std::int32_t y = top + r;
    if (mode == Mode::Bitmap) {
      const std::uint8_t* in = samples[0].narrow->row(y);
      for (std::int32_t x = 0; x < cols; ++x) {
        if (in[x] < 128) out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
      continue;
    }
    if (deep) {
      words.resize(static_cast<std::size_t>(cols) * spp);
      for (std::size_t s = 0; s < spp; ++s) {
        const SampleSource& src = samples[s];
        for (std::int32_t x = 0; x < cols; ++x) {
          const std::uint16_t v = src.wide ? src.wide->row(y)[x] : static_cast<std::uint16_t>(src.narrow->row(y)[x] * 257);
          words[static_cast<std::size_t>(x) * spp + s] = convert16(v, src.conversion);
        }
      }
      if (predictor && cols >= 2) {
        for (std::size_t i = words.size() - 1; i >= spp; --i) words[i] = static_cast<std::uint16_t>(words[i] - words[i - spp]);
      }
      for (std::size_t i = 0; i < words.size(); ++i) {
        out[2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
        out[2 * i + 1] = static_cast<std::uint8_t>(words[i]);
      }
      continue;
    }
    for (std::size_t s = 0; s < spp; ++s) {
      const SampleSource& src = samples[s];
      const std::uint8_t* in = src.narrow->row(y);
      std::uint8_t* o = out + s;
      if (src.conversion == Conversion::None) {
        for (std::int32_t x = 0; x < cols; ++x) o[static_cast<std::size_t>(x) * spp] = in[x];
      } else {
        for (std::int32_t x = 0; x < cols; ++x) o[static_cast<std::size_t>(x) * spp] = convert8(in[x], src.conversion);
      }
    }
    if (predictor && cols >= 2) {
      for (std::uint64_t i = row_bytes - 1; i >= spp; --i) out[i] = static_cast<std::uint8_t>(out[i] - out[i - spp]);
    }
  }
}

}  // namespace

// One sample's rows for a per-channel file; the predictor runs along the row.
void fill_plane_strip(const SampleSource& src, bool deep, bool predictor, std::int32_t cols, std::int32_t top,
                      std::int32_t rows, std::vector<std::uint8_t>& strip) {
  const std::uint64_t row_bytes = static_cast<std::uint64_t>(cols) * (deep ? 2 : 1);
  strip.assign(row_bytes * static_cast<std::uint64_t>(rows), 0);
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* out = strip.data() + static_cast<std::uint64_t>(r) * row_bytes;
    const std::int32_t y = top + r;
    if (deep) {
      std::uint16_t previous = 0;
      for (std::int32_t x = 0; x < cols; ++x) {
        const std::uint16_t v = convert16(
            src.wide ? src.wide->row(y)[x] : static_cast<std::uint16_t>(src.narrow->row(y)[x] * 257), src.conversion);
        const std::uint16_t stored = predictor ? static_cast<std::uint16_t>(v - previous) : v;
        previous = v;
        out[2 * x] = static_cast<std::uint8_t>(stored >> 8);
        out[2 * x + 1] = static_cast<std::uint8_t>(stored);
      }
      continue;
    }
    const std::uint8_t* in = src.narrow->row(y);
    std::uint8_t previous = 0;
    for (std::int32_t x = 0; x < cols; ++x) {
      const std::uint8_t v = src.conversion == Conversion::None ? in[x] : convert8(in[x], src.conversion);
      out[x] = predictor ? static_cast<std::uint8_t>(v - previous) : v;
      previous = v;
    }
  }
}

bool narrow_plane16(const Plane16& plane, Plane8& out) {
  out = Plane8();
  if (!plane.has_data()) return false;
  out = Plane8::allocate(plane.rows, plane.cols, 0);
  if (!out.has_data()) return false;
  photodoc::narrow_rect(plane, out, {0, 0, plane.rows, plane.cols});
  return true;
}

bool widen_plane8(const Plane8& plane, Plane16& out) {
  out = Plane16();
  if (!plane.has_data()) return false;
  out = Plane16::allocate(plane.rows, plane.cols, 0);
  if (!out.has_data()) return false;
  photodoc::widen_rect(plane, out, {0, 0, plane.rows, plane.cols});
  return true;
}

void resolution_rational(double dpi, std::uint32_t* numerator, std::uint32_t* denominator) {
  const std::uint64_t n = dpi > 0 && dpi <= 1000000 ? static_cast<std::uint64_t>(dpi * 10000 + 0.5) : 720000;
  if (n == 0) {
    *numerator = 0;
    *denominator = 1;
    return;
  }
  const std::uint64_t g = std::gcd(n, std::uint64_t{10000});
  *numerator = static_cast<std::uint32_t>(n / g);
  *denominator = static_cast<std::uint32_t>(10000 / g);
}

std::string exif_date_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
  return text;
}

namespace {

// One strip as a zlib stream; `out` empty on failure.
void zip_compress(const std::vector<std::uint8_t>& raw, Bytes& out) {
  uLongf length = compressBound(static_cast<uLong>(raw.size()));
  out.resize(length);
  if (compress2(out.data(), &length, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
    out.clear();
    return;
  }
  out.resize(length);
}

// The whole file through `builder`, in memory or straight to a file.
bool build_tiff(const photodoc::DivuzDocument& document, TiffBuilder& builder, const TiffWriteOptions& options,
                std::string* error) {
  if (document.height < 1 || document.width < 1) {
    set_error(error, "document has no pixels");
    return false;
  }
  if (document.width > photodoc::kMaxDocumentWidth) {
    set_error(error, "document wider than a plane allows");
    return false;
  }
  const Mode mode = document.mode;
  const bool deep = document.depth == 16 && mode != Mode::Bitmap && mode != Mode::Indexed;
  Composite composite;
  if (!make_composite(document, options, deep, composite, error)) return false;
  if (!options.save_transparency || mode == Mode::Bitmap || mode == Mode::Indexed) {
    composite.alpha = nullptr;
    composite.deep_alpha = nullptr;
  }
  for (const photodoc::AlphaChannel& channel : document.alpha_channels) {
    if (mode != Mode::Bitmap && !canvas_sized(&channel.plane, document)) {
      set_error(error, "alpha channel '" + channel.name + "' is not canvas-sized");
      return false;
    }
  }
  const std::vector<SampleSource> samples = sample_list(document, composite);
  if (samples.size() >= 65536) {
    set_error(error, "too many samples per pixel");
    return false;
  }
  const std::int32_t rows = document.height, cols = document.width;
  const std::int32_t per_strip = std::max(1, options.rows_per_strip < rows ? options.rows_per_strip : rows);
  const std::uint64_t spp = samples.size();
  const std::uint64_t row_bytes = mode == Mode::Bitmap ? (static_cast<std::uint64_t>(cols) + 7) / 8
                                                       : spp * static_cast<std::uint64_t>(cols) * (deep ? 2 : 1);
  const bool predictor = options.lzw && mode != Mode::Bitmap;
  const bool planar = options.planar && mode != Mode::Bitmap && spp > 1;
  const std::int32_t strips_per_plane = (rows + per_strip - 1) / per_strip;
  if (planar && static_cast<std::uint64_t>(strips_per_plane) * spp > 0x7fffffffu) {
    set_error(error, "too many strips");
    return false;
  }
  const std::int32_t strips = planar ? strips_per_plane * static_cast<std::int32_t>(spp) : strips_per_plane;

  // The extra tags come first so that the file's buffer can be reserved
  // whole: the strips are then appended without ever being copied.
  if (!write_extra_tags(document, options, builder, deep ? 16 : 8, error)) return false;
  const std::uint64_t raw_bytes = row_bytes * static_cast<std::uint64_t>(rows);
  builder.reserve(std::min<std::uint64_t>(
      kLargestFile, (options.lzw ? lzw_encode_bound(raw_bytes) : raw_bytes) + builder.finished_size() +
                        8 * static_cast<std::uint64_t>(strips) + (1u << 16)));
  std::vector<std::uint32_t> offsets, counts;
  offsets.reserve(static_cast<std::size_t>(strips));
  counts.reserve(static_cast<std::size_t>(strips));
  // Strips are made a batch at a time on the worker pool and appended in order.
  const std::int32_t batch = std::max(1, platform::worker_count());
  std::vector<Bytes> stored(static_cast<std::size_t>(batch));
  bool lzw_failed = false;
  for (std::int32_t first = 0; first < strips; first += batch) {
    const std::int32_t last = std::min(strips, first + batch);
    std::vector<char> failed(static_cast<std::size_t>(last - first), 0);
    platform::parallel_for(first, last, [&](int a, int b) {
      std::vector<std::uint8_t> raw;
      std::vector<std::uint16_t> words;
      for (int k = a; k < b; ++k) {
        const std::int32_t top = (planar ? k % strips_per_plane : k) * per_strip;
        const std::int32_t n = std::min(per_strip, rows - top);
        Bytes& strip = stored[static_cast<std::size_t>(k - first)];
        std::vector<std::uint8_t>& target = options.lzw ? raw : strip;
        if (planar)
          fill_plane_strip(samples[static_cast<std::size_t>(k / strips_per_plane)], deep, predictor, cols, top, n,
                           target);
        else
          fill_strip(samples, mode, deep, predictor, cols, top, n, row_bytes, target, words);
        if (!options.lzw) continue;
        if (options.zip)
          zip_compress(raw, strip);
        else
          lzw_compress(raw.data(), raw.size(), strip);
        if (strip.empty()) failed[static_cast<std::size_t>(k - first)] = 1;
      }
    });
    for (std::int32_t k = first; k < last; ++k) {
      Bytes& strip = stored[static_cast<std::size_t>(k - first)];
      if (failed[static_cast<std::size_t>(k - first)]) lzw_failed = true;
      if (lzw_failed) break;
      if (builder.size() + (builder.size() & 1) + strip.size() > kLargestFile) {
        set_error(error, kTooLarge);
        return false;
      }
      offsets.push_back(builder.append_payload(strip.data(), strip.size()));
      counts.push_back(static_cast<std::uint32_t>(strip.size()));
    }
    if (lzw_failed) {
      set_error(error, options.zip ? "ZIP compression failed" : "LZW compression failed");
      return false;
    }
    if (!builder.good()) return false;  // the file's failure, for the caller to tell
  }
  stored.clear();

  builder.add_long(kTagImageWidth, static_cast<std::uint32_t>(cols));
  builder.add_long(kTagImageLength, static_cast<std::uint32_t>(rows));
  const std::uint16_t bits = mode == Mode::Bitmap ? 1 : deep ? 16 : 8;
  builder.add_shorts(kTagBitsPerSample, std::vector<std::uint16_t>(mode == Mode::Bitmap ? 1 : spp, bits));
  builder.add_short(kTagCompression,
                    !options.lzw ? kCompressionNone : options.zip ? kCompressionDeflate : kCompressionLzw);
  builder.add_short(kTagPhotometric, photometric_of(mode));
  builder.add_longs(kTagStripOffsets, offsets);
  builder.add_short(kTagOrientation, 1);
  builder.add_short(kTagSamplesPerPixel, static_cast<std::uint16_t>(mode == Mode::Bitmap ? 1 : spp));
  builder.add_long(kTagRowsPerStrip, static_cast<std::uint32_t>(per_strip));
  builder.add_longs(kTagStripByteCounts, counts);
  std::uint32_t numerator = 0, denominator = 1;
  resolution_rational(document.dpi, &numerator, &denominator);
  builder.add_rational(kTagXResolution, numerator, denominator);
  builder.add_rational(kTagYResolution, numerator, denominator);
  builder.add_short(kTagPlanarConfiguration, planar ? 2 : 1);
  builder.add_short(kTagResolutionUnit, 2);
  builder.add_ascii(kTagSoftware, "Korvi");
  builder.add_ascii(kTagDateTime, exif_date_time_now());
  if (predictor) builder.add_short(kTagPredictor, 2);
  if (mode == Mode::Indexed) {
    std::vector<std::uint16_t> map;
    map.reserve(768);
    for (const std::uint8_t* table : {document.color_table.r, document.color_table.g, document.color_table.b}) {
      for (int i = 0; i < 256; ++i) map.push_back(static_cast<std::uint16_t>(table[i] * 257));
    }
    builder.add_shorts(kTagColorMap, map);
  }
  if (mode == Mode::CMYK) builder.add_short(kTagInkSet, 1);
  std::vector<std::uint16_t> extra;
  for (const SampleSource& s : samples) {
    if (s.extra >= 0) extra.push_back(static_cast<std::uint16_t>(s.extra));
  }
  if (mode != Mode::Bitmap && !extra.empty()) builder.add_shorts(kTagExtraSamples, extra);
  if (builder.finished_size() > 0xFFFFFFFFull) {
    set_error(error, kTooLarge);
    return false;
  }
  return true;
}

}  // namespace

bool write_tiff(const photodoc::DivuzDocument& document, Bytes& out, const TiffWriteOptions& options,
                std::string* error) {
  out.clear();
  TiffBuilder builder;
  if (!build_tiff(document, builder, options, error)) return false;
  out = builder.finish();
  return true;
}

bool write_file(const photodoc::DivuzDocument& document, const std::string& path, const TiffWriteOptions& options,
                std::string* error) {
  FileSink sink;
  if (!sink.open(path, error)) return false;
  TiffBuilder builder(sink);
  std::string why;
  if (!build_tiff(document, builder, options, &why) || !builder.finish_streaming()) {
    // A refusal says why; a failed write is the file's to explain.
    const std::string failure = sink.failure();
    set_error(error, !why.empty() ? why : !failure.empty() ? failure : std::string("the TIFF could not be written"));
    return false;
  }
  return sink.commit(error);
}

}  // namespace phototiff
