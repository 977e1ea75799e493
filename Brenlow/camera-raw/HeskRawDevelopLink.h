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
  void saveDevelopedInMode(int mode);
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
