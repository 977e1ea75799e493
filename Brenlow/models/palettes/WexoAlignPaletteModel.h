#pragma once

// The Align palette's buttons: six that align the selection (to its own
// bounds, or with To Page to the page) and six that distribute three or more
// objects. Each drawing asks the window for its selection count afresh; each
// press is one command of the window's engine. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brenlow {

class SVGInfoPanelVMProtocol;

struct WexoAlignButtonSpec {
  const char* title;
  // The title with To Page on; the same as `title` for a distribute button.
  const char* page_title;
  const char* symbol;
  const char* code;
  bool distributes;
};

class WexoAlignPaletteModel {
 public:
  // What the palette reaches of the active window; null members answer no
  // selection, no engine, and To Page off.
  struct Window {
    std::function<long long()> selectionCount;
    std::function<std::shared_ptr<SVGInfoPanelVMProtocol>()> delegate;
    // Null without a native engine.
    std::function<void(const std::string& code)> alignPage;
    std::function<bool()> loadToPage;
    std::function<void(bool)> storeToPage;
  };
  struct ButtonState {
    std::string title;
    std::string tooltip;
    bool enabled = false;
  };

  static const std::vector<WexoAlignButtonSpec>& alignButtons();
  static const std::vector<WexoAlignButtonSpec>& distributeButtons();

  explicit WexoAlignPaletteModel(Window window) : window_(std::move(window)) {}

  bool alignToPage() const { return window_.loadToPage && window_.loadToPage(); }
  void setAlignToPage(bool on);
  // Titles, tooltip and enabling for the count of this drawing.
  ButtonState state(const WexoAlignButtonSpec& button) const;
  // `to_page` is the mode the button was drawn with.
  void press(const WexoAlignButtonSpec& button, bool to_page) const;

 private:
  Window window_;
};

}  // namespace brenlow
