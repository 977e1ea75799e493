/*
 * Runs a plug-in over a developed picture in three stages. schedule() collects the inputs and
 * their signature on the calling thread, the serial queue scales, develops, renders and converts,
 * and a post to the main queue adopts the picture. State sits behind a shared_ptr that queued
 * closures hold weakly, so a late callback finds it gone once the pass is destroyed. The setters
 * change state and call the changed hook without baking, so a bake starts from schedule(), reached
 * directly, through settle(), or through the timer that touchInteractive() sets.
 */
#include "Brenlow/camera-raw/HeskOFXPass.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"

namespace brenlow {

namespace raw = korvi::raw;

namespace {

// Counts bakes whose develop succeeded, including those where the plug-in then failed. Passes on
// different queues may raise it while another thread reads it, hence the atomic.
std::atomic<std::uint32_t> bakes{0};

// Process-wide: one slot for draft bakes, one for full ones, each the
// source it was scaled from and the long edge.
struct ScaledSource {
  const raw::HeskImage* source = nullptr;
  int edge = 0;
  raw::HeskImageRef scaled;
};
std::mutex& cache_lock() {
  static std::mutex lock;
  return lock;
}
ScaledSource& cache_slot(int edge) {
  static ScaledSource cached[2];
  // Edge 480 takes slot 0 and 1600 slot 1, so draft bakes during a drag do not evict the full-size
  // copy.
  return cached[edge < HeskOFXPass::kFullEdge ? 0 : 1];
}

// The lock covers the lookup and the store but not the scaling, so a slow scale does not hold up
// another queue. Two passes may therefore scale the same source at once, and the later store wins.
raw::HeskImageRef scaled_source(const raw::HeskImageRef& full, int edge) {
  {
    std::lock_guard hold(cache_lock());
    const ScaledSource& slot = cache_slot(edge);
    if (slot.source == full.get() && slot.edge == edge && slot.scaled) return slot.scaled;
  }
  // Never enlarges: a 1200x800 source is used as it is for edge 1600 and scaled down for edge 480.
  raw::HeskImageRef scaled = std::max(full->width(), full->height()) > edge ? raw::HeskScaleToLongEdge(full, edge) : full;
  // A failed scale is not stored, so the next bake tries it again.
  if (!scaled) return nullptr;
  std::lock_guard hold(cache_lock());
  cache_slot(edge) = {full.get(), edge, scaled};
  return scaled;
}

// The result is cut at 63 characters, so callers format one or two numbers at a time and join the
// pieces.
std::string printed(const char* format, auto... values) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Encoded sRGB halves into an opaque 8-bit picture.
QImage picture_of(const std::vector<std::uint16_t>& halves, int w, int h) {
  QImage image(w, h, QImage::Format_RGBA8888);
  // A null image travels on as a failed bake: the completion does not adopt it.
  if (image.isNull()) return image;
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  raw::HeskHalfToRGBA8Dithered(halves.data(), std::size_t(w) * h, rgba.data(), w);
  for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), rgba.data() + std::size_t(y) * w * 4, std::size_t(w) * 4);
  return image;
}

}  // namespace

// The queued bake works on copies and leaves these fields to the main thread, which is why they
// need no lock.
struct HeskOFXPass::State {
  Hooks hooks;
  std::string identifier, label;
  nlohmann::json params;  // null: none
  bool enabled = true;
  bool interactive = false;
  // Raised by every touch and by changes that end or replace one; a settle timer acts only while
  // the number it captured is still the current one.
  std::uint64_t settleSeq = 0;
  // busy lasts from queueing until the completion on the main thread; dirty records that a request
  // arrived in between.
  bool busy = false, dirty = false;
  QImage image;
  // Together with bakeParams this describes what `image` was made from.
  std::string bakeSignature;
  nlohmann::json bakeParams;
  std::uint32_t bypass = 0;  // the sections bypassed when last scheduled
};

HeskOFXPass::HeskOFXPass(platform::SerialQueue& queue, Hooks hooks)
    : queue_(queue), state_(std::make_shared<State>()) {
  state_->hooks = std::move(hooks);
}

HeskOFXPass::~HeskOFXPass() = default;

const std::string& HeskOFXPass::identifier() const { return state_->identifier; }
const std::string& HeskOFXPass::label() const { return state_->label; }
const nlohmann::json& HeskOFXPass::params() const { return state_->params; }
bool HeskOFXPass::enabled() const { return state_->enabled; }
bool HeskOFXPass::interactive() const { return state_->interactive; }
bool HeskOFXPass::busy() const { return state_->busy; }
const QImage& HeskOFXPass::image() const { return state_->image; }
const std::string& HeskOFXPass::bakeSignature() const { return state_->bakeSignature; }
std::uint32_t HeskOFXPass::bakeCount() { return bakes.load(); }

bool HeskOFXPass::runs(std::uint32_t sectionsBypassed) const {
  return state_->enabled && !state_->identifier.empty() && !(sectionsBypassed & raw::kHeskSectionLookupTable);
}

