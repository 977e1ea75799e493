/*
 * Checks the two halves of the Voronoi kernel: voronoi_cells, which places one jittered site in
 * each square of a grid, and voronoi_labels, which gives each pixel the number of its nearest
 * seed. Site placement is checked by position and repeatability, and labels against a brute-force
 * search. Pixel centres lie at whole coordinates, so a cell's square starts half a pixel before
 * its first pixel.
 */
#include "raster-engine/kernels/voronoi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {
namespace {

TEST(VoronoiCells, sites_sit_in_their_cells_numbered_row_by_row) {
  std::vector<VoronoiSeed> sites;
  // Partial cells at the right and bottom count too: 100 / 30 rounds up to 4 columns and 50 / 30
  // to 2 rows. Without jitter a site sits at the cell's middle, 30 / 2 - 0.5 = 14.5, and site 5 is
  // row 1, column 1.
  EXPECT_EQ(voronoi_cells(100, 50, 7, &sites, 30, 0), 8u);
  ASSERT_EQ(sites.size(), 8u);
  EXPECT_EQ(sites[0].x, 14.5f);
  EXPECT_EQ(sites[0].y, 14.5f);
  EXPECT_EQ(sites[5].x, 44.5f);
  EXPECT_EQ(sites[5].y, 44.5f);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sites[static_cast<std::size_t>(i)].index, i);

  // Full jitter moves a site up to half a cell, never out of its square.
  ASSERT_EQ(voronoi_cells(300, 200, 12345, &sites, 10, 1.0), 600u);
  bool moved = false;
  for (const VoronoiSeed& s : sites) {
    const int col = s.index % 30, row = s.index / 30;
    EXPECT_GE(s.x, col * 10 - 0.5f);
    EXPECT_LE(s.x, (col + 1) * 10 - 0.5f);
    EXPECT_GE(s.y, row * 10 - 0.5f);
    EXPECT_LE(s.y, (row + 1) * 10 - 0.5f);
    moved = moved || std::abs(s.x - (col * 10 + 4.5f)) > 2;
  }
  EXPECT_TRUE(moved);
}

TEST(VoronoiCells, the_same_seed_repeats_its_sites_and_another_moves_them) {
  std::vector<VoronoiSeed> a, b, c, jitter_above_one;
  voronoi_cells(64, 64, 99, &a, 8, 0.8);
  voronoi_cells(64, 64, 99, &b, 8, 0.8);
  voronoi_cells(64, 64, 100, &c, 8, 0.8);
  // Despite its name this holds the sites for a jitter of exactly 1.0, the reference that the
  // clamped 7.0 has to equal.
  voronoi_cells(64, 64, 99, &jitter_above_one, 8, 1.0);
  auto same = [](const std::vector<VoronoiSeed>& p, const std::vector<VoronoiSeed>& q) {
    if (p.size() != q.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (p[i].x != q[i].x || p[i].y != q[i].y || p[i].index != q[i].index) return false;
    return true;
  };
  EXPECT_TRUE(same(a, b));
  EXPECT_FALSE(same(a, c));
  std::vector<VoronoiSeed> clamped;
  voronoi_cells(64, 64, 99, &clamped, 8, 7.0);
  EXPECT_TRUE(same(clamped, jitter_above_one));
}

TEST(VoronoiCells, bad_sizes_give_no_sites) {
  // Three entries to begin with show that a refused call also clears the vector.
  std::vector<VoronoiSeed> sites(3);
  EXPECT_EQ(voronoi_cells(10, 10, 1, nullptr, 4, 0.5), 0u);
  EXPECT_EQ(voronoi_cells(0, 10, 1, &sites, 4, 0.5), 0u);
  EXPECT_TRUE(sites.empty());
  EXPECT_EQ(voronoi_cells(10, 10, 1, &sites, 0, 0.5), 0u);
  EXPECT_EQ(voronoi_cells(10, 10, 1, &sites, NAN, 0.5), 0u);
  // More cells than 32-bit cell numbers can count: no sites, not a crash.
  EXPECT_EQ(voronoi_cells(30000, 30000, 1, &sites, 1e-3, 0.5), 0u);
  EXPECT_TRUE(sites.empty());
}

// The nearest seed by brute force, the lower index on ties.
std::vector<std::int32_t> brute_labels(int w, int h, const std::vector<VoronoiSeed>& seeds) {
  std::vector<std::int32_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Labels are positions in the seed array, not the seeds' index fields. The strict comparison
      // below keeps the earlier seed on a tie, and without seeds the label stays -1.
      std::int32_t best = -1;
      double best_d = 0;
      for (std::size_t i = 0; i < seeds.size(); ++i) {
        const double dx = x - static_cast<double>(seeds[i].x), dy = y - static_cast<double>(seeds[i].y);
        const double d = dx * dx + dy * dy;
        if (best < 0 || d < best_d) {
          best = static_cast<std::int32_t>(i);
          best_d = d;
        }
      }
      out.push_back(best);
    }
  return out;
}

