#pragma once

// The one routine through which a raster tool of outside requests makes a
// single facade edit: it runs the edit, logs it, and answers with the step
// the edit left in the History. Main thread.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// One facade call that opens and commits its own History step; true on
// success, else it may leave a sentence in the error text.
using WexoMCPEdit = std::function<bool(skiabridge::RasterSession&, std::optional<std::string>*)>;

// Success: {"ok": true, "step": label, the extra entries (which may replace
// "ok" and "step"), "undo_label", "can_undo"}; when the edit made no
// History step (nothing changed) "step" is left out and "changed" is
// false. Failure: {"ok": false,
// "error": the reason, prefixed with "label: " unless it already names the
// label}. The model must hold a document.
nlohmann::json mcp_bq_step(const std::string& label, skiabridge::RasterSession& model, const nlohmann::json& extra,
                           const WexoMCPEdit& edit);

}  // namespace brenlow
