// Look tables over lcms2 and the lattice colour filter.

#include "raster-engine/compositor/look_tables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/byte_order.h"
#include "raster-colour/clamp01.h"
#include "raster-colour/lcms_objects.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc {

namespace {

// Builds 3D colour tables from an ICC profile, another colour space or two existing tables, packs
// them into a CLUT byte block and applies them to pixels through a cached filter. Builders walk
// the lattice with red changing fastest, convert or sample the points and clamp the results to
// 0..1. Table lookups share one trilinear routine, while the callers work out the axis positions.
// Tables pass through lut_is_usable before being sampled, packed or turned into a filter. The
// filter cache is the shared mutable state here, and its mutex guards it.
constexpr double kD50White[3] = {0.9642, 1.0, 0.8249};

namespace lcms = color::lcms;

// A transform without a pixel cache or optimisation, so lattice points convert
// exactly; null when either profile is.
lcms::Transform unoptimised_transform(cmsHPROFILE in, cmsUInt32Number in_format, cmsHPROFILE out,
                                      cmsUInt32Number out_format, cmsUInt32Number intent) {
  if (!in || !out) return nullptr;
  // Creation can still fail inside lcms2, for example when a profile lacks a usable table for the
  // intent, so callers test get() before converting.
  return lcms::Transform(
      cmsCreateTransform(in, in_format, out, out_format, intent, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE));
}

// The lattice points (r, g, b) / (N − 1) in table order.
std::vector<double> lattice_points(std::uint32_t n) {
  std::vector<double> points(static_cast<std::size_t>(n) * n * n * 3);
  std::size_t i = 0;
  // Needs n of at least 2. With n = 3 the step is 0.5 and the points run (0,0,0), (0.5,0,0),
  // (1,0,0), (0,0.5,0) and so on.
  const double step = 1.0 / (n - 1);
  for (std::uint32_t b = 0; b < n; ++b) {
    for (std::uint32_t g = 0; g < n; ++g) {
      for (std::uint32_t r = 0; r < n; ++r) {
        points[i++] = r * step;
        points[i++] = g * step;
        points[i++] = b * step;
      }
    }
  }
  return points;
}

// Base index, next index and fraction of one axis for a table lookup.
struct Axis {
  std::uint32_t i0, i1;
  float t;
};

Axis axis_of(const Lut3D& lut, int c, float x) {
  const float span = lut.domain_max[c] - lut.domain_min[c];
  // An axis with no width would divide by zero, so it reads the first lattice point instead.
  float u = span != 0.0f ? (x - lut.domain_min[c]) / span : 0.0f;
  u = clamp01(u) * static_cast<float>(lut.size - 1);
  std::uint32_t base = static_cast<std::uint32_t>(u);
  if (base > lut.size - 1) base = lut.size - 1;
  // On the last lattice point next equals base, which keeps the index inside the table; x = 1 with
  // size 33 gives 32, 32 and fraction 0.
  const std::uint32_t next = base == lut.size - 1 ? base : base + 1;
  return {base, next, u - static_cast<float>(base)};
}

// Blends the eight corners of one cell, one output channel at a time: four edges along red, then
// two along green, then one along blue. In c00 to c11 the first digit is the green side and the
// second the blue side.
std::array<float, 3> trilinear(const Lut3D& lut, const Axis& r, const Axis& g, const Axis& b) {
  std::array<float, 3> out{};
  const float* d = lut.data.data();
  for (int c = 0; c < 3; ++c) {
    auto at = [&](std::uint32_t ri, std::uint32_t gi, std::uint32_t bi) {
      return d[lut.index(ri, gi, bi) + c];
    };
    const float c00 = at(r.i0, g.i0, b.i0) + (at(r.i1, g.i0, b.i0) - at(r.i0, g.i0, b.i0)) * r.t;
    const float c10 = at(r.i0, g.i1, b.i0) + (at(r.i1, g.i1, b.i0) - at(r.i0, g.i1, b.i0)) * r.t;
    const float c01 = at(r.i0, g.i0, b.i1) + (at(r.i1, g.i0, b.i1) - at(r.i0, g.i0, b.i1)) * r.t;
    const float c11 = at(r.i0, g.i1, b.i1) + (at(r.i1, g.i1, b.i1) - at(r.i0, g.i1, b.i1)) * r.t;
    const float c0 = c00 + (c10 - c00) * g.t;
    const float c1 = c01 + (c11 - c01) * g.t;
    out[c] = c0 + (c1 - c0) * b.t;
  }
  return out;
}

}  // namespace

