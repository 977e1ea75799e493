#pragma once

// The colour picker window of one document window (`present`): a floating
// window over the document window, one at a time (a new opening closes the
// old one, whose opener then hears false). Every live colour goes to the
// opener's apply callback and, on a vector document, previews on the master
// without an undo step; OK ends the preview before the final colour reaches
// the opener, so the opener's paint command is the one undo step; Cancel and
// every other closing drop the preview. CMYK typed at OK for a paint target
// is pinned into the document's swatch library. Main thread only.

#include <QPointer>

#include <memory>
#include <string>

#include "Brenlow/controls/WexoColorPickerWindow.h"
#include "Brenlow/models/controls/colour_values.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"

namespace brenlow {

class WexoWindowSession;

class XColors {
 public:
  explicit XColors(WexoWindowSession& window) : window_(window) {}
  ~XColors();
  XColors(const XColors&) = delete;
  XColors& operator=(const XColors&) = delete;

  void present(WexoColorPickRequest request);
  // The open picker window; none when closed.
  WexoColorPickerWindow* color_window() const { return color_window_; }
  // Closes the open picker as its close button does.
  void close();

 private:
  struct Opening;
  static void pinSwatchCMYK(std::weak_ptr<WexoWindowSession> window, const std::string& target, const std::string& hex,
                            const WexoCMYKPercent& cmyk);

  WexoWindowSession& window_;
  QPointer<WexoColorPickerWindow> color_window_;
};

}  // namespace brenlow
