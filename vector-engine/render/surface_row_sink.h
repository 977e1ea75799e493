#pragma once

// The decoder's row sink that draws bands into a Cairo image surface, for
// the readers that decode pictures themselves. Includes the decoder's
// interface: only libraries that link the decoders use it.

#include <memory>
#include <vector>

#include "raster-decode/image_codec.h"
#include "vector-engine/render/image_codecs.h"

namespace photodoc {
class RgbaRowDrawer;
}  // namespace photodoc

namespace svgscene {

// Draws decoded bands into a premultiplied ARGB32 surface in sRGB as they
// arrive, so a picture is never held twice. The decoder checks the size.
class SurfaceRowSink final : public photodoc::RowSink {
 public:
  SurfaceRowSink();
  ~SurfaceRowSink() override;
  bool begin(const photodoc::DecodedImage& shape) override;
  void rows(int first_row, const photodoc::DecodedImage& band) override;

  ImageRef surface;
  bool out_of_memory = false;

 private:
  std::unique_ptr<photodoc::RgbaRowDrawer> drawer_;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace svgscene
