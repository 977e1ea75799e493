/*
 * Converts CMYK planes and single colours to RGB, for the built-in press description or for a
 * profile embedded in a document. Rows take one of three routes: a Little CMS transform,
 * interpolation in a table with 17 nodes per ink, or a plain copy of the first three planes when
 * neither can be had. Transforms and tables are made on first use behind once flags in the shared
 * core, which lets const methods fill them while several threads use one profile. Documents get
 * their profile through a small locked cache that falls back to the built-in one.
 */
#include "raster-colour/cmyk_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <utility>

#include "raster-colour/builtin_cmyk_profile.h"
#include "raster-colour/cmyk_profile_core.h"
#include "raster-colour/colour_arithmetic.h"

namespace photodoc::color {

namespace {

// Bounds the stack use of exact_row: at 16 bits the two buffers take 16 KB and 12 KB.
constexpr int kChunkPixels = 2048;
constexpr std::size_t kProfileCacheSize = 4;
constexpr char kEmbeddedName[] = "Embedded CMYK profile";

// 16-bit linear light to 8-bit and 16-bit sRGB, and the plain 16-to-8 scale.
struct OutputTables {
  std::vector<std::uint8_t> srgb8;
  std::vector<std::uint16_t> srgb16;
  std::vector<std::uint8_t> scale8;
};

// Filled on the first call and then shared; initialisation of a function's static is thread-safe.
const OutputTables& output_tables() {
  static const OutputTables tables = [] {
    OutputTables t;
    t.srgb8.resize(65536);
    t.srgb16.resize(65536);
    t.scale8.resize(65536);
    for (int i = 0; i < 65536; ++i) {
      double e = srgb_encode(i / 65535.0);
      t.srgb8[i] = static_cast<std::uint8_t>(std::floor(e * 255.0 + 0.5));
      t.srgb16[i] = static_cast<std::uint16_t>(std::floor(e * 65535.0 + 0.5));
      // Divides by 257 with rounding, since 65535 is 255 times 257: 128 gives 0, 129 gives 1.
      t.scale8[i] = static_cast<std::uint8_t>((i + 128) / 257);
    }
    return t;
  }();
  return tables;
}

// Profiles of recently seen embedded bytes, most recent first. A failed
// parse is remembered as the built-in profile.
struct ProfileCache {
  std::mutex mutex;
  std::list<std::pair<std::vector<std::uint8_t>, std::shared_ptr<const CmykProfile>>> entries;
};

ProfileCache& profile_cache() {
  static ProfileCache cache;
  return cache;
}

std::shared_ptr<const CmykProfile> shared_builtin() {
  // The aliasing constructor with an empty owner gives a pointer that counts no references and
  // deletes nothing, as the built-in profile lives until the process ends.
  return std::shared_ptr<const CmykProfile>(std::shared_ptr<void>(), builtin_cmyk_profile());
}

bool table_available(CmykProfileCore& core) {
  // Concurrent callers wait here until the table is ready. If no transform can be made, the table
  // stays empty and the attempt is not repeated.
  std::call_once(core.table_once, [&core] {
    lcms::Profile srgb = lcms::make_srgb_profile();
    lcms::Transform transform = lcms::make_transform(core.parsed.get(), TYPE_CMYK_FLT, srgb.get(), TYPE_RGB_16);
    if (!transform) return;
    std::vector<float> grid(static_cast<std::size_t>(kCmykTableNodes) * 4);
    std::size_t at = 0;
    for (int c = 0; c < kCmykTableSide; ++c)
      for (int m = 0; m < kCmykTableSide; ++m)
        for (int y = 0; y < kCmykTableSide; ++y)
          for (int k = 0; k < kCmykTableSide; ++k)
            for (int v : {c, m, y, k}) grid[at++] = static_cast<float>((1.0 - v / 16.0) * 100.0);  // ink in percent
    std::vector<std::uint16_t> table(static_cast<std::size_t>(kCmykTableNodes) * 3 + 1, 0);
    lcms::run(transform.get(), grid.data(), table.data(), kCmykTableNodes);
    core.table = std::move(table);
    // The transform's output is already sRGB encoded, so table_row must not encode it again.
    core.table_linear_light = false;
    // The grid is evenly spaced in ink, so the index must not add a dot gain of its own.
    build_cmyk_index_tables(&core, 0.0);
  });
  return !core.table.empty();
}

// Interpolates one pixel in a 4-D simplex of the table.
template <typename Sample>
void table_pixel(const CmykProfileCore& core, const CmykIndexEntry* index, Sample c, Sample m, Sample y, Sample k,
                 int out[3]) {
  // Steps in samples from one node to the next along C, M, Y and K: 14739, 867, 51 and 3.
  static constexpr int kStride[4] = {17 * 17 * 17 * 3, 17 * 17 * 3, 17 * 3, 3};
  const CmykIndexEntry e[4] = {index[c], index[m], index[y], index[k]};
  int base = 0;
  for (int a = 0; a < 4; ++a) base += kStride[a] * e[a].cell;
  // Axes by falling weight, ties in axis order: each axis's rank counted
  // without branches, which noisy pixels would mispredict.
  int order[4];
  for (int a = 0; a < 4; ++a) {
    int rank = 0;
    for (int b = 0; b < 4; ++b)
      rank += static_cast<int>(e[b].weight > e[a].weight) + static_cast<int>(b < a && e[b].weight == e[a].weight);
    order[rank] = a;
  }
  int node[5];
  node[0] = base;
  // Walks from the cell's lowest corner to its opposite one, an axis at a time, which gives the
  // five corners of the simplex holding the pixel.
  for (int a = 0; a < 4; ++a) node[a + 1] = node[a] + kStride[order[a]];
  const std::uint16_t* t = core.table.data();
  for (int ch = 0; ch < 3; ++ch) {
    // Weights are in 4096ths, and 2048 adds the half that makes the final shift round. Because the
    // weights fall along the walk, the running sum stays a weighted mean of table values, at most
    // 65535 times 4096, which fits an int.
    int acc = t[node[0] + ch] * 4096 + 2048;
    for (int a = 0; a < 4; ++a) acc += (t[node[a + 1] + ch] - t[node[a] + ch]) * e[order[a]].weight;
    out[ch] = std::clamp(acc >> 12, 0, 65535);
  }
}

template <typename Sample>
void table_row(const CmykProfileCore& core, const Sample* c, const Sample* m, const Sample* y, const Sample* k,
               Sample* r, Sample* g, Sample* b, int n) {
  constexpr bool kByte = sizeof(Sample) == 1;
  const CmykIndexEntry* index = kByte ? core.index8 : core.index16.data();
  const OutputTables& tables = output_tables();
  auto output = [&](int v) -> Sample {
    if (core.table_linear_light) return kByte ? tables.srgb8[v] : static_cast<Sample>(tables.srgb16[v]);
    return kByte ? tables.scale8[v] : static_cast<Sample>(v);
  };
  for (int i = 0; i < n; ++i) {
    // Runs of one colour reuse the last result. The previous inputs are read after the previous
    // outputs were written, so the output planes must not be the input planes.
    if (i > 0 && c[i] == c[i - 1] && m[i] == m[i - 1] && y[i] == y[i - 1] && k[i] == k[i - 1]) {
      r[i] = r[i - 1];
      g[i] = g[i - 1];
      b[i] = b[i - 1];
      continue;
    }
    int v[3];
    table_pixel(core, index, c[i], m[i], y[i], k[i], v);
    r[i] = output(v[0]);
    g[i] = output(v[1]);
    b[i] = output(v[2]);
  }
}

template <typename Sample>
void copy_row(const Sample* c, const Sample* m, const Sample* y, Sample* r, Sample* g, Sample* b, int n) {
  // Inverted ink runs the same way as RGB, with 255 as no ink and as full light, so the planes
  // serve as a rough picture. K is left out.
  std::copy(c, c + n, r);
  std::copy(m, m + n, g);
  std::copy(y, y + n, b);
}

// Through the library, in chunks on the stack; a chunk the library cannot
// convert keeps the plane values.
template <typename Sample>
void exact_row(void* transform, const Sample* c, const Sample* m, const Sample* y, const Sample* k, Sample* r,
               Sample* g, Sample* b, int n) {
  if (transform == nullptr) {
    copy_row(c, m, y, r, g, b, n);
    return;
  }
  Sample in[kChunkPixels * 4];
  Sample out[kChunkPixels * 3];
  // 5000 pixels go as 2048, 2048 and 904.
  for (int start = 0; start < n; start += kChunkPixels) {
    int count = std::min(kChunkPixels, n - start);
    for (int i = 0; i < count; ++i) {
      in[4 * i + 0] = c[start + i];
      in[4 * i + 1] = m[start + i];
      in[4 * i + 2] = y[start + i];
      in[4 * i + 3] = k[start + i];
    }
    lcms::run(transform, in, out, static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) {
      r[start + i] = out[3 * i + 0];
      g[start + i] = out[3 * i + 1];
      b[start + i] = out[3 * i + 2];
    }
  }
}

// The embedded kind's transform to sRGB, made once; CMYK planes store ink
// inverted, which Little CMS calls the reversed flavour.
void* exact_transform(CmykProfileCore& core, bool sixteen) {
  // Each depth has its own flag and slot, so using one does not build the other. A transform that
  // could not be made stays null, and exact_row then copies the planes.
  std::once_flag& once = sixteen ? core.exact16_once : core.exact8_once;
  lcms::Transform& transform = sixteen ? core.exact16 : core.exact8;
  std::call_once(once, [&] {
    lcms::Profile srgb = lcms::make_srgb_profile();
    transform = sixteen ? lcms::make_transform(core.parsed.get(), TYPE_CMYK_16_REV, srgb.get(), TYPE_RGB_16)
                        : lcms::make_transform(core.parsed.get(), TYPE_CMYK_8_REV, srgb.get(), TYPE_RGB_8);
  });
  return transform.get();
}

bool any_null(std::initializer_list<const void*> pointers) {
  return std::any_of(pointers.begin(), pointers.end(), [](const void* p) { return p == nullptr; });
}

}  // namespace

// Turns each possible plane value into a table cell and a weight towards the next node, so that
// row conversion needs no floating point. With a dot gain, the ink first passes through the gain
// curve, and the position is then taken from printed ink. Without one, 8-bit value 100 lies at
// 6.2745, which gives cell 6 and weight 1124.
void build_cmyk_index_tables(CmykProfileCore* core, double dot_gain) {
  auto entry = [dot_gain](double ink) {
    if (dot_gain > 0.0) ink = dot_gain_forward(ink, dot_gain);
    double p = std::clamp((1.0 - ink) * 16.0, 0.0, 16.0);
    int q = static_cast<int>(std::floor(p));
    CmykIndexEntry e;
    // Position 16, no ink, becomes cell 15 with the full weight 4096, so the upper neighbour stays
    // inside the table.
    e.cell = std::min(q, 15);
    e.weight = q < 16 ? static_cast<std::int32_t>(std::floor((p - q) * 4096.0 + 0.5)) : 4096;
    return e;
  };
  for (int v = 0; v < 256; ++v) core->index8[v] = entry(1.0 - v / 255.0);
  core->index16.resize(65536);
  for (int v = 0; v < 65536; ++v) core->index16[v] = entry(1.0 - v / 65535.0);
}

void press_inks_to_linear_rgb(const PressModel& model, const double cmyk[4], double rgb[3]) {
  double printed[4];
  for (int i = 0; i < 4; ++i) {
    // Written so that NaN fails the first comparison and counts as no ink.
    double ink = cmyk[i] > 0.0 ? (cmyk[i] < 1.0 ? cmyk[i] : 1.0) : 0.0;
    printed[i] = dot_gain_forward(ink, model.dot_gain);
  }
  press_forward(model, printed, rgb);
}

CmykProfile::CmykProfile(Kind kind, std::string name, std::vector<std::uint8_t> icc)
    : kind_(kind), name_(std::move(name)), icc_(std::move(icc)), core_(std::make_unique<CmykProfileCore>()) {}

CmykProfile::~CmykProfile() = default;

std::unique_ptr<CmykProfile> parse_embedded_cmyk_profile(const std::vector<std::uint8_t>& icc) {
  // The constructor is private, so make_unique could not call it from here.
  std::unique_ptr<CmykProfile> profile(new CmykProfile(CmykProfile::kEmbedded, kEmbeddedName, icc));
  CmykProfileCore& core = *profile->core_;
  // The profile is opened from the core's own copy of the bytes, not from the caller's vector.
  core.icc_copy = icc;
  core.parsed = lcms::open_profile(core.icc_copy);
  // Null tells for_document to use the built-in profile instead.
  if (!lcms::is_cmyk(core.parsed.get()) || !lcms::has_device_to_pcs_table(core.parsed.get())) return nullptr;
  return profile;
}

std::shared_ptr<const CmykProfile> CmykProfile::for_document(const std::vector<std::uint8_t>& icc) {
  // Answered before the lock, so these bytes take up no cache entry.
  if (icc.empty() || is_builtin_profile(icc)) return shared_builtin();

  ProfileCache& cache = profile_cache();
  // Held during parsing too, so threads that ask for the same new bytes parse them once, while
  // other lookups wait.
  std::lock_guard lock(cache.mutex);
  for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
    if (it->first == icc) {
      // Splicing relinks the node without copying, and the iterator stays valid for the return
      // below.
      cache.entries.splice(cache.entries.begin(), cache.entries, it);
      return it->second;
    }
  }
  std::shared_ptr<const CmykProfile> parsed = parse_embedded_cmyk_profile(icc);
  std::shared_ptr<const CmykProfile> result = parsed ? parsed : shared_builtin();
  cache.entries.emplace_front(icc, result);
  // Eviction drops the cache's reference alone; a document that still holds the profile keeps it
  // alive.
  if (cache.entries.size() > kProfileCacheSize) cache.entries.pop_back();
  return result;
}

