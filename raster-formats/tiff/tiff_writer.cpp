/*
 * Writes documents and flat RGB or RGBA images as TIFF files through libtiff. For a document, the
 * composite is borrowed from a layer or flattened, turned into an ordered list of samples and
 * stored as strips, with optional half-size images after it; a flat image goes straight from its
 * buffer to strips. Worker threads fill or LZW-code strips into slots, and a second step hands
 * each strip to libtiff. The order is fixed: fields, strips, directory, then closing libtiff, and
 * after that the EXIF directory and the layer block, whose entries were reserved with the fields.
 */
#include "raster-formats/tiff/tiff_writer.h"

#include <algorithm>
#include <bit>
#include <ctime>
#include <deque>
#include <memory>
#include <type_traits>
#include <numeric>

#include "platform/worker_pool.h"
#include "raster-formats/compression/lzw.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-formats/tiff/libtiff_output.h"
#include "raster-formats/tiff/strip_pipeline.h"
#include "raster-formats/tiff/tiff_extra_tags.h"
#include "raster-formats/tiff/tiff_tags.h"

#include <tiffio.h>

namespace phototiff {

using photodoc::Mode;
using photodoc::Plane16;
using photodoc::Plane8;
using photodoc::set_error;

namespace {

// Sixteen bytes under 2^32, since classic TIFF addresses the file with 32-bit offsets. build_tiff
// compares it with the raw sample size of uncompressed files before anything is written.
constexpr std::uint64_t kLargestFile = 4294967280ull;
constexpr const char* kTooLarge = "file would exceed 4 GB (classic TIFF limit)";

// libtiff writes only tags it knows; the private block is one of ours.
void register_private_block_tag(TIFF* tif) {
  static const TIFFFieldInfo kField[] = {{kTagPrivateBlock, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_UNDEFINED,
                                          FIELD_CUSTOM, 1, 1, const_cast<char*>("KorviPrivateBlock")}};
  // Merged when the tag is still unknown to this handle. The variable counts and the pass-count
  // flag (the second 1) make TIFFSetField expect a 32-bit count ahead of the data pointer, which
  // is how build_tiff calls it.
  if (TIFFFindField(tif, kTagPrivateBlock, TIFF_ANY) == nullptr) TIFFMergeFieldInfo(tif, kField, 1);
}

// How the file's values differ from the plane's: CMYK samples are stored as complements, and Lab a
// and b, offset in the planes, as two's complement numbers.
enum class Conversion { None, Complement, SignedAB };

// One sample of the stored pixel, with borrowed planes that must outlive the writing of the
// strips. When wide is null a 16-bit file widens narrow by 257. The reduced images set one of the
// two pointers, so narrow can be null where wide is set.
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
  // The pointer members may refer to these, so a filled Composite must stay where it is, and these
  // vectors must not grow once pointers are taken.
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
  // Bounds must match exactly, because the strip fillers index rows and columns from 0 without any
  // layer offset.
  if (layer->bounds != photodoc::IRect{0, 0, document.height, document.width} || layer->opacity != 255) return nullptr;
  return layer;
}

// Tries three sources in order: the planes of a canvas-sized plain layer as they are, a 16-bit
// flatten narrowed to 8 bits, and an 8-bit flatten that may gain 16-bit planes afterwards. A
// flatten supplied in the options rules out the first. On failure the error is set and c may be
// left partly filled.
bool make_composite(const photodoc::DivuzDocument& document, const TiffWriteOptions& options, bool deep_output,
                    Composite& c, std::string* error) {
  const std::int32_t expected = composite_colour_count(document);
  const photodoc::PixelLayer* layer = options.flatten ? nullptr : canvas_layer(document);
  if (layer && static_cast<std::int32_t>(layer->planes.size()) >= expected) {
    for (std::int32_t i = 0; i < expected; ++i) c.planes.push_back(&layer->planes[static_cast<std::size_t>(i)]);
    // The layer's 16-bit planes count when its alpha, if it has one, also exists at 16 bits;
    // otherwise deep stays empty and the strip fillers widen the 8-bit planes.
    const bool twins = deep_output && layer->has_deep_planes() && layer->deep_planes_consistent() &&
                       (!layer->alpha || (layer->deep_alpha && layer->deep_alpha->has_data()));
    if (twins) {
      for (std::int32_t i = 0; i < expected; ++i) c.deep.push_back(&layer->deep_planes[static_cast<std::size_t>(i)]);
      // An alpha that is opaque everywhere is left out, so the file gets no extra sample for it.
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
    // The 8-bit planes are all made before any address is taken: emplace_back can move the
    // elements of owned, and pointers stored during this loop would dangle.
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
  // Multichannel takes whatever number of planes comes back, at least one; in the other modes a
  // wrong count would put samples in the wrong colour.
  const bool count_ok = document.mode == Mode::Multichannel ? count >= 1 : count == expected;
  if (!count_ok) {
    set_error(error, "flatten returned the wrong number of colour planes");
    return false;
  }
  for (const Plane8& p : c.owned) {
    // The strip fillers read height rows of width samples without looking at plane sizes, so a
    // smaller plane would be read past its end.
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
      // sample_list adds an alpha sample when c.alpha is set, so a 16-bit alpha needs an 8-bit
      // partner even if the 8-bit flatten had none.
      if (!c.alpha) {
        c.owned_alpha.emplace();
        if (!narrow_plane16(*c.owned_deep_alpha, *c.owned_alpha)) {
          set_error(error, "allocation failed for the 16-bit composite");
          return false;
        }
        c.alpha = &*c.owned_alpha;
      }
    } else {
      // The 16-bit planes came without alpha; an 8-bit alpha left here would still be written as
      // an extra sample.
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
    // Modes without a case, Multichannel among them, are written as grey where 0 is black;
    // sample_list marks the Multichannel planes after the first as extra samples.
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
    // Plane 0 of Lab is lightness and stays as it is; a and b change to signed form.
    s.conversion = document.mode == Mode::Lab && i > 0 ? Conversion::SignedAB : conversion;
    // Grey has one colour sample, so the planes after the first are declared as extra samples of
    // unspecified meaning (0).
    if (document.mode == Mode::Multichannel && i > 0) s.extra = 0;
    list.push_back(s);
  }
  // Bitmap files store one bit per pixel, which leaves no room for alpha or channels.
  if (document.mode == Mode::Bitmap) return list;
  // ExtraSamples 2 is unassociated alpha: the colour is not multiplied by it. It comes before the
  // document's channels, and the ExtraSamples list built from these entries keeps that order.
  if (c.alpha) list.push_back({c.alpha, c.deep_alpha, Conversion::None, 2});
  for (const photodoc::AlphaChannel& channel : document.alpha_channels) {
    list.push_back({&channel.plane, nullptr, Conversion::None, 0});
  }
  return list;
}

std::uint8_t convert8(std::uint8_t v, Conversion conversion) {
  switch (conversion) {
    case Conversion::Complement: return static_cast<std::uint8_t>(255 - v);
    // Flipping the top bit subtracts 128 modulo 256: neutral 128 becomes 0, and 0 becomes 0x80,
    // which reads as -128.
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

// One strip as libtiff takes it: `rows` rows from `top`, interleaved,
// 16-bit samples in machine order, Bitmap rows packed from the high bit.
void fill_strip(const std::vector<SampleSource>& samples, Mode mode, bool deep, std::int32_t cols, std::int32_t top,
                std::int32_t rows, std::uint64_t row_bytes, std::vector<std::uint8_t>& strip) {
  // Bitmap rows are built by OR-ing bits in, so bytes left from the strip that last used this
  // buffer have to be zeroed, the padding bits at a row's end included.
  strip.assign(row_bytes * static_cast<std::uint64_t>(rows), 0);
  const std::size_t spp = samples.size();
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* out = strip.data() + static_cast<std::uint64_t>(r) * row_bytes;
    const std::int32_t y = top + r;
    if (mode == Mode::Bitmap) {
      const std::uint8_t* in = samples[0].narrow->row(y);
      for (std::int32_t x = 0; x < cols; ++x) {
        // Values under 128 count as black and set a bit: x = 10 goes to byte 1 with the mask 0x80
        // >> 2 = 0x20.
        if (in[x] < 128) out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
      continue;
    }
    if (deep) {
      auto* words = reinterpret_cast<std::uint16_t*>(out);
      for (std::size_t s = 0; s < spp; ++s) {
        const SampleSource& src = samples[s];
        std::uint16_t* o = words + s;
        if (src.wide && src.conversion == Conversion::None) {
          const std::uint16_t* in = src.wide->row(y);
          for (std::int32_t x = 0; x < cols; ++x) o[static_cast<std::size_t>(x) * spp] = in[x];
        } else if (src.wide) {
          const std::uint16_t* in = src.wide->row(y);
          for (std::int32_t x = 0; x < cols; ++x) o[static_cast<std::size_t>(x) * spp] = convert16(in[x], src.conversion);
        } else {
          // Widening comes before conversion and gives the same result as the other order would
          // for a complement: a CMYK byte 200 becomes 51400, and its complement 14135 is 55 * 257.
          const std::uint8_t* in = src.narrow->row(y);
          for (std::int32_t x = 0; x < cols; ++x)
            o[static_cast<std::size_t>(x) * spp] = convert16(static_cast<std::uint16_t>(in[x] * 257), src.conversion);
        }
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
  }
}

// One sample's rows for a per-channel file.
void fill_plane_strip(const SampleSource& src, bool deep, std::int32_t cols, std::int32_t top, std::int32_t rows,
                      std::vector<std::uint8_t>& strip) {
  const std::uint64_t row_bytes = static_cast<std::uint64_t>(cols) * (deep ? 2 : 1);
  // Each byte is overwritten below, so resize is enough and nothing is cleared. Bitmap does not
  // come here, as build_tiff never stores it planar.
  strip.resize(row_bytes * static_cast<std::uint64_t>(rows));
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* out = strip.data() + static_cast<std::uint64_t>(r) * row_bytes;
    const std::int32_t y = top + r;
    if (deep) {
      auto* words = reinterpret_cast<std::uint16_t*>(out);
      for (std::int32_t x = 0; x < cols; ++x) {
        words[x] = convert16(src.wide ? src.wide->row(y)[x] : static_cast<std::uint16_t>(src.narrow->row(y)[x] * 257),
                             src.conversion);
      }
      continue;
    }
    const std::uint8_t* in = src.narrow->row(y);
    for (std::int32_t x = 0; x < cols; ++x) out[x] = src.conversion == Conversion::None ? in[x] : convert8(in[x], src.conversion);
  }
}

// One interleaved 8-bit strip as the LZW coder takes it, differenced with
// the predictor as it is filled: the same bytes as fill_strip then
// predict_row, in one pass and without clearing the strip first.
void fill_predicted_strip(const std::vector<SampleSource>& samples, std::int32_t cols, std::int32_t top,
                          std::int32_t rows, std::uint64_t row_bytes, bool predictor, std::vector<std::uint8_t>& strip) {
  strip.resize(row_bytes * static_cast<std::uint64_t>(rows));
  const std::size_t spp = samples.size();
  const bool plain = std::all_of(samples.begin(), samples.end(),
                                 [](const SampleSource& s) { return s.conversion == Conversion::None; });
  for (std::int32_t r = 0; r < rows; ++r) {
    std::uint8_t* out = strip.data() + static_cast<std::uint64_t>(r) * row_bytes;
    const std::int32_t y = top + r;
    if (plain && spp == 3 && cols > 0) {
      const std::uint8_t* a = samples[0].narrow->row(y);
      const std::uint8_t* b = samples[1].narrow->row(y);
      const std::uint8_t* c = samples[2].narrow->row(y);
      // The first pixel has no left neighbour and is stored as it is, which is why this path needs
      // at least one column.
      out[0] = a[0];
      out[1] = b[0];
      out[2] = c[0];
      if (predictor) {
        for (std::int32_t x = 1; x < cols; ++x) {
          std::uint8_t* o = out + static_cast<std::size_t>(x) * 3;
          o[0] = static_cast<std::uint8_t>(a[x] - a[x - 1]);
          o[1] = static_cast<std::uint8_t>(b[x] - b[x - 1]);
          o[2] = static_cast<std::uint8_t>(c[x] - c[x - 1]);
        }
      } else {
        for (std::int32_t x = 1; x < cols; ++x) {
          std::uint8_t* o = out + static_cast<std::size_t>(x) * 3;
          o[0] = a[x];
          o[1] = b[x];
          o[2] = c[x];
        }
      }
      continue;
    }
    for (std::size_t s = 0; s < spp; ++s) {
      const SampleSource& src = samples[s];
      const std::uint8_t* in = src.narrow->row(y);
      std::uint8_t* o = out + s;
      std::uint8_t before = 0;
      for (std::int32_t x = 0; x < cols; ++x) {
        // Differences are taken between converted values, as predict_row would see them: source
        // bytes 10 and 12 complement to 245 and 243, so the second is stored as 254, which is -2
        // modulo 256.
        const std::uint8_t v = convert8(in[x], src.conversion);
        o[static_cast<std::size_t>(x) * spp] = predictor && x > 0 ? static_cast<std::uint8_t>(v - before) : v;
        before = v;
      }
    }
  }
}

}  // namespace

bool narrow_plane16(const Plane16& plane, Plane8& out) {
  // Emptied first, so on false, from a source without data or a failed allocation, the caller is
  // left with an empty plane and not an old one.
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
  // Resolution is kept to four decimals: 72.5 gives 725000 over 10000, reduced by their common
  // divisor 5000 to 145/2. Zero, negative, NaN and values above 1000000 become 72 dpi.
  const std::uint64_t n = dpi > 0 && dpi <= 1000000 ? static_cast<std::uint64_t>(dpi * 10000 + 0.5) : 720000;
  // A positive dpi under 0.00005 rounds to no ten-thousandths at all and is written as 0/1.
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


// Maps levels 0 to 12 linearly onto JPEG qualities 30 to 100; the 6 rounds to nearest. Level 8
// gives 30 + 566 / 12 = 77, and levels outside the range are clamped.
int tiff_jpeg_quality(int level) { return 30 + (std::clamp(level, 0, 12) * 70 + 6) / 12; }

namespace {

// A plane of half the size (rounded up): each pixel the mean of the 2 x 2
// it covers, or its top-left pixel when `nearest` (palette indexes).
template <class Plane>
Plane halved(const Plane& source, bool nearest) {
  const std::int32_t rows = (source.rows + 1) / 2, cols = (source.cols + 1) / 2;
  Plane out = Plane::allocate(rows, cols, 0);
  if (!out.has_data()) return out;
  platform::parallel_bands(rows, 16, 0, [&](int first, int last) {
    for (std::int32_t y = first; y < last; ++y) {
      const auto* a = source.row(2 * y);
      // With an odd size the last row and column pair with themselves: for 5 rows, y = 2 reads row
      // 4 twice.
      const auto* b = source.row(std::min(2 * y + 1, source.rows - 1));
      auto* o = out.row(y);
      for (std::int32_t x = 0; x < cols; ++x) {
        const std::int32_t x0 = 2 * x, x1 = std::min(2 * x + 1, source.cols - 1);
        if (nearest) {
          o[x] = a[x0];
        } else {
          // Summed in 32 bits, as four 16-bit samples can overflow their own type. Adding 2 rounds
          // halves up, so 10, 10, 11 and 11 give 44 / 4 = 11.
          const std::uint32_t sum = std::uint32_t{a[x0]} + a[x1] + b[x0] + b[x1];
          o[x] = static_cast<std::remove_reference_t<decltype(o[x])>>((sum + 2) / 4);
        }
      }
    }
  });
  return out;
}

// One level of the pyramid: its own planes, and the samples over them.
struct ReducedLevel {
  std::int32_t rows = 0, cols = 0;
  // Deques, because push_back leaves existing elements in place and samples holds pointers to
  // them.
  std::deque<Plane8> narrow;
  std::deque<Plane16> wide;
  std::vector<SampleSource> samples;
};

bool halve_level(const std::vector<SampleSource>& samples, std::int32_t rows, std::int32_t cols, bool deep,
                 bool nearest, ReducedLevel& level) {
  level.rows = (rows + 1) / 2;
  level.cols = (cols + 1) / 2;
  for (const SampleSource& s : samples) {
    // The copy carries conversion and extra over: reduced planes stay in document form and are
    // converted when their strips are filled, like those of the full image.
    SampleSource reduced = s;
    reduced.narrow = nullptr;
    reduced.wide = nullptr;
    // One plane per sample is enough: the 16-bit fillers look at narrow when wide is null, and the
    // 8-bit ones look at narrow alone.
    if (deep && s.wide) {
      level.wide.push_back(halved(*s.wide, nearest));
      if (!level.wide.back().has_data()) return false;
      reduced.wide = &level.wide.back();
    } else {
      level.narrow.push_back(halved(*s.narrow, nearest));
      if (!level.narrow.back().has_data()) return false;
      reduced.narrow = &level.narrow.back();
    }
    level.samples.push_back(reduced);
  }
  return true;
}

// How one image of the file is stored, the same for the full image and for
// every reduced one.
struct ImageFormat {
  Mode mode = Mode::RGB;
  bool deep = false;
  bool planar = false;
  std::uint16_t bits = 8;
  std::uint16_t compression = COMPRESSION_LZW;
  std::uint16_t photometric = PHOTOMETRIC_RGB;
  bool ycbcr = false;  // JPEG of RGB coded as YCbCr by libjpeg
  bool predictor = false;
  int jpeg_quality = 0;
  std::int32_t rows_per_strip = 64;
  std::vector<std::uint16_t> extra;
  std::uint32_t dpi_numerator = 72, dpi_denominator = 1;
};

bool set_image_fields(TIFF* tif, const ImageFormat& f, std::int32_t rows, std::int32_t cols, std::size_t spp,
                      const photodoc::DivuzDocument& document) {
  // Order matters to libtiff: the compression comes before the predictor and JPEG fields, which
  // belong to the codec, and the bits and sample count come before the colour map and extra
  // samples, which are sized or checked against them. The && chain stops at the first refused
  // field.
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(cols)) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(rows)) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bits) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(spp)) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, f.compression) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.ycbcr ? std::uint16_t{PHOTOMETRIC_YCBCR} : f.photometric) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG,
                         f.planar ? std::uint16_t{PLANARCONFIG_SEPARATE} : std::uint16_t{PLANARCONFIG_CONTIG}) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(std::min(f.rows_per_strip, rows))) &&
            TIFFSetField(tif, TIFFTAG_ORIENTATION, std::uint16_t{ORIENTATION_TOPLEFT}) &&
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<double>(f.dpi_numerator) / f.dpi_denominator) &&
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<double>(f.dpi_numerator) / f.dpi_denominator) &&
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, std::uint16_t{RESUNIT_INCH});
  if (ok && f.predictor) ok = TIFFSetField(tif, TIFFTAG_PREDICTOR, std::uint16_t{PREDICTOR_HORIZONTAL});
  if (ok && f.compression == COMPRESSION_JPEG) {
    ok = TIFFSetField(tif, TIFFTAG_JPEGQUALITY, f.jpeg_quality);
    // Lets the strips carry RGB samples while the file holds YCbCr; the conversion happens inside
    // the codec.
    if (ok && f.ycbcr) ok = TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  if (ok && f.mode == Mode::Indexed) {
    // The colour map has three runs of 256 values of 16 bits; the factor 257 takes 255 to 65535
    // exactly. libtiff copies the arrays, so the local vectors can go afterwards.
    std::vector<std::uint16_t> map[3];
    const std::uint8_t* tables[3] = {document.color_table.r, document.color_table.g, document.color_table.b};
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 256; ++i) map[c].push_back(static_cast<std::uint16_t>(tables[c][i] * 257));
    ok = TIFFSetField(tif, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
  }
  if (ok && f.mode == Mode::CMYK) ok = TIFFSetField(tif, TIFFTAG_INKSET, std::uint16_t{INKSET_CMYK});
  if (ok && !f.extra.empty())
    ok = TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(f.extra.size()), f.extra.data());
  return ok;
}

