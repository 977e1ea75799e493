/*
 * Matches document titles against channel names to fill picks_, one source id per channel of the
 * current mode. Both appear() and setMode() rebuild picks_ from scratch, so earlier manual picks
 * are lost there, while pick() changes a single entry. ok() checks picks_ against sources_ and
 * then either calls onApply_ or leaves a message in validation_. The changed callback follows each
 * of these updates so that the view can reload.
 */
#include "Brenlow/models/dialogs/WexoMergeChannelsDialog.h"

#include <algorithm>
#include <set>

#include "Brenlow/models/menus/menu_localisation.h"

namespace brenlow {

namespace {

// Lowers ASCII letters only, independent of the locale, so the bytes of accented UTF-8 titles stay
// as they are.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The first source, in order, not in `used` that matches `name`.
std::optional<std::int64_t> first_match(const std::vector<WexoMergeChannelSource>& sources,
                                        const std::set<std::int64_t>& used, const std::string& name) {
  for (const WexoMergeChannelSource& s : sources)
    if (!used.count(s.id) && WexoMergeChannelsDialog::titleMatches(s.title, name)) return s.id;
  return std::nullopt;
}

// Each name uses up its first unused match, so a mode counts as matched only when every channel
// gets a document of its own.
bool fully_matches(const std::vector<WexoMergeChannelSource>& sources, const std::vector<std::string>& names) {
  std::set<std::int64_t> used;
  for (const std::string& name : names) {
    const std::optional<std::int64_t> id = first_match(sources, used, name);
    if (!id) return false;
    used.insert(*id);
  }
  return true;
}

}  // namespace

WexoMergeChannelsDialog::WexoMergeChannelsDialog(std::vector<WexoMergeChannelSource> sources,
                                                 std::function<void(const WexoMergeChannelsValues&)> onApply,
                                                 std::function<void()> onCancel)
    : sources_(std::move(sources)), onApply_(std::move(onApply)), onCancel_(std::move(onCancel)) {}

const std::vector<std::pair<std::int64_t, std::string>>& WexoMergeChannelsDialog::modeMenu() {
  static const std::vector<std::pair<std::int64_t, std::string>> menu = {
      {3, "RGB Color"}, {4, "CMYK Color"}, {5, "Lab Color"}, {6, "Multichannel"}};
  return menu;
}

std::vector<std::string> WexoMergeChannelsDialog::channelNames(std::int64_t mode, std::size_t sourceCount) {
  switch (mode) {
    case 3: return {"Red", "Green", "Blue"};
    case 4: return {"Cyan", "Magenta", "Yellow", "Black"};
    case 5: return {"Lightness", "a", "b"};
    default: break;
  }
  std::vector<std::string> names;
  // Keeps Multichannel between one and four channels: no sources still gives "Channel 1", and
  // seven give four.
  const std::size_t n = std::clamp<std::size_t>(sourceCount, 1, 4);
  for (std::size_t i = 1; i <= n; ++i) names.push_back("Channel " + std::to_string(i));
  return names;
}

bool WexoMergeChannelsDialog::titleMatches(const std::string& title, const std::string& channel) {
  // The leading dot makes the name a whole suffix, so "Bored" does not match Red. "shot.Red.tif"
  // fails the first test and passes the second, on "shot.red" without its last extension.
  const std::string t = lower(title), tail = "." + lower(channel);
  if (ends_with(t, tail)) return true;
  const std::size_t dot = t.rfind('.');
  return dot != std::string::npos && ends_with(t.substr(0, dot), tail);
}

std::int64_t WexoMergeChannelsDialog::suggestedMode(const std::vector<WexoMergeChannelSource>& sources) {
  // The order decides when several modes match: sources named for both CMYK and RGB give CMYK.
  // Multichannel is not proposed, and RGB is the answer when nothing matches.
  for (std::int64_t mode : {4, 3, 5})
    if (fully_matches(sources, channelNames(mode, sources.size()))) return mode;
  return 3;
}

std::int64_t WexoMergeChannelsDialog::pickShown(std::size_t channel) const {
  return channel < picks_.size() ? picks_[channel] : firstId();
}

void WexoMergeChannelsDialog::appear() {
  mode_ = suggestedMode(sources_);
  assignAutomatically();
}

void WexoMergeChannelsDialog::setMode(std::int64_t mode) {
  mode_ = mode;
  assignAutomatically();
}

void WexoMergeChannelsDialog::assignAutomatically() {
  const std::vector<std::string> names = channelNames();
  // Ids count from 0, so -1 can mark a channel that no title matched.
  std::vector<std::int64_t> picks(names.size(), -1);
  std::set<std::int64_t> used;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (const std::optional<std::int64_t> id = first_match(sources_, used, names[i])) {
      picks[i] = *id;
      used.insert(*id);
    }
  }
  // Channels still open take the unused documents in order. When none is left they repeat the
  // first one: two unnamed sources in RGB give 0, 1, 0, which ok() refuses as a duplicate.
  for (std::int64_t& pick : picks) {
    if (pick >= 0) continue;
    pick = firstId();
    for (const WexoMergeChannelSource& s : sources_) {
      if (!used.count(s.id)) {
        pick = s.id;
        used.insert(s.id);
        break;
      }
    }
  }
  picks_ = std::move(picks);
  if (changed) changed();
}

// Missing entries before `channel` are filled with the first id, the same one pickShown() reports
// for them.
void WexoMergeChannelsDialog::pick(std::size_t channel, std::int64_t id) {
  while (picks_.size() <= channel) picks_.push_back(firstId());
  picks_[channel] = id;
  if (changed) changed();
}

void WexoMergeChannelsDialog::ok() {
  const std::size_t n = channelNames().size();
  std::optional<std::string> problem;
  if (picks_.size() < n) {
    problem = "Choose a document for every channel.";
  } else {
    const std::vector<std::int64_t> chosen(picks_.begin(), picks_.begin() + static_cast<std::ptrdiff_t>(n));
    // A set drops repeats, so a smaller size means that some id was chosen twice.
    if (std::set<std::int64_t>(chosen.begin(), chosen.end()).size() != chosen.size()) {
      problem = "A document is selected for more than one channel.";
    } else {
      // This also catches an empty source list: its one Multichannel channel holds id 0, which no
      // source has.
      for (std::int64_t id : chosen)
        if (std::none_of(sources_.begin(), sources_.end(), [id](const auto& s) { return s.id == id; }))
          problem = "A chosen document is no longer open.";
    }
    if (!problem) {
      // The old message is cleared and announced before onApply_ runs.
      validation_.reset();
      if (changed) changed();
      if (onApply_) onApply_({mode_, chosen});
      return;
    }
  }
  validation_ = localized_menu_title(*problem);
  if (changed) changed();
}

void WexoMergeChannelsDialog::cancel() {
  if (onCancel_) onCancel_();
}

}  // namespace brenlow
