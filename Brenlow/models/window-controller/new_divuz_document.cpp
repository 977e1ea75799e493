/*
 * Keeps two kinds of process-wide state for pixel documents: one slot of pending dialog settings,
 * and two session colours cached over the user defaults. Reads and writes of a colour both pass
 * through loaded(), which fetches the stored value once; store() then updates cache and defaults
 * together. New document settings are instead read afresh from the defaults on each call.
 */
#include "Brenlow/models/window-controller/new_divuz_document.h"

#include "Brenlow/models/controls/paint_hex.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

std::optional<WexoNewDocModel>& pending() {
  static std::optional<WexoNewDocModel> slot;
  return slot;
}

// The flag is separate from the value because "loaded, but no colour stored" is a valid state that
// must not trigger another read.
struct SessionColour {
  const char* key;
  bool loaded = false;
  std::optional<std::string> value;
};

SessionColour& foreground() {
  static SessionColour colour{"WexoDivuzSessionForeground"};
  return colour;
}

SessionColour& background() {
  static SessionColour colour{"WexoDivuzSessionBackground"};
  return colour;
}

SessionColour& loaded(SessionColour& colour) {
  if (!colour.loaded) {
    colour.loaded = true;
    platform::UserDefaults& defaults = platform::UserDefaults::shared();
    // The stored text goes through normalized_hex_color, so the cache holds its result and not the
    // raw string.
    colour.value = defaults.contains(colour.key) ? normalized_hex_color(defaults.get_string(colour.key, ""))
                                                 : std::nullopt;
  }
  return colour;
}

void store(SessionColour& colour, const std::optional<std::string>& value) {
  // Going through loaded() first sets the flag, so the next read returns this value from the
  // cache.
  loaded(colour).value = value;
  if (value) {
    platform::UserDefaults::shared().set(colour.key, *value);
  } else {
    platform::UserDefaults::shared().remove(colour.key);
  }
}

}  // namespace

void set_pending_new_document(std::optional<WexoNewDocModel> settings) { pending() = std::move(settings); }

const std::optional<WexoNewDocModel>& pending_new_document() { return pending(); }

std::optional<WexoNewDocModel> take_pending_new_document() {
  std::optional<WexoNewDocModel> taken = std::move(pending());
  // A moved-from optional still holds a value, so without this reset the slot would look occupied
  // to the next window.
  pending().reset();
  return taken;
}

WexoNewDocModel new_divuz_settings_from_defaults(const std::string& name) {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  WexoNewDocModel settings;
  settings.name = name;
  settings.isDivuz = true;
  std::int64_t width = defaults.get_int("WexoNewDivuzWidth", 0);
  std::int64_t height = defaults.get_int("WexoNewDivuzHeight", 0);
  double resolution = defaults.get_double("WexoNewDivuzResolution", 0);
  // Missing, zero and negative sizes fall back one by one: a stored width of 1200 with no height
  // gives 1200 × 600.
  settings.pixelWidth = width < 1 ? 800 : width;
  settings.pixelHeight = height < 1 ? 600 : height;
  settings.resolution = resolution > 0 ? resolution : 72;
  // Read as JSON so that a stored 0 can be told from a missing value: 0 is kept, while a missing
  // or non-integer entry becomes 3.
  nlohmann::json mode = defaults.get_json("WexoNewDivuzMode");
  settings.divuzMode = mode.is_number_integer() ? mode.get<int>() : 3;
  settings.contents = static_cast<int>(defaults.get_int("WexoNewDivuzContents", 0));
  return settings;
}

std::optional<std::string> divuz_session_foreground() { return loaded(foreground()).value; }
std::optional<std::string> divuz_session_background() { return loaded(background()).value; }
void set_divuz_session_foreground(const std::optional<std::string>& colour) { store(foreground(), colour); }
void set_divuz_session_background(const std::optional<std::string>& colour) { store(background(), colour); }

// Clears only the flags; the old values stay in place until the next access overwrites them, and
// the stored keys are untouched.
void reset_divuz_session_colours() {
  foreground().loaded = false;
  background().loaded = false;
}

}  // namespace brenlow
