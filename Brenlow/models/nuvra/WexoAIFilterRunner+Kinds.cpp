// Each AI kind's run operation and the placement of its result. They run on
// the run's task thread; the document and the dialog model are reached on
// the main thread only.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Brenlow/models/nuvra/WexoAIFilterRunner.h"
#include "Brenlow/models/nuvra/WexoNuvraClient.h"
#include "Brenlow/models/nuvra/WexoNuvraDocument.h"
#include "Brenlow/models/nuvra/ai_filter_masks.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/isolate_masks_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/log.h"
#include "platform/uuid.h"

namespace brenlow::nuvra {

namespace {

// Called between slow steps, so that a cancelled run stops at the next check instead of going on
// to place its result. Cancellation travels as an exception; the handlers below that put up with a
// failed download pass this kind on.
void checkCancelled(const WexoNuvraTask& task) {
  if (task.isCancelled()) throw WexoNuvraError::cancelled();
}

// Ends the run with a sentence meant for the user. Being noreturn, it lets the code after a check
// such as `if (!url) fail(...)` use the optional directly.
[[noreturn]] void fail(const std::string& sentence) { throw WexoNuvraError::document(sentence); }

constexpr const char* kNoResult = "Nuvra finished without sending a result back.";
constexpr const char* kExpired = "That result has no picture to place — its link has expired; run it again.";
constexpr const char* kNoMask = "Nuvra answered without a mask to use.";
constexpr const char* kMaskGone = "That mask is no longer available — run it again.";
constexpr const char* kMaskUnreadable = "The mask Nuvra sent could not be read.";
constexpr const char* kNoLink = "Nuvra stored the mask but sent no link to it.";

// An empty link counts as no link, so callers have just the optional to test.
std::optional<std::string> layerURL(const WexoNvrJobOutput& output) {
  if (output.layer && output.layer->url && !output.layer->url->empty()) return *output.layer->url;
  return std::nullopt;
}

// The inline mask when it decodes, else none.
std::optional<std::string> inlineMask(const WexoNvrMaskCandidate& candidate) {
  if (!candidate.maskPng) return std::nullopt;
  std::string bytes;
  // Data that doesn't decode is treated like a missing inline mask, and candidateMask then tries
  // the candidate's link.
  if (!platform::base64_decode_strict(*candidate.maskPng, &bytes)) return std::nullopt;
  return bytes;
}

// Fills in the type and the asset and nothing else; parameters, engine, variants and the
// idempotency key are added by the kinds that need them.
WexoNvrJobRequest jobOf(WexoNvrJobType type, const std::string& assetId) {
  WexoNvrJobRequest request;
  request.type = std::string(jobTypeText(type));
  request.assetId = assetId;
  return request;
}

WexoNvrJSONValue integer(std::int64_t v) { return WexoNvrJSONValue{v}; }
WexoNvrJSONValue text(const std::string& v) { return WexoNvrJSONValue{v}; }

}  // namespace

// Takes the inline bytes when there are any and downloads otherwise. A failed download gives none
// instead of ending the run, so one bad candidate doesn't cost the others; a cancel still gets
// through. The index counts from zero and the label from one, so index 0 is "mask 1".
std::optional<std::string> WexoAIFilterRunner::candidateMask(WexoNuvraTask& task, const WexoNvrMaskCandidate& candidate,
                                                         std::size_t index) {
  std::optional<std::string> bytes = inlineMask(candidate);
  if (!bytes && candidate.url) {
    try {
      bytes = download(task, *candidate.url, "mask " + std::to_string(index + 1));
    } catch (const WexoNuvraError& e) {
      if (e.kind() == WexoNuvraError::Kind::cancelled) throw;
    }
  }
  return bytes;
}

// ---- Select Subject ----

void WexoAIFilterRunner::runSelectSubject(WexoNuvraTask& task, const std::string& assetId) {
  // Copied from the dialog in a single visit to the main thread, so edits made while the request
  // is under way don't affect it.
  struct Options {
    bool useBox;
    std::string prompt;
    std::int64_t maxCandidates;
    skiabridge::WexoDivuzRect bounds;
  };
  const Options options = onMain([&] {
    vm_->update([](WexoAIFilterVM& vm) {
      vm.status = "Looking for what you described…";
      // Drops the masks of an earlier run, which could otherwise still be found under a matching
      // key.
      vm.maskBytes.clear();
    });
    return Options{vm_->useSelectionBox, vm_->prompt, vm_->maxCandidates, model_->selection().selectionBounds()};
  });
  WexoNvrSegmentRequest request;
  if (options.useBox) {
    if (!(options.bounds.width >= 1 && options.bounds.height >= 1))
      fail("Drag a selection round what you want first, or describe it instead.");
    request.box = segmentBox(options.bounds.x, options.bounds.y, options.bounds.width, options.bounds.height);
  } else {
    const std::string prompt = trimmedText(options.prompt);
    if (!prompt.empty()) request.text = prompt;
  }
  // Between one and three candidates are asked for: 0 becomes 1 and 10 becomes 3.
  request.maxCandidates = std::clamp<std::int64_t>(options.maxCandidates, 1, 3);
  request.materialize = true;
  const WexoNvrSegmentResponse reply =
      client_.postJSON<WexoNvrSegmentResponse>(task, segmentPath(assetId), request, "/v1/assets/…/segment");
  checkCancelled(task);
  if (reply.candidates.empty()) fail("Nuvra did not find that in this picture. Try describing it differently.");
  ui([&](WexoAIFilterVM& vm) {
    vm.candidates = reply.candidates;
    vm.status = "Reading the masks…";
  });
  std::vector<WexoAIChoice> choices;
  std::map<std::string, std::string> masks;
  // A candidate without bytes or without an id is passed over. The numbering follows the reply and
  // not the list of tiles, so when the first candidate is dropped an unscored second one is still
  // captioned "Candidate 2".
  for (std::size_t i = 0; i < reply.candidates.size(); ++i) {
    const WexoNvrMaskCandidate& candidate = reply.candidates[i];
    const std::string n = std::to_string(i + 1);
    std::optional<std::string> bytes = candidateMask(task, candidate, i);
    if (!bytes || bytes->empty()) continue;
    const std::string key = candidate.id();
    if (key.empty()) continue;
    masks[key] = *bytes;
    choices.push_back({key, key, candidate.score ? percentText(*candidate.score) : "Candidate " + n, *bytes});
  }
  if (choices.empty()) fail(kNoMask);
  // Worked out before the lambda below moves the choices away, because the count is still needed
  // after that.
  const bool single = choices.size() == 1;
  onMain([&] {
    vm_->update([&](WexoAIFilterVM& vm) {
      vm.maskBytes = std::move(masks);
      // Has to come before the next line, which moves the choices into the model.
      vm.chosen = choices.front().id;
      vm.choices = std::move(choices);
      vm.status.clear();
      // With several choices the run stops here. The decoded masks stay in the model, so applying
      // the user's pick needs no further request.
      if (!single) vm.stage = WexoAIFilterVM::Stage::choosing;
    });
    if (single) applyChosenSubjectMask();
  });
}

// Turns the chosen mask into the document's selection and, if asked, into a layer mask too. It
// touches the document and the dialog directly and so must run on the main thread. Problems are
// shown as the dialog's failure text instead of being thrown, and those paths return without
// finishRun.
void WexoAIFilterRunner::applyChosenSubjectMask() {
  const auto it = vm_->maskBytes.find(vm_->chosen);
  if (it == vm_->maskBytes.end()) {
    vm_->update([](WexoAIFilterVM& vm) { vm.failure = kMaskGone; });
    return;
  }
  const std::int64_t w = std::max<std::int64_t>(1, model_->cols()), h = std::max<std::int64_t>(1, model_->rows());
  const std::optional<std::string> plane =
      maskPlaneFromPNG(it->second, w, h, std::max<std::uint64_t>(std::uint64_t(w) * std::uint64_t(h) * 4, 1u << 22));
  if (!plane) {
    vm_->update([](WexoAIFilterVM& vm) { vm.failure = kMaskUnreadable; });
    return;
  }
  std::string error;
  if (!model_->selection().loadSelectionFromMaskBytes(*plane, w, h, 0, 0, 0, &error)) {
    vm_->update([&](WexoAIFilterVM& vm) { vm.failure = error.empty() ? "Load Selection failed." : error; });
    return;
  }
  const std::uint64_t active = model_->layers().activeLayerId();
  // An active id of 0 means there is no layer to mask. The selection has been loaded by now, so a
  // refused mask is logged and the run still finishes.
  if (vm_->asLayerMask && active != 0) {
    std::string why;
    if (!model_->channelsAndMasks().addMask(active, 2, &why))
      platform::log(platform::LogLevel::Warn, "", "[Nuvra] the layer mask was not added: " + (why.empty() ? "?" : why));
  }
  finishRun();
}

// ---- Remove Background ----

void WexoAIFilterRunner::runRemoveBackground(WexoNuvraTask& task, const std::string& assetId) {
  // The layer to hide is noted before the job starts. By the end, place has added a layer and the
  // active one may no longer be the one the picture came from.
  const std::uint64_t active = onMain([&] {
    vm_->update([](WexoAIFilterVM& vm) { vm.status = "Cutting the subject out…"; });
    return model_->layers().activeLayerId();
  });
  const WexoNvrJob job = follow(task, jobOf(WexoNvrJobType::remove_background, assetId), "Cutting the subject out…");
  if (!job.outputs || job.outputs->empty()) fail(kNoResult);
  const WexoNvrJobOutput& output = job.outputs->front();
  checkCancelled(task);
  const std::optional<std::string> url = layerURL(output);
  if (!url) fail(kExpired);
  const std::string png = download(task, *url, "layer v0");
  checkCancelled(task);
  place(png, output.bboxRect(), job.resultFileName(0, output.seed), 0);
  // Done after the cut-out is placed, so that an expired link or a failed download leaves the
  // original visible. A refusal here is logged and not thrown, because the result is already in
  // the document.
  if (active != 0)
    onMain([&] {
      std::string error;
      if (!model_->layers().setLayerVisible(active, false, &error))
        platform::log(platform::LogLevel::Warn, "",
                      "[Nuvra] the original layer stayed visible: " + (error.empty() ? "?" : error));
    });
  finishRun();
}

// ---- Isolate Background ----

std::string WexoAIFilterRunner::automaticIsolatePlane(WexoNuvraTask& task, const std::string& assetId) {
  // Returns the subject's coverage as a plane of the document's size. The mask of the job's output
  // is tried first; if it is missing, can't be fetched or can't be read, the alpha of the cut-out
  // layer is used. It leaves the document unchanged, and both the dialog run and
  // runHeadlessIsolate call it.
  const WexoNvrJob job = follow(task, jobOf(WexoNvrJobType::remove_background, assetId), "Finding the subject…");
  if (!job.outputs || job.outputs->empty()) fail(kNoResult);
  checkCancelled(task);
  const WexoNvrJobOutput& output = job.outputs->front();
  const std::int64_t w = planeWidth(), h = planeHeight();
  const std::uint64_t limit = maskPixelLimit();
  if (output.mask && output.mask->url && !output.mask->url->empty()) {
    std::optional<std::string> plane;
    try {
      const std::string png = download(task, *output.mask->url, "mask");
      const std::optional<WexoNvrRect> box = output.bboxRect();
      // A box with an area says where in the document the mask belongs. Without any box, the mask
      // is read against the full document size.
      if (box && box->width > 0 && box->height > 0) {
        plane = maskPlaneInBox(png, w, h, *box, limit);
      } else if (box) {
        // A box is given but has no area. It is passed on as an empty rectangle, so that it isn't
        // mistaken for a missing box.
        plane = maskPlaneInBox(png, w, h, WexoNvrRect{}, limit);
      } else {
        plane = maskPlaneFromPNG(png, w, h, limit);
      }
    } catch (const WexoNuvraError& e) {
      // Any other error leaves the plane empty, and the code goes on to the layer's alpha below.
      if (e.kind() == WexoNuvraError::Kind::cancelled) throw;
    }
    if (plane) return *plane;
  }
  const std::optional<std::string> url = layerURL(output);
  if (!url) fail(kNoResult);
  const std::string png = download(task, *url, "layer");
  std::optional<std::string> plane = alphaPlaneFromLayerPNG(png, w, h, output.bboxRect(), limit);
  if (!plane) fail(kMaskUnreadable);
  return *plane;
}

// Builds a segment request from the selection or from the description and returns the candidates.
// It refuses when there is nothing to work from and when the reply is empty, so callers can count
// on at least one candidate.
std::vector<WexoNvrMaskCandidate> WexoAIFilterRunner::isolateCandidates(WexoNuvraTask& task,
                                                                        const std::string& assetId,
                                                                        const WexoAIIsolateRequest& request) {
  WexoNvrSegmentRequest segment;
  segment.maxCandidates = std::clamp<std::int64_t>(request.maxCandidates, 1, 3);
  const bool fromSelection = request.source == WexoAIIsolateSource::selection;
  if (fromSelection) {
    const bool ok = onMain([&] {
      const skiabridge::WexoDivuzRect b = model_->selection().selectionBounds();
      if (!model_->selection().hasSelection() || !(b.width >= 1 && b.height >= 1)) return false;
      // A rectangle is fully described by its box. For any other shape the box also covers parts
      // that aren't selected, so sample points are sent along with it.
      if (!model_->selection().isRectSelection()) {
        std::vector<WexoNvrSegPoint> points;
        for (const photodoc::PromptPoint& p : model_->isolateMasks().promptPoints(3, 4)) points.push_back({p.x, p.y, p.label});
        if (!points.empty()) segment.points = std::move(points);
      }
      segment.box = segmentBox(b.x, b.y, b.width, b.height);
      return true;
    });
    // The lambda reports the missing selection as a plain false, and the sentence is thrown here
    // on the task thread.
    if (!ok) fail("Select the part of the picture to isolate first.");
    // No stored masks are asked for on this route; maskPlaneFor can make one from a candidate's
    // token once it has been chosen.
    segment.materialize = false;
  } else {
    const std::string prompt = trimmedText(request.prompt);
    if (prompt.empty()) fail("Describe what to isolate first.");
    segment.text = prompt;
    segment.materialize = true;
  }
  const WexoNvrSegmentResponse reply =
      client_.postJSON<WexoNvrSegmentResponse>(task, segmentPath(assetId), segment, "/v1/assets/…/segment");
  if (reply.candidates.empty())
    fail(fromSelection ? "Nuvra found nothing to isolate inside the selection."
                       : "Nuvra did not find that in this picture. Try describing it differently.");
  return reply.candidates;
}

void WexoAIFilterRunner::runIsolateBackground(WexoNuvraTask& task, const std::string& assetId) {
  const WexoAIIsolateRequest request = onMain([&] {
    // applyChosenIsolate looks in this map first, so a plane left from an earlier run could be
    // applied in place of the new result.
    vm_->isolatePlanes.clear();
    return WexoAIIsolateRequest::fromVM(*vm_);
  });
  if (request.source == WexoAIIsolateSource::automatic) {
    ui([](WexoAIFilterVM& vm) { vm.status = "Finding the subject…"; });
    const std::string plane = automaticIsolatePlane(task, assetId);
    checkCancelled(task);
    ui([&](WexoAIFilterVM& vm) {
      // The plane is filed under the key that is also set as chosen, so applyChosenIsolate finds
      // it like a picked candidate and downloads nothing.
      vm.isolatePlanes["auto"] = plane;
      vm.choices.clear();
      vm.chosen = "auto";
      vm.status.clear();
    });
    applyChosenIsolate(task);
    return;
  }
  ui([&](WexoAIFilterVM& vm) {
    vm.status = request.source == WexoAIIsolateSource::selection ? "Reading the selection…"
                                                                 : "Looking for what you described…";
  });
  const std::vector<WexoNvrMaskCandidate> candidates = isolateCandidates(task, assetId, request);
  checkCancelled(task);
  ui([&](WexoAIFilterVM& vm) {
    vm.candidates = candidates;
    vm.status = "Reading the masks…";
  });
  const std::int64_t w = planeWidth(), h = planeHeight();
  const std::uint64_t limit = maskPixelLimit();
  std::vector<WexoAIChoice> choices;
  std::vector<double> ranks;
  std::map<std::string, std::string> planes;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const WexoNvrMaskCandidate& candidate = candidates[i];
    const std::string key = candidate.id();
    if (key.empty()) continue;
    std::optional<std::string> bytes = candidateMask(task, candidate, i);
    if (!bytes || bytes->empty()) continue;
    const std::optional<std::string> plane = maskPlaneFromPNG(*bytes, w, h, limit);
    if (!plane) continue;
    // A plane is kept just for a candidate with a stored mask. A pick that has no more than a
    // token finds no plane in applyChosenIsolate and goes through maskPlaneFor.
    if (candidate.maskId) planes[*candidate.maskId] = *plane;
    const double score = candidate.score.value_or(0);
    std::string caption = percentText(score);
    double rank = score;
    if (request.source == WexoAIIsolateSource::selection) {
      const double overlap = onMain([&] { return model_->isolateMasks().selectionOverlap(*plane, w, h); });
      caption += " · ∩ " + percentText(overlap);
      // Weights the score by how well the mask fits the selection; the 0.25 keeps a mask without
      // overlap from falling to zero. A score of 0.8 with overlap 0.5 ranks 0.6 and beats a score
      // of 0.9 with overlap 0.1, which ranks 0.315. bestIsolateCandidate uses the same formula, so
      // change both together.
      rank = score * (overlap + 0.25);
    }
    // The choice and its rank are added as a pair, which keeps the two lists aligned for the
    // search for the best one below.
    choices.push_back({key, key, caption, *bytes});
    ranks.push_back(rank);
  }
  if (choices.empty()) fail(kNoMask);
  // Starts from the first choice and moves on for a strictly higher rank, so a tie keeps the order
  // of the reply.
  std::size_t best = 0;
  for (std::size_t i = 1; i < ranks.size(); ++i)
    if (ranks[i] > ranks[best]) best = i;
  const bool single = choices.size() == 1;
  ui([&](WexoAIFilterVM& vm) {
    vm.isolatePlanes = std::move(planes);
    // Read before the next line moves the choices away.
    vm.chosen = choices[best].id;
    vm.choices = std::move(choices);
    vm.status.clear();
    if (!single) vm.stage = WexoAIFilterVM::Stage::choosing;
  });
  // Called from the task thread and not from inside the ui block, because it may still have to
  // download a mask; it makes its own visits to the main thread.
  if (single) applyChosenIsolate(task);
}

