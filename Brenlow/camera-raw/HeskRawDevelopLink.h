#pragma once

// The develop view's link to its develop session: the requests it makes of
// the view's state (the preview at the size shown, the lens lookup, the
// full develops, saves and snapshots, with the plug-in pass when it runs),
// the pictures the session's queue makes for the screen, and what the
// session tells back on the main queue, landed in the view. Main thread.

#include <QImage>

#include <any>
#include <functional>
#include <string>

#include "SkiaBridge/camera-raw/camera_raw_develop_session.h"

namespace brenlow {

class HeskZoriVedEditView;

class HeskRawDevelopLink : private skiabridge::CameraRawDevelopListener {
 public:
  using CachedRenderResolver = skiabridge::CameraRawDevelopSession::CachedRenderResolver;

  explicit HeskRawDevelopLink(HeskZoriVedEditView& view) : view_(view) {}
  // What the view's session tells.
  skiabridge::CameraRawDevelopListener& listener() { return *this; }
  // The pictures the session's queue makes for the screen.
  static skiabridge::CameraRawDevelopSession::Pictures screenPictures();
  // Process-wide; none by default.
  static void setCachedRenderResolver(CachedRenderResolver resolver);

  // The session's decode of the file, or again of the same file.
  void startDecode(bool again);
  void renderPreview(bool interactive);
  // The lens correction of the develop from the lens switch and sliders.
  void refreshLensCorrection();
  void developedPixelsInEightBit(bool eightBit, std::function<void(float)> progress,
                                 std::function<void(skiabridge::CameraRawDevelopedPixels)> completion);
  // Ctrl+S: the developed full-resolution picture, framed as the full
  // develop frames it, as a 16-bit sRGB TIFF beside the file (the name
  // "<base>_dev.tif", then "<base>_dev 2.tif", …). One save at a time; the
  // result comes as the status line.
  void saveDevelopedTIFF() { saveDevelopedInMode(1); }
  // The same as a 10-bit PQ HEIC ("<base>_dev_hdr.heic"), without the
  // plug-in pass.
  void saveDevelopedHDR() { saveDevelopedInMode(2); }
  // Mode 1 the sRGB TIFF, 2 the HDR HEIC, any other a 16-bit TIFF in the
  // selected output profile, tagged with it (the footer's Save TIFF).
  void saveDevelopedInMode(int mode);
  // The full raster scaled to `longEdge` (never enlarged), developed with
  // the current settings (no sharpening rescale, no crop being edited) and
  // the plug-in pass when one is set, as 8-bit sRGB. The completion comes on
  // the main queue, a null image when the develop failed; with no full
  // raster yet or a long edge below 1 it is called at once with a null one.
  void developedSnapshotWithLongEdge(int longEdge, std::function<void(QImage)> completion);

 private:
  // What a full develop asked now frames by.
  skiabridge::CameraRawFraming heldFraming() const;

  void developPlaceholderArrived(std::any picture) override;
  void developEmbeddedArrived(std::any picture) override;
  void developDecoded(bool full) override;
  void developDecodeFailed(const std::string& status, const std::string& unreadable) override;
  void developPreviewArrived(skiabridge::CameraRawPreview preview) override;
  void developLensChanged(bool redevelop) override;
  void developSaveProgress(float fraction) override;
  void developSaved(const std::string& message) override;

  HeskZoriVedEditView& view_;
};

}  // namespace brenlow
