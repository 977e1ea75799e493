/*
 * Converts RGB pixels between ICC profiles with Little CMS, for a whole layer or for preview rows.
 * Both ways open and check the profiles, adjust the destination for a half-scale source white, and
 * only then make the transform. Planar samples are interleaved into a buffer, transformed there
 * and spread back to the planes. The layer path takes all its buffers before it writes a pixel and
 * works in parallel bands, while the preview path uses a small stack buffer for each call.
 */
#include "raster-engine/modes/profile_conversion.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <new>

#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-colour/lcms_objects.h"

namespace photodoc::mode_ops {

namespace lcms = photodoc::color::lcms;

// What one preview keeps alive between rows. Members are destroyed in reverse order, so the
// transform goes before the two profiles.
struct IccRowCtx {
  std::vector<std::uint8_t> source_bytes;
  std::vector<std::uint8_t> dest_bytes;
  lcms::Profile source;
  lcms::Profile dest;
  lcms::Transform transform;
  bool ready = false;
};

// Defined here because the struct is complete here; the header's deleter sees just a declaration.
void free_icc_row_ctx(IccRowCtx* ctx) { delete ctx; }

namespace {

// Pixels per preview chunk: the chunk's buffer lives on the stack.
constexpr std::size_t kPreviewChunk = 4096;

std::vector<std::uint8_t> make_srgb_bytes() {
  lcms::Profile profile = lcms::make_srgb_profile();
  if (!profile) return {};
  // Stores the ID in the header before saving, so the saved bytes carry it for later comparisons.
  cmsMD5computeID(profile.get());
  cmsUInt32Number length = 0;
  // The first save, without a buffer, yields the size and the second writes the bytes. A failure
  // of either gives an empty vector.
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
  // White normally has X near 0.96 in the D50 connection space, so a half-scale one gives about
  // 0.48 and falls below 0.75. The lower limit leaves out a probe that returned practically black.
  if (!(out.X < 0.75 && out.X > 0.000001)) return true;
  if (!cmsIsMatrixShaper(dest) || cmsIsTag(dest, cmsSigBToA0Tag)) return true;
  // Dividing the destination's colorants by nearly 2, for instance 0.436 to 0.218, makes its
  // inverted matrix give back full brightness for half-scale input. This edits the opened profile
  // in memory, so it has to come before the transform is made.
  constexpr double kScale = 65535.0 / 32768.0;
  for (cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
    const auto* colorant = static_cast<const cmsCIEXYZ*>(cmsReadTag(dest, tag));
    if (colorant == nullptr) continue;
    // The tag read belongs to the profile, so the scaled values go into a separate struct before
    // the tag is replaced.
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
  // Unlike an empty source, an empty destination has no default.
  if (dest_icc.empty()) return platform::refuse(error, "No destination profile.");
  const std::vector<std::uint8_t>& source_bytes = source_icc.empty() ? srgb_profile_bytes() : source_icc;
  out.source = lcms::open_profile(source_bytes);
  if (!out.source) return platform::refuse(error, "The source profile could not be read.");
  out.dest = lcms::open_profile(dest_icc);
  if (!out.dest) return platform::refuse(error, "The destination profile could not be read.");
  if (!usable_destination(out.dest.get()))
    return platform::refuse(error, "The destination profile cannot be used as a conversion target.");
  // Equal bytes settle it at once; otherwise the IDs are compared, which may need an MD5 over each
  // profile.
  out.same = source_bytes == dest_icc || profile_id(out.source.get()) == profile_id(out.dest.get());
  return true;
}

// Rows are converted in place through one interleaved buffer per band, all
// of them allocated before the first row changes: once converting starts
// nothing can fail, so a refusal leaves layer and twins as they were.
constexpr std::size_t kChunkBytes = 2 << 20;
// Buffers come as 8-bit planes of this width, whose rows then lie back to
// back: through the application's plane memory, and at no cost of zeroing.
constexpr std::int32_t kBufferLane = 16384;

// The plan is stored with the blocks because conversion must split the rows exactly as allocation
// did: block i belongs to band i.
struct BandBuffers {
  platform::BandPlan plan;
  int chunk_rows = 1;
  std::vector<Plane8> blocks;
};

bool make_buffers(std::int32_t rows, std::int32_t cols, std::size_t sample_bytes, BandBuffers& out) {
  out.plan = platform::plan_bands(rows, 1, std::max(1, platform::worker_count()));
  const std::size_t row_bytes = static_cast<std::size_t>(cols) * 3 * sample_bytes;
  // As many rows as fit in 2 MiB, but at least one and no more than a band has. An 8-bit row of
  // 4000 pixels takes 12000 bytes, so a chunk is 174 rows. The division needs a width above 0,
  // which convert_profile checks first.
  out.chunk_rows = static_cast<int>(std::clamp<std::size_t>(kChunkBytes / row_bytes, 1, out.plan.band_length));
  const std::size_t bytes = row_bytes * static_cast<std::size_t>(out.chunk_rows);
  // Rounds up to whole lanes: those 174 rows take 2088000 bytes, hence 128 lanes of 16384.
  const auto lanes = static_cast<std::int32_t>((bytes + kBufferLane - 1) / kBufferLane);
  for (int i = 0; i < out.plan.bands; ++i) {
    Plane8 block = Plane8::allocate_unwritten(lanes, kBufferLane);
    // A wider stride would leave gaps between lanes, and the block could not be used as one
    // continuous buffer.
    if (!block.has_data() || block.stride != kBufferLane) return false;
    out.blocks.push_back(std::move(block));
  }
  return true;
}

// `row(k, r)` is row r of colour plane k, of `Sample`s.
template <typename Sample, typename Row>
void convert_in_place(void* transform, std::int32_t rows, std::int32_t cols, BandBuffers& buffers, Row row) {
  const std::size_t row_samples = static_cast<std::size_t>(cols) * 3;
  platform::parallel_bands(rows, buffers.plan, [&](int first, int last) {
    // A band's first row divided by the band length is its number, which picks a buffer no other
    // band uses.
    auto* buffer = reinterpret_cast<Sample*>(buffers.blocks[static_cast<std::size_t>(first / buffers.plan.band_length)].data);
    for (int top = first; top < last; top += buffers.chunk_rows) {
      // The last chunk of a band may be shorter than the buffer.
      const int count = std::min(buffers.chunk_rows, last - top);
      for (int r = 0; r < count; ++r) {
        const Sample *pr = row(0, top + r), *pg = row(1, top + r), *pb = row(2, top + r);
        Sample* out = buffer + row_samples * r;
        for (std::int32_t c = 0; c < cols; ++c) {
          out[3 * c] = pr[c];
          out[3 * c + 1] = pg[c];
          out[3 * c + 2] = pb[c];
        }
      }
      // The size passed is in pixels, not samples: columns times the rows of this chunk.
      lcms::run(transform, buffer, buffer, static_cast<std::uint32_t>(row_samples / 3 * count));
      for (int r = 0; r < count; ++r) {
        Sample *pr = row(0, top + r), *pg = row(1, top + r), *pb = row(2, top + r);
        const Sample* in = buffer + row_samples * r;
        for (std::int32_t c = 0; c < cols; ++c) {
          pr[c] = in[3 * c];
          pg[c] = in[3 * c + 1];
          pb[c] = in[3 * c + 2];
        }
      }
    }
  });
}

bool convert_8bit(PixelLayer& layer, void* transform, std::string* error) {
  const std::int32_t rows = layer.planes[0].rows, cols = layer.planes[0].cols;
  BandBuffers buffers;
  if (!make_buffers(rows, cols, 1, buffers))
    return platform::refuse(error, "Not enough memory to convert the layer's colours.");
  convert_in_place<std::uint8_t>(transform, rows, cols, buffers,
                                 [&](int k, int r) { return layer.planes[static_cast<std::size_t>(k)].row(r); });
  return true;
}

bool convert_16bit(PixelLayer& layer, void* transform, std::string* error) {
  const std::int32_t rows = layer.planes[0].rows, cols = layer.planes[0].cols;
  // The checks come before any write, since the row loop takes its dimensions from the 8-bit plane
  // and would run past a smaller twin.
  for (int k = 0; k < 3; ++k)
    if (!layer.deep_planes[k].has_data() || layer.deep_planes[k].rows != rows || layer.deep_planes[k].cols != cols)
      return platform::refuse(error, "The layer's 16-bit planes do not mirror its 8-bit ones.");
  BandBuffers buffers;
  if (!make_buffers(rows, cols, 2, buffers))
    return platform::refuse(error, "Not enough memory to convert the layer's colours.");
  convert_in_place<std::uint16_t>(transform, rows, cols, buffers,
                                  [&](int k, int r) { return layer.deep_planes[static_cast<std::size_t>(k)].row(r); });
  // The conversion wrote to the 16-bit twins alone, so the 8-bit planes must be brought into line
  // over the whole layer.
  layer.proxy_from_deep(IRect{0, 0, rows, cols});
  return true;
}

}  // namespace

std::uint32_t icc_intent_for_argument(std::int64_t argument) {
  // Indexed by the argument; Little CMS numbers the intents as ICC does.
  static constexpr std::uint32_t kIntents[] = {INTENT_PERCEPTUAL, INTENT_SATURATION, INTENT_RELATIVE_COLORIMETRIC,
                                               INTENT_ABSOLUTE_COLORIMETRIC};
  // The range test comes first, so a negative or large argument does not index the table. Argument
  // 1 gives intent 2 and argument 2 gives intent 1, so the number cannot be passed straight
  // through.
  return argument >= 0 && argument < 4 ? kIntents[argument] : INTENT_RELATIVE_COLORIMETRIC;
}

const std::vector<std::uint8_t>& srgb_profile_bytes() {
  // A function-local static is initialised once even when threads race for it. An empty result
  // from a failed creation is kept as well.
  static const std::vector<std::uint8_t> bytes = make_srgb_bytes();
  return bytes;
}

bool convert_profile(PixelLayer& layer, const std::vector<std::uint8_t>& source_icc,
                     const std::vector<std::uint8_t>& dest_icc, std::string* error,
                     std::optional<std::uint32_t> icc_intent) {
  if (layer.planes.size() < 3 || !layer.planes[0].has_data() || layer.planes[0].rows <= 0 ||
      layer.planes[0].cols <= 0)
    return true;
  const std::int32_t rows = layer.planes[0].rows, cols = layer.planes[0].cols;
  for (int k = 1; k < 3; ++k)
    if (!layer.planes[k].has_data() || layer.planes[k].rows != rows || layer.planes[k].cols != cols)
      return platform::refuse(error, "The layer's colour planes have inconsistent sizes.");
  Profiles profiles;
  if (!open_profiles(source_icc, dest_icc, profiles, error)) return false;
  // Leaves before the destination is adjusted or a sample touched, so equal profiles cause no
  // rounding.
  if (profiles.same) return true;
  // The result is not needed: when the probe cannot run, the conversion goes on with the
  // destination unscaled.
  fix_half_scale_white(profiles.source.get(), profiles.dest.get());
  const bool deep = layer.deep_planes_consistent();
  // Both formats are three interleaved channels, matching the buffer layout of convert_in_place;
  // the sample type must agree with the format chosen here.
  const std::uint32_t format = deep ? TYPE_RGB_16 : TYPE_RGB_8;
  lcms::Transform transform =
      icc_intent ? lcms::make_transform(profiles.source.get(), format, profiles.dest.get(), format, *icc_intent)
                 : lcms::make_transform(profiles.source.get(), format, profiles.dest.get(), format);
  if (!transform) return platform::refuse(error, "The colour conversion failed (Little CMS).");
  return deep ? convert_16bit(layer, transform.get(), error) : convert_8bit(layer, transform.get(), error);
}

IccRowCtxPtr icc_preview_ctx(const std::vector<std::uint8_t>& source_icc, const std::vector<std::uint8_t>& dest_icc) {
  Profiles profiles;
  // No message is collected, so a refusal shows up as a null context. Equal profiles still get a
  // context here, unlike in convert_profile.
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
  // Set last, once the transform and both profiles are in place; icc_preview_row refuses a context
  // without it.
  ctx->ready = true;
  return ctx;
}

bool icc_preview_row(const IccRowCtx* ctx, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t count) {
  if (ctx == nullptr || !ctx->ready) return false;
  // Tested before the plane pointers, so null rows are accepted when there is nothing to convert.
  if (count == 0) return true;
  if (r == nullptr || g == nullptr || b == nullptr) return false;
  // Local to the call, so threads sharing one context do not share pixels.
  std::uint8_t buffer[kPreviewChunk * 3];
  for (std::size_t start = 0; start < count; start += kPreviewChunk) {
    // A row of 10000 pixels goes in chunks of 4096, 4096 and 1808.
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