// Fetches the full mask of one candidate and converts it to a plane of the document's size. A
// stored mask is downloaded from its link, a token is first turned into a stored mask, and a
// candidate with neither is reported as gone.
std::string WexoAIFilterRunner::maskPlaneFor(WexoNuvraTask& task, const WexoNvrMaskCandidate& candidate,
                                             const std::string& assetId) {
  std::string png;
  if (candidate.maskId) {
    if (!candidate.url || candidate.url->empty()) fail(kNoLink);
    png = download(task, *candidate.url, "mask");
  } else if (candidate.candidateToken && !candidate.candidateToken->empty()) {
    const WexoNvrMaterializeRequest body{assetId, *candidate.candidateToken};
    const WexoNvrMaskResponse made =
        client_.postJSON<WexoNvrMaskResponse>(task, "/v1/masks/materialize", body, "/v1/masks/materialize");
    // An absent link and an empty one are handled differently: an absent link leads to one lookup
    // of the stored mask, while an empty one is refused at once.
    if (made.url) {
      if (made.url->empty()) fail(kNoLink);
      png = download(task, *made.url, "mask");
    } else {
      std::optional<std::string> url;
      try {
        const WexoNvrMask stored = client_.fetchMask(task, made.maskId);
        if (stored.url && !stored.url->empty()) url = stored.url;
      } catch (const WexoNuvraError& e) {
        // Other lookup errors aren't shown as such; the missing link is reported just below.
        if (e.kind() == WexoNuvraError::Kind::cancelled) throw;
      }
      if (!url) fail(kNoLink);
      png = download(task, *url, "mask");
    }
  } else {
    fail(kMaskGone);
  }
  const std::optional<std::string> plane = maskPlaneFromPNG(png, planeWidth(), planeHeight(), maskPixelLimit());
  if (!plane) fail(kMaskUnreadable);
  return *plane;
}

