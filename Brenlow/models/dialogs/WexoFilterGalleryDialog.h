#pragma once

// The Filter Gallery's state and rules, free of Qt: the chain of effects
// the user builds from the gallery's filters, the selection, the in-place
// parameter editor's setters, and the three endings. The dialog owns the
// chain while it is open and hands it back through `onOK` / `onSmart`;
// rendering leaves through `submitChain` (the renderer collapses bursts)
// after a short settle delay. Observers hear every change of the chain,
// selection, Alt flag or message. Main thread only.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoFilterGalleryChain.h"
#include "Brenlow/models/observable/WexoObservableObject.h"
#include "platform/timer.h"
#include "raster-engine/filters/filter_catalog.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoFilterGalleryDialog : public WexoObservableObject {
 public:
  using Chain = std::vector<WexoFilterGalleryEffect>;
  using Catalog = std::vector<const photodoc::filters::FilterSpec*>;

  // Edits closer together than this make one render request.
  static constexpr std::chrono::milliseconds kEditSettleDelay{60};

  struct Config {
    // The gallery's filters in display order.
    Catalog catalog;
    // The target has transparency: the preview draws a checkerboard.
    bool hasAlpha = false;
    // The starting chain (a recorded step's); the last effect is selected.
    Chain chain;
    std::function<void(const Chain&)> onOK;
    std::function<void(const Chain&)> onSmart;
    std::function<void()> onCancel;
    // Hands the renderer the newest chain, as chain-entry dictionaries.
    std::function<void(const nlohmann::json&)> submitChain;
    std::function<void(const Catalog&)> requestThumbnails;
  };

  WexoFilterGalleryDialog(Config config, platform::UserDefaults& defaults);

  const Config& config() const { return config_; }
  const Chain& chain() const { return chain_.effects(); }
  const std::optional<std::string>& selection() const { return chain_.selection(); }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }
  bool optionHeld() const { return optionHeld_; }
  void setOptionHeld(bool held);

  std::optional<std::size_t> selectedIndex() const { return chain_.selectedIndex(); }
  std::size_t enabledCount() const { return chain_.enabledCount(); }
  // "2 of 3 on".
  std::string countText() const { return chain_.countText(); }
  // OK and As Smart Filters need an enabled effect.
  bool canConfirm() const { return enabledCount() > 0; }
  // "Cancel", or "Reset" while Alt is held.
  std::string cancelTitle() const { return optionHeld_ ? "Reset" : "Cancel"; }
  // The filter's title, or the bare id when the catalogue lacks it.
  static std::string effectTitle(const WexoFilterGalleryEffect& effect);
  // The whole chain as chain-entry dictionaries, disabled effects included.
  nlohmann::json chainDictionaries() const { return chain_.dictionaries(); }

  // Tiles and rows.
  void addEffect(const std::string& filterId);
  void select(const std::string& effectId);
  void toggleEffect(std::size_t index);
  // `step` −1 applies the effect earlier, +1 later.
  void moveEffect(std::size_t index, int step);
  void deleteEffect(std::size_t index);

  // The parameter editor. Values read from the effect, else the default.
  double currentValue(const photodoc::filters::FilterParam& param, std::size_t index) const;
  // Check boxes and choices: clamped to the range.
  void setValue(const photodoc::filters::FilterParam& param, std::size_t index, double value);
  // Number fields and sliders: an out-of-range value is refused with the
  // range sentence on the message line.
  void setCheckedValue(const photodoc::filters::FilterParam& param, std::size_t index, double value);

  // Endings. OK and As Smart Filters store every known effect's numbers as
  // its filter's last-used values first; with Alt held the second button
  // empties the chain instead of cancelling.
  void confirm();
  void applyAsSmartFilters();
  void cancelOrReset();

  // First shown: the thumbnail pass, then the first render at once.
  void appeared();
  void scheduleRender(bool immediate);
  bool renderScheduled() const { return renderTask_.active(); }

 private:
  // Runs `change` on the chain; observers hear it and a render is scheduled
  // when the effects differ afterwards (not for a selection alone).
  void edit(const std::function<void(WexoFilterGalleryChain&)>& change);
  void setMessage(std::optional<std::string> message);

  Config config_;
  platform::UserDefaults& defaults_;
  WexoFilterGalleryChain chain_;
  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
  platform::Timer renderTask_;
};

}  // namespace brenlow
