/*
 * Walks an ICC profile's tag table, drops the descriptive tags, sorts the rest by signature and
 * hashes them with MD5 into hexadecimal text. Each tag's range is checked while the table is read,
 * so the hashing loop needs no further tests. Offsets are not hashed, so moving a tag within the
 * file leaves the result unchanged.
 */
#include "raster-colour/profile_fingerprint.h"

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace photodoc::color {

namespace {

// The caller must ensure that at + 3 lies inside the buffer; 00 00 00 0C reads as 12.
std::uint32_t big_endian(std::span<const std::uint8_t> icc, std::size_t at) {
  return std::uint32_t(icc[at]) << 24 | std::uint32_t(icc[at + 1]) << 16 | std::uint32_t(icc[at + 2]) << 8 |
         std::uint32_t(icc[at + 3]);
}

struct Tag {
  std::array<std::uint8_t, 4> signature;
  std::uint32_t offset;
  std::uint32_t size;
};

// Texts a copy may carry differently: names, copyright, maker and model.
bool textual(const std::array<std::uint8_t, 4>& signature) {
  static constexpr const char* kSkipped[] = {"desc", "cprt", "dmnd", "dmdd", "targ"};
  return std::any_of(std::begin(kSkipped), std::end(kSkipped),
                     [&](const char* name) { return std::memcmp(signature.data(), name, 4) == 0; });
}

}  // namespace

std::optional<std::string> profile_fingerprint(std::span<const std::uint8_t> icc) {
  if (icc.size() < 132) return std::nullopt;
  const std::uint64_t count = big_endian(icc, 128);
  if (count > 4096 || icc.size() < 132 + 12 * count) return std::nullopt;
  std::vector<Tag> tags;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::size_t at = 132 + 12 * static_cast<std::size_t>(i);
    Tag tag{{icc[at], icc[at + 1], icc[at + 2], icc[at + 3]}, big_endian(icc, at + 4), big_endian(icc, at + 8)};
    // Added in 64 bits so that a large offset plus size cannot wrap round and pass. Textual tags
    // must pass too, although they are not hashed.
    if (std::uint64_t(tag.offset) + tag.size > icc.size()) return std::nullopt;
    if (!textual(tag.signature)) tags.push_back(tag);
  }
  // Entries with equal signatures keep their table order.
  std::stable_sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.signature < b.signature; });
  cmsHANDLE md5 = cmsMD5alloc(nullptr);
  if (md5 == nullptr) return std::nullopt;
  cmsMD5add(md5, icc.data() + 16, 4);
  for (const Tag& tag : tags) {
    // A fixed byte order gives the same digest on every host, and the size marks where a tag's
    // data ends.
    const std::uint8_t size[4] = {std::uint8_t(tag.size), std::uint8_t(tag.size >> 8), std::uint8_t(tag.size >> 16),
                                  std::uint8_t(tag.size >> 24)};
    cmsMD5add(md5, tag.signature.data(), 4);
    cmsMD5add(md5, size, 4);
    if (tag.size > 0) cmsMD5add(md5, icc.data() + tag.offset, tag.size);
  }
  cmsProfileID digest;
  cmsMD5finish(&digest, md5);  // frees the handle
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : digest.ID8) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

}  // namespace photodoc::color