// Applies whatever is chosen in the dialog, both after a run with a single result and after the
// user has picked. The options are read again here, so an output or refine setting changed while
// choosing is the one that counts.
void WexoAIFilterRunner::applyChosenIsolate(WexoNuvraTask& task) {
  struct State {
    WexoAIIsolateRequest request;
    std::optional<std::string> plane;
    std::optional<WexoNvrMaskCandidate> candidate;
    std::optional<std::string> assetId;
  };
  State state = onMain([&] {
    State s{WexoAIIsolateRequest::fromVM(*vm_), std::nullopt, std::nullopt, vm_->assetId};
    if (auto it = vm_->isolatePlanes.find(vm_->chosen); it != vm_->isolatePlanes.end()) s.plane = it->second;
    for (const WexoNvrMaskCandidate& c : vm_->candidates)
      if (c.id() == vm_->chosen) {
        s.candidate = c;
        break;
      }
    vm_->update([](WexoAIFilterVM& vm) { vm.status = "Building the mask…"; });
    return s;
  });
  // Without a ready plane both the candidate and the asset id are needed, since turning a token
  // into a mask names the asset.
  if (!state.plane) {
    if (!state.candidate || !state.assetId) fail(kMaskGone);
    state.plane = maskPlaneFor(task, *state.candidate, *state.assetId);
  }
  checkCancelled(task);
  onMain([&] {
    vm_->update([&](WexoAIFilterVM& vm) { vm.status = state.request.refine ? "Refining the edge…" : "Applying…"; });
    applyIsolatePlane(*state.plane, state.request);
  });
  finishRun();
}