// Raising settleSeq makes a pending settle timer lapse, so it cannot schedule a bake for the state
// before the switch.
void HeskOFXPass::setEnabled(bool enabled) {
  if (state_->enabled == enabled) return;
  state_->enabled = enabled;
  state_->interactive = false;
  ++state_->settleSeq;
  if (state_->hooks.changed) state_->hooks.changed();
}

void HeskOFXPass::setParams(const nlohmann::json& params, bool interactive) {
  // Null, an empty object and non-objects all become null, so going from {} to null does not count
  // as a change.
  const nlohmann::json next = params.is_object() && !params.empty() ? params : nlohmann::json();
  const bool differ = next != state_->params;
  const bool turned = interactive != state_->interactive;
  state_->interactive = interactive;
  // Raised even when nothing differs, which cancels a pending settle timer. No new timer starts
  // here, so an interactive state set by this call lasts until something else ends it.
  ++state_->settleSeq;
  if (differ) state_->params = next;
  if ((differ || turned) && state_->hooks.changed) state_->hooks.changed();
}

void HeskOFXPass::setPlugin(const std::string& identifier, const std::string& label,
                            const std::optional<nlohmann::json>& params) {
  if (identifier == state_->identifier) {
    if (!label.empty()) state_->label = label;
    return;
  }
  // Without `params` the previous plug-in's parameters stay in place.
  if (params) state_->params = params->is_object() && !params->empty() ? *params : nlohmann::json();
  state_->identifier = identifier;
  state_->label = label;
  // The old picture and its keys go at once. A bake still running for the old plug-in is turned
  // away later by its identifier.
  state_->image = QImage();
  state_->bakeSignature.clear();
  state_->bakeParams = nullptr;
  state_->enabled = true;
  state_->interactive = false;
  ++state_->settleSeq;
  if (state_->hooks.changed) state_->hooks.changed();
}

void HeskOFXPass::touchInteractive(std::uint32_t sectionsBypassed) {
  if (!runs(sectionsBypassed)) return;
  state_->interactive = true;
  // Each touch outdates the timers before it: after touches at 0, 200 and 400 ms, the timer firing
  // at 1000 ms is the one that schedules the full bake.
  const std::uint64_t seq = ++state_->settleSeq;
  if (!state_->hooks.later) return;
  std::weak_ptr<State> weak = state_;
  state_->hooks.later(kSettle, [this, weak, seq, sectionsBypassed] {
    std::shared_ptr<State> state = weak.lock();
    if (!state || state->settleSeq != seq || !state->interactive) return;
    state->interactive = false;
    schedule(sectionsBypassed);
  });
}

void HeskOFXPass::settle(std::uint32_t sectionsBypassed) {
  if (!state_->interactive) return;
  state_->interactive = false;
  // Outdates the pending timer, so the full bake is not requested a second time when it fires.
  ++state_->settleSeq;
  schedule(sectionsBypassed);
}

// Joins the inputs as text, with tags such as "|w" keeping neighbouring groups apart. The
// plug-in's parameters are not part of it, so schedule() has to compare them separately.
std::string HeskOFXPass::signature(const Inputs& in, bool ofxEnabled, int longEdge, const std::string& identifier) {
  const raw::HeskAdjustValues& v = in.values;
  // The develop makes its curve, HSL and lookup images anew for every
  // request: they are named by their content, the full raster by itself.
  const auto id = [](const raw::HeskImageRef& image) -> unsigned {
    if (!image) return 0;
    // FNV-1a taken over whole values instead of bytes. Width and height go in first, so the same
    // samples arranged as 2x8 and as 4x4 feed the hash differently.
    std::uint32_t h = 2166136261u;
    const auto mix = [&h](std::uint32_t v) { h = (h ^ v) * 16777619u; };
    mix(std::uint32_t(image->width()));
    mix(std::uint32_t(image->height()));
    for (int y = 0; y < image->height(); ++y) {
      const std::uint16_t* row = image->row(y);
      for (int x = 0; x < image->width() * 4; ++x) mix(row[x]);
    }
    return h;
  };
  const auto self = [](const raw::HeskImageRef& image) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(image.get()) & 0xffffffffu);
  };
  std::string s;
  // Six significant digits decide: 0.12345678 is written as 0.123457, and a change too small to
  // show there causes no new bake.
  for (float value : v.adjust) s += printed("%.6g,", double(value));
  s += printed("|f%d%d%d%d%d%d", int(v.preserveColors), int(in.preserveHighlights), int(v.printSimulation),
               int(v.cmykSimulation), int(v.curveOn), int(ofxEnabled));
  s += printed("%d", int(in.lutEnabled)) + printed("%d%d", int(in.wheelsEnabled), int(in.hslEnabled));
  s += printed("|sb%u", unsigned(v.sectionsBypassed)) + printed("|lk%d", int(v.look));
  s += printed("|p%.6g,", double(v.printL0)) + printed("%.6g", double(v.printL1));
  s += printed("|c%u", id(v.curveImage)) + printed("|l%u", id(v.lutImage)) + printed("|ls%d", int(v.lutSize)) +
       printed("|ld%d", int(v.lutDomain));
  s += "|w";
  const raw::HeskColorWheels& w = v.wheels;
  for (const float* group : {w.x, w.y, w.luma, w.sat})
    for (int i = 0; i < 4; ++i) s += printed("%.4g,", double(group[i]));
  for (float r : w.range) s += printed("%.4g,", double(r));
  s += printed("|h%u", id(v.hslImage)) + printed("|r%u", self(in.full)) +
       printed("|g%" PRIu64, in.generation) + printed("|e%.0f", double(longEdge)) + "|i" + identifier;
  return s;
}

