#pragma once

// The raster tools that read or move a window's document as a whole:
// its description, Undo and Redo, and the History list and jump. They act on
// the window's raster model alone; what needs the window (its name, file,
// refreshes) comes in as plain values and callbacks. Main thread.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// What the description tells of the window's document beside the model.
struct WexoMCPDocumentFacts {
  std::string name = "Untitled";
  std::string path;  // "" when never saved
};

// "bq_get_document_info": every fact of the document; "history" unless
// "include_history" is false.
nlohmann::json mcp_describe_document(const skiabridge::RasterSession& model, const WexoMCPDocumentFacts& facts,
                                     const nlohmann::json& args);
// The same description as its compact JSON text, written without a tree.
std::string mcp_describe_document_text(const skiabridge::RasterSession& model, const WexoMCPDocumentFacts& facts,
                                       const nlohmann::json& args);

// The layer records of the description, top first, each group followed by
// its contents; and the channel records, the rows of the Channels palette.
nlohmann::json mcp_layer_records(const skiabridge::RasterSession& model);
nlohmann::json mcp_channel_records(const skiabridge::RasterSession& model);

// The History as "bq_history" reports it: cursor, steps, count, undo and
// redo state, dirty.
nlohmann::json mcp_history_description(const skiabridge::RasterSession& model);

// "bq_undo" (`redo` false) and "bq_redo": up to "times" steps (1…50), stopping
// at the first the model refuses; `sync_canvas` runs afterwards since a step
// may change the size.
nlohmann::json mcp_undo_redo(skiabridge::RasterSession& model, const nlohmann::json& args, bool redo,
                             const std::function<void()>& sync_canvas);

// "bq_history": "get"/"list", or "goto" with "index"; `document_did_change`
// runs after a jump that moved the cursor.
nlohmann::json mcp_history_tool(skiabridge::RasterSession& model, const nlohmann::json& args,
                                const std::function<void()>& document_did_change);

}  // namespace brenlow
