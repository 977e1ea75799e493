// The Depth Map dialog's third source, the AI image server: finding the
// engine that makes depth maps, and a run that uploads the picture, runs a
// "depth" job, follows it and downloads the grey picture it answers with.
// The network work runs on a task thread; the dialog model and the document
// are touched on the main thread only.

#include <algorithm>

#include "Brenlow/models/nuvra/WexoNuvraClient.h"
#include "Brenlow/models/nuvra/WexoNuvraTaskThreads.h"
#include "Brenlow/models/window-controller/WexoDepthMapCommand.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/main_queue.h"
#include "platform/uuid.h"

namespace brenlow {
namespace {

constexpr const char* kEstimating = "Estimating the depth on Nuvra\u2026";
// The cast to size_t comes before the shift, so 256 << 20 is worked out in that type and gives
// 268,435,456 bytes, the most the download call is told to accept.
constexpr std::size_t kMaxDepthPictureBytes = std::size_t(256) << 20;

// The first depth engine the plan allows, the default one first.
std::optional<std::string> depth_engine(const nuvra::WexoNvrEnginesResponse& list,
                                        const std::optional<nuvra::WexoNvrMe>& me) {
  std::vector<const nuvra::WexoNvrEngine*> candidates;
  // A null `allowed` means no restriction. It stays null when the account, its plan or the plan's
  // engine list is absent, and also when that list is empty, so an empty list lets every depth
  // engine through rather than none.
  const std::vector<std::string>* allowed = nullptr;
  if (me && me->plan && me->plan->engines && !me->plan->engines->empty()) allowed = &*me->plan->engines;
  const bool all = allowed != nullptr && std::find(allowed->begin(), allowed->end(), "*") != allowed->end();
  for (const nuvra::WexoNvrEngine& engine : list.engines) {
    // An engine counts when its kind is "depth" or when its job types include "depth"; either one
    // is enough, and both fields may be absent.
    const bool depth = (engine.kind && *engine.kind == "depth") ||
                       (engine.jobTypes && std::find(engine.jobTypes->begin(), engine.jobTypes->end(), "depth") !=
                                               engine.jobTypes->end());
    if (!depth) continue;
    if (allowed != nullptr && !all && std::find(allowed->begin(), allowed->end(), engine.id) == allowed->end()) continue;
    // The pointers lead into `list.engines`, which outlives this function's work; only a copy of
    // the chosen id leaves it.
    candidates.push_back(&engine);
  }
  if (candidates.empty()) return std::nullopt;
  // With candidates A and B in list order and B marked as default, B is returned; with neither
  // marked, A is. A default engine the plan does not allow was dropped above and cannot win here.
  for (const nuvra::WexoNvrEngine* engine : candidates) {
    if (engine->isDefault.value_or(false)) return engine->id;
  }
  return candidates.front()->id;
}

// The status a job report asks for.
std::string progress_status(const nuvra::WexoNvrJob& job) {
  // rfind with position 0 can only match at the very start, so this is a prefix test: the words
  // later in a message do not count.
  if (job.error && job.error->message && job.error->message->rfind("GPU starting", 0) == 0) {
    return "Turning on the GPU (about 3 minutes)\u2026";
  }
  return kEstimating;
}

}  // namespace

void WexoDepthMapCommand::cancelServerJob(nuvra::WexoNuvraClient& client, const std::string& job) {
  // The client is captured by reference and the job id by copy, so the client must outlive this
  // task, while the caller's string need not. The empty catch keeps a failed request from leaving
  // the thread function as an exception.
  nuvra::WexoNuvraTaskThreads::shared().start(nullptr, nullptr, [&client, job] {
    try {
      client.cancelJob(job);
    } catch (...) {
    }
  });
}

// Looks for a depth engine on a task thread and posts the answer to the main thread, where the
// server row is shown. Each way of failing just returns, so the dialog keeps working with its
// local sources and shows no error.
void WexoDepthMapCommand::startServerDiscovery(const std::shared_ptr<WexoDepthMapVM>& vm) {
  nuvra::WexoNuvraClient* client = hooks_.client ? hooks_.client() : nullptr;
  if (client == nullptr || !client->isConfigured()) return;
  auto task = std::make_shared<nuvra::WexoNuvraTask>();
  vm->work = [task] { task->cancel(); };
  // Held weakly, so a slow lookup does not keep a closed dialog's model alive; the posted closure
  // finds it gone and does nothing.
  std::weak_ptr<WexoDepthMapVM> weakVM = vm;
  nuvra::WexoNuvraTaskThreads::shared().start(task, nullptr, [client, task, weakVM] {
    std::optional<std::string> engine;
    try {
      // The session is restored before uid() is read, as the account and its plan are needed to
      // filter the engines.
      client->restoreSessionIfNeeded(*task);
      if (!client->uid()) return;
      engine = depth_engine(client->engines(*task), client->me());
    } catch (...) {
      return;  // the row stays hidden
    }
    if (!engine || task->isCancelled()) return;
    platform::main_queue_post([weakVM, engine] {
      std::shared_ptr<WexoDepthMapVM> vm = weakVM.lock();
      if (!vm) return;
      vm->nuvraEngine = engine;
      vm->nuvraReason.reset();
      vm->nuvraVisible = true;
      // The server becomes the chosen source only when both local sources have a reason against
      // them. A run already going keeps its source, since its messages and its recorded step name
      // it.
      if (vm->embeddedReason && vm->onDeviceReason && !vm->isRunning) vm->source = WexoDepthSourceKind::nuvra;
      vm->notify();
    });
  });
}

// Starts the server run and returns at once. The result comes back later on the main thread
// through applyDialogMap or dialogFailed, so the caller must have set isRunning first: the updates
// below are dropped without it.
void WexoDepthMapCommand::startServerFetch(const std::shared_ptr<WexoDepthMapVM>& vm) {
  nuvra::WexoNuvraClient* client = hooks_.client ? hooks_.client() : nullptr;
  std::shared_ptr<skiabridge::RasterSession> model = hooks_.model ? hooks_.model() : nullptr;
  if (client == nullptr || !model) {
    dialogFailed(vm, WexoDepthSourceKind::nuvra, "Nuvra is not connected on this computer.");
    return;
  }
  // The new number makes updates from an earlier run stale: if run 4 was going and this becomes 5,
  // closures carrying 4 no longer match run_.
  const std::uint64_t run = ++run_;
  auto task = std::make_shared<nuvra::WexoNuvraTask>();
  vm->work = [task] { task->cancel(); };
  vm->status = "Sending the picture to Nuvra\u2026";
  vm->notify();
  std::weak_ptr<WexoDepthMapCommand> weak = weak_from_this();
  std::weak_ptr<WexoDepthMapVM> weakVM = vm;
  // Copied here on the main thread because the task thread must not read the dialog model.
  const std::optional<std::string> engine = vm->nuvraEngine;
  // Runs `change` on the dialog while this run is still its run.
  auto ui = [weak, weakVM, run](std::function<void(WexoDepthMapCommand&, const std::shared_ptr<WexoDepthMapVM>&)> change) {
    platform::main_queue_post([weak, weakVM, run, change = std::move(change)] {
      auto self = weak.lock();
      auto vm = weakVM.lock();
      // The test runs on the main thread at the moment of delivery, not when the update is posted.
      // An update queued just before Cancel is therefore still dropped, since Cancel raises run_
      // and clears isRunning.
      if (self && vm && self->run_ == run && vm->isRunning) change(*self, vm);
    });
  };
  nuvra::WexoNuvraTaskThreads::shared().start(task, model, [client, model, task, engine, ui] {
    try {
      const std::string assetId = client->ensureUploadedAsset(*task, *model);
      // Cancellation is thrown rather than returned, so each stage ends in the same handler below.
      if (task->isCancelled()) throw nuvra::WexoNuvraError::cancelled();
      ui([](WexoDepthMapCommand&, const std::shared_ptr<WexoDepthMapVM>& vm) {
        vm->status = kEstimating;
        vm->notify();
      });
      nuvra::WexoNvrJobRequest request;
      request.type = "depth";
      request.assetId = assetId;
      request.params = nuvra::WexoNvrJobParams::empty();
      request.engine = engine;
      // A fresh key for each run, so running the same picture again counts as a new request and
      // not as a repeat of the last one.
      request.idempotencyKey = platform::random_uuid_text();
      const nuvra::WexoNvrJob job = client->submitAndFollowJob(*task, request, [ui](const nuvra::WexoNvrJob& report) {
        // A report may carry its id in either field; jobId wins, then id, and an empty text stands
        // for neither.
        const std::string id = report.jobId ? *report.jobId : report.id.value_or("");
        const std::string status = progress_status(report);
        ui([id, status](WexoDepthMapCommand&, const std::shared_ptr<WexoDepthMapVM>& vm) {
          // An empty id is stored as none, so Cancel asks the server to stop a job only once its
          // id is known.
          vm->jobId = id.empty() ? std::nullopt : std::optional<std::string>(id);
          vm->status = status;
          vm->notify();
        });
      });
      // The job is over by now. Clearing its id keeps a Cancel during the download from asking the
      // server to stop a finished job.
      ui([](WexoDepthMapCommand&, const std::shared_ptr<WexoDepthMapVM>& vm) { vm->jobId.reset(); });
      // Only the first output is looked at, and each optional on the way to its url is tested,
      // which is what allows the unchecked dereferences in the download call.
      const bool hasLayer = job.outputs && !job.outputs->empty() && job.outputs->front().layer &&
                            job.outputs->front().layer->url;
      if (!hasLayer) {
        ui([](WexoDepthMapCommand& self, const std::shared_ptr<WexoDepthMapVM>& vm) {
          self.dialogFailed(vm, WexoDepthSourceKind::nuvra, "Nuvra finished without sending a depth map back.");
        });
        return;
      }
      if (task->isCancelled()) throw nuvra::WexoNuvraError::cancelled();
      ui([](WexoDepthMapCommand&, const std::shared_ptr<WexoDepthMapVM>& vm) {
        vm->status = "Downloading the depth map\u2026";
        vm->notify();
      });
      const nuvra::WexoNuvraDownload bytes =
          client->download(*task, *job.outputs->front().layer->url, "depth", kMaxDepthPictureBytes);
      if (task->isCancelled()) throw nuvra::WexoNuvraError::cancelled();
      // The download is captured by value, so its bytes are still there when the closure runs on
      // the main thread, where the picture is also decoded.
      ui([bytes](WexoDepthMapCommand& self, const std::shared_ptr<WexoDepthMapVM>& vm) {
        std::string error;
        const std::span<const std::uint8_t> data = bytes.span();
        std::optional<skiabridge::WexoDepthMap> map =
            skiabridge::depth_source::depthMapFromImageData(data, true, "nuvra", &error);
        if (!map) {
          self.dialogFailed(vm, WexoDepthSourceKind::nuvra,
                            error.empty() ? "The depth map Nuvra sent could not be read." : error);
          return;
        }
        // The network task has nothing left to cancel, so its closure is dropped before the map is
        // applied.
        vm->work = nullptr;
        self.applyDialogMap(vm, WexoDepthSourceKind::nuvra, *map);
      });
    } catch (const nuvra::WexoNuvraError& error) {
      if (error.kind() == nuvra::WexoNuvraError::Kind::cancelled) {
        // After the dialog's own Cancel this update is discarded, as run_ has moved on and that
        // method has already set the same status. It matters when the cancellation reaches the
        // task by another way.
        ui([](WexoDepthMapCommand&, const std::shared_ptr<WexoDepthMapVM>& vm) {
          vm->status = "Cancelled.";
          vm->isRunning = false;
          vm->notify();
        });
        return;
      }
      const std::string text = error.description();
      ui([text](WexoDepthMapCommand& self, const std::shared_ptr<WexoDepthMapVM>& vm) {
        self.dialogFailed(vm, WexoDepthSourceKind::nuvra, text);
      });
    } catch (const std::exception& error) {
      const std::string text = error.what();
      ui([text](WexoDepthMapCommand& self, const std::shared_ptr<WexoDepthMapVM>& vm) {
        self.dialogFailed(vm, WexoDepthSourceKind::nuvra, text);
      });
    }
  });
}

}  // namespace brenlow
