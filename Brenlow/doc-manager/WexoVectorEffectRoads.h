#pragma once

// The path effects of a vector window's Effect menu (Roughen, Punk & Bloat,
// Twirl, Zig Zag, Scribble and Tweak, Free Distort, Trim Path, Hatch Fill
// and Pattern Along Path) and Apply Last Effect.
// An effect opens its floating dialog; OK closes it and then, in a task on
// the main queue that holds the window weakly, runs one engine step (one
// undo step) on the selection. A change becomes the last effect (except
// for Trim Path, Hatch Fill and Pattern Along Path); nothing
// eligible is only logged as a warning, never shown. Apply Last Effect (the
// vector side of x_last_filter) runs the record again without a dialog and
// records nothing. The job keeps no state: it is made where it is used.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"
#include "Brenlow/models/window-controller/WexoLastFilter.h"

namespace brenlow {

class WexoWindowSession;
class WexoSkiaEngine;

class WexoVectorEffectRoads {
 public:
  static WexoMenuRowCommands menuCommands();

  // What an effect runs after its dialog: the engine step answering how many
  // objects changed (below 0 when it refused with a sentence of its own), and
  // the record a change leaves.
  struct EffectRun {
    // The warning's first words: the action, or "x_last_filter (Title)".
    std::string who;
    std::function<std::int64_t(WexoWindowSession&, WexoSkiaEngine&)> step;
    std::optional<WexoLastFilter> record;
  };

  explicit WexoVectorEffectRoads(WexoWindowSession& manager) : manager_(manager) {}

  // The window holds a vector document (and no raster one).
  bool applies() const { return engine() != nullptr; }
  // Every path effect needs a selection.
  bool canRun(std::string_view action) const;
  void open(std::string_view action);

  // Starts `run` as a task on the main queue; it does nothing but warn once
  // the window or its engine is gone.
  static void startEffect(const std::weak_ptr<WexoWindowSession>& window, EffectRun run);

  // Roughen refuses a selection whose largest shape would get more points.
  static constexpr double kMostRoughenPoints = 1e6;
  // Hatch Fill and Pattern Along Path refuse a selection whose longest
  // shape would get more lines or stamps.
  static constexpr double kMostLinesOrStamps = 1e6;

  // Apply Last Effect in this window: "Last Filter" until an effect was
  // recorded, then "Apply " and its label; enabled exactly when
  // `canRunRecorded` says the recorded effect's own row would be.
  static std::string lastFilterTitle();
  using RowCheck = std::function<bool(std::string_view action, const std::string& variant)>;
  static bool canApplyLastFilter(const RowCheck& canRunRecorded);
  void applyLastFilter();
  // Runs `effect` again on the selection, as a task; records nothing.
  void replay_last_vector_effect(WexoLastFilter effect);
  // The shadow on the master's selection (its master rebuilt first when
  // lost), or taken off with `remove`: one step "Drop Shadow", mirrored.
  // False when nothing changed.
  static bool applyDropShadow(WexoSkiaEngine& engine, const WexoLastFilter::DropShadow& shadow, bool remove);

 private:
  WexoSkiaEngine* engine() const;

  WexoWindowSession& manager_;
};

}  // namespace brenlow