// Applies a finished plane to the document for the dialog and the headless call alike, and must
// run on the main thread. The step is recorded after the document has accepted the change, so a
// failed isolate leaves no recorded step.
void WexoAIFilterRunner::applyIsolatePlane(const std::string& plane, const WexoAIIsolateRequest& request) {
  // A radius of 0 stands for no refining. With refining on, the value is held between 1 and 20, so
  // 0 becomes 1 and 50 becomes 20.
  const std::int64_t radius = request.refine ? std::clamp<std::int64_t>(request.radius, 1, 20) : 0;
  std::string error;
  // Output and combine travel as ordinals: layerMask and subtract both arrive as 2. The order of
  // those enums is thus part of this call.
  if (!model_->isolateMasks().isolate(plane, std::max<std::int64_t>(1, model_->cols()),
                                    std::max<std::int64_t>(1, model_->rows()), radius, request.invert,
                                    static_cast<std::int64_t>(request.output), static_cast<std::int64_t>(request.combine),
                                    &error))
    fail(error.empty() ? "Isolate Background failed." : error);
  // The host's callbacks are optional, so each is tested before it is used.
  if (host_->documentDidChange) host_->documentDidChange();
  if (host_->recordStep) host_->recordStep("bq_ai_isolate_background", request.toolArguments(), "Isolate Background");
}

// Makes the choice that the user would otherwise make from the tiles. Without a selection to
// compare against, the score alone decides and no mask is downloaded.
std::optional<WexoNvrMaskCandidate> WexoAIFilterRunner::bestIsolateCandidate(
    WexoNuvraTask& task, const std::vector<WexoNvrMaskCandidate>& candidates, bool preferSelection) {
  std::optional<WexoNvrMaskCandidate> best;
  double bestRank = 0;
  const std::int64_t w = planeWidth(), h = planeHeight();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const WexoNvrMaskCandidate& candidate = candidates[i];
    double rank = candidate.score.value_or(0);
    if (preferSelection) {
      std::optional<std::string> bytes = candidateMask(task, candidate, i);
      if (bytes)
        if (const std::optional<std::string> plane = maskPlaneFromPNG(*bytes, w, h, maskPixelLimit()))
          rank *= onMain([&] { return model_->isolateMasks().selectionOverlap(*plane, w, h); }) + 0.25;
    }
    // The first candidate is taken whatever its rank, even 0, so none is returned just for an
    // empty list. Later ones need a strictly higher rank.
    if (!best || rank > bestRank) {
      best = candidate;
      bestRank = rank;
    }
  }
  return best;
}

// Runs Isolate Background without a dialog and answers in JSON. The prompt and selection checks
// come before the session and the upload, so a call that can't work costs no request. From the
// upload on, exceptions become the same kind of refusal, with ok set to false and the error text.
nlohmann::json WexoAIFilterRunner::runHeadlessIsolate(WexoNuvraClient& client,
                                                      std::shared_ptr<skiabridge::RasterSession> model,
                                                      std::shared_ptr<WexoAIFilterHost> host,
                                                      const nlohmann::json& arguments, WexoNuvraTask& task) {
  const auto refusal = [](const std::string& error) { return nlohmann::json{{"ok", false}, {"error", error}}; };
  const WexoAIIsolateRequest request = WexoAIIsolateRequest::fromToolArgs(arguments);
  if (request.source == WexoAIIsolateSource::text &&
      std::all_of(request.prompt.begin(), request.prompt.end(), [](unsigned char c) { return std::isspace(c) != 0; }))
    return refusal("bq_ai_isolate_background source:'text' needs a prompt.");
  if (request.source == WexoAIIsolateSource::selection && !onMain([&] { return model->selection().hasSelection(); }))
    return refusal("bq_ai_isolate_background source:'selection' needs a selection \u2014 make one with bq_select "
                   "first, or use source:'automatic' / 'text'.");
  client.restoreSessionIfNeeded(task);
  if (!client.uid()) return refusal(client.lastError().value_or("Nuvra is not connected on this computer."));
  // This runner has no run started on it; it is made so that the same member functions serve both
  // routes.
  auto runner = std::make_shared<WexoAIFilterRunner>(WexoAIFilterKind::isolateBackground, client, model, host);
  try {
    const std::string assetId = client.ensureUploadedAsset(task, *model);
    std::string plane;
    nlohmann::json extra = nlohmann::json::object();
    if (request.source == WexoAIIsolateSource::automatic) {
      plane = runner->automaticIsolatePlane(task, assetId);
    } else {
      const std::vector<WexoNvrMaskCandidate> candidates = runner->isolateCandidates(task, assetId, request);
      const std::optional<WexoNvrMaskCandidate> best =
          runner->bestIsolateCandidate(task, candidates, request.source == WexoAIIsolateSource::selection);
      if (!best) fail(kMaskGone);
      // Extra fields are filled in for the candidate sources and stay empty for the automatic one;
      // they are merged into the answer at the end.
      extra["candidates"] = candidates.size();
      if (best->score) extra["score"] = *best->score;
      if (best->bbox) extra["bbox"] = *best->bbox;
      plane = runner->maskPlaneFor(task, *best, assetId);
    }
    checkCancelled(task);
    // Applying the plane and reading the state for the answer share one visit to the main thread,
    // so the layer id, the selection flag and the undo label describe the document right after
    // this step.
    return onMain([&] {
      runner->applyIsolatePlane(plane, request);
      if (host->refreshUndoTitles) host->refreshUndoTitles();
      if (host->debugLog) host->debugLog("filter", "Isolate Background \u2014 Nuvra (headless)");
      nlohmann::json answer = {{"ok", true},
                               {"step", "Isolate Background"},
                               {"source", rawOf(request.source)},
                               {"output", rawOf(request.output)},
                               {"refine", request.refine},
                               {"invert", request.invert},
                               {"active_layer_id", model->layers().activeLayerId()},
                               {"has_selection", model->selection().hasSelection()},
                               {"undo_label", model->undoLabel()}};
      answer.update(extra);
      return answer;
    });
  } catch (const std::exception& error) {
    platform::log(platform::LogLevel::Err, "", std::string("[Nuvra] bq_ai_isolate_background: ") + error.what());
    return refusal(error.what());
  }
}

// ---- Remove Object ----

WexoAIRemoveObjectRequest WexoAIRemoveObjectRequest::fromArguments(const nlohmann::json& arguments) {
  // An argument that is missing keeps the default, and one that is present is pulled into its
  // range: passes 7 becomes 3, and expand -5 becomes 0.
  WexoAIRemoveObjectRequest r;
  if (auto v = intArgument(arguments, "expand")) r.expand = std::clamp<std::int64_t>(*v, 0, 50);
  if (auto v = intArgument(arguments, "feather")) r.feather = std::clamp<std::int64_t>(*v, 0, 20);
  if (auto v = intArgument(arguments, "passes")) r.passes = std::clamp<std::int64_t>(*v, 1, 3);
  return r;
}

