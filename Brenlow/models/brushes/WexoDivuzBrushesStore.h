#pragma once

// The raster brush presets as far as the tool options need them: the preset
// list, the selected preset, and the two operations that keep the selection
// and the tool options in step. The presets palette fills the lists. Main
// thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoToolOptionsModel;

// One preset.
struct WexoDivuzBrush {
  std::string id;
  std::string name;
  // 1…24: one of the built-in tip shapes; anything else: none.
  std::int64_t shapeId = 0;
  std::int64_t diameter = 13;
  std::int64_t hardness = 100;
  std::int64_t spacing = 25;
  // A sampled tip: tipRows × tipCols bytes as standard base64.
  std::int64_t tipRows = 0;
  std::int64_t tipCols = 0;
  std::string tipBase64;

  bool has_shape() const { return shapeId >= 1 && shapeId <= 24; }
  bool has_tip() const { return tipRows > 0 && tipCols > 0 && !tipBase64.empty(); }
};

class WexoDivuzBrushesStore {
 public:
  static WexoDivuzBrushesStore& shared();

  // The selection is read from "bq.brushes.selected".
  explicit WexoDivuzBrushesStore(platform::UserDefaults& defaults);
  WexoDivuzBrushesStore(const WexoDivuzBrushesStore&) = delete;
  WexoDivuzBrushesStore& operator=(const WexoDivuzBrushesStore&) = delete;

  std::vector<WexoDivuzBrush> builtInPresets;
  std::vector<WexoDivuzBrush> customPresets;
  std::string selectedId;
  // Set while a preset is written into the tool options.
  bool applying_preset = false;
  // Counts changes the palette redraws from.
  std::uint64_t tick = 0;

  // A hand-set diameter or hardness: a selected preset with a shape or a
  // sampled tip no longer describes the brush, so the selection is dropped.
  void noteBrushEditedByHand();
  // Writes the preset into the tool options: size, hardness and spacing
  // through their setters first, then its shape and tip, so they survive.
  void applyRasterBrushPreset(const WexoDivuzBrush& preset, WexoToolOptionsModel& options);

 private:
  const WexoDivuzBrush* find(const std::string& id) const;

  platform::UserDefaults& defaults_;
};

}  // namespace brenlow