// Each sample becomes its difference to the one `stride` samples before it
// in the row (the horizontal predictor), then takes the file's byte order.
template <typename Sample>
void predict_row(Sample* row, std::uint64_t count, std::uint64_t stride, bool predictor, bool swap) {
  if (predictor) {
    // Runs from the right so that row[i - stride] is still the original value: 10, 12, 15 with
    // stride 1 becomes 10, 2, 3. The first stride samples stay, and a row of no more than stride
    // samples is unchanged.
    for (std::uint64_t i = count; i-- > stride;) row[i] = static_cast<Sample>(row[i] - row[i - stride]);
  }
  // Differences are taken in machine order and swapped afterwards, because a reader restores the
  // byte order before adding them up. Single bytes have no order to change.
  if constexpr (sizeof(Sample) == 2) {
    if (swap) {
      for (std::uint64_t i = 0; i < count; ++i) row[i] = static_cast<Sample>((row[i] >> 8) | (row[i] << 8));
    }
  }
}

// One slot of the strips in flight: the filled samples, which libtiff codes
// itself, or for LZW the coded bytes alone.
struct MadeStrip {
  Bytes filled;
  LzwOutput coded;
};

// The strips of one image, made on the pool a few strips ahead of libtiff.
// LZW strips are differenced, put in the file's byte order and coded there,
// so that libtiff only places their bytes; the other codecs get the filled
// samples and code them on this thread.
bool write_strips(LibtiffOutput& output, TIFF* tif, const ImageFormat& f, const std::vector<SampleSource>& samples,
                  std::int32_t rows, std::int32_t cols, std::string* error) {
  // Must agree with the ROWSPERSTRIP value set_image_fields writes, which takes the same minimum.
  const std::int32_t per_strip = std::max(1, std::min(f.rows_per_strip, rows));
  const std::uint64_t spp = samples.size();
  // Packed rows round up to whole bytes: 10 Bitmap columns take 2 bytes.
  const std::uint64_t row_bytes = f.mode == Mode::Bitmap ? (static_cast<std::uint64_t>(cols) + 7) / 8
                                                         : spp * static_cast<std::uint64_t>(cols) * (f.deep ? 2 : 1);
  const std::int32_t strips_per_plane = (rows + per_strip - 1) / per_strip;
  // Strips are numbered with a signed 32-bit integer below, and planar files multiply the count by
  // the samples, so the product is checked in 64 bits first.
  if (f.planar && static_cast<std::uint64_t>(strips_per_plane) * spp > 0x7fffffffu) {
    set_error(error, "too many strips");
    return false;
  }
  const std::int32_t strips = f.planar ? strips_per_plane * static_cast<std::int32_t>(spp) : strips_per_plane;
  const bool code_here = f.compression == COMPRESSION_LZW;
  // Strips coded here go out raw, past the point where libtiff would swap bytes, so predict_row
  // swaps them; for the other codecs this is left to libtiff.
  const bool swap = f.deep && TIFFIsByteSwapped(tif) != 0;
  const std::uint64_t plane_row_bytes = f.planar ? row_bytes / spp : row_bytes;
  const std::uint64_t row_samples = f.deep ? plane_row_bytes / 2 : plane_row_bytes;
  // The predictor's distance to the same sample of the pixel to the left: spp when interleaved, 1
  // when each plane has its own strips.
  const std::uint64_t stride = f.planar ? 1 : spp;
  // Coding LZW is the slow stage: up to 8 threads code, each into a slot,
  // with two more slots for strips waiting to be written; more threads would
  // only outrun the file. libtiff's own codecs are slower than filling, so a
  // few filled strips keep it busy.
  const std::int32_t threads = std::min(platform::worker_count(), code_here ? 8 : 3);
  const std::int32_t slots = code_here ? threads + 2 : 4;
  std::vector<MadeStrip> made(static_cast<std::size_t>(std::max(1, std::min(strips, slots))));
  // Samples of `rows` rows from `top` of strip k, into `to`.
  const auto fill = [&](std::int32_t k, std::int32_t top, std::int32_t rows_of, Bytes& to) {
    if (f.planar)
      fill_plane_strip(samples[static_cast<std::size_t>(k / strips_per_plane)], f.deep, cols, top, rows_of, to);
    else
      fill_strip(samples, f.mode, f.deep, cols, top, rows_of, row_bytes, to);
  };
  const auto make = [&](std::int32_t k, std::int32_t slot, Bytes& scratch) {
    // Planar strips are numbered plane by plane. With 100 rows, 64 per strip and 3 samples there
    // are 2 strips per plane; strip 3 belongs to plane 1, starts at row 64 and has the remaining
    // 36 rows.
    const std::int32_t top = (f.planar ? k % strips_per_plane : k) * per_strip;
    const std::int32_t n = std::min(per_strip, rows - top);
    MadeStrip& strip = made[static_cast<std::size_t>(slot)];
    if (!code_here) {
      // Samples stay undifferenced and in machine order here, since libtiff applies the zip
      // predictor and the byte order itself.
      fill(k, top, n, strip.filled);
      return true;
    }
    // A row at a time into the coder: the thread holds one row of samples,
    // not the strip's.
    const auto row_of = [&](std::uint64_t r) -> const std::uint8_t* {
      const std::int32_t y = top + static_cast<std::int32_t>(r);
      // Interleaved 8-bit rows are differenced while they are filled. The remaining layouts are
      // filled first and then go through predict_row, except Bitmap, which has neither predictor
      // nor byte order.
      if (!f.planar && !f.deep && f.mode != Mode::Bitmap) {
        fill_predicted_strip(samples, cols, y, 1, row_bytes, f.predictor, scratch);
        return scratch.data();
      }
      fill(k, y, 1, scratch);
      if (f.deep)
        predict_row(reinterpret_cast<std::uint16_t*>(scratch.data()), row_samples, stride, f.predictor, swap);
      else if (f.mode != Mode::Bitmap)
        predict_row(scratch.data(), row_samples, stride, f.predictor, false);
      return scratch.data();
    };
    return lzw_encode_rows(static_cast<std::uint64_t>(n), plane_row_bytes, row_of, strip.coded);
  };
  const auto hand = [&](std::int32_t k, std::int32_t slot) {
    MadeStrip& strip = made[static_cast<std::size_t>(slot)];
    // A raw strip is stored byte for byte, and success means the full count came back; the
    // encoding call returns -1 on failure. libtiff takes non-const data and may swap the filled
    // samples in place, which does no harm because fill rewrites the buffer for the next strip.
    const bool ok = code_here ? TIFFWriteRawStrip(tif, static_cast<std::uint32_t>(k), const_cast<std::uint8_t*>(strip.coded.data()),
                                                  static_cast<tmsize_t>(strip.coded.size)) ==
                                    static_cast<tmsize_t>(strip.coded.size)
                              : TIFFWriteEncodedStrip(tif, static_cast<std::uint32_t>(k), strip.filled.data(),
                                                      static_cast<tmsize_t>(strip.filled.size())) >= 0;
    return ok && output.good();
  };
  if (!run_strip_pipeline(strips, slots, threads, make, hand)) return output.refuse(error, "a strip could not be written");
  return true;
}

