/*
 * Turns render requests into posted main-queue calls, and each call either draws through the hooks
 * or records the frame as owed. An owed frame starts a repeating timer whose ticks go back through
 * setNeedsRender and renderNow, until framePresented clears the debt or the tries run out. The
 * posted call and the timer both check a shared alive flag before touching the pacer.
 */
#include "Brenlow/camera-raw/HeskRenderPacer.h"

#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

void log_line(const std::string& text) { platform::log(platform::LogLevel::Default, "", "[HeskZoriVedEditView] " + text); }

const std::string kRetrySeconds = platform::format_fixed(
    double(HeskRenderPacer::kRetries * HeskRenderPacer::kRetryInterval.count()) / 1000.0, 1);

}  // namespace

HeskRenderPacer::HeskRenderPacer(Hooks hooks) : hooks_(std::move(hooks)) {}

HeskRenderPacer::~HeskRenderPacer() {
  *alive_ = false;
  retryTimer_.cancel();
  frameOwed_ = false;
}

const char* HeskRenderPacer::dropReasonText(std::uint32_t reason) {
  switch (reason) {
    case kNoContext:
      return "no Metal context";
    case kNotVisible:
      return "the window is not reported visible";
    case kNoSize:
      return "the drawable has no size";
    case kNoDrawable:
      return "nextDrawable returned nil";
    case kNoWrap:
      return "the drawable could not be wrapped";
    default:
      return "";
  }
}

void HeskRenderPacer::setNeedsRender() {
  if (renderScheduled_) return;
  renderScheduled_ = true;
  platform::main_queue_post([this, alive = std::weak_ptr<bool>(alive_)] {
    const auto live = alive.lock();
    if (!live || !*live) return;
    // Cleared before drawing, so a request made during the draw posts another render and is not
    // lost.
    renderScheduled_ = false;
    renderNow();
  });
}

void HeskRenderPacer::renderNow() {
  if (const std::uint32_t reason = hooks_.blocker ? hooks_.blocker() : 0) {
    noteRenderDropped(reason, dropReasonText(reason));
    return;
  }
  if (hooks_.draw) hooks_.draw();
}

void HeskRenderPacer::framePresented() {
  frameOwed_ = false;
  retryTimer_.cancel();
  if (framesPresented_ == 0 && hooks_.describeFirstFrame) log_line("first frame: " + hooks_.describeFirstFrame());
  ++framesPresented_;
}

void HeskRenderPacer::noteRenderDropped(std::uint32_t reason, const char* why) {
  frameOwed_ = true;
  // Reasons are single bits, so one mask remembers which have been logged.
  if (!(dropReasonsLogged_ & reason)) {
    dropReasonsLogged_ |= reason;
    log_line(std::string("frame dropped (") + why + ") — " + std::to_string(framesPresented_) +
             " frame(s) drawn so far; re-asking every " + std::to_string(kRetryInterval.count()) + " ms for up to " +
             kRetrySeconds + " s");
  }
  armRenderRetry();
}

void HeskRenderPacer::armRenderRetry() {
  // A running timer keeps its count. The retries themselves can be dropped and come back here, so
  // resetting the count would keep them going without end.
  if (retryTimer_.active()) return;
  retriesLeft_ = kRetries;
  retryTimer_ = platform::Timer::repeating(kRetryInterval, [this, alive = std::weak_ptr<bool>(alive_)] {
    const auto live = alive.lock();
    if (live && *live) retryTick();
  });
}

void HeskRenderPacer::retryTick() {
  if (!frameOwed_) {
    retryTimer_.cancel();
    return;
  }
  // From 60, ticks 1 to 59 ask for a frame and tick 60 gives up. The frame stays owed, and a later
  // drop arms a fresh round.
  if (retriesLeft_-- > 1) {
    setNeedsRender();
    return;
  }
  retryTimer_.cancel();
  log_line("the owed frame never landed in " + kRetrySeconds + " s (" + std::to_string(framesPresented_) +
           " drawn, window " + (hooks_.hasWindow && hooks_.hasWindow() ? "present" : "none") +
           ") — waiting for the next occlusion change");
}

}  // namespace brenlow
