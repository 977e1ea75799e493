/*
 * Maps each row size to its stored text and metrics through one table, which both reading and
 * writing the user default go through.
 */
#include "Brenlow/models/palettes/WexoLayersRowSize.h"

#include "platform/user_defaults.h"

namespace brenlow {

namespace {

struct Row {
  WexoLayersRowSize size;
  std::string_view raw;
  WexoLayersRowMetrics metrics;
};

// The metrics follow the order of the struct's fields, so small has a 20 by 15 layer thumbnail, a
// 17 by 13 object thumbnail and padding 1.
constexpr Row kRows[] = {
    {WexoLayersRowSize::small, "small", {20, 15, 17, 13, 1}},
    {WexoLayersRowSize::medium, "medium", {26, 20, 22, 17, 3}},
    {WexoLayersRowSize::large, "large", {36, 27, 30, 23, 5}},
};

const Row& row(WexoLayersRowSize size) {
  for (const Row& r : kRows) {
    if (r.size == size) return r;
  }
  // The fallback is found by position, so medium must stay second in the table.
  return kRows[1];
}

}  // namespace

WexoLayersRowSize layersRowSize(const platform::UserDefaults& defaults) {
  const std::string stored = defaults.get_string(kLayersRowSizeKey, "");
  for (const Row& r : kRows) {
    if (r.raw == stored) return r.size;
  }
  return WexoLayersRowSize::medium;
}

void setLayersRowSize(platform::UserDefaults& defaults, WexoLayersRowSize size) {
  defaults.set(kLayersRowSizeKey, std::string(row(size).raw));
}

std::string_view rawValue(WexoLayersRowSize size) { return row(size).raw; }

WexoLayersRowMetrics rowMetrics(WexoLayersRowSize size) { return row(size).metrics; }

}  // namespace brenlow
