#pragma once

// The develop view's frame pacing. Every change asks for a frame with
// setNeedsRender; requests coalesce into one render on the main queue. A
// frame that cannot be drawn (the window not on screen, no size yet) is owed:
// it is asked for again every 100 ms for up to 6 s, then waits for the next
// request (the window being shown asks). Each reason is logged once per
// pacer. Main thread only; no Qt.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/timer.h"

namespace brenlow {

class HeskRenderPacer {
 public:
  // Reasons a frame was dropped, one bit each. This CPU road has no GPU
  // context, drawable or texture to wrap, so only kNotVisible and kNoSize
  // arise here; the others keep their bits for the log's sake.
  enum DropReason : std::uint32_t {
    kNoContext = 1,
    kNotVisible = 2,
    kNoSize = 4,
    kNoDrawable = 8,
    kNoWrap = 16,
  };
  static constexpr std::chrono::milliseconds kRetryInterval{100};
  static constexpr int kRetries = 60;

  struct Hooks {
    // 0 when a frame can be drawn now, else the reason's bit.
    std::function<std::uint32_t()> blocker;
    // Draws one frame at once; the drawing reports it with framePresented.
    std::function<void()> draw;
    // What the first presented frame's log line says after "first frame: ".
    std::function<std::string()> describeFirstFrame;
    // The view has a window, for the line of a frame that never landed.
    std::function<bool()> hasWindow;
  };

  explicit HeskRenderPacer(Hooks hooks);
  ~HeskRenderPacer();
  HeskRenderPacer(const HeskRenderPacer&) = delete;
  HeskRenderPacer& operator=(const HeskRenderPacer&) = delete;

  void setNeedsRender();
  // Draws now, or records why it could not.
  void renderNow();
  void noteRenderDropped(std::uint32_t reason, const char* why);
  void armRenderRetry();
  // A frame reached the screen, whoever asked for it: an owed frame is paid
  // and the retries stop.
  void framePresented();

  std::uint64_t presentedFrameCount() const { return framesPresented_; }
  bool frameOwed() const { return frameOwed_; }
  bool renderScheduled() const { return renderScheduled_; }
  bool retrying() const { return retryTimer_.active(); }
  int retriesLeft() const { return retriesLeft_; }

  // The log's text of one reason bit; empty for none.
  static const char* dropReasonText(std::uint32_t reason);

 private:
  void retryTick();

  Hooks hooks_;
  bool renderScheduled_ = false;
  bool frameOwed_ = false;
  platform::Timer retryTimer_;
  int retriesLeft_ = 0;
  std::uint32_t dropReasonsLogged_ = 0;
  std::uint64_t framesPresented_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