// The picture's metadata as both writers keep it: the EXIF texts a TIFF
// holds in its own directory, the XMP packet, the IPTC records, and the
// entry of the EXIF directory, which append_exif_directory fills once
// libtiff is done and its offsets are known. `exif` says whether it will.
bool set_metadata_fields(TIFF* tif, const photodoc::FlatMetadata* metadata, bool little_endian, bool* exif) {
  *exif = false;
  if (!metadata) return true;
  bool ok = true;
  for (const auto& [tag, text] : photodoc::exif_picture_texts(metadata->exif)) {
    if (ok) ok = TIFFSetField(tif, tag, text.c_str());
  }
  if (ok && !metadata->xmp.empty())
    ok = TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(metadata->xmp.size()), metadata->xmp.data());
  if (ok) {
    const std::vector<std::uint8_t> records = photodoc::iptc_records(metadata->iptc);
    if (!records.empty())
      ok = TIFFSetField(tif, TIFFTAG_RICHTIFFIPTC, static_cast<std::uint32_t>(records.size()), records.data());
  }
  *exif = !photodoc::exif_directory_for_tiff(metadata->exif, little_endian, 0).empty();
  // Reserves the entry with offset 0; append_exif_directory supplies the real one. The directory
  // was built at offset 0 above to learn whether it would hold anything.
  if (ok && *exif) ok = TIFFSetField(tif, TIFFTAG_EXIFIFD, std::uint64_t{0});
  return ok;
}

