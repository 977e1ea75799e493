#pragma once

// The shared frame of a raster window's commands (Select, Image, Filter,
// Mode): find the window's raster facade, check it holds a document, run one
// facade operation, then either write one debug line and record the step
// while the Actions palette records, or report the refusal to the log and
// the Errors window. The window supplies what lives above the models
// through Hooks. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoRasterCommand {
 public:
  struct Hooks {
    // The window's facade; null for a window without one.
    std::function<std::shared_ptr<skiabridge::RasterSession>()> model;
    // A live preview ended before a command applies: the window forgets it
    // was processing and drops its memoised menu state.
    std::function<void()> previewEnded;
    std::function<bool()> isRecording;
    std::function<bool()> isPlaying;
    std::function<void(const std::string& tool, const nlohmann::json& args, const std::string& label,
                       bool dialogCapable)>
        recordStep;
    // The Errors window.
    std::function<void(const std::string& text)> reportError;
  };

  // How a refusal is shown: the shared form names a missing reason "the
  // operation was refused"; the inline form names it with the command's own
  // sentence. Both compose the line so that the name is never doubled.
  enum class FailureForm { shared, inline_ };

  struct Command {
    // The user-visible name; also the label of the history and recorded step.
    std::string name;
    // The debug log's area: "select", "image", "filter" or "mode".
    std::string area;
    // Further silent preconditions (a selection, say); false: nothing happens.
    std::function<bool(skiabridge::RasterSession&)> precondition;
    // Applies a result a live preview showed: the preview ends first.
    bool endsPreview = false;
    std::function<bool(skiabridge::RasterSession&, std::string* error)> operation;
    // After success: the text after "<name> — " in the debug line.
    std::function<std::string(skiabridge::RasterSession&)> describe;
    // The debug line's and the recorded step's names where they differ
    // from `name`; empty: `name`.
    std::string logName;
    std::string recordLabel;
    // The recorded step; no tool, no recording.
    std::string tool;
    std::function<nlohmann::json()> args;
    bool dialogCapable = false;
    FailureForm form = FailureForm::shared;
    std::string missingReason;  // inline form
  };

  enum class Outcome { skipped, applied, refused };

  explicit WexoRasterCommand(Hooks hooks) : hooks_(std::move(hooks)) {}

  // The frame; `error` (optional) receives the facade's sentence of a refusal.
  Outcome run(const Command& command, std::string* error = nullptr) const;
  // run() == applied.
  bool runAndLog(const Command& command) const { return run(command) == Outcome::applied; }

  const Hooks& hooks() const { return hooks_; }

 private:
  Hooks hooks_;
};

}  // namespace brenlow
