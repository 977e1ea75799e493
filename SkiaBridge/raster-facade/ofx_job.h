#pragma once

// The raster facade's OpenFX renders: applying a plug-in to the active layer
// or the targeted channel as one history step, rendering one over a caller's
// RGBA buffer, and the plug-in dialog's parameter session. It reaches the
// document only through the session it belongs to. Apply runs on the main
// thread; the class methods on any thread, behind the host's locks.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace skiabridge {

class RasterSession;
struct WexoDivuzRect;
struct WexoOFXParam;
struct WexoOFXPreviewJob;

class OFXJob {
 public:
  explicit OFXJob(RasterSession& session);
  OFXJob(const OFXJob&) = delete;
  OFXJob& operator=(const OFXJob&) = delete;

  // One history step named after the plug-in; `params` maps parameter names
  // to value arrays, with "wexo.mix" and "wexo.section_mix".
  bool applyOFXPlugin(const std::string& identifier, const nlohmann::json& params, std::string* error);
  // Any thread: the running apply's plug-in is told to abort.
  void cancelApply() { applyCancelled_.store(true); }
  // Set: an apply's render runs off the calling thread, which runs the
  // waiter until the render is done (a progress window with Cancel).
  void setRenderWaiter(std::function<void(const std::function<bool()>& done)> waiter) {
    renderWaiter_ = std::move(waiter);
  }

  // Renders in place over width × height float RGBA pixels (rows bottom-up);
  // empty on success, when every A is 1.
  static std::string renderOFXPlugin(const std::string& identifier, float* rgba, std::int64_t width,
                                     std::int64_t height, const nlohmann::json& params);

  static void setOFXDialogFrameSize(double width, double height);
  static std::vector<WexoOFXParam> ofxBeginParameterSessionForPlugin(const std::string& identifier);
  static std::vector<WexoOFXParam> ofxSessionSetParam(const std::string& name, const nlohmann::json& values,
                                                      const std::string& identifier);
  static void ofxEndParameterSession();
  // The frame plug-ins see for this document: the active pixel layer's
  // bounds, else the canvas; 0 × 0 without a document.
  std::pair<double, double> ofxCanonicalFrameSize() const;

  // Canvas previews. Budgets in proxy pixels: a draft pass at most 300,000,
  // a viewport pass the rectangle's device pixels within 300,000..4,000,000.
  static constexpr std::int64_t kDraftBudget = 300000;
  static constexpr std::int64_t kViewportBudgetMax = 4000000;
  // Device pixels the rectangle (document pixels) covers on the bound canvas; 0 when unknown.
  std::int64_t ofxPreviewVisiblePixelsForRect(const WexoDivuzRect& rect) const;
  std::int64_t ofxPreviewBudgetForRect(const WexoDivuzRect& rect, int quality) const;
  // Whether a viewport pass would use more pixels than a draft one.
  bool ofxPreviewWouldRefineForRect(const WexoDivuzRect& rect) const;
  // Main thread. Null for anything but an RGB document's pixel layer shown
  // on a bound canvas; every begun job overtakes the older ones.
  std::shared_ptr<WexoOFXPreviewJob> beginOFXPreviewForRect(const WexoDivuzRect& rect, int quality = 0);
  // Any thread; empty on success, else a sentence.
  static std::string renderOFXPreviewJob(WexoOFXPreviewJob* job, const std::string& identifier,
                                         const nlohmann::json& params);
  // Main thread: shows the job's result on the canvas; false for a job
  // overtaken by a newer one.
  bool armOFXPreviewJob(const std::shared_ptr<WexoOFXPreviewJob>& job);

  // Quitting: the plug-ins' instances are destroyed and the plug-ins
  // unloaded while everything they may reach still lives.
  static void unloadOFXPlugins();

  // The "--ofx-probe" mode: the command line without the program path; the
  // exit status (0 report written, 1 no usable picture, 2 unknown argument).
  static int runOFXProbeWithArguments(const std::vector<std::string>& arguments);

 private:
  RasterSession& session_;
  std::atomic<bool> applyCancelled_{false};
  std::function<void(const std::function<bool()>& done)> renderWaiter_;
  std::uint64_t previewGeneration_ = 0;
  std::weak_ptr<WexoOFXPreviewJob> currentPreview_;
};

}  // namespace skiabridge
