#pragma once

// File ▸ Separation ▸ Transfer: a transfer curve for the whole image and
// each process ink, the output percent at 0, 25, 50, 75 and 100 % input, the
// inner three optional, kept in the user defaults. Only the channel shown at
// OK is stored, and only when every field reads. The dialog never closes
// itself: onDone closes it. WexoTransferDialogWidget shows it. Main thread
// only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/dialogs/WexoDefaultsDialog.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoTransferDialog : public WexoDefaultsDialog {
 public:
  // -1 is a blank level.
  using Curve = std::array<std::int64_t, 5>;

  static const std::array<const char*, 5>& channelNames();
  static const std::array<const char*, 5>& levelNames();
  // The stored curve of channel 0 to 4 when it is exactly five integers,
  // else the identity.
  static Curve storedPoints(const platform::UserDefaults& defaults, std::int64_t channel);
  static void storePoints(platform::UserDefaults& defaults, std::int64_t channel, const Curve& points);

  WexoTransferDialog(platform::UserDefaults& defaults, std::function<void()> onDone);

  std::int64_t channel() const { return channel_; }
  const std::array<std::string, 5>& pointText() const { return point_text_; }

  // Shows another channel; what was typed for the old one is dropped.
  void setChannel(std::int64_t channel);
  void setPointText(std::size_t level, const std::string& text);

  void commit();

 private:
  void loadChannel();

  std::int64_t channel_ = 0;
  std::array<std::string, 5> point_text_;
};

}  // namespace brenlow