bool append_exif_directory(LibtiffOutput& output, const photodoc::FlatMetadata& metadata, bool little_endian) {
  std::vector<std::uint8_t> directory;
  const auto put = [&](ByteSink& to) {
    // Offsets inside the directory count from the start of the file, so it is built once the
    // sink's size, the place it will be written to, is known.
    directory = photodoc::exif_directory_for_tiff(metadata.exif, little_endian, to.size());
    return to.write(directory.data(), directory.size());
  };
  // Measured with a build at offset 0, so the length must not depend on the offset.
  const std::uint64_t size = photodoc::exif_directory_for_tiff(metadata.exif, little_endian, 0).size();
  return output.append_entry_value(TIFFTAG_EXIFIFD, 1, size, put);
}

// The whole file into `sink`.
bool build_tiff(const photodoc::DivuzDocument& document, ByteSink& sink, const TiffWriteOptions& options,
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
  // JPEG is used for neither Bitmap nor Indexed; such a request drops through the compression
  // choice below to LZW.
  const bool jpeg = options.compression == TiffCompression::jpeg && mode != Mode::Bitmap && mode != Mode::Indexed;
  // JPEG brings the composite down to 8 bits, while make_extra_values is still told the document's
  // 16.
  const bool deep_layers = document.depth == 16 && mode != Mode::Bitmap && mode != Mode::Indexed;
  const bool deep = deep_layers && !jpeg;
  Composite composite;
  if (!make_composite(document, options, deep, composite, error)) return false;
  // Both pointers go together, as sample_list looks at the 8-bit alpha and the 16-bit fillers
  // prefer the wide one.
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
  std::vector<SampleSource> samples = sample_list(document, composite);
  if (samples.size() >= 65536) {
    set_error(error, "too many samples per pixel");
    return false;
  }
  const std::size_t spp = samples.size();
  const std::uint64_t raw_bytes = static_cast<std::uint64_t>(document.height) * document.width * spp * (deep ? 2 : 1);
  if (!jpeg && options.compression == TiffCompression::none && raw_bytes > kLargestFile) {
    set_error(error, kTooLarge);
    return false;
  }

  ImageFormat f;
  f.mode = mode;
  f.deep = deep;
  f.bits = mode == Mode::Bitmap ? 1 : deep ? 16 : 8;
  f.planar = options.planar && mode != Mode::Bitmap && spp > 1;
  f.compression = jpeg ? COMPRESSION_JPEG
                  : options.compression == TiffCompression::none ? COMPRESSION_NONE
                  : options.compression == TiffCompression::zip  ? COMPRESSION_ADOBE_DEFLATE
                                                                 : COMPRESSION_LZW;
  f.photometric = photometric_of(mode);
  if (jpeg && mode == Mode::Lab) {
    // JPEG of signed a and b samples would smear the wrap-around at zero:
    // the ICC form stores them offset by 128, as the planes hold them.
    f.photometric = PHOTOMETRIC_ICCLAB;
    for (SampleSource& s : samples)
      if (s.conversion == Conversion::SignedAB) s.conversion = Conversion::None;
  }
  // Needs exactly three interleaved samples: with an alpha there are four, and planar files code
  // each sample by itself, so RGB is then stored as it is.
  f.ycbcr = jpeg && mode == Mode::RGB && spp == 3 && !f.planar;
  // Bitmap is left out because its bytes hold eight packed pixels, not samples to difference.
  f.predictor = (f.compression == COMPRESSION_LZW || f.compression == COMPRESSION_ADOBE_DEFLATE) && mode != Mode::Bitmap;
  f.jpeg_quality = tiff_jpeg_quality(options.jpeg_quality);
  // JPEG codes blocks of 8 rows, 16 with YCbCr's halved chroma.
  f.rows_per_strip = std::max(1, options.rows_per_strip);
  // Rounds up to a multiple of 16, so 20 rows become 32 and 64 stay 64.
  if (jpeg) f.rows_per_strip = (f.rows_per_strip + 15) / 16 * 16;
  for (const SampleSource& s : samples)
    if (s.extra >= 0) f.extra.push_back(static_cast<std::uint16_t>(s.extra));
  if (mode == Mode::Bitmap) f.extra.clear();
  resolution_rational(document.dpi, &f.dpi_numerator, &f.dpi_denominator);

  TiffExtraValues extras;
  // Asked for before the output is opened, so that a refusal comes before libtiff writes anything.
  if (!make_extra_values(document, options, deep_layers ? 16 : 8, extras, error)) return false;

  // The reduced images, while the larger side exceeds the smallest level.
  std::vector<std::pair<std::int32_t, std::int32_t>> levels;
  if (options.pyramid) {
    // Sizes are worked out in advance because the SubIFD field needs their number. The rounding is
    // the same as in halve_level: 1000 x 601 goes to 500 x 301, then to 250 x 151 if the limit
    // allows.
    for (std::int32_t r = document.height, c = document.width; std::max(r, c) > kPyramidSmallestSide;) {
      r = (r + 1) / 2;
      c = (c + 1) / 2;
      levels.emplace_back(r, c);
    }
  }

  LibtiffOutput output(sink);
  TIFF* tif = output.open(options.little_endian, error);
  if (!tif) return false;
  const auto failed = [&](const char* what) { return output.refuse(error, what); };
  bool ok = set_image_fields(tif, f, document.height, document.width, spp, document) &&
            TIFFSetField(tif, TIFFTAG_SOFTWARE, "Korvi") &&
            TIFFSetField(tif, TIFFTAG_DATETIME, exif_date_time_now().c_str());
  if (ok && !extras.icc_profile.empty())
    ok = TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(extras.icc_profile.size()),
                      extras.icc_profile.data());
  if (ok && !extras.image_resources.empty())
    ok = TIFFSetField(tif, TIFFTAG_PHOTOSHOP, static_cast<std::uint32_t>(extras.image_resources.size()),
                      extras.image_resources.data());
  if (ok && !extras.private_block.empty()) {
    register_private_block_tag(tif);
    ok = TIFFSetField(tif, kTagPrivateBlock, static_cast<std::uint32_t>(extras.private_block.size()),
                      extras.private_block.data());
  }
  const photodoc::FlatMetadata* metadata = options.metadata;
  bool exif = false;
  if (ok) ok = set_metadata_fields(tif, metadata, options.little_endian, &exif);
  // The layer block is streamed after libtiff is done; its entry holds a
  // stand-in until then.
  const std::uint8_t stand_in[4] = {0, 0, 0, 0};
  if (ok && extras.write_layer_block)
    ok = TIFFSetField(tif, TIFFTAG_IMAGESOURCEDATA, std::uint32_t{4}, stand_in);
  // With SubIFD set, libtiff treats that many following directories as children of this one and
  // fills in the zero offsets as they are written, so the loop below must write exactly one
  // directory per level.
  std::vector<toff_t> sub_offsets(levels.size(), 0);
  if (ok && !levels.empty())
    ok = TIFFSetField(tif, TIFFTAG_SUBIFD, static_cast<std::uint16_t>(levels.size()), sub_offsets.data());
  if (!ok) return failed("the TIFF fields could not be set");
  // The directory comes after the strips because it records where they landed.
  if (!write_strips(output, tif, f, samples, document.height, document.width, error)) return false;
  if (!output.write_directory()) return failed("the TIFF directory could not be written");

  // Each level is made from the one before it, which then goes.
  std::unique_ptr<ReducedLevel> previous;
  for (const auto& [rows, cols] : levels) {
    auto level = std::make_unique<ReducedLevel>();
    const std::vector<SampleSource>& from = previous ? previous->samples : samples;
    const std::int32_t from_rows = previous ? previous->rows : document.height;
    const std::int32_t from_cols = previous ? previous->cols : document.width;
    if (!halve_level(from, from_rows, from_cols, deep, mode == Mode::Indexed, *level)) {
      set_error(error, "allocation failed for a reduced image");
      return false;
    }
    // The reference from points into previous, so that level can be freed once halve_level is
    // done; freeing it before the strips are written leaves one reduced level in memory meanwhile.
    previous.reset();
    // Each directory starts with empty fields, so the format is set again; profile, metadata and
    // layer block stay with the full image.
    if (!TIFFSetField(tif, TIFFTAG_SUBFILETYPE, std::uint32_t{FILETYPE_REDUCEDIMAGE}) ||
        !set_image_fields(tif, f, rows, cols, spp, document))
      return failed("the TIFF fields could not be set");
    if (!write_strips(output, tif, f, level->samples, rows, cols, error)) return false;
    if (!output.write_directory()) return failed("the TIFF directory could not be written");
    previous = std::move(level);
  }
  if (!output.close()) return failed("the TIFF could not be finished");
  // The EXIF directory goes first and the layer block last; a failure of either append is reported
  // as the size limit.
  if (exif && !append_exif_directory(output, *metadata, options.little_endian)) return failed(kTooLarge);
  if (extras.write_layer_block &&
      !output.append_entry_value(kTagPhotoshopLayers, static_cast<std::uint32_t>(extras.layer_block_size),
                                 extras.layer_block_size, extras.write_layer_block))
    return failed(kTooLarge);
  return true;
}

}  // namespace

