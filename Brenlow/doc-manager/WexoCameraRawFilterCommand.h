#pragma once

// Filter ▸ Camera Raw…: the active layer (cut to the selection) written to
// a private temporary TIFF, developed in the camera-raw window with the
// confirm button "Done", and the develop written back over the same region
// as one history step. A develop the document refuses keeps the window
// open; a cancel leaves the layer untouched. Main thread only.

#include <filesystem>
#include <string>

namespace brenlow {

class WexoDocManager;
class WexoCameraRawWindowController;

class WexoCameraRawFilterCommand {
 public:
  explicit WexoCameraRawFilterCommand(WexoDocManager& manager) : manager_(manager) {}
  WexoCameraRawFilterCommand(const WexoCameraRawFilterCommand&) = delete;
  WexoCameraRawFilterCommand& operator=(const WexoCameraRawFilterCommand&) = delete;

  // Whether the active layer can be developed: an RGB or Grayscale pixel
  // layer with pixels where the selection is.
  bool canRun() const;
  // The window it opened (not shown yet when the caller gets it), or null.
  WexoCameraRawWindowController* run();

 private:
  WexoDocManager& manager_;
};

}  // namespace brenlow
