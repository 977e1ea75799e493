/*
 * Runs one AI command for its dialog: network work happens on task threads, and each change to the
 * dialog model or the picture comes back through onMain(). prepare() restores the session and
 * loads GPU state and engines, then primary() starts a run, applies a chosen result or closes,
 * depending on the stage. Each run raises runToken, and a task that ends under an older token
 * leaves the dialog's state to the newer one. A failure passes through handleRunFailure(), which
 * shows it or, once, waits for the GPU and sends the run again.
 */
#include "Brenlow/models/nuvra/WexoAIFilterRunner.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "Brenlow/models/nuvra/WexoNuvraClient.h"
#include "Brenlow/models/nuvra/WexoNuvraDocument.h"
#include "Brenlow/models/nuvra/ai_filter_masks.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/log.h"
#include "platform/uuid.h"

namespace brenlow::nuvra {

namespace {

constexpr const char* kSending = "Sending the picture to Nuvra…";
constexpr const char* kGPUTurningOn = "Turning on the GPU (about 3 minutes)…";
constexpr const char* kGPUResend =
    "Turning on the GPU (about 3 minutes)… the request is sent again when it is ready.";

}  // namespace

WexoAIRemoveObjectRequest WexoAIRemoveObjectRequest::fromVM(const WexoAIFilterVM& vm) {
  WexoAIRemoveObjectRequest r;
  // Out-of-range dialog values move to the nearest limit: an expand of 70 becomes 50, and -3
  // becomes 0.
  r.expand = std::clamp<std::int64_t>(vm.removeExpand, 0, 50);
  r.feather = std::clamp<std::int64_t>(vm.removeFeather, 0, 20);
  r.passes = 1;
  return r;
}

// Unlike the remove request, nothing is clamped here; the values go over as the dialog holds them.
WexoAIIsolateRequest WexoAIIsolateRequest::fromVM(const WexoAIFilterVM& vm) {
  WexoAIIsolateRequest r;
  r.source = vm.isolateSource;
  r.prompt = vm.prompt;
  r.refine = vm.isolateRefine;
  r.radius = vm.isolateRadius;
  r.invert = vm.isolateInvert;
  r.output = vm.isolateOutput;
  r.combine = vm.isolateCombine;
  r.maxCandidates = 3;
  return r;
}

std::shared_ptr<WexoAIFilterRunner> WexoAIFilterRunner::open(WexoAIFilterKind kind, WexoNuvraClient& client,
                                                             std::shared_ptr<skiabridge::RasterSession> model,
                                                             std::shared_ptr<WexoAIFilterHost> host) {
  // These cases end silently; only a missing selection is reported to the user.
  if (!model || !model->hasDocument() || !host) return nullptr;
  if (info(kind).needsSelection && !model->selection().hasSelection()) {
    if (host->reportError)
      host->reportError(std::string(info(kind).title) + ": " + "Select the part of the picture to work on first.");
    return nullptr;
  }
  auto runner = std::make_shared<WexoAIFilterRunner>(kind, client, std::move(model), std::move(host));
  WexoAIFilterVM& vm = runner->vm();
  if (kind == WexoAIFilterKind::isolateBackground) {
    // Read through the runner because `model` was moved into it above and is null by now.
    vm.selectionAvailable = runner->model_->selection().hasSelection();
    vm.isolateSource = vm.selectionAvailable ? WexoAIIsolateSource::selection : WexoAIIsolateSource::automatic;
  }
  // The runner owns the dialog model, which owns these hooks. A shared pointer in them would form
  // a cycle, and neither object would ever be freed.
  std::weak_ptr<WexoAIFilterRunner> weak = runner;
  vm.onPrimary = [weak] {
    if (auto r = weak.lock()) r->primary();
  };
  vm.onSecondary = [weak] {
    if (auto r = weak.lock()) r->secondary();
  };
  vm.onRefine = [weak] {
    if (auto r = weak.lock()) {
      // A press on Refine allows one new GPU resend. The resend calls refine() directly and so
      // leaves the flag set, which keeps it from repeating.
      r->vm().gpuRetried = false;
      r->refine();
    }
  };
  vm.onOpenSettings = [weak] {
    if (auto r = weak.lock())
      if (r->host_->closeDialog) r->host_->closeDialog();
  };
  return runner;
}

WexoAIFilterRunner::WexoAIFilterRunner(WexoAIFilterKind kind, WexoNuvraClient& client,
                                       std::shared_ptr<skiabridge::RasterSession> model,
                                       std::shared_ptr<WexoAIFilterHost> host)
    : kind_(kind), client_(client), model_(std::move(model)), host_(std::move(host)),
      vm_(std::make_shared<WexoAIFilterVM>(kind)) {}

WexoAIFilterRunner::~WexoAIFilterRunner() = default;

// A host without an `alive` hook counts as alive.
bool WexoAIFilterRunner::hostAlive() const { return host_ && (!host_->alive || host_->alive()); }

void WexoAIFilterRunner::ui(const std::function<void(WexoAIFilterVM&)>& change) {
  onMain([&] { vm_->update(change); });
}

std::string WexoAIFilterRunner::idempotencyKey() const { return platform::random_uuid_text(); }

// An empty picture counts as 1 wide, so sizes computed from it never become zero.
std::int64_t WexoAIFilterRunner::planeWidth() const {
  return onMain([&] { return std::max<std::int64_t>(1, model_->cols()); });
}
std::int64_t WexoAIFilterRunner::planeHeight() const {
  return onMain([&] { return std::max<std::int64_t>(1, model_->rows()); });
}
// Four times the picture's area, but at least 4,194,304 pixels. A 4000 × 3000 picture allows
// 48,000,000; a 1000 × 500 one would give 2,000,000 and gets the minimum instead. The factors are
// widened first so that the product is formed in 64 bits.
std::uint64_t WexoAIFilterRunner::maskPixelLimit() const {
  // A server mask may be larger than the picture, but not without bound.
  return std::max<std::uint64_t>(std::uint64_t(planeWidth()) * std::uint64_t(planeHeight()) * 4, 1u << 22);
}

// Runs `body` on a task thread and settles the dialog on the main thread afterwards. The thread's
// function holds `self`, which is why the bodies may capture a plain `this`.
void WexoAIFilterRunner::startTask(Body body, std::int64_t token, bool clearsJob) {
  auto task = std::make_shared<WexoNuvraTask>();
  // Lets secondary() and dialogClosed() reach the task to cancel it.
  vm_->work = task;
  std::shared_ptr<WexoAIFilterRunner> self = shared_from_this();
  WexoNuvraTaskThreads::shared().start(task, self, [self, task, body = std::move(body), token, clearsJob] {
    std::exception_ptr failure;
    try {
      body(*task, token);
    } catch (...) {
      // Kept for the main thread, because handling a failure changes the dialog.
      failure = std::current_exception();
    }
    // After the quit the dialog is left as it is (onMain throws).
    onMain([&] {
      if (failure && self->vm_->runToken == token && self->hostAlive()) {
        // Remove Object failing with the stage already at done means a refine pass failed, so a
        // resend has to call refine() and not startRun().
        const bool refinePass = self->kind_ == WexoAIFilterKind::removeObject &&
                                self->vm_->stage == WexoAIFilterVM::Stage::done;
        self->handleRunFailure(failure, refinePass);
      }
      // The token is compared again because handleRunFailure() raises it when it schedules a
      // resend. The check then fails, and the dialog stays in its running state while the GPU
      // starts.
      if (self->vm_->runToken == token)
        self->vm_->update([&](WexoAIFilterVM& vm) {
          vm.isRunning = false;
          if (clearsJob) vm.jobId.reset();
        });
    });
  });
}

void WexoAIFilterRunner::prepare() {
  if (!model_ || !model_->hasDocument()) return;
  // The token is only read here, not raised. A run started in the meantime raises it, and an
  // engine list that arrives later is dropped.
  const std::int64_t token = vm_->runToken;
  auto task = std::make_shared<WexoNuvraTask>();
  vm_->work = task;
  std::shared_ptr<WexoAIFilterRunner> self = shared_from_this();
  WexoNuvraTaskThreads::shared().start(task, self, [self, task, token] {
    try {
      self->client_.restoreSessionIfNeeded(*task);
      // Without a signed-in user there is no point in asking for GPU state or engines.
      if (!self->client_.uid()) return;
      self->client_.refreshGPU(*task);
      if (!info(self->kind_).isGenerative) return;
      WexoNvrEnginesResponse list = self->client_.engines(*task);
      const std::string type(jobTypeText(*info(self->kind_).jobType));
      std::vector<WexoNvrEngine> kept;
      // An engine that names no job types is kept for every kind; one that names some must include
      // this kind's.
      for (WexoNvrEngine& engine : list.engines)
        if (!engine.jobTypes || std::find(engine.jobTypes->begin(), engine.jobTypes->end(), type) != engine.jobTypes->end())
          kept.push_back(std::move(engine));
      const std::optional<WexoNvrMe>& me = self->client_.me();
      // A missing or empty plan list restricts nothing, and neither does one containing "*".
      // Otherwise only listed engines stay: with a, b and c kept and a plan of b and d, just b is
      // left.
      if (me && me->plan && me->plan->engines && !me->plan->engines->empty()) {
        const std::vector<std::string>& plan = *me->plan->engines;
        if (std::find(plan.begin(), plan.end(), "*") == plan.end())
          std::erase_if(kept, [&](const WexoNvrEngine& e) { return std::find(plan.begin(), plan.end(), e.id) == plan.end(); });
      }
      onMain([&] {
        if (self->vm_->runToken == token) self->vm_->update([&](WexoAIFilterVM& vm) { vm.engines = std::move(kept); });
      });
    } catch (...) {
      // Without a session or an engine list the dialog shows the client's
      // own state; the first run tries again.
    }
  });
}

void WexoAIFilterRunner::primary() {
  switch (vm_->stage) {
    case WexoAIFilterVM::Stage::setup:
      // Reset for the press, not in startRun(), because the resend also goes through startRun()
      // and must not earn another resend.
      vm_->gpuRetried = false;
      startRun();
      return;
    case WexoAIFilterVM::Stage::choosing:
      applyChosenResult();
      return;
    case WexoAIFilterVM::Stage::done:
      if (host_->closeDialog) host_->closeDialog();
      return;
  }
}

void WexoAIFilterRunner::startRun() {
  if (!model_ || !model_->hasDocument()) return;
  vm_->update([](WexoAIFilterVM& vm) {
    vm.failure.reset();
    vm.waiting.reset();
    vm.choices.clear();
    vm.chosen.clear();
    vm.isRunning = true;
    vm.status = kSending;
  });
  // Raised before the task starts, so that the end of any earlier task no longer counts.
  const std::int64_t token = ++vm_->runToken;
  startTask(
      [this](WexoNuvraTask& task, std::int64_t) {
        // The asset id stays in the dialog model, so a later run from the same dialog does not
        // upload the picture again.
        std::optional<std::string> assetId = onMain([&] { return vm_->assetId; });
        // A dialog opened before the sign-in finished still runs.
        client_.restoreSessionIfNeeded(task);
        if (!assetId) {
          // The picture leaves only now that a run starts.
          const std::string id = client_.ensureUploadedAsset(task, *model_);
          onMain([&] { vm_->assetId = id; });
          assetId = id;
        }
        // Cancel may have been pressed during the upload; stopping here keeps the operation from
        // being submitted.
        if (task.isCancelled()) throw WexoNuvraError::cancelled();
        if (!onMain([&] { return hostAlive(); })) return;
        switch (kind_) {
          case WexoAIFilterKind::selectSubject: return runSelectSubject(task, *assetId);
          case WexoAIFilterKind::removeBackground: return runRemoveBackground(task, *assetId);
          case WexoAIFilterKind::isolateBackground: return runIsolateBackground(task, *assetId);
          case WexoAIFilterKind::removeObject: return startRemoveObject(task, *assetId);
          case WexoAIFilterKind::decompose: return runDecompose(task, *assetId);
          case WexoAIFilterKind::upscale: return runUpscale(task, *assetId);
          case WexoAIFilterKind::generativeFill:
          case WexoAIFilterKind::editWithPrompt:
          case WexoAIFilterKind::outpaint: return runGenerativeEdit(task, *assetId);
        }
      },
      token, true);
}

// Takes the user's choice into the document. A subject mask is applied directly on the calling
// thread; the other kinds run as a task, started with clearsJob false so that its end leaves jobId
// as it is.
void WexoAIFilterRunner::applyChosenResult() {
  // The document may have been closed while the choices were on show, which leaves nothing to
  // apply them to.
  if (!model_ || !model_->hasDocument()) {
    if (host_->closeDialog) host_->closeDialog();
    return;
  }
  if (kind_ == WexoAIFilterKind::selectSubject) return applyChosenSubjectMask();
  const char* status = kind_ == WexoAIFilterKind::isolateBackground ? "Building the mask…"
                       : kind_ == WexoAIFilterKind::outpaint       ? "Growing the canvas…"
                                                                    : "Adding the layer…";
  vm_->update([&](WexoAIFilterVM& vm) {
    vm.isRunning = true;
    vm.status = status;
  });
  const std::int64_t token = ++vm_->runToken;
  startTask(
      [this](WexoNuvraTask& task, std::int64_t) {
        if (kind_ == WexoAIFilterKind::isolateBackground) return applyChosenIsolate(task);
        if (kind_ == WexoAIFilterKind::outpaint) return placeChosenOutpaint(task);
        placeChosenVariants(task);
      },
      token, false);
}

// Closes an idle dialog; during a run it cancels but leaves the dialog open. The token is not
// raised, so the cancelled task still settles the dialog through startTask().
void WexoAIFilterRunner::secondary() {
  if (!vm_->isRunning) {
    if (host_->closeDialog) host_->closeDialog();
    return;
  }
  const std::optional<std::string> job = vm_->jobId;
  if (vm_->work) vm_->work->cancel();
  vm_->work.reset();
  vm_->update([](WexoAIFilterVM& vm) {
    vm.isRunning = false;
    vm.status = "Cancelled.";
  });
  // Before the server has returned a job id there is no job to stop there.
  if (job && !job->empty())
    cancelOnServer(*job);
}

void WexoAIFilterRunner::dialogClosed() {
  const std::optional<std::string> job = vm_->jobId;
  if (vm_->work) vm_->work->cancel();
  vm_->work.reset();
  // A job already submitted is stopped on the server too, so that closing
  // the dialog does not leave it running (and billed) unseen.
  if (vm_->isRunning && job && !job->empty())
    cancelOnServer(*job);
}

void WexoAIFilterRunner::cancelOnServer(const std::string& job) {
  // Its own request, not the cancelled task's; at quit it is waited for
  // like the others but not cancelled.
  std::shared_ptr<WexoAIFilterRunner> self = shared_from_this();
  WexoNuvraTaskThreads::shared().start(nullptr, self, [self, job] { self->client_.cancelJob(job); });
}

// Called on the main thread. Rethrows the stored exception to sort it by type: a cancel only
// changes the status, a starting GPU leads to a resend, and anything else is shown and logged.
void WexoAIFilterRunner::handleRunFailure(const std::exception_ptr& failure, bool refinePass) {
  try {
    std::rethrow_exception(failure);
  } catch (const WexoNuvraError& error) {
    if (error.kind() == WexoNuvraError::Kind::cancelled) {
      vm_->update([](WexoAIFilterVM& vm) { vm.status = "Cancelled."; });
      return;
    }
    if (error.kind() == WexoNuvraError::Kind::gpuStarting) {
      vm_->update([&](WexoAIFilterVM& vm) {
        vm.status.clear();
        vm.failure.reset();
        vm.waiting = error.message();
      });
      // On a second GPU start the waiting message stays, and startTask() ends the running state,
      // so the user decides when to try again.
      if (vm_->gpuRetried) return;
      vm_->gpuRetried = true;
      vm_->update([](WexoAIFilterVM& vm) {
        vm.isRunning = true;
        vm.status = kGPUResend;
      });
      // Raising the token makes the failed task's closing check fail, so it cannot clear the
      // isRunning set just above.
      resendAfterGPUStart(++vm_->runToken, refinePass);
      return;
    }
    vm_->update([&](WexoAIFilterVM& vm) {
      vm.status.clear();
      vm.failure = error.description();
    });
    platform::log(platform::LogLevel::Err, "",
                  std::string("[Nuvra] ") + info(kind_).featureKey + ": " + error.description());
  } catch (const std::exception& error) {
    vm_->update([&](WexoAIFilterVM& vm) {
      vm.status.clear();
      vm.failure = error.what();
    });
    platform::log(platform::LogLevel::Err, "", std::string("[Nuvra] ") + info(kind_).featureKey + ": " + error.what());
  }
}

void WexoAIFilterRunner::resendAfterGPUStart(std::int64_t token, bool refinePass) {
  auto task = std::make_shared<WexoNuvraTask>();
  vm_->work = task;
  std::shared_ptr<WexoAIFilterRunner> self = shared_from_this();
  WexoNuvraTaskThreads::shared().start(task, self, [self, task, token, refinePass] {
    // Waits on the task thread, since blocking the main thread here would freeze the window.
    const bool ready = self->client_.waitForGPUReady(*task, self->client_.timing().gpuWait);
    onMain([&] {
      // Cancel or a newer run during the wait makes this resend void.
      if (task->isCancelled() || self->vm_->runToken != token) return;
      // The GPU did not become ready in time: the waiting message stays, but the dialog can be
      // used again.
      if (!ready) {
        self->vm_->update([](WexoAIFilterVM& vm) {
          vm.isRunning = false;
          vm.status.clear();
        });
        return;
      }
      self->vm_->update([](WexoAIFilterVM& vm) {
        vm.waiting.reset();
        vm.isRunning = false;
      });
      if (!self->hostAlive()) return;
      if (refinePass) {
        self->refine();
      } else {
        self->startRun();
      }
    });
  });
}

// Builds the callback that shows a job's state. It captures a plain `this`, so it must not outlive
// the task that holds the runner.
std::function<void(const WexoNvrJob&)> WexoAIFilterRunner::progress(const std::string& phase) {
  return [this, phase](const WexoNvrJob& job) {
    ui([&](WexoAIFilterVM& vm) {
      // Stored with each update so that a cancel can name the job to the server.
      vm.jobId = job.followId();
      vm.status = job.status && *job.status == "queued" ? "Waiting for a free worker…" : phase;
      // Comes after the line above so that it wins: a queued job with this error shows the GPU
      // text, not the wait for a worker.
      if (job.error && job.error->message && job.error->message->starts_with("GPU starting")) vm.status = kGPUTurningOn;
    });
  };
}

// Takes the request by value because it overwrites fields: each call submits under a new
// idempotency key, and any session id or seeds set by the caller are dropped.
WexoNvrJob WexoAIFilterRunner::follow(WexoNuvraTask& task, WexoNvrJobRequest request, const std::string& phase) {
  request.idempotencyKey = idempotencyKey();
  request.sessionId.reset();
  request.seeds.reset();
  return client_.submitAndFollowJob(task, request, progress(phase));
}

std::string WexoAIFilterRunner::download(WexoNuvraTask& task, const std::string& url, const std::string& label) {
  // The limit depends on the document and is read on the main thread; the download itself stays on
  // the task thread.
  const std::size_t limit = onMain([&] { return WexoNuvraDocument::downloadLimit(*model_); });
  return client_.download(task, url, label, limit).bytes();
}

std::uint64_t WexoAIFilterRunner::place(const std::string& bytes, const std::optional<WexoNvrRect>& box,
                                        const std::string& name, int feather) {
  return onMain([&] {
    return WexoNuvraDocument::applyNuvraResultToDocument(bytes, box, layerNameOf(name), *model_, feather);
  });
}

void WexoAIFilterRunner::finishRun() {
  onMain([&] {
    // The running state ends before the dialog closes, because dialogClosed() cancels the job on
    // the server while isRunning is still set.
    vm_->update([](WexoAIFilterVM& vm) {
      vm.status.clear();
      vm.isRunning = false;
    });
    if (!hostAlive()) return;
    if (host_->refreshUndoTitles) host_->refreshUndoTitles();
    if (host_->debugLog) host_->debugLog("filter", std::string(info(kind_).title) + " — Nuvra");
    if (host_->closeDialog) host_->closeDialog();
  });
}

}  // namespace brenlow::nuvra
