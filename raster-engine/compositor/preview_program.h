#pragma once

// A filter as the compositor previews it live: a CPU image filter over the
// layer's premultiplied content, with how far its output may reach beyond it.

#include <cstdint>
#include <memory>
#include <string>

#include "raster-engine/compositor/argb_image.h"

namespace photodoc::filters {

class PreviewImageFilter {
 public:
  virtual ~PreviewImageFilter() = default;
  // Filters `input` (document-placed) into `output`, which may lie anywhere;
  // false when it could not. Called on the main thread during a frame.
  virtual bool apply(const ArgbImage& input, ArgbImage* output) const = 0;
};

struct PreviewProgram {
  std::string key;                                          // the program's identifying text
  std::shared_ptr<const PreviewImageFilter> image_filter;  // null: nothing to preview
  std::int32_t outset = 0;                                  // pixels the output reaches past the layer
  std::int32_t scale = 1;                                   // carried along
  std::uint64_t token = 0;                                  // carried along
  bool flag = false;                                        // carried along

  bool has_filter() const { return image_filter != nullptr; }
};

}  // namespace photodoc::filters
