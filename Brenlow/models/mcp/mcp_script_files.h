#pragma once

// The files a vector script writes (exportFile, saveAs): the document's SVG
// text as PNG, SVG or PDF, written only where the MCP server's tools may
// write (mcp_output_paths.h). The script engine hands the text over with its
// references confined to what the run may read, so drawing it here reads no
// other file. An existing file is replaced, as these object models replace it.

#include <string>

namespace brenlow {

// The reply JSON ("ok", "path", or "error") to a request of the script file
// host: "path", "format", "svg"; for PNG "scale" and "scale_y" (pixels a
// user unit across and down), "transparent", "antialias" and
// "clip_to_artboard" (false: the artwork's bounds); for PDF "pdf_version"
// (4 or 5, the minor version).
std::string mcp_script_file_reply(const std::string& document_folder, const std::string& request);

}  // namespace brenlow
