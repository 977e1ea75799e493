#pragma once

// The one place where the host sends the render actions: one still frame of
// one plug-in rendered in place over a float RGBA buffer (rows bottom-up, 16
// bytes a pixel), on a fresh instance or on the parameter session's. The
// caller's values reach the plug-in before CreateInstance, announced after it
// and repaired; "wexo.mix" blends the result with the source. Runs under
// instance_mutex, from any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/wexoofx/effect.h"
#include "SkiaBridge/wexoofx/registry.h"

namespace wexoofx {

extern std::atomic<std::uint64_t> frame_counter;

// Buffer pixels from (x1, y1) up to (x2, y2), bottom-left origin, the far
// edges excluded.
struct PixelRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int width() const { return x2 - x1; }
  int height() const { return y2 - y1; }
  bool operator==(const PixelRect&) const = default;
};

// What a render tells its caller besides its sentence.
struct RenderOutcome {
  // The pixels the plug-in defined.
  PixelRect defined;
  // The status of a refused CreateInstance; 0 when it was not refused.
  int refused_create = 0;
};

// Empty on success, else an English sentence. `params` maps parameter names
// to value arrays, plus host keys beginning with "wexo.". The plug-in renders
// in a child program (render_child.h): its crash is a sentence and the
// pixels stay as they were; a render on the dialog's session instance alone
// runs here, where that instance lives. It renders its region of definition, within the
// buffer; the pixels outside it come back transparent black, and `defined`
// (optional) receives that region.
std::string render_plugin(const FoundPlugin& found, float* pixels, int width, int height, bool has_alpha,
                          const nlohmann::json& params, const std::optional<RenderView>& view,
                          PixelRect* defined = nullptr);

// The render itself, in this process (the child's half of render_plugin);
// the caller holds instance_mutex.
std::string render_in_process(const FoundPlugin& found, float* pixels, int width, int height, bool has_alpha,
                              const nlohmann::json& params, const std::optional<RenderView>& view,
                              RenderOutcome& outcome);

// The first `limit` entries joined by "; ", then " … (+n)" for the rest.
std::string join_texts(const std::vector<std::string>& list, std::size_t limit);

// The mix of "wexo.mix", clamped to 0..1; 1 when absent or not a number.
float global_mix(const nlohmann::json& params);

// True when `bytes` more can be allocated without running the system out of
// memory (the kernel's available figure); true when that figure is unknown.
bool fits_in_memory(std::uint64_t bytes);

// Once-read switches: on when set, not empty and not "0".
bool render_on_session_switch();
bool no_seed_switch();
bool time_advances_switch();

// The render the host is running may be abandoned: while a scope is open,
// the image effect suite's abortRender answers 1 once `flag` is set.
class RenderCancelScope {
 public:
  explicit RenderCancelScope(const std::atomic<bool>* flag);
  ~RenderCancelScope();
  RenderCancelScope(const RenderCancelScope&) = delete;
  RenderCancelScope& operator=(const RenderCancelScope&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

// True when the open cancel scope's flag is set.
bool render_cancelled();

}  // namespace wexoofx
