#pragma once

// The files a vector script writes (exportFile, saveAs): the document's SVG
// text as PNG, SVG or PDF, written only where the MCP server's tools may
// write (mcp_output_paths.h). The script engine hands the text over with its
// references confined to what the run may read, so drawing it here reads no
// other file. An existing file is replaced, as these object models replace it.

#include <string>

namespace brenlow {

// The reply JSON ("ok", "path", or "error") to a request of the script file
// host: "path", "format", "svg", "scale" (pixels a user unit, PNG) and
// "transparent" (PNG).
std::string mcp_script_file_reply(const std::string& document_folder, const std::string& request);

}  // namespace brenlow
