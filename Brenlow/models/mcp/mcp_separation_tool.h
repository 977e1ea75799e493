#pragma once

// The raster tool "bq_separation": the application's prepress settings —
// Separation Setup, the halftone screens and transfer curves of the process
// plates, the printer's marks — read and changed in the user defaults. They
// belong to no document and never make a History step. The report shows
// the values their readers (Mode ▸ CMYK, the print separation) use. Main
// thread only.

#include <nlohmann/json.hpp>

namespace platform {
class UserDefaults;
}

namespace brenlow {

// {"use_printer_default", "plates": per plate {"channel", "frequency",
// "angle", "shape"}}.
nlohmann::json mcp_halftone_settings(const platform::UserDefaults& defaults);
// {"inputs", "plates": per channel {"channel", "points"}}.
nlohmann::json mcp_transfer_settings(const platform::UserDefaults& defaults);
// {"ok", "setup", "halftone", "transfer", "marks", "note"} with `extra`'s
// members over it.
nlohmann::json mcp_prepress_result(const nlohmann::json& extra, const platform::UserDefaults& defaults);

// "action": "get" (the default), "setup", "halftone", "transfer", "marks",
// "reset".
nlohmann::json mcp_bq_separation(platform::UserDefaults& defaults, const nlohmann::json& args);

}  // namespace brenlow
