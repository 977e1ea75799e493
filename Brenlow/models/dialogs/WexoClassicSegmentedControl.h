#pragma once

// The icon segments of the classic dialogs: n buttons 1 point apart whose
// on/off states follow the tracking mode and the owner's `selection`. This
// is the state; WexoClassicSegmentedControlWidget draws the buttons. Main
// thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brenlow {

class WexoClassicSegmentedControl {
 public:
  enum class Tracking { selectOne, selectAny, momentary };

  struct Config {
    // One system symbol per segment; their count is the number of segments.
    std::vector<std::string> symbols;
    // May be shorter than `symbols`.
    std::vector<std::string> tooltips;
    std::vector<std::string> names;
    Tracking tracking = Tracking::selectOne;
    double segmentWidth = 30;
    double height = 22;
    bool enabled = true;
    std::optional<int> selection;
    std::function<void(int)> onSelect;
  };

  explicit WexoClassicSegmentedControl(Config config);

  int count() const { return static_cast<int>(states_.size()); }
  double width() const;
  // The accessibility name: `names` when it has one, else the symbol.
  std::string name(int index) const;
  std::optional<std::string> tooltip(int index) const;
  bool on(int index) const { return states_.at(index); }
  bool enabled() const { return config_.enabled; }

  // A click: in selectOne the clicked segment alone turns on, in selectAny it
  // toggles, in momentary nothing stays on; then `onSelect`.
  void pick(int index);
  // A new value of the owner: closures and enabled refreshed, and unless
  // momentary, the states follow `selection`.
  void update(Config config);

 private:
  void follow_selection();

  Config config_;
  // Read once, when made.
  Tracking tracking_;
  std::vector<bool> states_;
};

}  // namespace brenlow
