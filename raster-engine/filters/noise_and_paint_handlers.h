#pragma once

// Argument readers of the kernel table for Denoise, Reduce JPEG Artifacts
// and Oil Paint, one plane at a time (a channel, a mask, or a plane of a
// layer the joint road does not cover). Same shape and contract as
// kernel_handlers.h.

#include <string>

#include "raster-engine/filters/denoise_planes.h"
#include "raster-engine/filters/kernel_handlers.h"
#include "raster-engine/filters/oil_paint.h"

namespace photodoc::fast {

bool denoise_handler8(const View8& source, const View8& destination, const IRect& rect,
                      const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);
bool reduce_jpeg_artifacts_handler8(const View8& source, const View8& destination, const IRect& rect,
                                    const filters::FilterArgs& args, const filters::FilterSpec& spec,
                                    std::string* error);
bool oil_paint_handler8(const View8& source, const View8& destination, const IRect& rect,
                        const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);

// The Denoise filter's arguments, read once for every road.
struct DenoiseArgs {
  bool remove_jpeg_artifact;
  double strength, preserve_details, reduce_color_noise, sharpen_details;
};
DenoiseArgs denoise_args(const filters::FilterSpec& spec, const filters::FilterArgs& args);

// Denoise over a plane set with the model the document's colour mode gives.
bool denoise_joint(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                   std::int32_t model, const filters::FilterSpec& spec, const filters::FilterArgs& args,
                   std::string* error);

bool cartoon_handler8(const View8& source, const View8& destination, const IRect& rect,
                      const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);
bool line_art_handler8(const View8& source, const View8& destination, const IRect& rect,
                       const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);
bool watercolor_handler8(const View8& source, const View8& destination, const IRect& rect,
                         const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);
// Smooths a window grown by the kernel's margin and keeps the rect.
bool skin_smoothing_handler8(const View8& source, const View8& destination, const IRect& rect,
                             const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);
// One plane alone is never an RGB image: refused with kRedEyeNeedsRgb.
bool red_eye_handler8(const View8& source, const View8& destination, const IRect& rect,
                      const filters::FilterArgs& args, const filters::FilterSpec& spec, std::string* error);

inline constexpr const char* kRedEyeNeedsRgb = "Red Eye needs the red, green and blue planes of an RGB image";

// True for Oil Paint, Cartoon, Line Art and Watercolor.
bool is_painterly(const std::string& id);
// A painterly filter over a plane set: at most eight planes jointly in
// `space`, more one at a time, stopping at the first failure.
bool painterly_joint(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect,
                     StylizeSpace space, const filters::FilterSpec& spec, const filters::FilterArgs& args,
                     std::string* error);
// Red Eye over the three planes of an RGB layer; anything else is refused.
bool red_eye_joint(const View8* sources, const View8* destinations, std::int32_t count, const IRect& rect, bool rgb,
                   const filters::FilterSpec& spec, const filters::FilterArgs& args, std::string* error);

}  // namespace photodoc::fast
