#pragma once

// The develop view's tool modes: zoom (Z held arms it over any other),
// pan, straighten and crop, which the header's tool buttons and the keys
// arm; crop mode shows the whole picture under the crop's frame, and its
// edited edges commit as one undo step; the cursor each mode shows.

#include <QRectF>
#include <QSizeF>

#include <string>

namespace brenlow {

class HeskZoriVedEditView;
struct HeskRawLayout;

class HeskRawToolModes {
 public:
  explicit HeskRawToolModes(HeskZoriVedEditView& view) : view_(view) {}
  // "crop" in crop mode, "straighten" in straighten mode, "pan" with the
  // hand tool armed and Z not held, else "zoom".
  static std::string activeToolID(const HeskZoriVedEditView& view);
  static bool zoomToolOwnsPreview(const HeskZoriVedEditView& view);
  void armTool(const std::string& tool);
  void applyCropPreset(int preset);
  void swapCropAspect();
  void enterCropMode();
  void cancelCropMode();
  void commitCrop();
  // The edited crop's frame in crop mode, else empty.
  static QRectF cropRectInView(const HeskZoriVedEditView& view, const HeskRawLayout& layout);
  void refreshCursor();
  void disarmZoomMode();

 private:
  // The uncropped picture's size in crop mode, empty until it is shown.
  QSizeF cropFrameSize() const;

  HeskZoriVedEditView& view_;
};

}  // namespace brenlow