// Reads the ICC tag directory directly: a big-endian count at byte 128, then 12-byte entries
// holding signature, offset and size. Two tags may point at the same data, so equal offsets mean
// the tables are not distinct. A1B0-style absence also counts: A2B1 without A2B0 returns true.
bool has_distinct_a2b1(const std::uint8_t* bytes, std::size_t length) {
  if (!bytes || length <= 131) return false;
  const std::uint32_t count = platform::load_be32(bytes + 128);
  if (count == 0 || count > 4096) return false;
  // The cap on count keeps this sum small. Two entries need 132 + 24 = 156 bytes.
  if (length < 132 + 12 * static_cast<std::size_t>(count)) return false;
  constexpr std::uint32_t kA2B0 = 0x41324230u, kA2B1 = 0x41324231u;
  bool have0 = false, have1 = false;
  std::uint32_t offset0 = 0, offset1 = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = bytes + 132 + 12 * static_cast<std::size_t>(i);
    const std::uint32_t sig = platform::load_be32(entry);
    // The first entry of a signature wins; later duplicates are ignored.
    if (sig == kA2B0 && !have0) {
      have0 = true;
      offset0 = platform::load_be32(entry + 4);
    } else if (sig == kA2B1 && !have1) {
      have1 = true;
      offset1 = platform::load_be32(entry + 4);
    }
  }
  return have1 && (!have0 || offset0 != offset1);
}

