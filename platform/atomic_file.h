#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes `bytes` to a temporary file in the target's folder, flushes it to
// disk and renames it over `path`. On any failure the previous file is left
// as it was and the temporary file is removed. The temporary file is locked
// (flock) until it is renamed, so that remove_stale_temporaries can tell it
// from one a dead writer left. New files get mode 0600 unless
// `mode` says otherwise; an existing file keeps its permission bits.
bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes, std::string* err = nullptr,
                           unsigned mode = 0600);

// Removes the temporary files that writes of `path` left behind when their
// process died: the ".<name>.tmp-*" files beside it that no live writer holds
// and that are older than a few seconds. Returns how many were removed.
int remove_stale_temporaries(const std::filesystem::path& path);

// Reads a whole regular file, refusing one larger than `max_bytes` and
// anything that is not a regular file (a FIFO is refused without waiting).
bool read_file(const std::filesystem::path& path, std::string* out, std::string* err = nullptr,
               std::size_t max_bytes = std::size_t(1) << 31);
bool read_file(const std::filesystem::path& path, std::vector<std::uint8_t>* out, std::string* err = nullptr,
               std::size_t max_bytes = std::size_t(1) << 31);

}  // namespace platform
