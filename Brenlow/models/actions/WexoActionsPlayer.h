#pragma once

// Plays one recorded action of the actions store on a raster window, step
// by step, as a state machine on the main queue: each step is handed to the
// window (its asynchronous raster-tool dispatcher, or the step's dialog with
// the recorded values) and the run resumes when that answers. Unchecked
// steps are skipped, a stop step shows its alert, and a Stop request takes
// effect between steps. A run stays with the window that was key when it
// started; it ends when that window goes away.
//
// Everything the player needs of the application comes through Hooks, so
// that the palette, the function keys and the MCP tools start the same
// runs. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/actions/WexoActionsOnce.h"
#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/observable/WexoObservableObject.h"

namespace brenlow {

// A document window as the player holds it: weakly, so that a closed window
// reads as expired.
using WexoActionsWindow = std::shared_ptr<void>;

class WexoActionsPlayer : public WexoObservableObject {
 public:
  struct Hooks {
    // The key document window; null when there is none.
    std::function<WexoActionsWindow()> activeWindow;
    // The window holds a raster document.
    std::function<bool(const WexoActionsWindow&)> hasRasterDocument;
    // The window's asynchronous dispatcher; `reply` runs once, later or at once.
    std::function<void(const WexoActionsWindow&, const std::string& tool, const nlohmann::json& args,
                       std::function<void(const nlohmann::json&)> reply)>
        runActionStep;
    // The window's synchronous dispatcher.
    std::function<nlohmann::json(const WexoActionsWindow&, const std::string& tool, const nlohmann::json& args)>
        dispatch;
    // Opens the step's dialog with the recorded values, its completion
    // firing `once` (OK true; Cancel, close box false). False: the step has
    // no dialog, and is run directly.
    std::function<bool(const WexoActionsWindow&, const WexoActionsStepInfo& step,
                       const std::shared_ptr<WexoActionsOnce>& once)>
        openStepDialog;
    // The modal stop alert; true: Continue was chosen.
    std::function<bool(const std::string& message, bool allowContinue)> stopAlert;
    // Asked once before a loaded set first sends a document to the image server.
    std::function<bool(const std::string& setName, const std::string& actionName)> confirmImageServer;
    // The Errors window.
    std::function<void(const std::string& message)> reportError;
    // The list's highlight of the step being played.
    std::function<void(std::int64_t set, std::int64_t action, std::int64_t step)> highlight;
  };

  // How a run ended, for callers that wait on it (the MCP tool).
  struct Outcome {
    bool started = false;    // the step loop ran
    bool completed = false;  // every step up to the end was played or skipped
    std::int64_t played = 0;
    std::int64_t steps = 0;
    std::string message;  // the player's message, empty when none
  };
  using Finished = std::function<void(const Outcome&)>;

  static WexoActionsPlayer& shared();
  explicit WexoActionsPlayer(WexoActionsStore& store = WexoActionsStore::shared());

  void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  bool isPlaying() const { return isPlaying_(); }
  std::int64_t playingSet() const { return playingSet_(); }
  std::int64_t playingAction() const { return playingAction_(); }
  std::int64_t playingStep() const { return playingStep_(); }
  bool stopRequested() const { return stopRequested_; }

  // The guarded entry: false (and nothing happens) while a run plays.
  bool start(std::int64_t set, std::int64_t action, Finished finished = {});
  // Plays without the guard; `finished` runs once when the run ends.
  void play(std::int64_t set, std::int64_t action, Finished finished = {});
  // Takes effect before the next step; nothing while idle.
  void requestStop();

  // Sets read from a file whose image-server steps ask before their first play.
  void noteLoadedSet(const std::string& setName);

  void setPlaying(std::int64_t set, std::int64_t action, std::int64_t step);

 private:
  struct Run {
    std::int64_t set = -1;
    std::int64_t action = -1;
    std::string actionName;
    std::vector<WexoActionsStepInfo> steps;
    std::size_t next = 0;
    std::int64_t played = 0;
    std::weak_ptr<void> window;
    Finished finished;
  };

  void advance(std::uint64_t generation);
  void stepAnswered(std::uint64_t generation, bool ok);
  bool runStepDirectly(const WexoActionsWindow& window, const WexoActionsStepInfo& step);
  void finishPlaying(const std::string& message, bool completed);
  void report(const std::string& message);
  bool confirmLoadedSet(const std::string& setName, const std::string& actionName,
                        const std::vector<WexoActionsStepInfo>& steps);

  WexoActionsStore& store_;
  Hooks hooks_;
  WexoPublished<bool> isPlaying_{*this, false};
  WexoPublished<std::int64_t> playingSet_{*this, -1};
  WexoPublished<std::int64_t> playingAction_{*this, -1};
  WexoPublished<std::int64_t> playingStep_{*this, -1};
  bool stopRequested_ = false;
  std::optional<Run> run_;
  // Bumped by each run, so that a late answer of an ended run is dropped.
  std::uint64_t generation_ = 0;
  std::vector<std::string> loadedSets_;
};

// The player's texts (the numbered messages of a run).
namespace actions_messages {
std::string setUnchecked(const std::string& setName);
std::string actionUnchecked(const std::string& actionName);
std::string noSteps(const std::string& actionName);
std::string allStepsUnchecked(const std::string& actionName);
std::string noDocument(const std::string& stepLabel);
std::string stepRefused(const std::string& stepLabel, const std::string& reason);
}  // namespace actions_messages

}  // namespace brenlow
