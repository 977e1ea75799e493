#pragma once

// The develop view's link to its develop session: the requests it makes of
// the view's state (the preview at the size shown, the lens lookup, the
// full develops, saves and snapshots, with the plug-in pass when it runs),
// the pictures the session's queue makes for the screen, and what the
// session tells back on the main queue, landed in the view. Main thread.

#include <QImage>
#include <QSize>

#include <any>
#include <functional>
#include <string>

#include "SkiaBridge/camera-raw/camera_raw_develop_session.h"

namespace brenlow {

class HeskRawStatusLine;
class HeskZoriVedEditView;

class HeskRawDevelopLink : private skiabridge::CameraRawDevelopListener {
 public:
  using CachedRenderResolver = skiabridge::CameraRawDevelopSession::CachedRenderResolver;

  // What the screen shows of the file: the embedded JPEG (or a ready
  // render standing in for it) until the developed preview lands, and what
  // that preview stands for.
  struct Shown {
    QImage embedded, developed;
    // The pixel size of the framed raster the developed preview stands for
    // (the preview itself develops at the size shown), and the long edge
    // the last develop was asked to reach.
    QSize developedSize;
    int edgeAsked = 0;
    // The preview on screen is a drag's coarse frame.
    bool coarse = false;
    // It was developed for an output profile, without the host's lattice:
    // the profile pass applies it after its conversion.
    bool forProfile = false;
    // It is the whole picture, uncropped (crop mode).
    bool uncropped = false;
    // What is on screen before a decode landed came from the resolver.
    bool cachedPlaceholder = false;
  };

  // The link sets the status line's sentences of the decode and the saves.
  HeskRawDevelopLink(HeskZoriVedEditView& view, HeskRawStatusLine& status) : view_(view), status_(status) {}
  Shown& shown() { return shown_; }
  const Shown& shown() const { return shown_; }
  bool hasDevelopedPreview() const { return !shown_.developed.isNull(); }
  // The pixel size the camera and the crop frame measure the picture in:
  // the developed preview's, else the embedded one's.
  QSize shownPictureSize() const {
    return shown_.developed.isNull() ? shown_.embedded.size() : shown_.developedSize;
  }
  const QImage& developedPreview() const { return shown_.developed; }
  bool showsCachedPlaceholder() const { return shown_.cachedPlaceholder; }
  bool showsEmbeddedPreview() const { return shown_.developed.isNull() && !shown_.embedded.isNull(); }
  // What the view's session tells.
  skiabridge::CameraRawDevelopListener& listener() { return *this; }
  // The pictures the session's queue makes for the screen.
  static skiabridge::CameraRawDevelopSession::Pictures screenPictures();
  // Process-wide; none by default.
  static void setCachedRenderResolver(CachedRenderResolver resolver);

  // The develop record of the current values and the selected film look,
  // with the separation view `cmykDebug` (0 none).
  korvi::raw::HeskAdjustValues developValues(int cmykDebug, bool withLUT = true) const;
  // The Film section's separation view 0..7 (a display aid, not a setting);
  // a step goes to the next one, or back to the previous, and develops.
  int cmykDebug() const { return cmykDebug_; }
  void stepCmykDebug(bool back);
  // The edit under way is a drag's: its develops take the coarse road
  // until the drag's last change settles it.
  bool interactiveEdit() const { return interactive_; }
  void setInteractiveEdit(bool interactive) { interactive_ = interactive; }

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
  HeskRawStatusLine& status_;
  Shown shown_;
  int cmykDebug_ = 0;
  bool interactive_ = false;
};

}  // namespace brenlow
