// Strips in flight while a TIFF is written: handed over in order, a few
// ahead of the writer, stopped at the first failure, and the memory a long
// 16-bit LZW image takes a few strips whatever its height, for documents
// and for flat images alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-decode/tiff_file.h"
#include "raster-formats/tests/allocation_meter.h"
#include "raster-formats/tests/fixtures.h"
#include "raster-formats/tiff/strip_pipeline.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/temp_dir.h"

namespace {

using photodoc::DivuzDocument;
using photodoc::Mode;
using photodoc::PixelLayer;

// What one run saw: strips handed, the most made ahead of the writer, and
// whether a slot was reused before its strip went.
struct Seen {
  std::mutex mutex;
  std::vector<std::int32_t> handed;
  std::vector<std::int32_t> slot_of;  // per slot, the strip it holds, or -1
  std::int32_t most_ahead = 0;
  bool overwritten = false;
  std::atomic<int> made{0};
  std::set<std::thread::id> threads;
};

bool run(std::int32_t strips, std::int32_t slots, std::int32_t failing_make, std::int32_t failing_hand, Seen& seen,
         std::int32_t threads = 64) {
  seen.slot_of.assign(static_cast<std::size_t>(slots), -1);
  return phototiff::run_strip_pipeline(
      strips, slots, threads,
      [&](std::int32_t k, std::int32_t slot, phototiff::Bytes& scratch) {
        scratch.assign(64, static_cast<std::uint8_t>(k));
        std::lock_guard lock(seen.mutex);
        seen.threads.insert(std::this_thread::get_id());
        std::int32_t& held = seen.slot_of[static_cast<std::size_t>(slot)];
        if (held >= 0) seen.overwritten = true;
        held = k;
        const std::int32_t handed = static_cast<std::int32_t>(seen.handed.size());
        seen.most_ahead = std::max(seen.most_ahead, k + 1 - handed);
        ++seen.made;
        return k != failing_make;
      },
      [&](std::int32_t k, std::int32_t slot) {
        std::lock_guard lock(seen.mutex);
        std::int32_t& held = seen.slot_of[static_cast<std::size_t>(slot)];
        const bool right = held == k;
        held = -1;
        seen.handed.push_back(right ? k : -1);
        return k != failing_hand;
      });
}

TEST(StripPipeline, strips_are_handed_in_order_never_more_than_the_slots_ahead) {
  for (const std::int32_t slots : {1, 3, platform::worker_count() + 2}) {
    SCOPED_TRACE(slots);
    Seen seen;
    ASSERT_TRUE(run(200, slots, -1, -1, seen));
    std::vector<std::int32_t> expected(200);
    for (std::int32_t k = 0; k < 200; ++k) expected[static_cast<std::size_t>(k)] = k;
    EXPECT_EQ(seen.handed, expected);
    EXPECT_LE(seen.most_ahead, slots);
    EXPECT_FALSE(seen.overwritten);
    EXPECT_EQ(seen.made.load(), 200);
  }
  // Two threads at most, whatever the pool and the slots.
  Seen two;
  ASSERT_TRUE(run(200, 8, -1, -1, two, 2));
  EXPECT_EQ(two.handed.size(), 200u);
  EXPECT_LE(two.threads.size(), 2u);
  Seen none;
  EXPECT_TRUE(run(0, 4, -1, -1, none));
  EXPECT_TRUE(none.handed.empty());
}

TEST(StripPipeline, a_failed_strip_stops_the_run_before_it_is_handed) {
  struct Case {
    const char* name;
    std::int32_t failing_make, failing_hand, last_handed;
  };
  const Case cases[] = {{"making strip 40", 40, -1, 39}, {"handing strip 25", -1, 25, 25}, {"the first", 0, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    const std::int32_t slots = 5;
    EXPECT_FALSE(run(300, slots, c.failing_make, c.failing_hand, seen));
    // A failed hand-over stops right there; a strip that failed to be made
    // stops the run at once, so strips before it still in the making when
    // it failed may go unhanded too. Never the failed strip or one after it.
    const auto handed = static_cast<std::int32_t>(seen.handed.size());
    if (c.failing_make < 0)
      ASSERT_EQ(handed, c.last_handed + 1);
    else
      ASSERT_LE(handed, c.last_handed + 1);
    for (std::int32_t k = 0; k < handed; ++k) EXPECT_EQ(seen.handed[static_cast<std::size_t>(k)], k);
    // Nothing is made far past the failure.
    EXPECT_LE(seen.made.load(), std::max(c.failing_make, c.failing_hand) + slots + 1);
  }
}

// A 16-bit RGB document of one layer: a gradient, which LZW with the
// predictor codes in a small fraction of its samples.
std::unique_ptr<DivuzDocument> deep_gradient(std::int32_t rows, std::int32_t cols) {
  auto doc = DivuzDocument::create(Mode::RGB, rows, cols, false);
  doc->depth = 16;
  PixelLayer* layer = doc->active_pixel_layer();
  if (!layer->promote_to_deep()) return nullptr;
  for (int c = 0; c < 3; ++c)
    for (std::int32_t y = 0; y < rows; ++y)
      for (std::int32_t x = 0; x < cols; ++x)
        layer->deep_planes[c].row(y)[x] = static_cast<std::uint16_t>(x * 40 + y * 3 + c * 1000);
  layer->proxy_from_deep({0, 0, rows, cols});
  return doc;
}

// Each thread coding holds one row of samples, which it fills and codes
// before the next; the strips coded ahead of the writer hold their code
// alone, never the worst case of a strip each.
void expect_a_few_strips_sized_to_their_code(std::size_t peak, std::size_t strip_bytes, std::size_t row_bytes) {
  // Eight threads code at most.
  const auto threads = static_cast<std::size_t>(std::min(platform::worker_count(), 8));
  // Beside the strips, the file writer's buffer and libtiff's own: about 1 MiB.
  const std::size_t fixed = std::size_t(3) << 19;
  EXPECT_LT(peak, (threads + 1) * row_bytes + (threads + 2) * strip_bytes / 4 + fixed)
      << "peak " << peak << " with strips of " << strip_bytes << " bytes on " << threads << " threads";
  ::testing::Test::RecordProperty("peak_bytes", std::to_string(peak));
}

TEST(TiffStripsInFlight, a_tall_sixteen_bit_lzw_image_holds_a_few_strips_sized_to_their_code) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted under AddressSanitizer only";
  constexpr std::int32_t kRows = 32 * 48, kCols = 1024, kPerStrip = 32;
  auto doc = deep_gradient(kRows, kCols);
  ASSERT_TRUE(doc);
  phototiff::TiffWriteOptions options;
  options.rows_per_strip = kPerStrip;
  options.write_layers = false;
  korvi::testing::TempDir dir;
  const std::string path = (dir / "tall.tif").string();
  std::size_t peak = 0;
  {
    fixtures::AllocationMeter meter;
    std::string error;
    ASSERT_TRUE(phototiff::write_file(*doc, path, options, &error)) << error;
    peak = meter.peak_bytes();
  }
  expect_a_few_strips_sized_to_their_code(peak, std::size_t(kPerStrip) * kCols * 3 * 2, std::size_t(kCols) * 3 * 2);
  const phototiff::Bytes file = fixtures::read(path);
  auto back = phototiff::read_divuz_tiff_bytes(file.data(), file.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->active_pixel_layer()->deep_planes[2].row(kRows - 1)[kCols - 1],
            doc->active_pixel_layer()->deep_planes[2].row(kRows - 1)[kCols - 1]);
}

// The flat writer (clipboard, SVG export, Camera Raw) on the same road: the
// peak is the coding threads' strips and the code of the strips in flight,
// not a batch of strips each with room for its worst-case code.
TEST(TiffStripsInFlight, a_tall_flat_sixteen_bit_lzw_image_holds_a_few_strips_sized_to_their_code) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted under AddressSanitizer only";
  constexpr std::int32_t kRows = 64 * 24, kCols = 1024, kPerStrip = 64;
  std::vector<std::uint16_t> samples(std::size_t(kRows) * kCols * 4);
  for (std::int32_t y = 0; y < kRows; ++y)
    for (std::int32_t x = 0; x < kCols; ++x)
      for (int c = 0; c < 4; ++c)
        samples[(std::size_t(y) * kCols + x) * 4 + c] = static_cast<std::uint16_t>(x * 40 + y * 3 + c * 1000);
  photodoc::FlatImage image;
  image.width = kCols;
  image.height = kRows;
  image.channels = 4;
  image.bits = 16;
  image.samples = samples.data();
  image.resolution = 300;
  phototiff::FlatTiffOptions options;
  options.lzw = true;
  options.predictor = true;
  options.rows_per_strip = kPerStrip;
  korvi::testing::TempDir dir;
  const std::string path = (dir / "flat.tif").string();
  std::size_t peak = 0;
  {
    fixtures::AllocationMeter meter;
    std::string error;
    phototiff::FileSink sink;
    ASSERT_TRUE(sink.open(path, &error)) << error;
    ASSERT_TRUE(phototiff::write_flat_tiff(image, options, sink, &error)) << error;
    ASSERT_TRUE(sink.commit(&error)) << error;
    peak = meter.peak_bytes();
  }
  expect_a_few_strips_sized_to_their_code(peak, std::size_t(kPerStrip) * kCols * 4 * 2, std::size_t(kCols) * 4 * 2);
  const phototiff::Bytes file = fixtures::read(path);
  std::string error;
  std::unique_ptr<photodoc::TiffFile> tiff = photodoc::TiffFile::open(file, &error);
  ASSERT_TRUE(tiff) << error;
  std::uint16_t last = 0;
  ASSERT_TRUE(tiff->read_blocks(
      [&](const photodoc::TiffBlock& b) {
        if (b.top + b.rows != static_cast<std::uint32_t>(kRows)) return;
        const auto* row = reinterpret_cast<const std::uint16_t*>(b.data + (b.rows - 1) * b.row_bytes);
        last = row[(kCols - 1) * 4 + 2];
      },
      &error))
      << error;
  EXPECT_EQ(last, samples.back() - 1000);
}

}  // namespace
