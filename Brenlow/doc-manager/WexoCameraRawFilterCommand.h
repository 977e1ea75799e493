#pragma once

// Filter ▸ Camera Raw… and the Layers palette's Camera Raw entry: the
// active layer written to a TIFF in a private temporary folder, developed
// in the camera-raw window with the confirm button "Done", and the develop
// brought back as one history step: over the layer (cut to the selection)
// as "Camera Raw", or as the layer's re-editable effect "Camera Raw Filter"
// with the window's develop settings, which the next run on that layer
// loads again. A develop the document refuses keeps the window open and the
// source file; a cancel leaves the layer untouched. Main thread only.

#include <filesystem>
#include <functional>
#include <string>
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;
class WexoCameraRawWindowController;

class WexoCameraRawFilterCommand {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  // The modal warning "Camera Raw" with one OK; tests answer it.
  static std::function<void(const std::string& message)> present_alert;

  explicit WexoCameraRawFilterCommand(WexoWindowSession& manager) : manager_(manager) {}
  WexoCameraRawFilterCommand(const WexoCameraRawFilterCommand&) = delete;
  WexoCameraRawFilterCommand& operator=(const WexoCameraRawFilterCommand&) = delete;

  // Whether the active layer can be developed: an RGB or Grayscale pixel
  // layer with pixels where the selection is.
  bool canRun() const;
  // The window it opened and showed, or null. `asEffect`: the
  // non-destructive form.
  WexoCameraRawWindowController* run(bool asEffect = false);

  // The source file of the run in progress; empty once it ended.
  const std::filesystem::path& sourceFile() const { return source_; }

 private:
  WexoWindowSession& manager_;
  std::filesystem::path source_;
};

}  // namespace brenlow
