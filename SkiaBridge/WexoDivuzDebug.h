#pragma once

// A developer facility for checking the raster road without a window's
// model: it decodes an image file into a raster document of its own, binds it
// to a given canvas, describes what is bound, keeps a trace file, and arms a
// PNG dump of a canvas's next frame. Process-wide state, main thread only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace skiabridge {

class WexoSkiaView;

class WexoDivuzDebug {
 public:
  WexoDivuzDebug() = delete;

  // The private folder (created 0700 when missing) that holds the trace file
  // "divuz-debug.log". Until one is set, and when the file cannot be opened,
  // the trace goes to the system log only. Takes effect before the first trace.
  static void setTraceFolder(const std::filesystem::path& folder);
  // The trace file's path; empty before a folder is set.
  static std::filesystem::path traceFilePath();

  // Logs "[M1.3] <message>" and appends the message as one line to the
  // trace file, flushed at once.
  static void trace(std::string_view message);

  // Decodes `path`, validates it and binds it to `view` as the one debug
  // document; the canvas it was bound to before is unbound first.
  static bool showImageAtPath(const std::string& path, const std::shared_ptr<WexoSkiaView>& view,
                              std::string* error = nullptr);
  // Unbinds `view` (null: the remembered canvas); the debug document is
  // destroyed unless it still shows on another remembered canvas.
  static void unbindFromView(const std::shared_ptr<WexoSkiaView>& view);
  // With a canvas and a non-empty path, the canvas writes its next frame there.
  static void dumpNextFrameOf(const std::shared_ptr<WexoSkiaView>& view, const std::string& pngPath);
  // "RGB 640×480 px, 1 layer"; none without a debug document.
  static std::optional<std::string> boundDocumentDescription();
};

}  // namespace skiabridge
