// Debug frame dumps of the canvas: the next drawn frame as a PNG file.

#include "SkiaBridge/canvas_debug_dumps.h"

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzDebug.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "platform/atomic_file.h"
#include "platform/log.h"
#include "raster-colour/premultiplied.h"
#include "raster-formats/encode/png_encoder.h"

namespace skiabridge {

namespace {

constexpr int kFramePngCompression = 6;

// The frame's premultiplied native-endian ARGB32 words as straight RGBA bytes,
// rows packed. False when the surface holds no readable ARGB32 image.
bool read_frame_rgba(cairo_surface_t* surface, std::vector<std::uint8_t>* rgba, int* width, int* height) {
  // The status is tested first, then type and format, since the pixel reads below hold only for an
  // ARGB32 image.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    return false;
  }
  // Cairo asks for a flush before direct access, so that pending drawing reaches the memory.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  // The stride is in bytes and may exceed four times the width, so each row is found from it while
  // the output stays packed.
  const int stride = cairo_image_surface_get_stride(surface);
  if (!data || w <= 0 || h <= 0) return false;
  // Widened before multiplying, so a large frame does not overflow int.
  rgba->resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::uint8_t* out = rgba->data();
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < w; ++x, out += 4) {
      // Whole words keep the shifts right on either byte order: 0x80402010 gives alpha 128 and
      // premultiplied red 64, green 32 and blue 16.
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      out[0] = photodoc::unpremultiplied<std::uint8_t, 255>((p >> 16) & 0xff, a);
      out[1] = photodoc::unpremultiplied<std::uint8_t, 255>((p >> 8) & 0xff, a);
      out[2] = photodoc::unpremultiplied<std::uint8_t, 255>(p & 0xff, a);
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  *width = w;
  *height = h;
  return true;
}

}  // namespace

// Only arms the dump: the path waits until writeFrame takes it, and a second call before then
// replaces it. The full redraw is marked before the render is requested, so the frame is drawn
// whole.
void CanvasDebugDumps::dumpNextFrameTo(const std::string& path) {
  framePath_ = path;
  repaint_.markFullRedraw();
  repaint_.setNeedsRender();
}

void CanvasDebugDumps::writeFrame(cairo_surface_t* surface) {
  // Taken at once: whatever happens below, this arming is used up.
  std::string path;
  path.swap(framePath_);
  // An unarmed call ends here, so this can run for each frame at little cost. A null surface also
  // ends here, with the arming already gone.
  if (path.empty() || !surface) return;
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;
  if (!read_frame_rgba(surface, &rgba, &width, &height)) {
    WexoDivuzDebug::trace("frame dump: readPixels failed");
    return;
  }
  std::vector<std::uint8_t> png;
  photodoc::PngOptions options;
  options.level = kFramePngCompression;
  const bool written = photodoc::encode_png(rgba.data(), height, width, 4, std::uint64_t(width) * 4, options, &png);
  // A failed encoding skips the write and falls through to the trace below, which reports FAILED.
  if (written && !platform::write_file_atomically(
                     path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), nullptr, platform::kUserFileMode)) {
    platform::log(platform::LogLevel::Info, "Brenlow", "[M1.3] frame dump: cannot open " + path);
    return;
  }
  WexoDivuzDebug::trace("frame dump " + std::string(written ? "written" : "FAILED") + " " + std::to_string(width) +
                        "x" + std::to_string(height) + " → " + path);
}

}  // namespace skiabridge