void CmykProfile::to_rgb_row_u8(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y,
                                const std::uint8_t* k, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                                int n) const {
  if (n < 1 || any_null({c, m, y, k, r, g, b})) return;
  // The built-in kind has no library route here and shares the table with the fast method.
  if (kind_ != kEmbedded) {
    to_rgb_row_u8_fast(c, m, y, k, r, g, b, n);
    return;
  }
  exact_row(exact_transform(*core_, false), c, m, y, k, r, g, b, n);
}

void CmykProfile::to_rgb_row_u8_fast(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y,
                                     const std::uint8_t* k, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                                     int n) const {
  if (n < 1 || any_null({c, m, y, k, r, g, b})) return;
  // The table comes first for both kinds. Without one, an embedded profile goes through the
  // library and the built-in kind copies the planes.
  if (table_available(*core_)) table_row(*core_, c, m, y, k, r, g, b, n);
  else if (kind_ == kEmbedded) exact_row(exact_transform(*core_, false), c, m, y, k, r, g, b, n);
  else copy_row(c, m, y, r, g, b, n);
}

void CmykProfile::to_rgb_row_u16(const std::uint16_t* c, const std::uint16_t* m, const std::uint16_t* y,
                                 const std::uint16_t* k, std::uint16_t* r, std::uint16_t* g, std::uint16_t* b,
                                 int n) const {
  if (n < 1 || any_null({c, m, y, k, r, g, b})) return;
  // Embedded profiles go straight to the library at this depth; the table serves the built-in
  // kind.
  if (kind_ == kEmbedded) exact_row(exact_transform(*core_, true), c, m, y, k, r, g, b, n);
  else if (table_available(*core_)) table_row(*core_, c, m, y, k, r, g, b, n);
  else copy_row(c, m, y, r, g, b, n);
}

