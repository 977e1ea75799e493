#pragma once

// The controller side of the AI commands, without Qt: the checks before a
// dialog opens, the preparation, a run (upload, the kind's operation, job
// progress, Cancel, the one resend after the server's GPU started, the end
// of a run) and each kind's placement of its result, one History step
// each. Network work runs on a task thread of its own; everything that
// touches the dialog model or the document comes back to the main thread
// first. The window controller hands in its services as a host.

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/nuvra/WexoAIFilterKind.h"
#include "Brenlow/models/nuvra/WexoAIFilterVM.h"
#include "Brenlow/models/nuvra/WexoNuvraTaskThreads.h"
#include "Brenlow/models/nuvra/nuvra_records.h"
#include "platform/main_queue.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow::nuvra {

class WexoNuvraClient;
class WexoNuvraTask;

// What the window controller lends a run; every hook is called on the main
// thread and may be empty. `alive` false: the window has gone, so a run
// ends without finishing or reporting.
struct WexoAIFilterHost {
  std::function<bool()> alive;
  std::function<void()> closeDialog;
  std::function<void()> refreshUndoTitles;
  std::function<void()> documentDidChange;
  std::function<void(const std::string&)> reportError;
  std::function<void(const std::string& area, const std::string& text)> debugLog;
  // Opens a picture file as a new, untitled document.
  std::function<void(const std::string& path)> openDocument;
  // The document's file name without extension; none when unsaved.
  std::function<std::optional<std::string>()> documentBaseName;
  // The window's stroke colour "#RRGGBB".
  std::function<std::string()> strokeHex;
  // Records a step while the actions store records and no action plays.
  std::function<void(const std::string& tool, const nlohmann::json& args, const std::string& label)> recordStep;
};

struct WexoAIRemoveObjectRequest {
  std::int64_t expand = 8;
  std::int64_t feather = 4;
  std::int64_t passes = 1;
  static WexoAIRemoveObjectRequest fromVM(const WexoAIFilterVM& vm);
  static WexoAIRemoveObjectRequest fromArguments(const nlohmann::json& arguments);
};

struct WexoAIIsolateRequest {
  WexoAIIsolateSource source = WexoAIIsolateSource::automatic;
  std::string prompt;
  bool refine = false;
  std::int64_t radius = 4;
  bool invert = false;
  WexoAIIsolateOutput output = WexoAIIsolateOutput::subjectAndBackground;
  WexoDivuzCombine combine = WexoDivuzCombine::replace;
  std::int64_t maxCandidates = 3;
  static WexoAIIsolateRequest fromVM(const WexoAIFilterVM& vm);
  // The tool's arguments: texts compared ignoring case, a value of the wrong
  // kind counts as missing, unknown texts keep the defaults, "radius" held
  // to 1 … 20 and "max_candidates" to 1 … 3.
  static WexoAIIsolateRequest fromToolArgs(const nlohmann::json& arguments);
  // A recorded step's arguments: "prompt" only for the text source,
  // "combine" only for the selection output, never "max_candidates".
  nlohmann::json toolArguments() const;
};

class WexoAIFilterRunner : public std::enable_shared_from_this<WexoAIFilterRunner> {
 public:
  // The checks of the command: none without a document, and for a kind
  // that needs a selection without one (the error window says so).
  static std::shared_ptr<WexoAIFilterRunner> open(WexoAIFilterKind kind, WexoNuvraClient& client,
                                                  std::shared_ptr<skiabridge::RasterSession> model,
                                                  std::shared_ptr<WexoAIFilterHost> host);
  WexoAIFilterRunner(WexoAIFilterKind kind, WexoNuvraClient& client,
                     std::shared_ptr<skiabridge::RasterSession> model, std::shared_ptr<WexoAIFilterHost> host);
  ~WexoAIFilterRunner();

  WexoAIFilterVM& vm() { return *vm_; }
  std::shared_ptr<WexoAIFilterVM> sharedVM() { return vm_; }
  WexoNuvraClient& client() { return client_; }

  // Sign-in, GPU state and, for generative kinds, the engine list. The
  // picture is not sent before a run.
  void prepare();
  void primary();
  void secondary();
  void refine();
  // The dialog closed: the task stops and a submitted job is cancelled.
  void dialogClosed();

  // The headless Remove Object of the MCP tool; the result record.
  static nlohmann::json runHeadlessRemoveObject(WexoNuvraClient& client,
                                                std::shared_ptr<skiabridge::RasterSession> model,
                                                std::shared_ptr<WexoAIFilterHost> host,
                                                const WexoAIRemoveObjectRequest& request, WexoNuvraTask& task);

  // The headless Isolate Background of the MCP tool: the arguments
  // "source", "prompt", "refine", "radius", "invert", "output", "combine".
  static nlohmann::json runHeadlessIsolate(WexoNuvraClient& client, std::shared_ptr<skiabridge::RasterSession> model,
                                           std::shared_ptr<WexoAIFilterHost> host, const nlohmann::json& arguments,
                                           WexoNuvraTask& task);

