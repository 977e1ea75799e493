#pragma once

// Reading a file whole, and the two safe ways of writing one: replacing a
// file through a temporary file beside it, and creating a new file that
// never replaces another. Failures answer an errno value (0 is success).

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quickaction {

// The whole file, refusing more than `max_bytes` (EFBIG) and anything but a
// regular file (EINVAL).
int read_whole_file(const std::filesystem::path& path, std::size_t max_bytes, std::vector<std::uint8_t>* out);

// Replaces (or creates) `target` with `data`: written to a new file beside it
// (exclusive create), flushed, given `like`'s mode, owner and extended
// attributes when `like` is set, then renamed over the target. On failure
// the temporary file is removed and the target is untouched.
int replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> data, const struct stat* like);

// Creates `target` with `data`, failing with EEXIST when a file of that name
// exists; a finished file appears under the name at once or not at all.
int create_new_file(const std::filesystem::path& target, std::span<const std::uint8_t> data);

// "No such file or directory." → "no such file or directory."
std::string errno_sentence(int error);

}  // namespace quickaction