// Converts a device RGB lattice through the profile into linear display light, then encodes it
// with the display's transfer curve. Since out is reset first, a failed call leaves no earlier
// table in it.
bool display_profile_transform(const std::uint8_t* bytes, std::size_t length,
                               const ColorSpaceRef& display_space, int points,
                               std::string_view title, Lut3D* out, std::string* error) {
  out->reset();
  if (!bytes || length <= 131) {
    set_error(error, "The colour profile file is empty.");
    return false;
  }
  // lcms2 takes a 32-bit length, so a longer buffer is treated as unreadable rather than cut short
  // by the cast.
  const lcms::Profile src(length <= 0xFFFFFFFFu ? cmsOpenProfileFromMem(bytes, static_cast<cmsUInt32Number>(length))
                                                : nullptr);
  if (!src.get()) {
    set_error(error, "The colour profile could not be read.");
    return false;
  }
  // The relative colorimetric table is chosen when it is really a different
  // table; the black point is then scaled out by hand.
  bool relative_with_black_point = false;
  // The directory check only compares offsets; reading the tag confirms that lcms2 can parse the
  // table before the intent depends on it.
  if (has_distinct_a2b1(bytes, length) && cmsReadTag(src.get(), cmsSigAToB1Tag)) {
    relative_with_black_point = true;
  }
  const ColorSpaceRef display = display_space ? display_space : ColorSpace::srgb();
  if (!display) {
    set_error(error, "The display colour space is unavailable.");
    return false;
  }
  const auto& tf = display->transfer();
  const ColorSpaceRef linear = display->make_linear();
  // The curve is run backwards at the end to encode linear values, so it must have an inverse.
  if (!linear || !tf || !tf->invertible()) {
    set_error(error, "The display colour space cannot be encoded.");
    return false;
  }
  const cmsUInt32Number intent =
      relative_with_black_point ? INTENT_RELATIVE_COLORIMETRIC : INTENT_PERCEPTUAL;
  const lcms::Profile xyz(cmsCreateXYZProfile());
  const bool rgb_source = cmsGetColorSpace(src.get()) == cmsSigRgbData;

  // Device white is probed to find the scale of the output. If its Y is between 0.000001 and 0.75,
  // results are multiplied by about 2, so a white at Y = 0.5 comes out near 1.0. Otherwise, or
  // when the probe has no transform, the factor stays 1.
  double headroom = 1.0;
  {
    const lcms::Transform to_xyz =
        unoptimised_transform(rgb_source ? src.get() : nullptr, TYPE_RGB_DBL, xyz.get(), TYPE_XYZ_DBL, intent);
    if (to_xyz.get()) {
      const double white[3] = {1.0, 1.0, 1.0};
      cmsCIEXYZ w{};
      cmsDoTransform(to_xyz.get(), white, &w, 1);
      if (w.Y > 0.000001 && w.Y < 0.75) headroom = 65535.0 / 32768.0;
    }
  }

  const std::uint32_t n =
      static_cast<std::uint32_t>(std::clamp(points, int(kLutMinSize), int(kLutMaxSize)));
  const std::size_t count = static_cast<std::size_t>(n) * n * n;
  std::vector<double> lattice = lattice_points(n);
  std::vector<double> converted(count * 3);
  bool ok = rgb_source;
  // This path stops in XYZ between two transforms, because the black point has to be removed there
  // before going on to the display space.
  if (ok && relative_with_black_point) {
    const lcms::Transform to_xyz =
        unoptimised_transform(src.get(), TYPE_RGB_DBL, xyz.get(), TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC);
    const lcms::Transform from_xyz =
        unoptimised_transform(xyz.get(), TYPE_XYZ_DBL, linear->profile(), TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC);
    ok = to_xyz.get() && from_xyz.get();
    if (ok) {
      std::vector<double> xyz_points(count * 3);
      cmsDoTransform(to_xyz.get(), lattice.data(), xyz_points.data(), static_cast<cmsUInt32Number>(count));
      const double black_in[3] = {0, 0, 0};
      double k[3] = {0, 0, 0};
      cmsDoTransform(to_xyz.get(), black_in, k, 1);
      for (int c = 0; c < 3; ++c) {
        // The negated test also catches NaN. A black at or above white would make the divisor
        // below zero or negative, so that axis falls back to 0, which leaves its values unchanged.
        if (!(k[c] >= 0) || k[c] >= kD50White[c]) k[c] = 0;
      }
      for (std::size_t i = 0; i < count; ++i) {
        double* p = &xyz_points[i * 3];
        // Stretches each axis so that the profile's black lands on 0 while D50 white stays put.
        // With a black Y of 0.02, 0.02 becomes 0, 0.51 becomes 0.5 and 1 remains 1.
        p[0] = (p[0] - k[0]) * kD50White[0] / (kD50White[0] - k[0]);
        p[1] = (p[1] - k[1]) / (1.0 - k[1]);
        p[2] = (p[2] - k[2]) * kD50White[2] / (kD50White[2] - k[2]);
      }
      cmsDoTransform(from_xyz.get(), xyz_points.data(), converted.data(), static_cast<cmsUInt32Number>(count));
    }
  } else if (ok) {
    const lcms::Transform direct =
        unoptimised_transform(src.get(), TYPE_RGB_DBL, linear->profile(), TYPE_RGB_DBL, intent);
    ok = direct.get() != nullptr;
    if (ok) {
      cmsDoTransform(direct.get(), lattice.data(), converted.data(), static_cast<cmsUInt32Number>(count));
    }
  }
  // Sources that are not RGB also end here, since ok starts as rgb_source and both conversion
  // paths are then skipped.
  if (!ok) {
    set_error(error, "The colour profile has no usable colour transform.");
    return false;
  }

  out->size = n;
  out->title.assign(title);
  out->data.resize(count * 3);
  for (std::size_t i = 0; i < count * 3; ++i) {
    // Headroom is applied while the values are still linear, and the clamp keeps the input of the
    // inverse curve within 0..1.
    const double v = tf->eval_inverse(clamp01(headroom * converted[i]));
    out->data[i] = static_cast<float>(clamp01(v));
  }
  if (!lut_is_usable(*out)) {
    out->reset();
    set_error(error, "The colour profile produced an unusable lookup table.");
    return false;
  }
  return true;
}