// The index fields are all 0, so a correct label can only come from the array position. In the
// tie, column 4 is 2 pixels from both seeds and must go to seed 0. The seeds at (4.2, 4.0) and
// (3.9, 4.1) round to the same pixel, yet both have to stay in the running for the pixels around
// it.
TEST(VoronoiLabels, small_cases_name_the_nearest_seed) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<VoronoiSeed> seeds;
  } cases[] = {
      {"one seed", 7, 5, {{2.3f, 1.6f, 0}}},
      {"two seeds on one pixel", 12, 9, {{4.2f, 4.0f, 0}, {3.9f, 4.1f, 0}}},
      {"identical seeds", 8, 8, {{3, 3, 0}, {3, 3, 0}}},
      {"a tie between two seeds", 9, 3, {{2, 1, 0}, {6, 1, 0}}},
      {"seeds outside the grid", 10, 10, {{-30, 2, 0}, {40, 8, 0}, {5, -100, 0}}},
      {"one pixel", 1, 1, {{5, 5, 0}, {0.4f, -0.2f, 0}}},
      {"a column", 1, 17, {{0, 3, 0}, {0, 12, 0}}},
  };
  for (const Case& c : cases) {
    // The fill of 99 is no valid label here, so a pixel left unwritten fails the comparison.
    std::vector<std::int32_t> labels(static_cast<std::size_t>(c.w * c.h), 99);
    std::vector<float> distances(labels.size());
    ASSERT_TRUE(voronoi_labels(c.w, c.h, c.seeds.data(), c.seeds.size(), labels.data(), distances.data(), nullptr));
    EXPECT_EQ(labels, brute_labels(c.w, c.h, c.seeds)) << c.name;
  }
  // The distance at the seed's rounded position is the squared rounding offset.
  const VoronoiSeed one{2.25f, 1.5f, 0};
  std::vector<std::int32_t> labels(35);
  std::vector<float> distances(35);
  ASSERT_TRUE(voronoi_labels(7, 5, &one, 1, labels.data(), distances.data(), nullptr));
  // The seed rounds to column 2, row 2 of a grid 7 wide, and the squared distance there is 0.0625
  // + 0.25 = 0.3125.
  EXPECT_FLOAT_EQ(distances[2 * 7 + 2], 0.25f * 0.25f + 0.5f * 0.5f);
}

TEST(VoronoiLabels, many_crowded_seeds_agree_with_brute_force_for_any_band_count) {
  std::vector<VoronoiSeed> seeds;
  // Unsigned arithmetic wraps, so this sequence gives the same seeds on each run.
  std::uint32_t v = 17;
  for (int i = 0; i < 300; ++i) {
    v = v * 1664525u + 1013904223u;
    const float x = static_cast<float>(v % 4000) / 10.0f;  // several seeds share pixels
    v = v * 1664525u + 1013904223u;
    seeds.push_back({x, static_cast<float>(v % 3000) / 10.0f, i});
  }
  const int w = 400, h = 300;
  std::vector<std::int32_t> one(static_cast<std::size_t>(w * h)), many(one.size());
  // The worker count is kept outside the test, so it is set for each run and put back to 0
  // afterwards.
  set_worker_count(1);
  ASSERT_TRUE(voronoi_labels(w, h, seeds.data(), seeds.size(), one.data(), nullptr, nullptr));
  set_worker_count(16);
  ASSERT_TRUE(voronoi_labels(w, h, seeds.data(), seeds.size(), many.data(), nullptr, nullptr));
  set_worker_count(0);
  EXPECT_EQ(one, many);
  const std::vector<std::int32_t> expected = brute_labels(w, h, seeds);
  std::size_t wrong = 0;
  // Counting mismatches reports how many of the 120000 labels differ.
  for (std::size_t i = 0; i < expected.size(); ++i) wrong += one[i] != expected[i];
  EXPECT_EQ(wrong, 0u);
}

TEST(VoronoiLabels, no_seeds_fill_the_outputs_and_bad_calls_touch_nothing) {
  std::vector<std::int32_t> labels(6, 5);
  std::vector<float> distances(6, 5);
  ASSERT_TRUE(voronoi_labels(3, 2, nullptr, 0, labels.data(), distances.data(), nullptr));
  EXPECT_EQ(labels, std::vector<std::int32_t>(6, -1));
  EXPECT_EQ(distances, std::vector<float>(6, 1073741824.0f));

  const VoronoiSeed seed{1, 1, 0};
  struct Case {
    int w, h;
    const VoronoiSeed* seeds;
    std::uint64_t count;
    std::int32_t* out;
    const char* expected;
  } cases[] = {{3, 2, &seed, 1, nullptr, "voronoi: null output"},
               {0, 2, &seed, 1, labels.data(), "voronoi: empty size"},
               {3, 2, nullptr, 4, labels.data(), "voronoi: null seeds"},
               {3, 2, &seed, 1ULL << 31, labels.data(), "voronoi: too many seeds"}};
  // The 7s show that a refused call writes nothing. The count of 2^31 has to be refused before the
  // seeds are read, since only one exists.
  labels.assign(6, 7);
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(voronoi_labels(c.w, c.h, c.seeds, c.count, c.out, nullptr, &error));
    EXPECT_EQ(error, c.expected);
  }
  EXPECT_EQ(labels, std::vector<std::int32_t>(6, 7));
}

}  // namespace
}  // namespace photodoc::fast
