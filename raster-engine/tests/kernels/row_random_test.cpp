#include "raster-engine/kernels/row_random.h"

#include <gtest/gtest.h>

namespace photodoc::fast {
namespace {

TEST(RowRandom, streams_match_the_splitmix_seeded_pcg32_reference) {
  // Reference values computed independently from the seeding rule.
  struct Case {
    std::uint32_t seed, row;
    std::uint32_t first[3];
  } cases[] = {
      {7, 0, {2590881078u, 3885788263u, 3638253936u}},
      {1, 12345, {3704453247u, 1227867642u, 2813821434u}},
      {0, 12345, {3704453247u, 1227867642u, 2813821434u}},  // seed 0 counts as 1
  };
  for (const Case& c : cases) {
    RowRandom r(c.seed, c.row);
    for (std::uint32_t expected : c.first) EXPECT_EQ(r.next(), expected) << c.seed << "/" << c.row;
  }
}

}  // namespace
}  // namespace photodoc::fast
