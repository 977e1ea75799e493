#pragma once

// The Merge Channels dialog: the mode of the merged document (RGB, CMYK,
// Lab or Multichannel) and, for each of its channels, the open Grayscale
// document that becomes it. It proposes a mode and an assignment from the
// documents' names ("shot.Red", "shot.Red.tif" go to Red) and refuses an
// assignment that uses a document twice. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brenlow {

struct WexoMergeChannelSource {
  std::int64_t id = 0;  // the caller's position of the document, from 0
  std::string title;
};

struct WexoMergeChannelsValues {
  std::int64_t mode = 3;  // 3 RGB, 4 CMYK, 5 Lab, 6 Multichannel
  std::vector<std::int64_t> sources;  // one id per channel, in channel order
  bool operator==(const WexoMergeChannelsValues&) const = default;
};

class WexoMergeChannelsDialog {
 public:
  WexoMergeChannelsDialog(std::vector<WexoMergeChannelSource> sources,
                          std::function<void(const WexoMergeChannelsValues&)> onApply, std::function<void()> onCancel);

  // The mode menu: (mode, title) in order.
  static const std::vector<std::pair<std::int64_t, std::string>>& modeMenu();
  // The channels of `mode` with `sourceCount` candidates.
  static std::vector<std::string> channelNames(std::int64_t mode, std::size_t sourceCount);
  // Whether a document title names `channel` ("x.Red", "x.red.tif").
  static bool titleMatches(const std::string& title, const std::string& channel);
  static std::int64_t suggestedMode(const std::vector<WexoMergeChannelSource>& sources);

  const std::vector<WexoMergeChannelSource>& sources() const { return sources_; }
  std::int64_t mode() const { return mode_; }
  const std::vector<std::int64_t>& picks() const { return picks_; }
  const std::optional<std::string>& validation() const { return validation_; }
  std::vector<std::string> channelNames() const { return channelNames(mode_, sources_.size()); }
  // The id channel i's menu shows.
  std::int64_t pickShown(std::size_t channel) const;

  // The suggested mode and its automatic assignment; the caller runs it
  // when the dialog comes on screen.
  void appear();
  // A new mode assigns the sources automatically again.
  void setMode(std::int64_t mode);
  void pick(std::size_t channel, std::int64_t id);
  void ok();
  void cancel();

  std::function<void()> changed;

 private:
  void assignAutomatically();
  std::int64_t firstId() const { return sources_.empty() ? 0 : sources_.front().id; }

  std::vector<WexoMergeChannelSource> sources_;
  std::function<void(const WexoMergeChannelsValues&)> onApply_;
  std::function<void()> onCancel_;
  std::int64_t mode_ = 3;
  std::vector<std::int64_t> picks_;
  std::optional<std::string> validation_;
};

}  // namespace brenlow
