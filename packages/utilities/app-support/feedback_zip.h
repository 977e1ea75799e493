#pragma once

// A ZIP archive with exactly one entry, built in memory: the wrapper that
// carries a file the feedback server would not take unchanged. Classic 32-bit
// ZIP only (no ZIP64, no encryption, no data descriptor); the name is UTF-8
// (flag 0x0800) and the entry is deflated when that makes it shorter.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace utilities {

// The whole archive holding `bytes` under `name`; none for an empty name, a
// name of 65,536 UTF-8 bytes or more, or more bytes than 32-bit sizes hold.
std::optional<std::string> makeSingleEntryZip(std::string_view name, std::string_view bytes);

// The CRC-32 of ZIP (reflected polynomial 0xEDB88320).
std::uint32_t crc32(std::string_view bytes);
// Raw DEFLATE (no zlib or gzip wrapper) at the default level; none for empty
// input or when compression fails.
std::optional<std::string> deflateRaw(std::string_view bytes);

// MS-DOS date (upper 16 bits) and time (lower 16 bits) of a broken-down
// local time; years before 1980 count as 1980, later than 2107 as 2107.
std::uint32_t dosDateTime(const std::tm& local);
// The same for the current local time.
std::uint32_t dosDateTimeNow();

}  // namespace utilities