// Runs a single erase pass for both the dialog and the headless call: upload the mask, run the
// job, download the patch and place it. The dialog pointer is null in the headless case, and
// status texts are then dropped. The mask is returned so that a later pass can send the same area
// again.
WexoAIFilterRunner::PassResult WexoAIFilterRunner::runRemoveObjectPass(
    WexoNuvraClient& client, skiabridge::RasterSession& model, WexoAIFilterHost& host, WexoAIFilterRunner* dialog,
    WexoNuvraTask& task, const std::string& assetId, const WexoAIRemoveObjectRequest& request,
    const std::optional<std::string>& maskPNG, std::int64_t pass) {
  const auto status = [&](const std::string& text) {
    if (dialog) dialog->ui([&](WexoAIFilterVM& vm) { vm.status = text; });
  };
  status("Sending the selection…");
  std::string mask;
  // A mask from an earlier pass is sent as it stands. Expand was applied when it was made, so the
  // area doesn't grow again with every pass.
  if (maskPNG) {
    mask = *maskPNG;
  } else {
    mask = onMain([&] {
      if (!model.selection().hasSelection()) fail("Select the part of the picture to work on first.");
      const std::int64_t cols = model.cols(), rows = model.rows();
      std::vector<std::uint8_t> plane = model.selection().selectionCoveragePlane();
      if (plane.empty()) fail("Select the part of the picture to work on first.");
      // The image built below is one channel of cols × rows bytes, so a shorter plane can't be
      // used.
      if (cols < 1 || rows < 1 || plane.size() < std::size_t(cols) * std::size_t(rows))
        fail("The selection mask could not be read.");
      std::string bytes(plane.begin(), plane.end());
      if (request.expand >= 1) {
        std::string error;
        std::optional<std::string> grown = skiabridge::IsolateMasksJob::expandMask(
            bytes, cols, rows, std::min<std::int64_t>(request.expand, 50), &error);
        if (!grown) fail(error.empty() ? "Expand selection failed." : error);
        bytes = std::move(*grown);
      }
      // Checked again because growing the mask has replaced the buffer that was measured above.
      if (bytes.size() < std::size_t(cols) * std::size_t(rows)) fail("The selection mask could not be encoded.");
      WexoNvrImage grey;
      grey.width = static_cast<std::int32_t>(cols);
      grey.height = static_cast<std::int32_t>(rows);
      grey.channels = 1;
      grey.pixels.assign(bytes.begin(), bytes.end());
      const std::optional<std::vector<std::uint8_t>> png = WexoNuvraDocument::pngData(grey, model.dpi());
      if (!png) fail("The selection mask could not be encoded.");
      return std::string(png->begin(), png->end());
    });
  }
  const WexoNvrMaskResponse uploaded = client.uploadMask(task, assetId, mask);
  checkCancelled(task);
  const std::string painting =
      pass <= 1 ? std::string("Painting it out…") : "Painting it out again (pass " + std::to_string(pass) + ")…";
  status(painting);
  WexoNvrJobRequest job = jobOf(WexoNvrJobType::erase, assetId);
  job.params.values["maskId"] = text(uploaded.maskId);
  // A new key for every pass, so that a second pass with the same mask isn't taken for a repeat of
  // the first job.
  job.idempotencyKey = platform::random_uuid_text();
  const WexoNvrJob done =
      client.submitAndFollowJob(task, job, dialog ? dialog->progress(painting) : WexoNuvraClient::JobUpdate{});
  if (!done.outputs || done.outputs->empty() || !layerURL(done.outputs->front())) fail(kNoResult);
  const WexoNvrJobOutput& output = done.outputs->front();
  checkCancelled(task);
  status("Placing the patch…");
  // The limit is derived from the document, so it is read on the main thread before the download
  // starts.
  const std::size_t limit = onMain([&] { return WexoNuvraDocument::downloadLimit(model); });
  const std::string patch =
      client.download(task, *layerURL(output), "erase pass " + std::to_string(pass), limit).bytes();
  // Passes count from one and result names from zero, so pass 2 asks for index 1.
  const std::string name = done.resultFileName(pass - 1, output.seed);
  const std::uint64_t id = onMain([&] {
    const std::uint64_t placed = WexoNuvraDocument::applyNuvraResultToDocument(
        patch, output.bboxRect(), layerNameOf(name), model, static_cast<int>(request.feather));
    // Every pass is recorded as a step of its own with passes set to 1. A run of three passes thus
    // leaves three recorded steps, and replaying them doesn't multiply the work.
    if (host.recordStep)
      host.recordStep("bq_ai_remove_object",
                      {{"expand", request.expand}, {"feather", request.feather}, {"passes", 1}}, "Remove Object");
    return placed;
  });
  return {mask, layerNameOf(name), id};
}

// Runs the first pass of the dialog and keeps its mask in the model, where refine looks for it.
void WexoAIFilterRunner::startRemoveObject(WexoNuvraTask& task, const std::string& assetId) {
  const WexoAIRemoveObjectRequest request = onMain([&] {
    // Cleared before the pass starts, so that after a failure refine can't pick up the mask of an
    // older run.
    vm_->removePasses = 0;
    vm_->removeMaskPNG.reset();
    return WexoAIRemoveObjectRequest::fromVM(*vm_);
  });
  const PassResult pass = runRemoveObjectPass(client_, *model_, *host_, this, task, assetId, request, std::nullopt, 1);
  onMain([&] {
    vm_->update([&](WexoAIFilterVM& vm) {
      vm.removeMaskPNG = pass.maskPNG;
      vm.removePasses = 1;
      vm.removeLastLayer = pass.layerName;
    });
    finishRemoveObjectPass();
  });
}

// Ends a pass in place of finishRun: the dialog goes to its done stage and keeps the mask, so
// another pass can follow. The dialog's state is settled first, and the host is used after that if
// it is still there.
void WexoAIFilterRunner::finishRemoveObjectPass() {
  vm_->update([](WexoAIFilterVM& vm) {
    vm.status.clear();
    vm.isRunning = false;
    vm.stage = WexoAIFilterVM::Stage::done;
  });
  if (!hostAlive()) return;
  if (host_->refreshUndoTitles) host_->refreshUndoTitles();
  if (host_->debugLog)
    host_->debugLog("filter", "Remove Object pass " + std::to_string(vm_->removePasses) + " — Nuvra");
}

void WexoAIFilterRunner::refine() {
  // Without a document, or while a run is under way, the request is dropped without a message.
  if (!model_ || !model_->hasDocument() || vm_->isRunning) return;
  if (!vm_->removeMaskPNG) {
    vm_->update([](WexoAIFilterVM& vm) {
      vm.failure = "The selection of the first pass is no longer available — run Remove Object again.";
    });
    return;
  }
  vm_->update([](WexoAIFilterVM& vm) {
    vm.failure.reset();
    vm.waiting.reset();
    vm.isRunning = true;
    vm.status = "Sending the patched picture to Nuvra…";
  });
  // The counter goes up before the task starts, so this run has a different number from the one
  // before it.
  const std::int64_t token = ++vm_->runToken;
  startTask([this](WexoNuvraTask& task, std::int64_t) { refineRemoveObject(task); }, token, true);
}

