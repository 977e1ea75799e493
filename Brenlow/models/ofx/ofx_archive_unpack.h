#pragma once

// Unpacks a downloaded plug-in archive (.zip or .tar.gz, told by its first
// bytes) into an empty folder, in process. The archive comes from the
// network: a name that is absolute or holds "..", a link of either kind, a
// device or pipe, or contents past `max_total_bytes` refuse the whole archive,
// and nothing is ever written outside `destination`.

#include <cstdint>
#include <filesystem>
#include <string>

namespace brenlow {

enum class OFXArchiveKind { zip, tar_gz, unknown };

// Reads at most four bytes of `archive`.
OFXArchiveKind sniff_plugin_archive(const std::filesystem::path& archive);

// False with a sentence on refusal or damage; `destination` may then hold
// part of the contents, which the caller throws away.
bool unpack_plugin_archive(const std::filesystem::path& archive, const std::filesystem::path& destination,
                           std::uint64_t max_total_bytes, std::string* error = nullptr);

}  // namespace brenlow
