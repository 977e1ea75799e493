#pragma once

// The New Document settings of a pixel document, the settings the New
// Document dialog leaves pending for the window it opens, and the session
// foreground and background colours of the raster tools. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "Brenlow/models/settings/WexoColorMode.h"

namespace brenlow {

struct WexoNewDocModel {
  std::string name;
  WexoColorMode colorMode = WexoColorMode::rgb;
  double pageWidth = 612;
  double pageHeight = 792;
  bool isDivuz = false;
  std::int64_t pixelWidth = 800;
  std::int64_t pixelHeight = 600;
  double resolution = 72;
  int divuzMode = 3;
  int contents = 0;
};

// The settings the New Document dialog left for the next window; taking
// them empties the slot for every window.
void set_pending_new_document(std::optional<WexoNewDocModel> settings);
const std::optional<WexoNewDocModel>& pending_new_document();
std::optional<WexoNewDocModel> take_pending_new_document();

// Pixel settings from the last New Document values in the user defaults,
// named `name`: 800 × 600 at 72 ppi in RGB where nothing usable is stored.
WexoNewDocModel new_divuz_settings_from_defaults(const std::string& name);

// The session colours ("#RRGGBB"), loaded from the user defaults on first
// use; setting one persists it, clearing one removes the key.
std::optional<std::string> divuz_session_foreground();
std::optional<std::string> divuz_session_background();
void set_divuz_session_foreground(const std::optional<std::string>& colour);
void set_divuz_session_background(const std::optional<std::string>& colour);
// Forgets what was loaded, so the next read loads again (tests).
void reset_divuz_session_colours();

}  // namespace brenlow
