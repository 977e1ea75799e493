#pragma once

// The TIFF writer stamps the time of encoding to the second, so two encodes of
// one picture can straddle a second: tests compare them with the stamp blanked.

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace korvi::testing {

// The bytes with their first "YYYY:MM:DD HH:MM:SS" stamp (the DateTime tag's
// value) replaced by zeros; everything else is kept, so a comparison still sees
// every pixel, layer and tag.
inline std::vector<std::uint8_t> without_tiff_date_time(const std::vector<std::uint8_t>& bytes) {
  static const std::regex stamp("[0-9]{4}:[0-9]{2}:[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
  const std::string text = std::regex_replace(std::string(bytes.begin(), bytes.end()), stamp, "0000:00:00 00:00:00",
                                              std::regex_constants::format_first_only);
  return {text.begin(), text.end()};
}

}  // namespace korvi::testing