std::array<float, 3> sample_lut(const Lut3D& lut, const float colour[3]) {
  return trilinear(lut, axis_of(lut, 0, colour[0]), axis_of(lut, 1, colour[1]),
                   axis_of(lut, 2, colour[2]));
}

// Rebuilds a table made for lut_space so that it takes and returns target_space colours: each
// lattice point goes to lut_space, through the table, and back. Where no conversion is possible or
// needed, out receives a plain copy and the call still succeeds.
bool look_table_from_lut(const Lut3D& lut, const ColorSpaceRef& lut_space,
                         const ColorSpaceRef& target_space, Lut3D* out, std::string* error) {
  if (!lut_is_usable(lut)) {
    set_error(error, "The look table is unusable.");
    return false;
  }
  *out = lut;
  if (!lut_space || !target_space || lut_space->equals(*target_space)) return true;

  const lcms::Transform to_lut = unoptimised_transform(target_space->profile(), TYPE_RGB_FLT, lut_space->profile(),
                                                       TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC);
  const lcms::Transform back = unoptimised_transform(lut_space->profile(), TYPE_RGB_FLT, target_space->profile(),
                                                     TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC);
  if (!to_lut.get() || !back.get()) return true;

  const std::uint32_t n = lut.size;
  const std::size_t count = static_cast<std::size_t>(n) * n * n;
  const std::vector<double> points = lattice_points(n);
  std::vector<float> colours(points.begin(), points.end());
  std::vector<float> in_lut(count * 3);
  cmsDoTransform(to_lut.get(), colours.data(), in_lut.data(), static_cast<cmsUInt32Number>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = sample_lut(lut, &in_lut[i * 3]);
    // Overwriting in place works because sample_lut has already returned its result by value.
    std::copy(v.begin(), v.end(), &in_lut[i * 3]);
  }
  // Starting from a copy keeps the size and title; the data and domain are replaced.
  Lut3D result = lut;
  cmsDoTransform(back.get(), in_lut.data(), result.data.data(), static_cast<cmsUInt32Number>(count));
  for (float& v : result.data) v = clamp01(v);
  for (int c = 0; c < 3; ++c) {
    // The new lattice was laid out over 0..1, so the old domain no longer describes its inputs.
    result.domain_min[c] = 0.0f;
    result.domain_max[c] = 1.0f;
  }
  // An unusable result is dropped, and out keeps the copy made at the start.
  if (lut_is_usable(result)) *out = std::move(result);
  return true;
}

// Bakes first followed by second into one table. It takes its input domain from first, because
// that is what callers feed in, and the larger of the two sizes, so 17 and 33 give 33.
bool chain_luts(const Lut3D& first, const Lut3D& second, Lut3D* out, std::string* error) {
  if (!lut_is_usable(first) || !lut_is_usable(second)) {
    set_error(error, "The lookup tables cannot be chained.");
    return false;
  }
  out->reset();
  const std::uint32_t n = std::max(first.size, second.size);
  out->size = n;
  out->title = second.title.empty() ? first.title : second.title;
  for (int c = 0; c < 3; ++c) {
    out->domain_min[c] = first.domain_min[c];
    out->domain_max[c] = first.domain_max[c];
  }
  out->data.resize(static_cast<std::size_t>(n) * n * n * 3);
  std::size_t i = 0;
  for (std::uint32_t b = 0; b < n; ++b) {
    for (std::uint32_t g = 0; g < n; ++g) {
      for (std::uint32_t r = 0; r < n; ++r) {
        const std::uint32_t at[3] = {r, g, b};
        float in[3];
        for (int c = 0; c < 3; ++c) {
          // Lattice positions are spread over first's domain. With domain 0..2 and size 33, index
          // 16 gives 2 * 16 / 32 = 1.
          in[c] = first.domain_min[c] + (first.domain_max[c] - first.domain_min[c]) *
                                            static_cast<float>(at[c]) / static_cast<float>(n - 1);
        }
        const auto mid = sample_lut(first, in);
        // The output of first is read against second's own domain, and values outside it are held
        // at the ends.
        const auto res = sample_lut(second, mid.data());
        for (int c = 0; c < 3; ++c) out->data[i++] = clamp01(res[c]);
      }
    }
  }
  if (!lut_is_usable(*out)) {
    set_error(error, "The chained lookup table is unusable.");
    return false;
  }
  return true;
}

