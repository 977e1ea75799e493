#pragma once

// Order statistics of one channel plane over a square or round window:
// the rank filter (median, minimum, maximum or standard deviation of every
// window) and Dust & Scratches (the median only where it differs from the
// sample by more than a threshold).
//
// Windows are clipped to the source plane: samples beyond it are not
// counted, so windows at the plane's edge hold fewer samples. Samples
// beyond the rect but inside the plane are counted, so filtering part of a
// plane gives the values of filtering the whole. Bands run on the worker
// pool; the cost per sample does not grow with the window's area.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// square: offsets -r..r both ways. round: at row offset dy the columns
// -hw..hw with hw = floor(sqrt(max(0, r² - dy²))).
enum class RankShape : std::int32_t { square = 0, round = 1 };

// Any other value writes 0 everywhere.
enum class RankStat : std::int32_t { median = 0, minimum = 1, maximum = 2, std_dev = 3 };

// The statistic of every window centred on a rect sample. The median of an
// even count is the mean of the two middle samples, halves rounded up; the
// standard deviation is rounded to a whole level. Radius 0 copies the rect;
// a radius above 500 or below 0 fails with "the rank filter radius must be
// 0…500".
bool rank_filter_u8(const View8& source, const View8& destination, const IRect& rect, int radius, RankShape shape,
                    RankStat stat, std::string* error);
bool rank_filter_u16(const View16& source, const View16& destination, const IRect& rect, int radius, RankShape shape,
                     RankStat stat, std::string* error);

// The median of radius 1..16, kept where |median - sample| > threshold and
// the sample elsewhere (threshold 0: the plain median). The radius and the
// threshold (0..255, or 0..65535 at 16 bits) are checked before the views:
// "the Dust & Scratches radius must be 1…16", "the Dust & Scratches
// threshold must be 0…255" ("…65535").
bool dust_and_scratches_u8(const View8& source, const View8& destination, const IRect& rect, int radius, int threshold,
                           RankShape shape, std::string* error);
bool dust_and_scratches_u16(const View16& source, const View16& destination, const IRect& rect, int radius,
                            int threshold, RankShape shape, std::string* error);

}  // namespace photodoc::fast
