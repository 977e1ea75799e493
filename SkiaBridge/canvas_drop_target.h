#pragma once

// The canvas as a drop target. A drag is either files (pictures, vector and
// layered documents, camera-raw files), which the window controller opens or
// places, or a swatch from the Swatches palette, which paints the one object
// of the master scene under the drop. The target decides what a drag is,
// highlights the object under a swatch and hands the drop on through its
// callbacks; it never opens a file or changes a paint itself. Files beat
// text: a drag carrying an accepted file is a file drag. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoPoint.h"

namespace skiabridge {

class WexoSkiaView;

// What a drag carries, read off its pasteboard by the widget.
struct CanvasDrag {
  // URLs in pasteboard order; only local files ("file:" or plain paths) count.
  std::vector<std::string> urls;
  std::string plainText;
  // Further string objects, read when the plain text is empty.
  std::vector<std::string> strings;
  WexoPoint at;  // view points
};

enum class CanvasDragOperation { none, copy };

class CanvasDropTarget {
 public:
  explicit CanvasDropTarget(WexoSkiaView& canvas) : canvas_(canvas) {}
  CanvasDropTarget(const CanvasDropTarget&) = delete;
  CanvasDropTarget& operator=(const CanvasDropTarget&) = delete;

  // Set by the window controller; an unset callback refuses its kind of drag.
  std::function<void(const std::vector<std::filesystem::path>& files, WexoPoint at)> onDropFiles;
  std::function<bool(const std::string& text)> onSwatchDragProbe;
  std::function<void(const std::string& swatch, const std::string& nid)> onDropSwatch;

  // Lower-case extensions, or a camera-raw file name.
  static bool acceptsFileName(const std::filesystem::path& file);
  std::vector<std::filesystem::path> acceptableDropURLs(const CanvasDrag& drag) const;
  std::optional<std::string> swatchIdFromDrag(const CanvasDrag& drag) const;
  // The object of the master scene under a view point that has a nid.
  bool swatchDropTargetAt(WexoPoint view, std::uint64_t* node, std::string* nid) const;
  void clearSwatchDropTarget();
  CanvasDragOperation swatchDragOperation(const CanvasDrag& drag, const std::string& swatch);

  CanvasDragOperation draggingEntered(const CanvasDrag& drag) { return draggingUpdated(drag); }
  CanvasDragOperation draggingUpdated(const CanvasDrag& drag);
  void draggingExited() { clearSwatchDropTarget(); }
  void draggingEnded() { clearSwatchDropTarget(); }
  bool performDragOperation(const CanvasDrag& drag);

  // The highlighted object, drawn by the canvas's chrome.
  bool swatchDropValid() const { return swatchDropValid_; }
  std::uint64_t swatchDropNode() const { return swatchDropNode_; }

 private:
  WexoSkiaView& canvas_;
  bool swatchDropValid_ = false;
  std::uint64_t swatchDropNode_ = 0;
};

}  // namespace skiabridge
