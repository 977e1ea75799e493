/*
 * Recognises a zip archive by its first local file header and extracts the type text that some
 * formats store in the first entry.
 */
#include "raster-decode/zip_signature.h"

#include <cstring>

#include "platform/byte_order.h"

namespace photodoc {

bool zip_starts_with_local_header(const std::uint8_t* bytes, std::uint64_t length) {
  return bytes && length >= 4 && platform::load_u32(bytes, true) == 0x04034B50u;
}

std::string zip_first_mimetype(const std::uint8_t* bytes, std::uint64_t length) {
  if (!bytes || length < 30 || !zip_starts_with_local_header(bytes, length)) return {};
  // Offset 8 holds the compression method, 0 meaning stored, and offset 26 the name length.
  if (platform::load_u16(bytes + 8, true) != 0 || platform::load_u16(bytes + 26, true) != 8) return {};
  const std::uint64_t extra = platform::load_u16(bytes + 28, true);
  if (length < 38 + extra || std::memcmp(bytes + 30, "mimetype", 8) != 0) return {};
  const std::uint64_t size = platform::load_u32(bytes + 18, true);
  // Content starts at 38 + extra: with no extra field, a size of 16 needs 54 bytes.
  if (size < 1 || size > 100 || length < 38 + extra + size) return {};
  return std::string(reinterpret_cast<const char*>(bytes + 38 + extra), static_cast<std::size_t>(size));
}

}  // namespace photodoc
