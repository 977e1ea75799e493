/*
 * Turns five text fields into a curve for the shown channel and keeps each channel's curve under
 * its own key in the user defaults. The constructor and setChannel fill the fields from the store
 * through loadChannel, and setPointText changes the text alone. commit parses the five fields in
 * order, stops at the first bad one with a message, and writes only when they all pass. A blank
 * level is an empty string in its field and -1 in the stored curve.
 */
#include "Brenlow/models/dialogs/WexoTransferDialog.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/image_dialog_numbers.h"
#include "Brenlow/models/dialogs/mode_dialog_text.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

std::string key(std::int64_t channel) { return "wexo_tf_pts_" + std::to_string(channel); }

// A channel outside 0 to 4 falls back to 0, so an index of 7 reads and writes wexo_tf_pts_0 and no
// stray key appears.
std::int64_t channel_index(std::int64_t channel) { return channel >= 0 && channel <= 4 ? channel : 0; }

constexpr WexoTransferDialog::Curve kIdentity = {0, 25, 50, 75, 100};

bool blank(std::string_view text) { return trimmed_blanks(text, true).empty(); }

}  // namespace

const std::array<const char*, 5>& WexoTransferDialog::channelNames() {
  static const std::array<const char*, 5> names = {"All", "Cyan", "Magenta", "Yellow", "Black"};
  return names;
}

const std::array<const char*, 5>& WexoTransferDialog::levelNames() {
  static const std::array<const char*, 5> names = {"0%", "25%", "50%", "75%", "100%"};
  return names;
}

WexoTransferDialog::Curve WexoTransferDialog::storedPoints(const platform::UserDefaults& defaults,
                                                           std::int64_t channel) {
  const nlohmann::json stored = defaults.get_json(key(channel_index(channel)));
  if (!stored.is_array() || stored.size() != 5) return kIdentity;
  Curve curve{};
  for (std::size_t i = 0; i < 5; ++i) {
    // One entry that is not an integer, 50.0 included, discards the whole curve, so stored and
    // identity points are never mixed.
    if (stored[i].is_number_integer()) {
      curve[i] = stored[i].get<std::int64_t>();
    } else {
      return kIdentity;
    }
  }
  return curve;
}

void WexoTransferDialog::storePoints(platform::UserDefaults& defaults, std::int64_t channel, const Curve& points) {
  defaults.set(key(channel_index(channel)), nlohmann::json(points));
}

WexoTransferDialog::WexoTransferDialog(platform::UserDefaults& defaults, std::function<void()> onDone)
    : WexoDefaultsDialog(defaults, std::move(onDone)) {
  loadChannel();
}

void WexoTransferDialog::loadChannel() {
  const Curve curve = storedPoints(defaults_, channel_);
  // The curve {0, -1, 50, -1, 100} shows as "0", "", "50", "", "100".
  for (std::size_t i = 0; i < 5; ++i) point_text_[i] = curve[i] < 0 ? std::string() : std::to_string(curve[i]);
}

void WexoTransferDialog::setChannel(std::int64_t channel) {
  channel_ = channel_index(channel);
  loadChannel();
  notify();
}

void WexoTransferDialog::setPointText(std::size_t level, const std::string& text) {
  if (level < point_text_.size()) point_text_[level] = text;
}

void WexoTransferDialog::commit() {
  // A blank inner level is skipped below and so keeps this -1.
  Curve curve = {-1, -1, -1, -1, -1};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::string& text = point_text_[i];
    if (blank(text)) {
      if (i == 0 || i == 4) {
        validation_ = "The 0% and 100% points are required.";
        return notify();
      }
      continue;
    }
    const std::optional<double> value = readModeDialogNumber(text);
    // The range is tested before rounding: 100.4 is refused although it would round to 100. An
    // accepted 62.5 is stored as 63.
    if (!value || *value < 0 || *value > 100) {
      validation_ = std::string(levelNames()[i]) + " must be 0\u2013100 or blank.";
      return notify();
    }
    curve[i] = std::lround(*value);
  }
  validation_.reset();
  storePoints(defaults_, channel_, curve);
  notify();
  // This comes last because the callback closes the dialog; the curve is already stored and the
  // old message cleared by then.
  if (on_done_) on_done_();
}

}  // namespace brenlow
