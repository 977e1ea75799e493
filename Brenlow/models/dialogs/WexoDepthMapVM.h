#pragma once

// The Depth Map dialog's state: the chosen source and why each source can
// or cannot be used, invert, the percentile clamp, edge refinement, the
// output and the new channel's name, and the progress of a run. Nothing is
// remembered between openings. `changed` tells the widget to redraw. Main
// thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

// The dialog's rows, in this order.
enum class WexoDepthSourceKind { embedded, onDevice, nuvra };

struct WexoDepthSourceInfo {
  WexoDepthSourceKind kind;
  const char* raw;    // recorded steps' "source", log lines
  const char* title;  // the dialog's row
};
const WexoDepthSourceInfo (&depthSources())[3];
const WexoDepthSourceInfo& depthSourceInfo(WexoDepthSourceKind kind);
std::optional<WexoDepthSourceKind> depthSourceFromRaw(std::string_view raw);

// The raster model's output codes (0 channel, 1 layer mask, 2 selection, 3
// layer) and their names in tool arguments, answers and recorded steps.
struct WexoDepthOutputInfo {
  std::int32_t code;
  const char* name;
  const char* title;
};
// In the dialog's order: layer, channel, layer mask, selection.
const WexoDepthOutputInfo (&depthOutputs())[4];
const char* depthOutputName(std::int32_t code);

class WexoDepthMapVM {
 public:
  WexoDepthSourceKind source = WexoDepthSourceKind::onDevice;
  bool invert = false;
  double lowPercentile = 1;
  double highPercentile = 99;
  bool refineEdges = true;
  std::int32_t output = 3;
  std::string channelName = "Depth";
  std::optional<std::string> embeddedReason = std::string("Checking the file\u2026");
  std::optional<std::string> onDeviceReason = std::string("Checking the model\u2026");
  bool nuvraVisible = false;
  std::optional<std::string> nuvraReason;
  std::optional<std::string> nuvraEngine;
  std::string status;
  bool isRunning = false;
  std::optional<std::string> failure;

  std::function<void()> onOK = [] {};
  std::function<void()> onCancel = [] {};
  // Stops the running work (a discovery or a run); set while one runs.
  std::function<void()> work;
  std::optional<std::string> jobId;
  std::function<void()> changed;

  bool isAvailable(WexoDepthSourceKind kind) const;
  const std::optional<std::string>& reason(WexoDepthSourceKind kind) const;
  // The first usable source in the rows' order; unchanged when none is.
  void selectFirstAvailableSource();
  // OK: not running, the source usable, 0 <= low < high <= 100, and a name
  // for a new channel.
  bool canRun() const;
  // The row's title; the server's with " — " and its engine.
  std::string sourceTitle(WexoDepthSourceKind kind) const;
  // Stops `work` and empties it.
  void cancelWork();
  // The channel name trimmed of white space; "Depth" when nothing is left.
  std::string usedChannelName() const;

  void notify() const {
    if (changed) changed();
  }
};

}  // namespace brenlow
