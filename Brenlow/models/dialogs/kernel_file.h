#pragma once

// The Custom filter's kernel text file: five tab-separated rows of the 5 x 5
// kernel, then "scale" and "offset" lines, LF between lines and none after
// the last. Reading is lenient: any line breaks, tabs, spaces or commas
// between numbers, and numbers may run on over lines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

// Cells missing from `kernel` are written as 0; scale and offset are
// rounded half away from zero.
std::string kernelFileText(const std::vector<std::int32_t>& kernel, double scale, double offset);

struct KernelFileContents {
  // Every whole number outside the scale and offset lines, in file order,
  // clamped to -999 ... 999.
  std::vector<std::int32_t> numbers;
  std::optional<double> scale;
  std::optional<double> offset;
  bool holdsKernel() const { return numbers.size() >= 25; }
};

KernelFileContents readKernelFileText(std::string_view text);

}  // namespace brenlow
