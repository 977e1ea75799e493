/*
 * Two fixed tables give the sources and outputs their order, names and titles, and the lookups
 * search them. A source's reason doubles as its state: an empty one means nothing stands in the
 * way, and a text says what does. canRun() combines this with the other fields to decide on OK.
 * The fields are public and the methods here don't call notify(), so whoever changes them must do
 * so.
 */
#include "Brenlow/models/dialogs/WexoDepthMapVM.h"

namespace brenlow {
namespace {

constexpr WexoDepthSourceInfo kSources[3] = {
    {WexoDepthSourceKind::embedded, "embedded", "Embedded (the file's own depth data)"},
    {WexoDepthSourceKind::onDevice, "on_device", "AI on this computer (Depth Anything V2)"},
    {WexoDepthSourceKind::nuvra, "nuvra", "AI (Nuvra)"},
};

// A code is not a row position: the first row has code 3. Search by code instead of indexing.
constexpr WexoDepthOutputInfo kOutputs[4] = {
    {3, "layer", "New layer"},
    {0, "channel", "New alpha channel"},
    {1, "layer_mask", "Layer mask on the active layer"},
    {2, "selection", "Selection"},
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

const WexoDepthSourceInfo (&depthSources())[3] { return kSources; }

const WexoDepthSourceInfo& depthSourceInfo(WexoDepthSourceKind kind) {
  for (const WexoDepthSourceInfo& info : kSources) {
    if (info.kind == kind) return info;
  }
  // A kind outside the table falls back to the embedded row.
  return kSources[0];
}

std::optional<WexoDepthSourceKind> depthSourceFromRaw(std::string_view raw) {
  for (const WexoDepthSourceInfo& info : kSources) {
    if (raw == info.raw) return info.kind;
  }
  return std::nullopt;
}

const WexoDepthOutputInfo (&depthOutputs())[4] { return kOutputs; }

const char* depthOutputName(std::int32_t code) {
  for (const WexoDepthOutputInfo& info : kOutputs) {
    if (info.code == code) return info.name;
  }
  return "";
}

// The first two sources start with a "Checking" reason, so they stay unusable until the caller
// clears it.
bool WexoDepthMapVM::isAvailable(WexoDepthSourceKind kind) const {
  switch (kind) {
    case WexoDepthSourceKind::embedded: return !embeddedReason;
    case WexoDepthSourceKind::onDevice: return !onDeviceReason;
    case WexoDepthSourceKind::nuvra: return nuvraVisible && !nuvraReason;
  }
  return false;
}

// Can be empty for an unavailable source: nuvra may be hidden without a reason.
const std::optional<std::string>& WexoDepthMapVM::reason(WexoDepthSourceKind kind) const {
  switch (kind) {
    case WexoDepthSourceKind::embedded: return embeddedReason;
    case WexoDepthSourceKind::onDevice: return onDeviceReason;
    case WexoDepthSourceKind::nuvra: break;
  }
  return nuvraReason;
}

void WexoDepthMapVM::selectFirstAvailableSource() {
  for (const WexoDepthSourceInfo& info : kSources) {
    if (isAvailable(info.kind)) {
      source = info.kind;
      return;
    }
  }
}

bool WexoDepthMapVM::canRun() const {
  if (isRunning || !isAvailable(source)) return false;
  // Phrased as a negated range test so that NaN in either percentile refuses the run.
  if (!(lowPercentile >= 0 && highPercentile <= 100 && lowPercentile < highPercentile)) return false;
  // Only code 0, the new alpha channel, needs a name; one character that isn't white space is
  // enough.
  if (output != 0) return true;
  for (char c : channelName) {
    if (!is_space(c)) return true;
  }
  return false;
}

std::string WexoDepthMapVM::sourceTitle(WexoDepthSourceKind kind) const {
  std::string title = depthSourceInfo(kind).title;
  if (kind == WexoDepthSourceKind::nuvra && nuvraEngine && !nuvraEngine->empty()) title += " \u2014 " + *nuvraEngine;
  return title;
}

void WexoDepthMapVM::cancelWork() {
  // The function is moved out and `work` emptied before the call, so stopping may call back into
  // cancelWork() or set new work without running twice or being wiped. The explicit null is needed
  // because a moved-from std::function has an unspecified state.
  std::function<void()> stop = std::move(work);
  work = nullptr;
  if (stop) stop();
}

// "  Sky map " gives "Sky map"; inner spaces stay.
std::string WexoDepthMapVM::usedChannelName() const {
  std::size_t first = 0, last = channelName.size();
  while (first < last && is_space(channelName[first])) ++first;
  while (last > first && is_space(channelName[last - 1])) --last;
  return first == last ? std::string("Depth") : channelName.substr(first, last - first);
}

}  // namespace brenlow