void WexoAIFilterRunner::refineRemoveObject(WexoNuvraTask& task) {
  // Asked for again because the previous pass changed the document, and the next one has to work
  // on the patched picture.
  const std::string assetId = client_.ensureUploadedAsset(task, *model_);
  struct State {
    WexoAIRemoveObjectRequest request;
    std::string mask;
    std::int64_t pass;
  };
  const State state = onMain([&] {
    vm_->assetId = assetId;
    // The mask is read without a test here because refine has already refused to start without
    // one. After one finished pass the count is 1, so this is pass 2.
    return State{WexoAIRemoveObjectRequest::fromVM(*vm_), *vm_->removeMaskPNG, vm_->removePasses + 1};
  });
  checkCancelled(task);
  const PassResult pass =
      runRemoveObjectPass(client_, *model_, *host_, this, task, assetId, state.request, state.mask, state.pass);
  onMain([&] {
    vm_->update([&](WexoAIFilterVM& vm) {
      vm.removePasses += 1;
      vm.removeLastLayer = pass.layerName;
    });
    finishRemoveObjectPass();
  });
}

// Runs one to three passes without a dialog. The selection is read in the first pass alone; later
// passes reuse the mask it returned. A failure ends the loop, and the answer then lists the layers
// that earlier passes added.
nlohmann::json WexoAIFilterRunner::runHeadlessRemoveObject(WexoNuvraClient& client,
                                                           std::shared_ptr<skiabridge::RasterSession> model,
                                                           std::shared_ptr<WexoAIFilterHost> host,
                                                           const WexoAIRemoveObjectRequest& request,
                                                           WexoNuvraTask& task) {
  const auto refusal = [](const std::string& error) { return nlohmann::json{{"ok", false}, {"error", error}}; };
  if (!onMain([&] { return model->selection().hasSelection(); }))
    return refusal("bq_ai_remove_object needs a selection — what is selected is what gets painted out. Make one "
                   "with bq_select first.");
  client.restoreSessionIfNeeded(task);
  if (!client.uid()) return refusal(client.lastError().value_or("Nuvra is not connected on this computer."));
  // Limited again here because a request needn't have been built by fromArguments.
  const std::int64_t passes = std::clamp<std::int64_t>(request.passes, 1, 3);
  std::optional<std::string> mask;
  nlohmann::json layers = nlohmann::json::array();
  for (std::int64_t pass = 1; pass <= passes; ++pass) {
    try {
      // Inside the loop because every pass has to start from the picture as the previous one left
      // it.
      const std::string assetId = client.ensureUploadedAsset(task, *model);
      const PassResult result =
          runRemoveObjectPass(client, *model, *host, nullptr, task, assetId, request, mask, pass);
      layers.push_back({{"pass", pass}, {"layer_id", result.layerId}, {"name", result.layerName}});
      mask = result.maskPNG;
    } catch (const std::exception& error) {
      platform::log(platform::LogLevel::Err, "", std::string("[Nuvra] bq_ai_remove_object: ") + error.what());
      // The layers of earlier passes stay; say which, so the caller can
      // undo them.
      nlohmann::json answer = refusal(error.what());
      if (!layers.empty()) {
        answer["layers"] = layers;
        answer["undo_label"] = onMain([&] { return model->undoLabel(); });
      }
      return answer;
    }
  }
  return onMain([&] {
    if (host->refreshUndoTitles) host->refreshUndoTitles();
    if (host->debugLog)
      host->debugLog("filter", "Remove Object — Nuvra (headless, " + std::to_string(layers.size()) + " pass(es))");
    return nlohmann::json{{"ok", true},
                          {"step", "Remove Object"},
                          {"expand", request.expand},
                          {"feather", request.feather},
                          {"passes", passes},
                          {"layers", layers},
                          {"active_layer_id", model->layers().activeLayerId()},
                          {"undo_label", model->undoLabel()}};
  });
}

// ---- Decompose to Layers ----

void WexoAIFilterRunner::runDecompose(WexoNuvraTask& task, const std::string& assetId) {
  const std::pair<std::int64_t, double> options = onMain([&] {
    vm_->update([](WexoAIFilterVM& vm) { vm.status = "Finding the objects…"; });
    return std::pair<std::int64_t, double>(vm_->maxLayers, vm_->minAreaPct);
  });
  const std::int64_t maxLayers = options.first;
  const double minArea = options.second;
  WexoNvrJobRequest request = jobOf(WexoNvrJobType::decompose, assetId);
  // Between 1 and 16 layers are asked for, so 0 becomes 1 and 40 becomes 16.
  request.params.values["maxLayers"] = integer(std::clamp<std::int64_t>(maxLayers, 1, 16));
  // A negative minimum is sent as 0, and so is a value that isn't a number, since the comparison
  // is then false.
  request.params.values["minAreaPct"] = WexoNvrJSONValue{minArea >= 0 ? minArea : 0.0};
  const WexoNvrJob job = follow(task, request, "Finding the objects…");
  if (!job.outputs || job.outputs->empty()) fail(kNoResult);
  std::vector<WexoNvrJobOutput> sorted = *job.outputs;
  // An output without a box counts as area 0 and sorts to the end. Negative sides are taken as 0,
  // so two of them can't multiply into a positive area.
  const auto area = [](const WexoNvrJobOutput& o) {
    const std::optional<WexoNvrRect> r = o.bboxRect();
    return r ? std::max(0.0, r->width) * std::max(0.0, r->height) : 0.0;
  };
  // A 200 × 100 object (20,000) comes before a 50 × 50 one (2,500). Being stable, the sort leaves
  // objects of equal size in the order of the reply.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const WexoNvrJobOutput& a, const WexoNvrJobOutput& b) { return area(a) > area(b); });
  std::vector<std::uint64_t> ids;
  const std::size_t n = sorted.size();
  for (std::size_t i = 0; i < n; ++i) {
    checkCancelled(task);
    ui([&](WexoAIFilterVM& vm) {
      vm.status = "Adding layer " + std::to_string(i + 1) + " of " + std::to_string(n) + "…";
    });
    // Every object has its own try block, so one that can't be fetched is logged and left out
    // while the others are still added. A cancel ends the loop, and layers added before it aren't
    // removed here.
    try {
      const std::optional<std::string> url = layerURL(sorted[i]);
      if (!url) fail(kExpired);
      const std::string png = download(task, *url, "layer v" + std::to_string(i));
      // The name and the label use the position after sorting, so the largest object has index 0.
      ids.push_back(place(png, sorted[i].bboxRect(), job.resultFileName(std::int64_t(i), sorted[i].seed), 0));
    } catch (const WexoNuvraError& e) {
      if (e.kind() == WexoNuvraError::Kind::cancelled) throw;
      platform::log(platform::LogLevel::Warn, "",
                    "[Nuvra] decompose object " + std::to_string(i + 1) + ": " + e.description());
    }
  }
  if (ids.empty()) fail(kNoResult);
  // A single layer isn't worth a group. If grouping fails, which shows as id 0, the layers stay as
  // they are and the run still counts as finished.
  if (ids.size() >= 2)
    onMain([&] {
      std::string error;
      if (model_->layers().groupLayers(ids, "Decompose", &error) == 0)
        platform::log(platform::LogLevel::Warn, "",
                      "[Nuvra] the decomposed layers stayed ungrouped: " + (error.empty() ? "?" : error));
    });
  finishRun();
}

