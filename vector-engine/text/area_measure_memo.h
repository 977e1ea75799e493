#pragma once

// Advances of strings in area fonts, kept between reflows. Breaking a
// paragraph measures each candidate line, word by word, and a keystroke
// reflows the whole frame again: the lines it did not change are the same
// strings in the same font, answered here without shaping. Bounded in
// entries and bytes; when full it starts over. Safe from several threads.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "vector-engine/text/area_reflow.h"

namespace svgscene {

class AreaMeasureMemo {
 public:
  static constexpr std::size_t kMaxEntries = 65536;
  static constexpr std::size_t kMaxBytes = 8u << 20;

  // `measure` answers what is not kept; it must be a pure function of its
  // arguments.
  double advance(const std::string& text, const AreaFont& font, const AreaMeasureFn& measure);
  std::size_t size() const;

 private:
  mutable std::mutex lock_;
  std::unordered_map<std::string, double> advances_;
  std::size_t bytes_ = 0;
};

// `measure` answering through `memo`, which must outlive it.
AreaMeasureFn memoised(AreaMeasureFn measure, AreaMeasureMemo& memo);

}  // namespace svgscene