namespace {

void put_u16(std::vector<std::uint8_t>* v, std::uint16_t x) { platform::append_uint(v, x, 2, true); }
// Stores the bit pattern, so a float survives packing and unpacking exactly. The final flag must
// match the one in get_u16 and get_f32.
void put_f32(std::vector<std::uint8_t>* v, float f) {
  platform::append_uint(v, std::bit_cast<std::uint32_t>(f), 4, true);
}
std::uint16_t get_u16(const std::uint8_t* p) { return platform::load_u16(p, true); }
float get_f32(const std::uint8_t* p) { return std::bit_cast<float>(platform::load_u32(p, true)); }

// Tag 4, the value 1 in 2, size 2, domain minimum 12, domain maximum 12, title length 2 and a zero
// field 2, making 36 bytes. The title and then the table follow.
constexpr std::size_t kClutHeader = 36;

}  // namespace

// Returns an empty block for an unusable table. The field order must stay in step with the fixed
// offsets in lut_from_color_lookup_params.
std::vector<std::uint8_t> color_lookup_params_from_lut(const Lut3D& lut) {
  std::vector<std::uint8_t> block;
  if (!lut_is_usable(lut)) return block;
  // Counts bytes, not characters, so a longer title is cut at 255 bytes.
  const std::size_t title_length = std::min<std::size_t>(lut.title.size(), 255);
  block.reserve(kClutHeader + title_length + lut.data.size() * 4);
  block.insert(block.end(), {'C', 'L', 'U', 'T'});
  put_u16(&block, 1);
  put_u16(&block, static_cast<std::uint16_t>(lut.size));
  for (float f : lut.domain_min) put_f32(&block, f);
  for (float f : lut.domain_max) put_f32(&block, f);
  put_u16(&block, static_cast<std::uint16_t>(title_length));
  put_u16(&block, 0);
  block.insert(block.end(), lut.title.begin(), lut.title.begin() + title_length);
  for (float f : lut.data) put_f32(&block, f);
  return block;
}

bool lut_from_color_lookup_params(const std::uint8_t* bytes, std::size_t length, Lut3D* out) {
  if (!bytes || length < kClutHeader || std::memcmp(bytes, "CLUT", 4) != 0) return false;
  if (get_u16(bytes + 4) != 1) return false;
  const std::uint32_t n = get_u16(bytes + 6);
  if (n < kLutMinSize || n > kLutMaxSize) return false;
  const std::size_t title_length = get_u16(bytes + 32);
  const std::size_t floats = static_cast<std::size_t>(n) * n * n * 3;
  // Checked before out is touched or the payload read. Size 2 with no title needs 36 + 24 * 4 =
  // 132 bytes; extra bytes at the end are accepted.
  if (length < kClutHeader + title_length + floats * 4) return false;
  out->reset();
  out->size = n;
  for (int c = 0; c < 3; ++c) {
    out->domain_min[c] = get_f32(bytes + 8 + 4 * c);
    out->domain_max[c] = get_f32(bytes + 20 + 4 * c);
  }
  out->title.assign(reinterpret_cast<const char*>(bytes + kClutHeader), title_length);
  out->data.resize(floats);
  const std::uint8_t* p = bytes + kClutHeader + title_length;
  for (std::size_t i = 0; i < floats; ++i) out->data[i] = get_f32(p + 4 * i);
  return lut_is_usable(*out);
}