void HeskOFXPass::schedule(std::uint32_t sectionsBypassed) {
  State& st = *state_;
  // Stored before the early returns, so a re-run after the current bake uses the newest mask.
  st.bypass = sectionsBypassed;
  if (!runs(sectionsBypassed) || !st.hooks.inputs) return;
  const std::optional<Inputs> inputs = st.hooks.inputs();
  if (!inputs || !inputs->full) return;
  const int edge = st.interactive ? kDraftEdge : kFullEdge;
  const std::string sig = signature(*inputs, st.enabled, edge, st.identifier);
  if (!st.image.isNull() && st.bakeSignature == sig && st.bakeParams == st.params) return;
  // Keeps a flag and not the request itself: the re-run reads the inputs afresh and so bakes the
  // latest state, however many requests came in.
  if (st.busy) {
    st.dirty = true;
    return;
  }
  st.busy = true;
  std::weak_ptr<State> weak = state_;
  // Inputs, renderer, identifier and parameters are captured by value here, so later edits cannot
  // alter a bake in progress. `this` is used only after the weak pointer has been locked on the
  // main thread.
  queue_.async([this, weak, in = *inputs, edge, render = st.hooks.renderer ? st.hooks.renderer() : Render(), id = st.identifier, params = st.params, sig] {
    const auto t0 = std::chrono::steady_clock::now();
    QImage baked;
    const raw::HeskImageRef source = scaled_source(in.full, edge);
    const double scaleMs = ms_since(t0);
    std::vector<std::uint16_t> halves;
    int w = 0, h = 0;
    const auto t1 = std::chrono::steady_clock::now();
    // No GPU here: the CPU develop is the road.
    const bool developed =
        source && raw::HeskDevelopToHalfFloat(source, in.values, in.preserveHighlights, &halves, &w, &h) && w > 0 && h > 0;
    const double developMs = ms_since(t1);
    if (developed) {
      const auto t2 = std::chrono::steady_clock::now();
      std::vector<float> rgba(std::size_t(w) * h * 4);
      // The renderer takes rows bottom up, so they are flipped here and flipped back after it has
      // run.
      raw::HeskHalfRowsToFloatFlipped(halves.data(), w, h, rgba.data());
      const double floatMs = ms_since(t2);
      const auto t3 = std::chrono::steady_clock::now();
      const std::string error =
          render ? render(id, rgba.data(), w, h, params.is_null() ? nlohmann::json::object() : params)
                 : std::string("OFX disabled in this build");
      const std::uint32_t number = ++bakes;
      platform::log(platform::LogLevel::Info, "",
                    "[OFX] bake #" + std::to_string(number) + " " + std::to_string(w) + "x" + std::to_string(h) + " (" +
                        (edge < kFullEdge ? "draft" : "full") + "): scale " + printed("%.0f", scaleMs) +
                        " + develop " + printed("%.0f", developMs) + " (cpu) + tofloat " + printed("%.0f", floatMs) +
                        " + plugin " + printed("%.0f", ms_since(t3)) + " ms" + (error.empty() ? "" : " FAILED"));
      if (!error.empty()) {
        platform::log(platform::LogLevel::Warn, "", "[OFX] render '" + id + "' fallita: " + error);
      } else {
        // Alpha is every fourth float, at 3, 7, 11 and so on; it is reset because the plug-in may
        // have written to it and the picture must be opaque.
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 1.0f;
        raw::HeskFloatRowsToHalfFlipped(rgba.data(), w, h, halves.data());
        baked = picture_of(halves, w, h);
      }
    }
    // Posted for failed bakes too, because busy is cleared there; without it no further bake could
    // start.
    platform::main_queue_post([this, weak, baked, id, generation = in.generation, sig, params] {
      std::shared_ptr<State> state = weak.lock();
      if (!state) return;
      state->busy = false;
      // A bake for another plug-in or an earlier decode is dropped. One with outdated parameters
      // is still adopted under its own keys, so the next schedule() sees the difference.
      const bool current = id == state->identifier &&
                           (!state->hooks.decodeGeneration || state->hooks.decodeGeneration() == generation);
      if (!baked.isNull() && current) {
        state->image = baked;
        state->bakeSignature = sig;
        state->bakeParams = params;
        if (state->hooks.changed) state->hooks.changed();
      }
      // Runs whether or not the bake was adopted. busy is already false here, so schedule() can
      // queue the next one.
      if (state->dirty) {
        state->dirty = false;
        schedule(state->bypass);
      }
    });
  });
}

}  // namespace brenlow
