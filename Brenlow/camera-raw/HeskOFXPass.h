#pragma once

// The develop view's live OpenFX pass: the chosen plug-in runs over a
// developed copy of the picture on the view's "hesk.rawedit.ofx" queue, at
// 480 pixels on the long edge while the user drags (draft) and at 1600 once
// the develop has settled for 0.6 s (full). A bake's signature names every
// input that decides it, so an unchanged state bakes nothing; one bake runs
// at a time and requests during it are served by one re-run. The last
// adopted bake is what the preview shows while the pass runs. The setters
// and the completion run on the main thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <nlohmann/json.hpp>

#include "raw/raw_engine.h"

namespace platform {
class SerialQueue;
}

namespace brenlow {

class HeskOFXPass {
 public:
  static constexpr int kDraftEdge = 480;
  static constexpr int kFullEdge = 1600;
  static constexpr std::chrono::milliseconds kSettle{600};

  // In place over float RGBA rows bottom up; an error text, empty on success.
  using Render = std::function<std::string(const std::string& identifier, float* rgba, int width, int height,
                                           const nlohmann::json& params)>;
  // What a bake develops, read from the view when it is scheduled; none
  // while there is no full raster.
  struct Inputs {
    korvi::raw::HeskImageRef full;
    korvi::raw::HeskAdjustValues values;
    bool preserveHighlights = false;
    bool lutEnabled = false, wheelsEnabled = false, hslEnabled = false;
    std::uint64_t generation = 0;  // the view's decode generation
  };
  struct Hooks {
    std::function<std::optional<Inputs>()> inputs;
    std::function<std::uint64_t()> decodeGeneration;
    // A new bake was adopted, or the pass's state changed: render again.
    std::function<void()> changed;
    // Runs `fire` once after `delay` on the main thread.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> fire)> later;
    // How a bake renders the plug-in, asked when the bake is scheduled.
    std::function<Render()> renderer;
  };

  HeskOFXPass(platform::SerialQueue& queue, Hooks hooks);
  ~HeskOFXPass();
  HeskOFXPass(const HeskOFXPass&) = delete;
  HeskOFXPass& operator=(const HeskOFXPass&) = delete;

  const std::string& identifier() const;
  const std::string& label() const;
  const nlohmann::json& params() const;
  bool enabled() const;
  bool interactive() const;
  bool busy() const;
  // The last adopted bake; null before the first.
  const QImage& image() const;
  const std::string& bakeSignature() const;
  // With an identifier, enabled, and the Look section not bypassed.
  bool runs(std::uint32_t sectionsBypassed) const;

  void setEnabled(bool enabled);
  void setParams(const nlohmann::json& params, bool interactive = false);
  // An empty identifier removes the plug-in; the same one only renames it
  // (a missing label keeps the old one). Another plug-in starts with
  // `params` when given, so that its first bake has them.
  void setPlugin(const std::string& identifier, const std::string& label,
                 const std::optional<nlohmann::json>& params = std::nullopt);
  // Every edit path calls it: draft bakes while the user drags, a full one
  // 0.6 s after the last touch.
  void touchInteractive(std::uint32_t sectionsBypassed);
  // Leaves the interactive state at once (the user's edit ended).
  void settle(std::uint32_t sectionsBypassed);
  void schedule(std::uint32_t sectionsBypassed);

  // The string that decides a bake.
  static std::string signature(const Inputs& inputs, bool ofxEnabled, int longEdge, const std::string& identifier);
  // Bakes made by every view of the process so far.
  static std::uint32_t bakeCount();

 private:
  struct State;
  platform::SerialQueue& queue_;
  std::shared_ptr<State> state_;
};

}  // namespace brenlow
