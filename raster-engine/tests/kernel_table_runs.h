#pragma once

// Filter arguments and whole-plane runs through the fast kernel table, shared
// by the kernel and filter tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::testing {

// Filter arguments holding just these numbers.
inline filters::FilterArgs args_of(std::initializer_list<std::pair<const char*, double>> values) {
  filters::FilterArgs args;
  for (const auto& [key, value] : values) args.values[key] = value;
  return args;
}

// The catalogue filter `id` run through the table over the whole plane; a
// refusal fails the calling test with its message.
inline Plane8T run_table(const char* id, const filters::FilterArgs& args, Plane8T src) {
  Plane8T dst(src.rows, src.cols);
  std::string error;
  EXPECT_TRUE(fast::run_fast_kernel(id, src.view(), dst.view(), {0, 0, src.rows, src.cols}, args,
                                    *filters::find_filter(id), &error))
      << id << ": " << error;
  return dst;
}

// A plane of busy_sample texture; `salt` gives another pattern.
inline Plane8T busy(std::int32_t rows, std::int32_t cols, std::uint32_t salt = 0) {
  Plane8T p(rows, cols);
  p.fill([salt](std::int32_t y, std::int32_t x) { return busy_sample(y, x, salt); });
  return p;
}

}  // namespace photodoc::testing