// ---- Upscale ----

void WexoAIFilterRunner::runUpscale(WexoNuvraTask& task, const std::string& assetId) {
  const std::pair<std::int64_t, bool> options = onMain([&] {
    vm_->update([](WexoAIFilterVM& vm) { vm.status = "Enlarging the picture…"; });
    // Any factor other than 4 is treated as 2, which keeps it in line with the two engines named
    // below.
    return std::pair<std::int64_t, bool>(vm_->factor == 4 ? 4 : 2, vm_->upscaleToNewDocument);
  });
  const std::int64_t factor = options.first;
  const bool toNewDocument = options.second;
  WexoNvrJobRequest request = jobOf(WexoNvrJobType::upscale, assetId);
  request.params.values["factor"] = integer(factor);
  request.engine = factor == 4 ? "esrgan-x4" : "esrgan-x2";
  const WexoNvrJob job = follow(task, request, "Enlarging the picture…");
  if (!job.outputs || job.outputs->empty() || !layerURL(job.outputs->front())) fail(kNoResult);
  const WexoNvrJobOutput output = job.outputs->front();
  checkCancelled(task);
  ui([](WexoAIFilterVM& vm) { vm.status = "Downloading the result…"; });
  // The enlarged picture may be factor² the size of this one.
  const std::size_t limit =
      onMain([&] { return WexoNuvraDocument::downloadLimit(*model_); }) * static_cast<std::size_t>(factor * factor);
  // Calls the client directly instead of the runner's own download, because the limit here is
  // multiplied: by 4 for factor 2 and by 16 for factor 4.
  const std::string png =
      client_.download(task, *layerURL(output), "upscale ×" + std::to_string(factor), limit).bytes();
  checkCancelled(task);
  if (toNewDocument) {
    onMain([&] { openUpscaledAsNewDocument(png, factor); });
  } else {
    onMain([&] {
      std::string error;
      // The document is enlarged before the picture is placed, so that the two have matching sizes
      // when place runs. Rows come before columns in this call.
      if (!model_->geometry().resampleToRows(model_->rows() * factor, model_->cols() * factor, 2, 0, &error))
        fail(error.empty() ? "This document could not be enlarged." : error);
    });
    place(png, std::nullopt, job.resultFileName(0, output.seed), 0);
  }
  finishRun();
}

// Writes the picture to a temporary file and asks the host to open it, which leaves the current
// document alone. A document without a name becomes "Untitled".
void WexoAIFilterRunner::openUpscaledAsNewDocument(const std::string& png, std::int64_t factor) {
  std::string base = host_->documentBaseName ? host_->documentBaseName().value_or("") : "";
  if (base.empty()) base = "Untitled";
  // A slash in the name would be read as a folder: "a/b" becomes "a-b @2x.png".
  std::replace(base.begin(), base.end(), '/', '-');
  std::error_code ec;
  // The random part gives every run a folder of its own, so upscaling the same document twice
  // doesn't overwrite the first file.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path(ec) / ("korvi-upscale-" + platform::random_uuid_text());
  // Each step runs if the ones before it succeeded, so the single check below reports the first
  // error. The folder is limited to its owner before the picture is written into it.
  if (!ec) std::filesystem::create_directories(folder, ec);
  if (!ec) std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  if (ec) fail("The enlarged picture could not be opened: " + ec.message());
  const std::filesystem::path file = folder / (base + " @" + std::to_string(factor) + "x.png");
  std::string why;
  // Written atomically, so the host isn't given a half-written file to open.
  if (!platform::write_file_atomically(file, png, &why)) fail("The enlarged picture could not be opened: " + why);
  if (host_->openDocument) host_->openDocument(file.string());
}

// ---- Generative Fill, Edit with Prompt and Outpaint ----

void WexoAIFilterRunner::runGenerativeEdit(WexoNuvraTask& task, const std::string& assetId) {
  struct Options {
    std::string prompt, negative;
    std::int64_t variants, left, top, right, bottom;
    std::optional<std::string> engine;
  };
  const Options o = onMain([&] {
    return Options{trimmedText(vm_->prompt), trimmedText(vm_->negative), vm_->variants, vm_->outpaintLeft,
                   vm_->outpaintTop, vm_->outpaintRight, vm_->outpaintBottom, vm_->resolvedEngineId()};
  });
  // Read without a test because the three kinds handled here all have a job type in the table. A
  // kind without one must not be sent this way.
  const WexoNvrJobType type = *info(kind_).jobType;
  WexoNvrJobRequest request = jobOf(type, assetId);
  const std::optional<std::string> negative = o.negative.empty() ? std::nullopt : std::optional(o.negative);
  if (kind_ == WexoAIFilterKind::editWithPrompt) {
    request.params = WexoNvrJobParams::editGlobal(o.prompt, negative);
  } else if (kind_ == WexoAIFilterKind::generativeFill) {
    ui([](WexoAIFilterVM& vm) { vm.status = "Sending the selection…"; });
    std::optional<std::vector<std::uint8_t>> png =
        onMain([&] { return WexoNuvraDocument::selectionMaskPNG(*model_); });
    // No mask means that nothing is selected, and the run ends before anything is uploaded.
    if (!png) fail("Select the part of the picture to work on first.");
    const WexoNvrMaskResponse mask =
        client_.uploadMask(task, assetId, std::make_shared<const std::vector<std::uint8_t>>(std::move(*png)));
    checkCancelled(task);
    request.params = WexoNvrJobParams::inpaint(mask.maskId, o.prompt, negative);
  } else {
    // A negative margin is sent as 0. placeChosenOutpaint limits the margins in the same way when
    // it grows the canvas, so the two have to stay alike.
    request.params.values["left"] = integer(std::max<std::int64_t>(0, o.left));
    request.params.values["top"] = integer(std::max<std::int64_t>(0, o.top));
    request.params.values["right"] = integer(std::max<std::int64_t>(0, o.right));
    request.params.values["bottom"] = integer(std::max<std::int64_t>(0, o.bottom));
    request.params.values["prompt"] = text(o.prompt);
  }
  request.engine = o.engine;
  // Between 1 and 12 variants are asked for, so 0 becomes 1 and 20 becomes 12.
  request.variants = std::clamp<std::int64_t>(o.variants, 1, 12);
  ui([](WexoAIFilterVM& vm) { vm.status = "Generating…"; });
  const WexoNvrJob job = follow(task, request, "Generating…");
  checkCancelled(task);
  if (!job.outputs || job.outputs->empty()) fail(kNoResult);
  std::vector<WexoAIChoice> choices;
  for (std::size_t i = 0; i < job.outputs->size(); ++i) {
    const WexoNvrJobOutput& output = (*job.outputs)[i];
    WexoAIChoice choice;
    // The id is the output's position written as a number; chosenIndices turns it back into an
    // index.
    choice.id = choice.token = std::to_string(i);
    choice.caption = output.seed ? "Seed " + std::to_string(*output.seed) : "Variant " + std::to_string(i + 1);
    if (output.preview && output.preview->url) {
      // A preview that can't be loaded leaves the tile without a picture, but the variant can
      // still be picked.
      try {
        choice.image = download(task, *output.preview->url, "preview " + std::to_string(i + 1));
      } catch (const WexoNuvraError& e) {
        if (e.kind() == WexoNuvraError::Kind::cancelled) throw;
      }
    }
    choices.push_back(std::move(choice));
  }
  const bool single = choices.size() == 1;
  ui([&](WexoAIFilterVM& vm) {
    vm.job = job;
    vm.outputs = *job.outputs;
    vm.choices = std::move(choices);
    // Matches the id of the first choice, which is also the one placed when there is no other.
    vm.chosen = "0";
    vm.status.clear();
    if (!single) vm.stage = WexoAIFilterVM::Stage::choosing;
  });
  if (!single) return;
  if (kind_ == WexoAIFilterKind::outpaint) {
    placeChosenOutpaint(task);
  } else {
    placeChosenVariants(task);
  }
}

