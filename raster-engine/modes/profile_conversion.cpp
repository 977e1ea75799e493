#include "raster-engine/modes/profile_conversion.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <span>

#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-engine/colour/lcms_objects.h"

namespace photodoc::mode_ops {

namespace lcms = photodoc::color::lcms;

struct IccRowCtx {
  std::vector<std::uint8_t> source_bytes;
  std::vector<std::uint8_t> dest_bytes;
  lcms::Profile source;
  lcms::Profile dest;
  lcms::Transform transform;
  bool ready = false;
};

void free_icc_row_ctx(IccRowCtx* ctx) { delete ctx; }

namespace {

// A conversion buffer never holds more than this, whatever the image size.
constexpr std::size_t kBandBufferBytes = 8388608;
constexpr std::size_t kPreviewChunk = 4096;

std::vector<std::uint8_t> make_srgb_bytes() {
  lcms::Profile profile = lcms::make_srgb_profile();
  if (!profile) return {};
  cmsMD5computeID(profile.get());
  cmsUInt32Number length = 0;
  if (!cmsSaveProfileToMem(profile.get(), nullptr, &length) || length == 0) return {};
  std::vector<std::uint8_t> bytes(length);
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &length)) return {};
  bytes.resize(length);
  return bytes;
}

// The profile's ID, computed when its header carries none.
std::array<std::uint8_t, 16> profile_id(void* profile) {
  std::array<std::uint8_t, 16> id{};
  cmsGetHeaderProfileID(profile, id.data());
  if (std::all_of(id.begin(), id.end(), [](std::uint8_t b) { return b == 0; })) {
    cmsMD5computeID(profile);
    cmsGetHeaderProfileID(profile, id.data());
  }
  return id;
}

// A destination the three planes can be written through: RGB, and either
// a table or a matrix with curves that Little CMS can invert.
bool usable_destination(void* dest) {
  if (!lcms::is_rgb(dest)) return false;
  return cmsIsIntentSupported(dest, INTENT_PERCEPTUAL, LCMS_USED_AS_OUTPUT) ||
         cmsIsIntentSupported(dest, INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_OUTPUT);
}

