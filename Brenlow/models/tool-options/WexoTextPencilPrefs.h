#pragma once

// The Text Pencil's settings as stored, fourteen user-defaults keys read
// whole into one record each time the window hands them to its canvas; and
// the working values of its options popover, which store them. Stored
// values of the wrong type, and numbers outside the reader's rules, read as
// the defaults. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class UserDefaults;
}

namespace skiabridge {
struct TextPencilSettings;
}

namespace brenlow {

struct WexoTextPencilPrefs {
  std::string text = "Draw with text";
  std::string family = "Helvetica";
  double size = 24;
  bool per_word = false;
  bool natural_spacing = false;
  std::int64_t start = 0;
  bool auto_advance = true;
  bool size_by_speed = false;
  double speed_min = 0.6;
  double speed_max = 2.5;
  double speed_ref = 400;
  bool color_by_speed = false;
  std::string slow_color = "#000000";
  std::string fast_color = "#FF3B30";

  static WexoTextPencilPrefs load(const platform::UserDefaults& defaults);
  // "#" and the three or six hex digits as typed, after trimming and one
  // leading "#" dropped; `fallback` for anything else.
  static std::string normalized_hex(std::optional<std::string_view> value, std::string_view fallback);

  // The canvas's settings in the window's order, the text last so that a
  // new text starts at the new start; `reset_cursor` starts again anyway.
  void push_to(skiabridge::TextPencilSettings& canvas, bool reset_cursor) const;
};

// The popover's working values: filled from the stored ones at each opening,
// limited and stored by OK or Reset.
struct WexoTextPencilDrafts {
  std::string text;
  std::string family = "Helvetica";
  double size = 24;
  bool per_word = false;
  bool natural = false;
  double start = 0;
  bool auto_advance = true;
  bool by_speed = false;
  double speed_min = 0.6;
  double speed_max = 2.5;
  double speed_ref = 400;
  bool by_color = false;
  std::string slow_hex = "#000000";
  std::string fast_hex = "#FF3B30";

  // `installed` are the families fontconfig lists; `has_family` answers
  // whether fontconfig has a family of that name or an alias for it (a
  // stored Helvetica is kept where it stands for another face).
  void load(const platform::UserDefaults& defaults, const std::vector<std::string>& installed,
            bool (*has_family)(const std::string&) = nullptr);
  // Stores every value limited to its range and refills the numbers from
  // what was stored.
  void commit(platform::UserDefaults& defaults);
  // The highest start the text allows: its characters less one, 0 when empty.
  std::int64_t last_start() const;
};

}  // namespace brenlow