namespace {

// Gives the positions of the outputs to place: all of them when every variant is wanted, otherwise
// the chosen one. Text that isn't a number counts as 0 and a number outside the range moves to the
// nearest end: with four outputs, "7" gives 3, while "-2" and "abc" give 0.
std::vector<std::size_t> chosenIndices(const WexoAIFilterVM& vm) {
  std::int64_t index = 0;
  const std::string& c = vm.chosen;
  std::size_t start = (!c.empty() && (c[0] == '+' || c[0] == '-')) ? 1 : 0;
  bool digits = start < c.size();
  for (std::size_t i = start; i < c.size(); ++i) digits = digits && c[i] >= '0' && c[i] <= '9';
  // Fewer than 18 digits always fit into 64 bits, so stoll can't throw here; longer text leaves
  // the index at 0.
  if (digits && c.size() - start < 18) index = std::stoll(c);
  const std::int64_t last = static_cast<std::int64_t>(vm.outputs.size()) - 1;
  // The upper bound is kept at 0 or more because clamp needs a range that isn't reversed, and
  // without outputs the last index is -1.
  index = std::clamp<std::int64_t>(index, 0, std::max<std::int64_t>(0, last));
  std::vector<std::size_t> out;
  if (vm.addEveryVariant) {
    for (std::size_t i = 0; i < vm.outputs.size(); ++i) out.push_back(i);
  } else if (!vm.outputs.empty()) {
    out.push_back(static_cast<std::size_t>(index));
  }
  return out;
}

}  // namespace

// Adds the chosen variants as layers, working on a copy of the job taken on the main thread.
void WexoAIFilterRunner::placeChosenVariants(WexoNuvraTask& task) {
  const std::pair<std::vector<std::size_t>, WexoNvrJob> picked = onMain([&] {
    vm_->update([](WexoAIFilterVM& vm) { vm.status = "Adding the layer…"; });
    return std::pair(chosenIndices(*vm_), vm_->job.value_or(WexoNvrJob{}));
  });
  const std::vector<std::size_t>& indices = picked.first;
  const WexoNvrJob& job = picked.second;
  const std::vector<WexoNvrJobOutput> outputs = job.outputs.value_or(std::vector<WexoNvrJobOutput>{});
  for (std::size_t index : indices) {
    checkCancelled(task);
    // Not range-checked: the positions were counted from the model's outputs and are used on the
    // job's. runGenerativeEdit stores both from the same job, and they have to stay in step.
    const WexoNvrJobOutput& output = outputs[index];
    const std::optional<std::string> url = layerURL(output);
    // A missing link ends the run here, even if earlier variants have already been placed;
    // placeChosenOutpaint skips such an output instead.
    if (!url) fail(kExpired);
    const std::string png = download(task, *url, "layer v" + std::to_string(index));
    place(png, output.bboxRect(), job.resultFileName(std::int64_t(index), output.seed), 0);
  }
  finishRun();
}

// Grows the canvas by the margins and then places the chosen pictures on it. Both the growing and
// the snapshot for the loop happen in one visit to the main thread.
void WexoAIFilterRunner::placeChosenOutpaint(WexoNuvraTask& task) {
  struct State {
    std::vector<std::size_t> indices;
    WexoNvrJob job;
    std::int64_t left, top;
  };
  const State state = onMain([&] {
    const std::int64_t left = std::max<std::int64_t>(0, vm_->outpaintLeft), top = std::max<std::int64_t>(0, vm_->outpaintTop);
    // The canvas grows once for a result. Without this flag, placing a second variant would add
    // the margins again.
    if (!vm_->canvasExtended) {
      vm_->update([](WexoAIFilterVM& vm) { vm.status = "Growing the canvas…"; });
      const std::int64_t right = std::max<std::int64_t>(0, vm_->outpaintRight);
      const std::int64_t bottom = std::max<std::int64_t>(0, vm_->outpaintBottom);
      const double width = double(left + model_->cols() + right), height = double(top + model_->rows() + bottom);
      // White fills the new margins unless the host supplies a colour of exactly six hex digits,
      // with or without a leading #: "#FF8000" gives 0xFF8000, while "#F80" is ignored.
      std::uint32_t colour = 0xFFFFFF;
      if (host_->strokeHex) {
        std::string hex = trimmedText(host_->strokeHex());
        if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
        bool ok = hex.size() == 6;
        for (char ch : hex) ok = ok && std::isxdigit(static_cast<unsigned char>(ch));
        if (ok) colour = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
      }
      std::string error;
      // Growing is a crop to a larger rectangle with a negative origin. An 800 × 600 picture with
      // margins of 100 at the sides and 50 above and below is cropped from (-100, -50) to a size
      // of 1000 × 700.
      if (!model_->geometry().cropToRect(-double(left), -double(top), width, height, colour, &error))
        fail(error.empty() ? "The canvas could not be grown." : error);
      // Set after the crop has succeeded, so a failed attempt can be made again.
      vm_->canvasExtended = true;
    }
    vm_->update([](WexoAIFilterVM& vm) { vm.status = "Adding the layer…"; });
    return State{chosenIndices(*vm_), vm_->job.value_or(WexoNvrJob{}), left, top};
  });
  const std::vector<WexoNvrJobOutput> outputs = state.job.outputs.value_or(std::vector<WexoNvrJobOutput>{});
  for (std::size_t index : state.indices) {
    checkCancelled(task);
    const WexoNvrJobOutput& output = outputs[index];
    const std::optional<std::string> url = layerURL(output);
    if (!url) continue;
    const std::string png = download(task, *url, "outpaint v" + std::to_string(index + 1));
    std::optional<WexoNvrRect> box = output.bboxRect();
    // The box is moved by the left and top margins, because the picture's old corner now lies
    // there: with a left margin of 100, x 0 becomes 100. Without a box there is nothing to shift.
    if (box) {
      box->x += double(state.left);
      box->y += double(state.top);
    }
    place(png, box, state.job.resultFileName(std::int64_t(index), output.seed), 0);
  }
  finishRun();
}

}  // namespace brenlow::nuvra
