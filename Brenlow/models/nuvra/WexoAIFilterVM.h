#pragma once

// The model of one AI filter dialog: the kind it runs, every option any
// kind shows, the stage and progress lines, the dialog's four actions and
// the bookkeeping of the run in progress. The dialog edits options through
// setters that tell observers; the runner writes the rest. Main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/nuvra/WexoAIFilterKind.h"
#include "Brenlow/models/nuvra/nuvra_records.h"
#include "Brenlow/models/observable/WexoObservableObject.h"

namespace brenlow::nuvra {

class WexoNuvraTask;

class WexoAIFilterVM : public WexoObservableObject {
 public:
  enum class Stage : std::uint8_t { setup = 0, choosing = 1, done = 2 };

  explicit WexoAIFilterVM(WexoAIFilterKind kind) : kind(kind) {}

  const WexoAIFilterKind kind;

  // Options (the dialog keeps them in its ranges; the handlers clamp).
  std::string prompt;
  std::string negative;
  std::int64_t maxCandidates = 3;
  bool asLayerMask = false;
  bool useSelectionBox = false;
  std::int64_t maxLayers = 8;
  double minAreaPct = 0.5;
  std::int64_t factor = 2;
  bool upscaleToNewDocument = true;
  std::int64_t outpaintLeft = 0, outpaintTop = 0, outpaintRight = 0, outpaintBottom = 0;
  std::int64_t variants = 3;
  WexoAIIsolateSource isolateSource = WexoAIIsolateSource::automatic;
  bool isolateRefine = false;
  std::int64_t isolateRadius = 4;
  bool isolateInvert = false;
  WexoAIIsolateOutput isolateOutput = WexoAIIsolateOutput::subjectAndBackground;
  WexoDivuzCombine isolateCombine = WexoDivuzCombine::replace;
  bool selectionAvailable = false;
  std::int64_t removeExpand = 8;
  std::int64_t removeFeather = 4;
  std::int64_t removePasses = 0;
  std::string removeLastLayer;
  std::vector<WexoNvrEngine> engines;
  std::string engineId;

  // Stage and progress.
  Stage stage = Stage::setup;
  std::string status;
  bool isRunning = false;
  std::optional<std::string> failure;
  std::optional<std::string> waiting;
  std::vector<WexoAIChoice> choices;
  std::string chosen;
  bool addEveryVariant = false;

  // A change the dialog or the runner made: redraw.
  template <class F>
  void update(F&& change) {
    will_change();
    change(*this);
  }

  // Actions the command entry fills.
  std::function<void()> onPrimary = [] {};
  std::function<void()> onSecondary = [] {};
  std::function<void()> onOpenSettings = [] {};
  std::function<void()> onRefine = [] {};

  // Run bookkeeping (not shown).
  std::shared_ptr<WexoNuvraTask> work;
  std::int64_t runToken = 0;
  std::optional<std::string> jobId;
  std::optional<std::string> assetId;
  std::vector<WexoNvrMaskCandidate> candidates;
  std::map<std::string, std::string> maskBytes;
  std::optional<WexoNvrJob> job;
  std::vector<WexoNvrJobOutput> outputs;
  bool canvasExtended = false;
  std::map<std::string, std::string> isolatePlanes;
  std::optional<std::string> removeMaskPNG;
  bool gpuRetried = false;

  // engineId, else the first engine marked default, else the first; none
  // lets the server pick.
  std::optional<std::string> resolvedEngineId() const;
  std::string primaryTitle() const;
  // Whether the primary button is enabled; `connected`: the client has a
  // signed-in user id.
  bool canRun(bool connected) const;
};

// White space and line breaks off both ends.
std::string trimmedText(const std::string& text);

}  // namespace brenlow::nuvra