// A source whose white arrives in the connection space at half scale makes
// everything land at half brightness; a matrix destination without a table
// is scaled to meet it. True when the probe could run.
bool fix_half_scale_white(void* source, void* dest) {
  lcms::Profile xyz(cmsCreateXYZProfile());
  if (!xyz) return false;
  lcms::Transform probe(
      cmsCreateTransform(source, TYPE_RGB_DBL, xyz.get(), TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
  if (!probe) return false;
  const double white[3] = {1.0, 1.0, 1.0};
  cmsCIEXYZ out{};
  cmsDoTransform(probe.get(), white, &out, 1);
  if (!(out.X < 0.75 && out.X > 0.000001)) return true;
  if (!cmsIsMatrixShaper(dest) || cmsIsTag(dest, cmsSigBToA0Tag)) return true;
  constexpr double kScale = 65535.0 / 32768.0;
  for (cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
    const auto* colorant = static_cast<const cmsCIEXYZ*>(cmsReadTag(dest, tag));
    if (colorant == nullptr) continue;
    cmsCIEXYZ scaled = {colorant->X / kScale, colorant->Y / kScale, colorant->Z / kScale};
    cmsWriteTag(dest, tag, &scaled);
  }
  return true;
}

struct Profiles {
  lcms::Profile source;
  lcms::Profile dest;
  bool same = false;
};

// Parses and checks both profiles; the sentences are those of a failed
// convert_profile.
bool open_profiles(const std::vector<std::uint8_t>& source_icc, const std::vector<std::uint8_t>& dest_icc,
                   Profiles& out, std::string* error) {
  if (dest_icc.empty()) return platform::refuse(error, "No destination profile.");
  const std::vector<std::uint8_t>& source_bytes = source_icc.empty() ? srgb_profile_bytes() : source_icc;
  out.source = lcms::open_profile(source_bytes);
  if (!out.source) return platform::refuse(error, "The source profile could not be read.");
  out.dest = lcms::open_profile(dest_icc);
  if (!out.dest) return platform::refuse(error, "The destination profile could not be read.");
  if (!usable_destination(out.dest.get()))
    return platform::refuse(error, "The destination profile cannot be used as a conversion target.");
  out.same = source_bytes == dest_icc || profile_id(out.source.get()) == profile_id(out.dest.get());
  return true;
}

// Rows per band: bounded by the buffer, and small enough that every worker
// gets several bands.
int band_rows(std::int32_t rows, std::int32_t cols, std::size_t bytes_per_pixel) {
  const std::size_t by_buffer = std::max<std::size_t>(1, kBandBufferBytes / (bytes_per_pixel * cols));
  const int workers = std::max(1, platform::worker_count());
  const std::size_t by_workers = std::max<std::size_t>(1, (static_cast<std::size_t>(rows) + 4 * workers - 1) / (4 * workers));
  return static_cast<int>(std::min({static_cast<std::size_t>(rows), by_buffer, by_workers}));
}

// Runs the transform over every band of `rows`; `interleave(row, buf)` and
// `split(row, buf)` move one row between the planes and the buffer.
template <typename Sample, typename Interleave, typename Split>
bool run_bands(void* transform, std::int32_t rows, std::int32_t cols, Interleave interleave, Split split) {
  const int length = band_rows(rows, cols, 3 * sizeof(Sample));
  const platform::BandPlan plan = platform::bands_of_length(rows, length);
  std::atomic<bool> failed{false};
  const std::size_t row_samples = static_cast<std::size_t>(cols) * 3;
  platform::parallel_bands(rows, plan, [&](int first, int last) {
    if (failed.load(std::memory_order_relaxed)) return;
    const std::size_t samples = row_samples * static_cast<std::size_t>(last - first);
    std::unique_ptr<Sample[]> buffer(new (std::nothrow) Sample[samples]);
    if (!buffer) {
      failed = true;
      return;
    }
    for (int r = first; r < last; ++r) interleave(r, buffer.get() + row_samples * (r - first));
    lcms::run(transform, buffer.get(), buffer.get(), static_cast<std::uint32_t>(samples / 3));
    for (int r = first; r < last; ++r) split(r, buffer.get() + row_samples * (r - first));
  });
  return !failed.load();
}

bool convert_8bit(PixelLayer& layer, void* transform, std::string* error) {
  const std::int32_t rows = layer.planes[0].rows, cols = layer.planes[0].cols;
  std::array<Plane8, 3> next;
  for (int k = 0; k < 3; ++k) {
    next[k] = Plane8::allocate_unwritten(rows, cols, layer.planes[k].channels);
    if (!next[k].has_data()) return platform::refuse(error, "Not enough memory to convert the layer's colours.");
  }
  const Plane8* src[3] = {&layer.planes[0], &layer.planes[1], &layer.planes[2]};
  const bool done = run_bands<std::uint8_t>(
      transform, rows, cols,
      [&](int r, std::uint8_t* buf) {
        const std::uint8_t *pr = src[0]->row(r), *pg = src[1]->row(r), *pb = src[2]->row(r);
        for (std::int32_t c = 0; c < cols; ++c) {
          buf[3 * c] = pr[c];
          buf[3 * c + 1] = pg[c];
          buf[3 * c + 2] = pb[c];
        }
      },
      [&](int r, const std::uint8_t* buf) {
        std::uint8_t *pr = next[0].row_to_write(r), *pg = next[1].row_to_write(r), *pb = next[2].row_to_write(r);
        for (std::int32_t c = 0; c < cols; ++c) {
          pr[c] = buf[3 * c];
          pg[c] = buf[3 * c + 1];
          pb[c] = buf[3 * c + 2];
        }
      });
  if (!done) return platform::refuse(error, "Not enough memory to convert the layer's colours.");
  for (int k = 0; k < 3; ++k) layer.planes[k] = std::move(next[k]);
  return true;
}

bool convert_16bit(PixelLayer& layer, void* transform, std::string* error) {
  const std::int32_t rows = layer.planes[0].rows, cols = layer.planes[0].cols;
  for (int k = 0; k < 3; ++k)
    if (!layer.deep_planes[k].has_data() || layer.deep_planes[k].rows != rows || layer.deep_planes[k].cols != cols)
      return platform::refuse(error, "The layer's 16-bit planes do not mirror its 8-bit ones.");
  std::array<Plane16, 3> next;
  for (int k = 0; k < 3; ++k) {
    next[k] = Plane16::allocate(rows, cols);
    if (!next[k].has_data()) return platform::refuse(error, "Not enough memory to convert the layer's colours.");
  }
  const Plane16* src[3] = {&layer.deep_planes[0], &layer.deep_planes[1], &layer.deep_planes[2]};
  const bool done = run_bands<std::uint16_t>(
      transform, rows, cols,
      [&](int r, std::uint16_t* buf) {
        const std::uint16_t *pr = src[0]->row(r), *pg = src[1]->row(r), *pb = src[2]->row(r);
        for (std::int32_t c = 0; c < cols; ++c) {
          buf[3 * c] = pr[c];
          buf[3 * c + 1] = pg[c];
          buf[3 * c + 2] = pb[c];
        }
      },
      [&](int r, const std::uint16_t* buf) {
        std::uint16_t *pr = next[0].row(r), *pg = next[1].row(r), *pb = next[2].row(r);
        for (std::int32_t c = 0; c < cols; ++c) {
          pr[c] = buf[3 * c];
          pg[c] = buf[3 * c + 1];
          pb[c] = buf[3 * c + 2];
        }
      });
  if (!done) return platform::refuse(error, "Not enough memory to convert the layer's colours.");
  for (int k = 0; k < 3; ++k) layer.deep_planes[k] = std::move(next[k]);
  layer.proxy_from_deep(IRect{0, 0, rows, cols});
  return true;
}

}  // namespace

const std::vector<std::uint8_t>& srgb_profile_bytes() {
  static const std::vector<std::uint8_t> bytes = make_srgb_bytes();
  return bytes;
}

bool convert_profile(PixelLayer& layer, const std::vector<std::uint8_t>& source_icc,
                     const std::vector<std::uint8_t>& dest_icc, std::string* error) {
  if (layer.planes.size() < 3 || !layer.planes[0].has_data() || layer.planes[0].rows <= 0 ||
      layer.planes[0].cols <= 0)
    return true;
  const std::int32_t rows = layer.planes[0].rows, cols = layer.planes[0].cols;
  for (int k = 1; k < 3; ++k)
    if (!layer.planes[k].has_data() || layer.planes[k].rows != rows || layer.planes[k].cols != cols)
      return platform::refuse(error, "The layer's colour planes have inconsistent sizes.");
  Profiles profiles;
  if (!open_profiles(source_icc, dest_icc, profiles, error)) return false;
  if (profiles.same) return true;
  fix_half_scale_white(profiles.source.get(), profiles.dest.get());
  const bool deep = layer.deep_planes_consistent();
  const std::uint32_t format = deep ? TYPE_RGB_16 : TYPE_RGB_8;
  lcms::Transform transform = lcms::make_transform(profiles.source.get(), format, profiles.dest.get(), format);
  if (!transform) return platform::refuse(error, "The colour conversion failed (Little CMS).");
  return deep ? convert_16bit(layer, transform.get(), error) : convert_8bit(layer, transform.get(), error);
}

IccRowCtxPtr icc_preview_ctx(const std::vector<std::uint8_t>& source_icc, const std::vector<std::uint8_t>& dest_icc) {
  Profiles profiles;
  if (!open_profiles(source_icc, dest_icc, profiles, nullptr)) return nullptr;
  fix_half_scale_white(profiles.source.get(), profiles.dest.get());
  IccRowCtxPtr ctx(new (std::nothrow) IccRowCtx);
  if (!ctx) return nullptr;
  ctx->source_bytes = source_icc;
  ctx->dest_bytes = dest_icc;
  ctx->transform = lcms::make_transform(profiles.source.get(), TYPE_RGB_8, profiles.dest.get(), TYPE_RGB_8);
  if (!ctx->transform) return nullptr;
  ctx->source = std::move(profiles.source);
  ctx->dest = std::move(profiles.dest);
  ctx->ready = true;
  return ctx;
}

bool icc_preview_row(const IccRowCtx* ctx, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t count) {
  if (ctx == nullptr || !ctx->ready) return false;
  if (count == 0) return true;
  if (r == nullptr || g == nullptr || b == nullptr) return false;
  std::uint8_t buffer[kPreviewChunk * 3];
  for (std::size_t start = 0; start < count; start += kPreviewChunk) {
    const std::size_t n = std::min(kPreviewChunk, count - start);
    for (std::size_t i = 0; i < n; ++i) {
      buffer[3 * i] = r[start + i];
      buffer[3 * i + 1] = g[start + i];
      buffer[3 * i + 2] = b[start + i];
    }
    lcms::run(ctx->transform.get(), buffer, buffer, static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
      r[start + i] = buffer[3 * i];
      g[start + i] = buffer[3 * i + 1];
      b[start + i] = buffer[3 * i + 2];
    }
  }
  return true;
}

}  // namespace photodoc::mode_ops
