#pragma once

// Fills a vector window's master with its document: the text read from the
// file, else the pending New Document page, else a blank US Letter page.
// The window's colour mode follows the text; a new page pushes its mode to
// the master. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "Brenlow/models/settings/WexoColorMode.h"

namespace brenlow {

class WexoDocManager;

class WexoMasterSeeding {
 public:
  explicit WexoMasterSeeding(WexoDocManager& manager) : manager_(manager) {}

  // `reboot`: an empty text leaves a master already seeded alone. `force`
  // pushes the colour mode to the master also for a given text.
  void seed(std::string_view svg, bool force_colour_mode, bool reboot);

  // Takes the window's pending PDF and its page (the page picker asks when
  // the page is 0 or below and the file has pages to choose from) and fills
  // the master with the page as editable paths, else with the page as one
  // picture; when neither can be made, the "could not open" alert shows and
  // the master stays as it is. An import marks the document edited. `then`
  // runs afterwards either way, unless the window is gone. False, without
  // calling `then`, when no PDF is pending.
  bool seed_from_pending_pdf(std::function<void()> then);

  // An empty page of whole points with one layer, "Layer 1".
  static std::string blank_page(long width, long height);
  // The root's data-wexo-color-mode, "cmyk" or "rgb" in any case; without
  // one, CMYK when the drawing uses CMYK swatches, else RGB.
  static WexoColorMode colour_mode_of(std::string_view svg);

 private:
  WexoDocManager& manager_;
};

}  // namespace brenlow
