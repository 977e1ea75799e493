#pragma once

// The channel pop-up of channel-based palettes and dialogs: a list of channel
// titles with a bound selected index, Alt-2 … Alt-9 for the first eight
// entries, and an optional fixed-size look. The caller chooses the titles.
// This is the pop-up's state and behaviour; WexoChannelPopupWidget shows it.
// Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/controls/WexoBinding.h"

namespace brenlow {

struct WexoKeyModifiers {
  bool shift = false;
  bool control = false;
  bool option = false;
  bool command = false;
};

class WexoChannelPopup {
 public:
  struct Config {
    std::vector<std::string> titles;
    WexoBinding<int> selectionIndex;
    // A fixed cell size in points with a bold font: the classic look.
    std::optional<std::pair<double, double>> classicCell;
    double classicFontSize = 11;
  };

  explicit WexoChannelPopup(Config config) : config_(std::move(config)) {}
  const Config& config() const { return config_; }
  void reconfigure(Config config) { config_ = std::move(config); }

  // "2" … "9" for positions 0 … 7; none past the eighth entry.
  static std::optional<std::string> keyEquivalent(int position);

  // Index the button should select now: the bound index when it names an
  // entry and differs from `selected`; none otherwise (an index outside the
  // list changes nothing).
  std::optional<int> indexToSelect(int selected) const;

  // The user picked an entry.
  void picked(int index) { config_.selectionIndex(index); }

  struct KeyAnswer {
    bool handled = false;
    // The position to select and report; none when it was selected already.
    std::optional<int> select;
  };
  // Alt with a digit while the menu is closed: exactly Alt among Shift,
  // Control, Alt and Ctrl, characters that read in full as a decimal integer n,
  // position n − 2 among the first eight entries.
  KeyAnswer keyEquivalentPressed(bool enabled_in_window, WexoKeyModifiers modifiers, std::string_view characters,
                                 int selected) const;

 private:
  Config config_;
};

// A colour of a channel swatch, opaque, components 0…1.
struct WexoSwatchColor {
  double r, g, b;
  bool operator==(const WexoSwatchColor&) const = default;
};

// The stripes, left to right, of the swatch of a channel title ("Red", "RGB",
// "Cyans", "a", …), compared trimmed of spaces and tabs and lower-cased;
// empty for a title with no swatch.
std::vector<WexoSwatchColor> channelSwatchColors(std::string_view title);
// The trimmed, lower-cased title the swatch cache is keyed by.
std::string channel_swatch_key(std::string_view title);

}  // namespace brenlow
