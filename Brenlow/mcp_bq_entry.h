#pragma once

// The one entry of the raster tools that reach the running application from
// outside: it runs the tools that make, open or script a document itself and
// hands every other tool to the front raster window's dispatcher. Main
// thread; the answer comes through the completion, exactly once.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace brenlow {

using WexoMCPReply = std::function<void(const nlohmann::json& result)>;

void mcp_bq_dispatch_async(const std::string& tool, const nlohmann::json& args, WexoMCPReply reply);
// The same, with the answer as its compact JSON text: the front raster
// document's description is written as text straight away.
void mcp_bq_dispatch_text_async(const std::string& tool, const nlohmann::json& args,
                                std::function<void(const std::string& text)> reply);

// The document tools the entry runs itself.
void mcp_bq_new_document(const nlohmann::json& args, WexoMCPReply reply);
void mcp_bq_open(const nlohmann::json& args, WexoMCPReply reply);
void mcp_bq_run_script(const nlohmann::json& args, WexoMCPReply reply);

}  // namespace brenlow
