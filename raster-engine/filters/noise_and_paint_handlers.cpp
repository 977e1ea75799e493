#include "raster-engine/filters/noise_and_paint_handlers.h"

#include "raster-engine/filters/jpeg_artifacts.h"
#include "raster-engine/filters/painterly_args.h"

namespace photodoc::fast {

using filters::FilterArgs;
using filters::FilterSpec;
using filters::find_param;

DenoiseArgs denoise_args(const FilterSpec& spec, const FilterArgs& args) {
  return {find_param(spec, args, "remove_jpeg_artifact") >= 0.5, find_param(spec, args, "strength"),
          find_param(spec, args, "preserve_details"), find_param(spec, args, "reduce_color_noise"),
          find_param(spec, args, "sharpen_details")};
}

bool denoise_joint(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                   std::int32_t model, const FilterSpec& spec, const FilterArgs& args, std::string* error) {
  const DenoiseArgs a = denoise_args(spec, args);
  return denoise_planes_u8(sources, destinations, count, rect, model, a.remove_jpeg_artifact, error, a.strength,
                           a.preserve_details, a.reduce_color_noise, a.sharpen_details);
}

bool oil_paint_joint(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                     StylizeSpace space, const FilterSpec& spec, const FilterArgs& args, std::string* error) {
  const OilPaintOptions options = filters::oil_paint_args(spec, args);
  if (count <= kMaxJointPlanes) return oil_paint_planes(sources, destinations, count, rect, options, space, error);
  for (std::int32_t k = 0; k < count; ++k) {
    if (!oil_paint_planes(sources + k, destinations + k, 1, rect, options, StylizeSpace::Generic, error)) return false;
  }
  return true;
}

bool denoise_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                      const FilterSpec& spec, std::string* error) {
  return denoise_joint(&s, &d, 1, rect, kDenoiseIndependent, spec, args, error);
}

bool reduce_jpeg_artifacts_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                                    const FilterSpec& spec, std::string* error) {
  const std::int32_t block = find_param(spec, args, "block_size") >= 0.5 ? 16 : 8;
  return reduce_jpeg_artifacts_u8(s, d, rect, block, error, find_param(spec, args, "blockiness"),
                                  find_param(spec, args, "ringing"));
}

bool oil_paint_handler8(const View8& s, const View8& d, const IRect& rect, const FilterArgs& args,
                        const FilterSpec& spec, std::string* error) {
  return oil_paint_planes(&s, &d, 1, rect, filters::oil_paint_args(spec, args), StylizeSpace::Generic, error);
}

}  // namespace photodoc::fast
