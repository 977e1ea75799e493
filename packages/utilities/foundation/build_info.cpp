/*
 * Looks up a build value by linear search; the first row with the key wins.
 */
#include "packages/utilities/foundation/build_info.h"

namespace utilities {

std::optional<std::string_view> build_info_value(std::string_view key) {
  for (const BuildInfoRow& row : build_info_rows())
    if (row.first == key) return row.second;
  return std::nullopt;
}

}  // namespace utilities
