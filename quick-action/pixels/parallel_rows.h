#pragma once

// Runs `work(first_row, end_row)` over bands of [0, rows) on a few threads
// and returns when all are done. Small images run on the calling thread.

#include <cstdint>
#include <functional>

namespace quickaction {

void parallel_rows(int rows, std::int64_t pixels, const std::function<void(int, int)>& work);

}  // namespace quickaction