bool CmykProfile::to_linear_rgb(const double cmyk[4], double rgb[3]) const {
  if (kind_ != kEmbedded) {
    // Evaluates the press model directly, without the rounding and interpolation of the table.
    press_inks_to_linear_rgb(core_->press_model, cmyk, rgb);
    return true;
  }
  auto& core = *core_;
  std::call_once(core.linear_once, [&core] {
    lcms::Profile linear = lcms::make_linear_srgb_profile();
    core.linear = lcms::make_transform(core.parsed.get(), TYPE_CMYK_DBL, linear.get(), TYPE_RGB_DBL);
  });
  if (!core.linear) {
    std::fill(rgb, rgb + 3, 0.0);
    return false;
  }
  double ink[4];
  // Little CMS takes floating-point CMYK as percentages of ink, so full ink 1.0 becomes 100.
  // Unlike the planes, these values are not inverted.
  for (int i = 0; i < 4; ++i) ink[i] = (cmyk[i] > 0.0 ? (cmyk[i] < 1.0 ? cmyk[i] : 1.0) : 0.0) * 100.0;
  lcms::run(core.linear.get(), ink, rgb, 1);
  return true;
}

const PressModel* CmykProfile::press_model() const { return kind_ == kBuiltin ? &core_->press_model : nullptr; }

void cmyk_to_rgb_row_u8(const std::uint8_t* c, const std::uint8_t* m, const std::uint8_t* y, const std::uint8_t* k,
                        std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, int n, const CmykProfile* profile) {
  if (profile == nullptr) profile = builtin_cmyk_profile();
  profile->to_rgb_row_u8(c, m, y, k, r, g, b, n);
}

}  // namespace photodoc::color