bool write_tiff(const photodoc::DivuzDocument& document, Bytes& out, const TiffWriteOptions& options,
                std::string* error) {
  // The result is emptied at once and filled by the move at the end, so a failed write leaves it
  // empty, not half written.
  out.clear();
  Bytes bytes;
  BytesSink sink(bytes);
  if (!build_tiff(document, sink, options, error)) return false;
  out = std::move(bytes);
  return true;
}

bool write_file(const photodoc::DivuzDocument& document, const std::string& path, const TiffWriteOptions& options,
                std::string* error) {
  FileSink sink;
  if (!sink.open(path, error)) return false;
  std::string why;
  if (!build_tiff(document, sink, options, &why)) {
    // A refusal says why; a failed write is the file's to explain.
    const std::string failure = sink.failure();
    set_error(error, !failure.empty() ? failure : !why.empty() ? why : std::string("the TIFF could not be written"));
    return false;
  }
  // The commit is reached only when the whole file was built; the failure path above returns
  // without it.
  return sink.commit(error);
}

namespace {

// One slot of a flat image's strips in flight: the samples kept, with the
// horizontal differences of the predictor, in the file's byte order; with
// LZW only their code, the samples made a row at a time in the coding
// thread's scratch.
struct FlatStrip {
  Bytes packed;
  LzwOutput coded;
};

// step is the number of samples per source pixel and kept the number stored: with step 4 and kept
// 3, pixel 2 is read from samples 8 to 10 and written to 6 to 8, which drops alpha. The
// differences then use kept as their stride.
template <typename Sample>
void pack_flat_row(const Sample* in, std::int32_t width, std::uint32_t step, std::uint32_t kept, bool predictor,
                   bool swap, Sample* out) {
  for (std::int32_t x = 0; x < width; ++x)
    for (std::uint32_t c = 0; c < kept; ++c)
      out[static_cast<std::size_t>(x) * kept + c] = in[static_cast<std::size_t>(x) * step + c];
  predict_row(out, static_cast<std::uint64_t>(width) * kept, kept, predictor, swap);
}

}  // namespace

