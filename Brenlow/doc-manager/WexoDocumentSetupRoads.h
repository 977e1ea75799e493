#pragma once

// File ▸ Document Setup… and Grid Setup… of a vector window, and Object ▸
// Set Page to Selection. The dialog lives in its own slot beside the
// auxiliary dialog; its grid, snapping and margin values are tried on this
// window while they change and put back unless OK took them. OK stores the
// unit, sets the colour mode and the page through the engine (one undo step
// each, after the dialog has closed) and applies the grid to every open
// window. The job keeps no state: it is made where it is used. Main thread
// only.

#include <optional>
#include <string_view>
#include <utility>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

class WexoWindowSession;

class WexoDocumentSetupRoads {
 public:
  explicit WexoDocumentSetupRoads(WexoWindowSession& manager) : manager_(manager) {}
  static WexoMenuRowCommands menuCommands();

  bool applies() const;
  // Opens the dialog, or brings the open one to the front.
  void open();
  void setPageToSelection();

  // The engine's "W,H": both numbers when there are exactly two, above 0.
  static std::optional<std::pair<double, double>> pageSizeAnswer(std::string_view text);

 private:
  WexoWindowSession& manager_;
};

}  // namespace brenlow
