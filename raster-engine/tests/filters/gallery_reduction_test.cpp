/*
 * Checks how gallery pictures are reduced by a whole factor, first the choice of factor and sizes,
 * then the block means themselves. For the means, a Python script writes random planes and its own
 * expected result into a temporary folder; the test loads both, runs reduce_for_gallery on the
 * same samples and demands exact equality. The script must finish before the raw files are read,
 * and the plane order in its output is what the comparison indexes rely on.
 */
#include "raster-engine/filters/gallery_reduction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::filters {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

TEST(GalleryReduction, factors_and_sizes_follow_the_larger_side) {
  struct Case {
    std::int32_t width, height;
    std::int64_t max_dim, factor;
    std::int32_t reduced_width, reduced_height;
  } cases[] = {
      {4000, 3000, 1024, 4, 1000, 750}, {1000, 750, 96, 11, 91, 69}, {800, 600, 1024, 1, 800, 600},
      {1024, 10, 1024, 1, 1024, 10},    {1025, 10, 1024, 2, 513, 5},  {300, 200, 0, 1, 300, 200},
      {300, 200, -5, 1, 300, 200},      {5000, 1, 96, 53, 95, 1},
  };
  // The factor is the larger side over max_dim, rounded up, and each side is then divided by it,
  // again rounded up. For 1000x750 and 96, 1000 / 96 gives 11, and the sides become 91 and 69. A
  // max_dim of zero or less keeps full size with factor 1.
  for (const Case& c : cases) {
    const std::int64_t f = gallery_reduction_factor(c.width, c.height, c.max_dim);
    EXPECT_EQ(f, c.factor) << c.width << "x" << c.height << " / " << c.max_dim;
    EXPECT_EQ(gallery_reduced_side(c.width, f), c.reduced_width);
    EXPECT_EQ(gallery_reduced_side(c.height, f), c.reduced_height);
  }
}

// numpy makes the layer (noise with transparent holes and a fully
// transparent corner) and its own reduction by padded block sums.
constexpr const char* kReduce = R"(
import sys, numpy as np
folder, h, w, f = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = np.random.default_rng(52)
planes = rng.integers(0, 256, size=(3, h, w), dtype=np.uint8)
alpha = rng.integers(0, 256, size=(h, w), dtype=np.uint8)
alpha[rng.random((h, w)) < 0.3] = 0
alpha[:2 * f, :3 * f] = 0
planes.tofile(folder + '/planes.raw'); alpha.tofile(folder + '/alpha.raw')
H, W = -(-h // f) * f, -(-w // f) * f
def blocks(a):
    p = np.zeros((H, W), dtype=np.uint64); p[:h, :w] = a
    return p.reshape(H // f, f, W // f, f).sum(axis=(1, 3))
count = blocks(np.ones((h, w)))
a = alpha.astype(np.uint64)
sa = blocks(a)
out = [np.where(sa == 0, 0, (blocks(a * c.astype(np.uint64)) + sa // 2) // np.maximum(sa, 1)) for c in planes]
if f == 1: out = list(planes)  # full size keeps every colour as it is
out.append((sa + count // 2) // count)
opaque = [(blocks(c.astype(np.uint64)) * 255 + count * 255 // 2) // (count * 255) for c in planes]
np.array(out + opaque, dtype=np.uint8).tofile(folder + '/expected.raw')
)";

// A file that cannot be opened yields an empty vector, which the size assertions in the test then
// catch.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GalleryReduction, weighted_block_means_match_numpy_exactly) {
  if (!korvi::testing::run_program({kPython, "-c", "import numpy"}))
    GTEST_SKIP() << "Debian's python3 with numpy (python3-numpy) is not installed";
  // 613x1037 by 11 leaves partial blocks on both edges, 97x64 by 4 leaves one at the bottom only,
  // and factor 1 covers the full-size path where colours are kept unweighted.
  for (auto [h, w, f] : {std::tuple{613, 1037, 11}, std::tuple{97, 64, 4}, std::tuple{50, 50, 1}}) {
    korvi::testing::TempDir dir;
    std::string error;
    // With -c, sys.argv[0] is the switch itself, so the folder, h, w and f arrive as argv[1] to
    // argv[4], height before width.
    ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", kReduce, dir.path().string(), std::to_string(h),
                                             std::to_string(w), std::to_string(f)},
                                            {}, &error))
        << error;
    const std::vector<std::uint8_t> raw = read_file(dir / "planes.raw"), raw_alpha = read_file(dir / "alpha.raw");
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(3 * h * w));
    std::vector<Plane8> planes;
    for (int p = 0; p < 3; ++p) {
      planes.push_back(Plane8::allocate(h, w));
      // The raw file holds the planes one after another without row gaps, so row y of plane p
      // starts at (p * h + y) * w.
      for (int y = 0; y < h; ++y) std::copy_n(&raw[static_cast<std::size_t>((p * h + y) * w)], w, planes.back().row(y));
    }
    Plane8 alpha = Plane8::allocate(h, w);
    for (int y = 0; y < h; ++y) std::copy_n(&raw_alpha[static_cast<std::size_t>(y * w)], w, alpha.row(y));

    const std::vector<std::uint8_t> expected = read_file(dir / "expected.raw");
    const int rh = gallery_reduced_side(h, f), rw = gallery_reduced_side(w, f);
    // Seven reduced planes: three colours weighted by alpha, then alpha at index 3, then the same
    // three colours averaged as if opaque at 4 to 6.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(7 * rh * rw));
    // Counts differing samples so that a bad plane reports once rather than per pixel. A failed
    // size assertion leaves just this lambda, before any sample is read.
    auto compare = [&](const Plane8& got, int index, const char* what) {
      ASSERT_EQ(got.rows, rh);
      ASSERT_EQ(got.cols, rw);
      int wrong = 0;
      for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) wrong += got.row(y)[x] != expected[static_cast<std::size_t>((index * rh + y) * rw + x)];
      EXPECT_EQ(wrong, 0) << what << " " << index << " at f " << f;
    };

    std::vector<Plane8> out;
    std::optional<Plane8> out_alpha;
    ASSERT_TRUE(reduce_for_gallery(planes, &alpha, f, out, out_alpha));
    ASSERT_EQ(out.size(), 3u);
    ASSERT_TRUE(out_alpha.has_value());
    for (int p = 0; p < 3; ++p) compare(out[static_cast<std::size_t>(p)], p, "weighted colour");
    compare(*out_alpha, 3, "alpha");
    // The script clears alpha over the first 2f rows and 3f columns, so block (0, 0) has no weight
    // at all. At factor 1 the colour is copied even there, hence the condition.
    if (f > 1) {
      EXPECT_EQ(out[0].row(0)[0], 0);  // a fully transparent block lends no colour
      EXPECT_EQ(out_alpha->row(0)[0], 0);
    }
    // The outputs of the first call are passed in again, so a null alpha must also clear the old
    // out_alpha.
    ASSERT_TRUE(reduce_for_gallery(planes, nullptr, f, out, out_alpha));
    EXPECT_FALSE(out_alpha.has_value());
    for (int p = 0; p < 3; ++p) compare(out[static_cast<std::size_t>(p)], 4 + p, "opaque colour");
  }
}

}  // namespace
}  // namespace photodoc::filters
