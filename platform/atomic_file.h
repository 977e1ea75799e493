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
// as it was and the temporary file is removed. New files get mode 0600 unless
// `mode` says otherwise; an existing file keeps its permission bits.
bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes, std::string* err = nullptr,
                           unsigned mode = 0600);

// Reads a whole regular file, refusing one larger than `max_bytes` and
// anything that is not a regular file (a FIFO is refused without waiting).
bool read_file(const std::filesystem::path& path, std::string* out, std::string* err = nullptr,
               std::size_t max_bytes = std::size_t(1) << 31);
bool read_file(const std::filesystem::path& path, std::vector<std::uint8_t>* out, std::string* err = nullptr,
               std::size_t max_bytes = std::size_t(1) << 31);

}  // namespace platform