bool write_flat_tiff(const photodoc::FlatImage& image, const FlatTiffOptions& options, ByteSink& sink,
                     std::string* error) {
  if ((image.bits != 8 && image.bits != 16) || (image.channels != 3 && image.channels != 4) ||
      image.samples == nullptr || image.width < 1 || image.height < 1) {
    set_error(error, "TIFF: only 8-bit or 16-bit RGB or RGBA pixels can be written");
    return false;
  }
  const std::uint32_t kept = options.drop_alpha ? 3 : image.channels;
  const std::uint64_t bytes_per_sample = image.bits / 8;
  const std::uint64_t row_bytes = static_cast<std::uint64_t>(image.width) * kept * bytes_per_sample;
  // 0xF0000000 is 3.75 GiB, measured on the uncompressed samples even when LZW will code them,
  // which leaves room under 4 GiB for tags and metadata.
  if (row_bytes * static_cast<std::uint64_t>(image.height) > 0xF0000000ull) {
    set_error(error, "TIFF: the image is too large for one file");
    return false;
  }
  const std::int32_t per_strip = std::clamp(options.rows_per_strip, 1, image.height);
  const std::int32_t strips = (image.height + per_strip - 1) / per_strip;
  // True when the file's byte order is not the machine's. Strips are written raw with or without
  // LZW, so libtiff does not swap them.
  const bool swap = image.bits == 16 && options.little_endian != (std::endian::native == std::endian::little);

  LibtiffOutput output(sink);
  TIFF* tif = output.open(options.little_endian, error);
  if (!tif) return false;
  const auto failed = [&](const char* what) { return output.refuse(error, what); };
  std::uint32_t numerator = 0, denominator = 1;
  resolution_rational(image.resolution, &numerator, &denominator);
  const double dpi = static_cast<double>(numerator) / denominator;
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width)) &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height)) &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(image.bits)) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(kept)) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, options.lzw ? std::uint16_t{COMPRESSION_LZW}
                                                               : std::uint16_t{COMPRESSION_NONE}) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, std::uint16_t{PHOTOMETRIC_RGB}) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, std::uint16_t{PLANARCONFIG_CONTIG}) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(per_strip)) &&
            TIFFSetField(tif, TIFFTAG_ORIENTATION, std::uint16_t{ORIENTATION_TOPLEFT}) &&
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi) && TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi) &&
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, std::uint16_t{RESUNIT_INCH});
  // Without LZW the option is ignored: no Predictor tag is set then, and samples differenced
  // without it would be read as plain values.
  const bool predictor = options.lzw && options.predictor;
  if (ok && predictor) ok = TIFFSetField(tif, TIFFTAG_PREDICTOR, std::uint16_t{PREDICTOR_HORIZONTAL});
  const std::uint16_t unassociated = EXTRASAMPLE_UNASSALPHA;
  if (ok && kept == 4) ok = TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, std::uint16_t{1}, &unassociated);
  if (ok && image.icc != nullptr && !image.icc->empty())
    ok = TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(image.icc->size()), image.icc->data());
  bool exif = false;
  if (ok) ok = set_metadata_fields(tif, image.metadata, options.little_endian, &exif);
  if (!ok) return failed("the TIFF fields could not be set");

  // As for a document's composite: up to 8 threads code LZW, each holding
  // one row of samples, and the slots hold the code alone, grown to its
  // size. Plain strips are only packed; a few threads keep ahead of the file.
  const std::int32_t threads = std::min(platform::worker_count(), options.lzw ? 8 : 3);
  const std::int32_t slots = options.lzw ? threads + 2 : 4;
  std::vector<FlatStrip> made(static_cast<std::size_t>(std::max(1, std::min(strips, slots))));
  const auto* samples = static_cast<const std::uint8_t*>(image.samples);
  const std::uint64_t source_row = image.row_bytes();
  const auto pack = [&](std::int32_t y, std::uint8_t* out) {
    const std::uint8_t* in = samples + source_row * static_cast<std::uint64_t>(y);
    if (image.bits == 8) {
      pack_flat_row(in, image.width, image.channels, kept, predictor, false, out);
    } else {
      pack_flat_row(reinterpret_cast<const std::uint16_t*>(in), image.width, image.channels, kept, predictor, swap,
                    reinterpret_cast<std::uint16_t*>(out));
    }
  };
  const auto make = [&](std::int32_t k, std::int32_t slot, Bytes& scratch) {
    FlatStrip& strip = made[static_cast<std::size_t>(slot)];
    const std::int32_t top = k * per_strip;
    const std::int32_t rows = std::min(per_strip, image.height - top);
    if (options.lzw) {
      // A row at a time into the coder: the thread holds one packed row.
      scratch.resize(static_cast<std::size_t>(row_bytes));
      const auto row_of = [&](std::uint64_t r) -> const std::uint8_t* {
        pack(top + static_cast<std::int32_t>(r), scratch.data());
        return scratch.data();
      };
      return lzw_encode_rows(static_cast<std::uint64_t>(rows), row_bytes, row_of, strip.coded);
    }
    strip.packed.resize(static_cast<std::size_t>(row_bytes * static_cast<std::uint64_t>(rows)));
    for (std::int32_t r = 0; r < rows; ++r) pack(top + r, strip.packed.data() + row_bytes * static_cast<std::uint64_t>(r));
    return true;
  };
  // Progress after every so many strips and after the last.
  const std::int32_t progress_step = std::max(1, std::min(strips, 2 * platform::worker_count()));
  const auto hand = [&](std::int32_t k, std::int32_t slot) {
    FlatStrip& strip = made[static_cast<std::size_t>(slot)];
    const std::uint8_t* data = options.lzw ? strip.coded.data() : strip.packed.data();
    const std::uint64_t size = options.lzw ? strip.coded.size : strip.packed.size();
    // A strip of no bytes counts as a failure; otherwise libtiff has to report the full size as
    // written.
    if (size == 0 || TIFFWriteRawStrip(tif, static_cast<std::uint32_t>(k), const_cast<std::uint8_t*>(data),
                                       static_cast<tmsize_t>(size)) != static_cast<tmsize_t>(size) ||
        !output.good())
      return false;
    if (options.progress && ((k + 1) % progress_step == 0 || k + 1 == strips))
      options.progress(static_cast<float>(k + 1) / static_cast<float>(strips));
    return true;
  };
  if (!run_strip_pipeline(strips, slots, threads, make, hand)) return failed("a strip could not be written");
  if (!output.write_directory()) return failed("the TIFF directory could not be written");
  if (!output.close()) return failed("the TIFF could not be finished");
  if (exif && !append_exif_directory(output, *image.metadata, options.little_endian)) return failed(kTooLarge);
  return true;
}

bool write_flat_tiff(const photodoc::FlatImage& image, const FlatTiffOptions& options, Bytes& out,
                     std::string* error) {
  out.clear();
  Bytes bytes;
  BytesSink sink(bytes);
  // The sink overload does the work; as in write_tiff, out stays empty unless it succeeds.
  if (!write_flat_tiff(image, options, sink, error)) return false;
  out = std::move(bytes);
  return true;
}

}  // namespace phototiff