namespace {

// Applies a lattice to the straight colour of premultiplied pixels.
class LatticeFilter final : public ColorFilter {
 public:
  // Keeps its own copy of the table, so the filter does not depend on the caller's. The domain
  // must have width on each axis, because its reciprocal is taken here once instead of per pixel.
  explicit LatticeFilter(const Lut3D& lut) : lut_(lut) {
    for (int c = 0; c < 3; ++c) {
      dmin_[c] = lut.domain_min[c];
      dinv_[c] = 1.0f / (lut.domain_max[c] - lut.domain_min[c]);
    }
  }

  void filter_rgba(float* px, int count) const override {
    const float n1 = static_cast<float>(lut_.size - 1);
    const float top = static_cast<float>(lut_.size >= 2 ? lut_.size - 2 : 0);
    for (int i = 0; i < count; ++i, px += 4) {
      const float a = px[3];
      // Also true for NaN alpha. Such pixels become transparent black, which avoids dividing by
      // zero below.
      if (!(a > 0.0f)) {
        px[0] = px[1] = px[2] = px[3] = 0.0f;
        continue;
      }
      Axis axes[3];
      for (int c = 0; c < 3; ++c) {
        const float coord = clamp01((px[c] / a - dmin_[c]) * dinv_[c]) * n1;
        // Capping the base at size - 2 means i0 + 1 is a valid index at the upper edge. With size
        // 33, an input of 1 gives base 31 and fraction 1, which reads point 32.
        const float base = std::min(std::floor(coord), top);
        const auto i0 = static_cast<std::uint32_t>(base);
        axes[c] = {i0, i0 + 1, clamp01(coord - base)};
      }
      const auto v = trilinear(lut_, axes[0], axes[1], axes[2]);
      // Multiplies alpha back in and leaves alpha itself alone. A stored 0.25 at alpha 0.5 is
      // looked up as 0.5; a result of 0.8 is written as 0.4.
      for (int c = 0; c < 3; ++c) px[c] = clamp01(v[c]) * a;
    }
  }

  const Lut3D& lut() const { return lut_; }

 private:
  Lut3D lut_;
  float dmin_[3], dinv_[3];
};

struct LookFilterCache {
  std::mutex mutex;
  std::vector<std::shared_ptr<const LatticeFilter>> entries;  // oldest first
};

LookFilterCache& look_filter_cache() {
  static LookFilterCache cache;
  return cache;
}

// Compares what affects filtering and ignores the title, so tables differing only in title share a
// filter. Domains are compared by bits, which tells 0 from -0, while the data uses ordinary float
// equality.
bool same_table(const Lut3D& a, const Lut3D& b) {
  if (a.size != b.size) return false;
  for (int c = 0; c < 3; ++c) {
    if (std::bit_cast<std::uint32_t>(a.domain_min[c]) !=
            std::bit_cast<std::uint32_t>(b.domain_min[c]) ||
        std::bit_cast<std::uint32_t>(a.domain_max[c]) !=
            std::bit_cast<std::uint32_t>(b.domain_max[c])) {
      return false;
    }
  }
  return a.data == b.data;
}

constexpr std::size_t kLookFilterCacheSize = 4;

}  // namespace

// Returns a shared filter for an equal table if one is cached, otherwise builds and stores one. An
// unusable table gives null.
ColorFilterRef lut_color_filter(const Lut3D& lut) {
  if (!lut_is_usable(lut)) return nullptr;
  LookFilterCache& cache = look_filter_cache();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (const auto& entry : cache.entries) {
      if (same_table(entry->lut(), lut)) return entry;
    }
  }
  // Built with the mutex released, so copying a large table does not hold up other callers.
  auto filter = std::make_shared<const LatticeFilter>(lut);
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Eviction follows insertion order, as a hit does not move its entry. With four tables stored, a
  // fifth pushes out the first even if it was just used; callers still holding that filter keep it
  // alive.
  if (cache.entries.size() >= kLookFilterCacheSize) cache.entries.erase(cache.entries.begin());
  cache.entries.push_back(filter);
  return filter;
}

}  // namespace photodoc