  // Runs `f` on the main thread and waits for it (at once when called there).
  // After the quit `f` no longer runs and a task thread's wait ends as
  // cancelled (WexoNuvraError).
  template <class F>
  static auto onMain(F&& f) -> decltype(f());

 private:
  using Body = std::function<void(WexoNuvraTask&, std::int64_t token)>;
  void startTask(Body body, std::int64_t token, bool clearsJob);
  void startRun();
  void applyChosenResult();
  // Stops a submitted job on the server, on a thread of its own.
  void cancelOnServer(const std::string& job);
  void handleRunFailure(const std::exception_ptr& failure, bool refinePass);
  void resendAfterGPUStart(std::int64_t token, bool refinePass);
  void finishRun();
  bool hostAlive() const;
  void ui(const std::function<void(WexoAIFilterVM&)>& change);
  std::function<void(const WexoNvrJob&)> progress(const std::string& phase);
  std::string idempotencyKey() const;
  WexoNvrJob follow(WexoNuvraTask& task, WexoNvrJobRequest request, const std::string& phase);
  std::string download(WexoNuvraTask& task, const std::string& url, const std::string& label);
  // Candidate `index`'s mask bytes, inline or downloaded; none when it has
  // neither or its download failed (a cancel still stops the run).
  std::optional<std::string> candidateMask(WexoNuvraTask& task, const WexoNvrMaskCandidate& candidate,
                                           std::size_t index);
  std::uint64_t place(const std::string& bytes, const std::optional<WexoNvrRect>& box, const std::string& name,
                      int feather);

  // Kind operations, on the task thread.
  void runSelectSubject(WexoNuvraTask& task, const std::string& assetId);
  void runRemoveBackground(WexoNuvraTask& task, const std::string& assetId);
  void runIsolateBackground(WexoNuvraTask& task, const std::string& assetId);
  void runDecompose(WexoNuvraTask& task, const std::string& assetId);
  void runUpscale(WexoNuvraTask& task, const std::string& assetId);
  void runGenerativeEdit(WexoNuvraTask& task, const std::string& assetId);
  void startRemoveObject(WexoNuvraTask& task, const std::string& assetId);
  void refineRemoveObject(WexoNuvraTask& task);
  void finishRemoveObjectPass();
  // Placement steps (on the task thread; document work on the main thread).
  void applyChosenSubjectMask();
  void applyChosenIsolate(WexoNuvraTask& task);
  void placeChosenVariants(WexoNuvraTask& task);
  void placeChosenOutpaint(WexoNuvraTask& task);
  void openUpscaledAsNewDocument(const std::string& png, std::int64_t factor);

  std::string automaticIsolatePlane(WexoNuvraTask& task, const std::string& assetId);
  std::vector<WexoNvrMaskCandidate> isolateCandidates(WexoNuvraTask& task, const std::string& assetId,
                                                      const WexoAIIsolateRequest& request);
  std::string maskPlaneFor(WexoNuvraTask& task, const WexoNvrMaskCandidate& candidate, const std::string& assetId);
  void applyIsolatePlane(const std::string& plane, const WexoAIIsolateRequest& request);
  // The highest rank (score, times overlap + 0.25 with `preferSelection`);
  // the first of equal ranks; none for an empty list.
  std::optional<WexoNvrMaskCandidate> bestIsolateCandidate(WexoNuvraTask& task,
                                                           const std::vector<WexoNvrMaskCandidate>& candidates,
                                                           bool preferSelection);

  struct PassResult {
    std::string maskPNG;
    std::string layerName;
    std::uint64_t layerId = 0;
  };
  static PassResult runRemoveObjectPass(WexoNuvraClient& client, skiabridge::RasterSession& model,
                                        WexoAIFilterHost& host, WexoAIFilterRunner* dialog, WexoNuvraTask& task,
                                        const std::string& assetId, const WexoAIRemoveObjectRequest& request,
                                        const std::optional<std::string>& maskPNG, std::int64_t pass);

  std::int64_t planeWidth() const;
  std::int64_t planeHeight() const;
  std::uint64_t maskPixelLimit() const;

  WexoAIFilterKind kind_;
  WexoNuvraClient& client_;
  std::shared_ptr<skiabridge::RasterSession> model_;
  std::shared_ptr<WexoAIFilterHost> host_;
  std::shared_ptr<WexoAIFilterVM> vm_;
};

template <class F>
auto WexoAIFilterRunner::onMain(F&& f) -> decltype(f()) {
  using R = decltype(f());
  if (platform::is_main_thread()) return f();
  WexoNuvraTaskThreads& threads = WexoNuvraTaskThreads::shared();
  if (threads.quitting()) throw WexoNuvraError::cancelled();
  auto job = std::make_shared<std::packaged_task<R()>>(std::forward<F>(f));
  std::future<R> result = job->get_future();
  platform::main_queue_post([job] {
    if (!WexoNuvraTaskThreads::shared().quitting()) (*job)();
  });
  while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    if (threads.quitting()) throw WexoNuvraError::cancelled();
  return result.get();
}

}  // namespace brenlow::nuvra
