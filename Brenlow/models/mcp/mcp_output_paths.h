#pragma once

// Where a raster tool of outside requests may write a file. A request names
// any path it likes, so writes are held to the document's own folder, the
// folder the user chose for MCP output (the setting "WexoMCPOutputFolder")
// and the private temporary folder; names beginning with a dot, "..", and
// links that lead out are refused, and an existing file is replaced only
// when the request says "overwrite": true. A script's app.open reads from
// the same folders.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brenlow {

inline constexpr const char* kMCPOutputFolderKey = "WexoMCPOutputFolder";

// The folders writes may go to: `document_folder` (when not empty), the
// setting's folder, and the temporary folder when it is private (this
// user's, mode 0700).
std::vector<std::filesystem::path> mcp_output_roots(const std::filesystem::path& document_folder);

// The path to write after "~" expansion, with its folder resolved; none with
// a reason (a sentence without the tool name) otherwise.
std::optional<std::filesystem::path> mcp_checked_output_path(const std::string& path,
                                                             const std::vector<std::filesystem::path>& roots,
                                                             bool overwrite, std::string* reason);

// The same folders for reading: the regular file (no link) to read after "~"
// expansion, with its folder resolved; none with a reason otherwise.
std::optional<std::filesystem::path> mcp_checked_input_path(const std::string& path,
                                                            const std::vector<std::filesystem::path>& roots,
                                                            std::string* reason);

}  // namespace brenlow
