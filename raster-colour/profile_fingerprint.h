#pragma once

// A profile's identity that survives a changed description or copyright: an
// MD5 over the data colour space and every tag except the textual ones, in
// signature order. Two copies of one profile that were renamed agree.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace photodoc::color {

// 32 lowercase hexadecimal digits; none for a profile shorter than 132
// bytes, more than 4096 tags or a tag that reaches past the end.
std::optional<std::string> profile_fingerprint(std::span<const std::uint8_t> icc);

}  // namespace photodoc::color
