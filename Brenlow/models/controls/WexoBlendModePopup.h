#pragma once

// The blend-mode pop-up: the raster engine's blend keys under their titles,
// in the order of the engine's blend table, with the current key marked. It
// writes the chosen key into its binding and can report the key under the
// pointer while the menu is open, so the owner can preview it live. This is
// the pop-up's state and behaviour; WexoBlendModePopupWidget shows it.
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoBinding.h"
#include "Brenlow/models/controls/WexoControlSize.h"

namespace brenlow {

class WexoBlendModePopup {
 public:
  struct Config {
    // The current blend key.
    WexoBinding<std::string> selection;
    // A layer group: "pass-through" is offered first.
    bool isGroup = false;
    // The extended list of 22 modes instead of the standard 16.
    bool photoshopModes = false;
    double width = 120;
    // The key under the pointer while the menu is open, and none when it closes.
    std::function<void(const std::optional<std::string>&)> onHighlight;
    // Mini control with a 10-point menu font.
    bool compact = false;
    WexoControlSize size = WexoControlSize::regular;
    // Keys listed but shown disabled, under `unavailableTip`: the reader of the
    // bound option cannot composite them.
    std::vector<std::string> unavailableKeys;
    std::string unavailableTip;
  };

  static constexpr const char* kToolTip = "Blend Mode \u2014 how this layer composites with the layers below it.";

  explicit WexoBlendModePopup(Config config) : config_(std::move(config)) {}
  const Config& config() const { return config_; }
  void reconfigure(Config config) { config_ = std::move(config); }

  // The menu lists of the blend table, in menu order.
  static const std::vector<std::string>& standardKeys();
  static const std::vector<std::string>& extendedKeys();
  // Title of a key; "Normal" for a key the engine does not know.
  static std::string title(const std::string& key);

  // False for a key the bound option's reader cannot composite.
  bool keyAvailable(const std::string& key) const;

  // The keys of the menu now: the list, "pass-through" first for groups, and
  // a current key that is not listed appended last (so "dissolve", or any
  // text, stays shown and selected). An empty key adds nothing.
  std::vector<std::string> menuKeys() const;

  // Brings the menu in step: true when the key list changed and the menu must
  // be built again from `currentKeys()`.
  bool sync();
  const std::vector<std::string>& currentKeys() const { return current_keys_; }
  // Index of the bound key in the current menu; none leaves the button's
  // selection as it is.
  std::optional<int> boundIndex() const;

  // The user chose an entry: written only when it differs from the bound key.
  void picked(const std::string& key);
  void highlighted(const std::optional<std::string>& key);
  void menuClosed();

 private:
  Config config_;
  std::vector<std::string> current_keys_;
};

}  // namespace brenlow
