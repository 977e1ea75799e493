// The TIFF file as libtiff reads it: the blocks that cover the image (strips,
// tiles, planes), the sentence each broken file gets before anything large
// is allocated, and the bytes of the tags handed over as bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include <tiffio.h>

#include "platform/worker_pool.h"
#include "raster-formats/compression/lzw.h"
#include "raster-decode/tiff_file.h"
#include "raster-formats/tests/allocation_meter.h"
#include "raster-formats/tests/fixtures.h"
#include "raster-formats/tests/tiff_fixtures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::TiffMaker;
using photodoc::TiffBlock;
using photodoc::TiffFile;

// Every sample of a decoded 8-bit image: plane, row, column.
struct Grid {
  // One of planes and samples stays 1: a planar file has one plane per sample, while an
  // interleaved file has one plane holding all the samples of each pixel.
  std::uint32_t planes = 1, rows = 0, cols = 0, samples = 1;  // samples per stored pixel
  // Wider than a byte so that -1 can't be mistaken for a sample of 0 to 255.
  std::vector<int> values;  // -1 where no block wrote
  // Counts in plane, row, column, sample order. In a planar 2 x 2 RGB image, plane 2, row 1,
  // column 0 is ((2 * 2 + 1) * 2 + 0) * 1 = 10. Nothing checks the range, so indexes must stay
  // within the grid's sizes. The cast to size_t keeps the product from wrapping at 32 bits.
  int& at(std::uint32_t p, std::uint32_t y, std::uint32_t x, std::uint32_t s = 0) {
    return values[((std::size_t(p) * rows + y) * cols + x) * samples + s];
  }
};

// Opens the file, sizes the grid from its directory and lets each block write its own cells.
// Returns "ok" or the sentence of the step that failed, so a test can compare a single string. It
// suits 8-bit samples only, as it takes one byte per sample.
std::string read_grid(const Bytes& file, Grid& grid) {
  std::string error;
  std::unique_ptr<TiffFile> tiff = TiffFile::open(file, &error);
  if (!tiff) return error;
  const photodoc::TiffDirectory& d = tiff->directory();
  grid.rows = d.height, grid.cols = d.width;
  grid.planes = d.planar == 2 ? d.samples_per_pixel : 1;
  grid.samples = d.planar == 2 ? 1 : d.samples_per_pixel;
  grid.values.assign(std::size_t(grid.planes) * grid.rows * grid.cols * grid.samples, -1);
  std::mutex lock;
  const bool ok = tiff->read_blocks(
      [&](const TiffBlock& b) {
        // Blocks can be handed over from several pool threads at once.
        std::lock_guard<std::mutex> hold(lock);
        for (std::uint32_t y = 0; y < b.rows; ++y) {
          for (std::uint32_t x = 0; x < b.cols; ++x) {
            for (std::uint32_t s = 0; s < grid.samples; ++s) {
              // The plane, top and left of the block place it in the image. Rows are stepped by
              // row_bytes rather than by cols, so a tile cut at the image's edge may keep its full
              // row length.
              grid.at(b.plane, b.top + y, b.left + x, s) = b.data[y * b.row_bytes + x * grid.samples + s];
            }
          }
        }
      },
      &error);
  return ok ? "ok" : error;
}

// Leaves out where the pixels lie: each caller adds its own strip or tile tags. Compression 1
// means uncompressed.
void grey_tags(TiffMaker& t, std::uint32_t width, std::uint32_t rows, std::uint32_t compression = 1) {
  t.entry(256, 4, {width}), t.entry(257, 4, {rows}), t.entry(258, 3, {8});
  t.entry(259, 3, {compression}), t.entry(262, 3, {1});
}

// Grey rows of `width` pixels: value 10 * row + column.
Bytes grey_rows(std::uint32_t rows, std::uint32_t width = 4) {
  Bytes b;
  for (std::uint32_t y = 0; y < rows; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) b.push_back(static_cast<std::uint8_t>(10 * y + x));
  }
  return b;
}

TEST(TiffFile, blocks_cover_the_image_whatever_the_strips_tiles_and_planes) {
  // No RowsPerStrip and no byte counts on an uncompressed image: one strip.
  {
    TiffMaker t(false);
    const std::uint32_t at = t.data(grey_rows(3));
    grey_tags(t, 4, 3);
    t.entry(273, 4, {at});
    Grid g;
    ASSERT_EQ(read_grid(t.finish(), g), "ok");
    EXPECT_EQ(g.at(0, 2, 3), 23);
  }
  // Two strips of two rows and one, stored last first.
  {
    TiffMaker t(true);
    const Bytes rows = grey_rows(3);
    // The first 8 bytes are rows 0 and 1, the last 4 are row 2. Row 2 goes into the file first, so
    // the reader has to follow the offset list, which stays in strip order, rather than the order
    // in the file.
    const std::uint32_t second = t.data(Bytes(rows.begin() + 8, rows.end()));
    const std::uint32_t first = t.data(Bytes(rows.begin(), rows.begin() + 8));
    grey_tags(t, 4, 3);
    t.entry(273, 4, {first, second}), t.entry(278, 4, {2}), t.entry(279, 4, {8, 4});
    Grid g;
    ASSERT_EQ(read_grid(t.finish(), g), "ok");
    EXPECT_EQ(g.at(0, 0, 0), 0);
    EXPECT_EQ(g.at(0, 2, 1), 21);
  }
  // 16 x 16 tiles over 20 x 18 pixels: the edge tiles are cut to the image.
  {
    TiffMaker t(false);
    std::vector<std::uint32_t> offsets, counts;
    for (std::uint32_t ty = 0; ty < 2; ++ty) {
      for (std::uint32_t tx = 0; tx < 2; ++tx) {
        Bytes tile;
        for (std::uint32_t y = 0; y < 16; ++y) {
          // The largest value is 100 + 50 + 15 + 15 = 180, so no sample wraps, and the terms for
          // ty and tx tell the four tiles apart.
          for (std::uint32_t x = 0; x < 16; ++x) tile.push_back(static_cast<std::uint8_t>(ty * 100 + tx * 50 + y + x));
        }
        offsets.push_back(t.data(tile));
        counts.push_back(256);
      }
    }
    grey_tags(t, 20, 18);
    t.entry(322, 3, {16}), t.entry(323, 3, {16}), t.entry(324, 4, offsets), t.entry(325, 4, counts);
    Grid g;
    ASSERT_EQ(read_grid(t.finish(), g), "ok");
    // No cell still holds -1, so the four tiles together reach every pixel. The right-hand tiles
    // add 4 columns and the lower ones 2 rows.
    EXPECT_EQ(std::count(g.values.begin(), g.values.end(), -1), 0);
    // Row 17, column 19 falls in the lower right tile at its row 1, column 3. The check below has
    // row 3, column 18, which is row 3, column 2 of the upper right tile.
    EXPECT_EQ(g.at(0, 17, 19), 100 + 50 + 1 + 3);
    EXPECT_EQ(g.at(0, 3, 18), 50 + 3 + 2);
  }
  // Planar RGB, one row per strip: strips 0-1 red, 2-3 green, 4-5 blue.
  {
    TiffMaker planar(false);
    std::vector<std::uint32_t> offsets;
    for (int k = 0; k < 6; ++k) {
      // Strip k holds the bytes 10k and 10k + 1, so a value names its strip and column. Plane 2,
      // row 1 is strip 2 * 2 + 1 = 5, whose first byte is 50.
      offsets.push_back(planar.data(Bytes{static_cast<std::uint8_t>(k * 10), static_cast<std::uint8_t>(k * 10 + 1)}));
    }
    planar.entry(256, 4, {2}), planar.entry(257, 4, {2}), planar.entry(258, 3, {8, 8, 8}), planar.entry(262, 3, {2});
    planar.entry(273, 4, offsets), planar.entry(277, 3, {3}), planar.entry(278, 4, {1});
    planar.entry(279, 4, std::vector<std::uint32_t>(6, 2)), planar.entry(284, 3, {2});
    Grid g;
    ASSERT_EQ(read_grid(planar.finish(), g), "ok");
    EXPECT_EQ(g.at(0, 1, 1), 11);
    EXPECT_EQ(g.at(1, 0, 0), 20);
    EXPECT_EQ(g.at(2, 1, 0), 50);
  }
  // The predictor adds the sample a pixel before, under LZW.
  {
    // Each sample adds to the same channel of the pixel to its left, modulo 256. Red runs 10, 10 +
    // 1 = 11, 11 + 250 = 261, which wraps to 5; blue runs 30, 33, 34. Adding the byte just before
    // instead would mix the channels.
    const Bytes diffs = {10, 20, 30, 1, 2, 3, 250, 0, 1};
    Bytes packed;
    phototiff::lzw_compress(diffs.data(), diffs.size(), packed);
    TiffMaker t(true);
    const std::uint32_t at = t.data(packed);
    t.entry(256, 4, {3}), t.entry(257, 4, {1}), t.entry(258, 3, {8, 8, 8}), t.entry(259, 3, {5});
    t.entry(262, 3, {2}), t.entry(273, 4, {at}), t.entry(277, 3, {3});
    t.entry(279, 4, {static_cast<std::uint32_t>(packed.size())}), t.entry(317, 3, {2});
    Grid g;
    ASSERT_EQ(read_grid(t.finish(), g), "ok");
    EXPECT_EQ((std::vector<int>{g.at(0, 0, 0, 0), g.at(0, 0, 1, 0), g.at(0, 0, 2, 0)}), (std::vector<int>{10, 11, 5}));
    EXPECT_EQ((std::vector<int>{g.at(0, 0, 0, 2), g.at(0, 0, 1, 2), g.at(0, 0, 2, 2)}), (std::vector<int>{30, 33, 34}));
  }
  // FillOrder 2: the bits of each byte come reversed.
  {
    TiffMaker t(false);
    // 0x0D is 00001101 and reverses to 10110000, or 0xB0; 0x03 reverses to 0xC0. Ten 1-bit pixels
    // take two bytes, the last six bits being padding.
    const std::uint32_t at = t.data({0x0D, 0x03});
    t.entry(256, 4, {10}), t.entry(257, 4, {1}), t.entry(262, 3, {1}), t.entry(273, 4, {at}), t.entry(266, 3, {2});
    t.entry(279, 4, {2});
    const Bytes file = t.finish();
    std::unique_ptr<TiffFile> tiff = TiffFile::open(file);
    ASSERT_TRUE(tiff);
    Bytes bits;
    // A single strip means a single call, so no lock is needed. Grid isn't used because the
    // samples are bits, not bytes.
    ASSERT_TRUE(tiff->read_blocks([&](const TiffBlock& b) { bits.assign(b.data, b.data + 2); }));
    EXPECT_EQ(bits, (Bytes{0xB0, 0xC0}));
  }
}

// A file of eight 8 x 1000 grey rows whose strips the case changes.
Bytes broken(std::uint32_t compression, const std::vector<std::uint32_t>& offsets,
             const std::vector<std::uint32_t>& counts, std::uint32_t rows = 3, std::uint32_t rows_per_strip = 2) {
  TiffMaker t(false);
  // The cases point their strips at offset 8, the first byte after the TIFF header.
  t.data(Bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07});
  grey_tags(t, 4, rows, compression);
  t.entry(278, 4, {rows_per_strip});
  t.entry(273, 4, offsets);
  if (!counts.empty()) t.entry(279, 4, counts);
  return t.finish();
}

TEST(TiffFile, each_broken_file_gets_its_sentence_within_a_bounded_allocation) {
  // This first build serves to learn the file's length. The second changes just an offset value,
  // not the size, so the length still holds when the last strip is moved to two bytes before the
  // end.
  Bytes cut_last = broken(1, {8, 8}, {8, 4});
  {
    // The last strip's four bytes begin two bytes before the end.
    cut_last = broken(1, {8, static_cast<std::uint32_t>(cut_last.size() - 2)}, {8, 4});
  }
  // 240 x 120 pixels of 32771 one-byte samples would come to about 944 million bytes, from 16
  // stored ones. The limit on samples per pixel has to stop this before a buffer is sized from it.
  TiffMaker many(true);
  const std::uint32_t strip = many.data(Bytes(16, 0));
  many.entry(256, 4, {240}), many.entry(257, 4, {120}), many.entry(258, 3, {8}), many.entry(259, 3, {32773});
  many.entry(262, 3, {1}), many.entry(273, 4, {strip}), many.entry(277, 3, {32771}), many.entry(279, 4, {16});
  TiffMaker tiles(false);
  const std::uint32_t tile = tiles.data(Bytes(16, 0));
  // 30000 / 16 is 1875 tiles each way, 3,515,625 in all, while the tables list six. Tables sized
  // from the declared dimensions would pass the memory bound by far.
  grey_tags(tiles, 30000, 30000, 8);
  tiles.entry(322, 3, {16}), tiles.entry(323, 3, {16}), tiles.entry(324, 4, std::vector<std::uint32_t>(6, tile));
  tiles.entry(325, 4, std::vector<std::uint32_t>(6, 16));
  // A null sentence means that the exact wording is left open and just its beginning is checked.
  struct Case {
    const char* name;
    Bytes file;
    const char* sentence;
  };
  // PackBits makes at most 128 bytes out of two, so 8 bytes can yield no more than 512. The
  // 3000-row case declares 4 * 3000 = 12000, which can be refused from the sizes alone.
  const Case cases[] = {
      {"3.5 million tiles in six entries", tiles.finish(), nullptr},
      {"three bytes", {'I', 'I', 42}, "The TIFF file is cut short."},
      {"no byte-order mark", {'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0}, nullptr},
      {"first directory past the end", {'M', 'M', 0, 42, 0, 0, 1, 0}, "The TIFF file is cut short."},
      {"no image rows", broken(1, {8, 8}, {8, 4}, 0), nullptr},
      {"RowsPerStrip 0", broken(1, {8}, {8}, 3, 0), nullptr},
      {"32771 samples per pixel", many.finish(),
       "The TIFF file declares 32771 samples per pixel; Korvi reads at most 64."},
      {"strip past the end", broken(1, {8, 100000}, {8, 4}), "The TIFF file is cut short."},
      {"last strip cut by the file end", cut_last, "The TIFF file is cut short."},
      {"more rows than a PackBits strip can hold", broken(32773, {8}, {8}, 3000, 3000),
       "The TIFF file is damaged: strip 0 declares 12000 bytes of samples in 8 bytes of data."},
      {"LZW garbage", broken(5, {8, 8}, {8, 4}), nullptr},
      {"Deflate garbage", broken(8, {8, 8}, {8, 4}), nullptr},
      {"PackBits too short", broken(32773, {8, 8}, {1, 1}), nullptr},
  };
  for (const Case& c : cases) {
    // Made anew for each case and after the files are built, so the peak covers opening and
    // reading this one file.
    fixtures::AllocationMeter meter;
    std::string error;
    std::unique_ptr<TiffFile> tiff = TiffFile::open(c.file, &error);
    // A file may be refused on opening or only when its blocks are decoded. The && skips the read
    // when there is no file, and error holds the sentence either way.
    const bool read = tiff && tiff->read_blocks([](const TiffBlock&) {}, &error);
    EXPECT_FALSE(read) << c.name;
    if (c.sentence) {
      EXPECT_EQ(error, c.sentence) << c.name;
    } else {
      // rfind with position 0 tries a match at the very start only, which makes it a test for a
      // prefix.
      EXPECT_EQ(error.rfind("The TIFF file is damaged", 0), 0u) << c.name << ": " << error;
    }
    if (fixtures::AllocationMeter::available()) {
      // The bound is 1 MiB for each case, whatever size the file declares. It is checked only in
      // builds where the meter can count.
      EXPECT_LT(meter.peak_bytes(), std::size_t(1) << 20) << c.name;
    }
  }
}

// Strips of a megabyte decode into pages of their own, not into heap blocks
// each pool thread's arena would keep after the decode.
TEST(TiffFile, large_strips_decode_without_a_heap_block_per_band) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "heap bytes are counted under AddressSanitizer only";
  // One strip is 4096 * 256 = 1,048,576 bytes, and the whole image four times that.
  constexpr std::uint32_t kWidth = 4096, kRowsPerStrip = 256, kStrips = 4;
  const std::size_t strip = std::size_t(kWidth) * kRowsPerStrip;
  TiffMaker t(false);
  std::vector<std::uint32_t> offsets, counts;
  for (std::uint32_t i = 0; i < kStrips; ++i) {
    Bytes rows(strip);
    // The sample is row + 7 * strip + column, modulo 256, so the strips start with 0, 7, 14 and 21
    // and one in the wrong place shows.
    for (std::size_t k = 0; k < strip; ++k) rows[k] = static_cast<std::uint8_t>(k / kWidth + i * 7 + k % kWidth);
    offsets.push_back(t.data(rows));
    counts.push_back(static_cast<std::uint32_t>(strip));
  }
  grey_tags(t, kWidth, kRowsPerStrip * kStrips);
  t.entry(273, 4, offsets), t.entry(278, 4, {kRowsPerStrip}), t.entry(279, 4, counts);
  const Bytes file = t.finish();

  std::mutex lock;
  std::set<std::uint32_t> tops;
  bool samples_right = true;
  // Started after the 4 MiB file is built, so those bytes stay out of the peak.
  fixtures::AllocationMeter meter;
  std::string error;
  std::unique_ptr<TiffFile> tiff = TiffFile::open(file, &error);
  ASSERT_TRUE(tiff) << error;
  ASSERT_TRUE(tiff->read_blocks(
      [&](const TiffBlock& b) {
        // Strips may finish in any order, so the index comes from the block's top row and not from
        // a count of calls.
        const std::uint32_t i = b.top / kRowsPerStrip;
        const std::uint32_t y = b.rows - 1, x = b.cols - 1;
        std::lock_guard<std::mutex> hold(lock);
        tops.insert(b.top);
        // Checks the first and the last sample of the strip. For strip 0 the last one is 255 + 0 +
        // 4095 = 4350, which is 254 modulo 256. The flag gathers the results, and the EXPECT is
        // left until all strips are done.
        samples_right = samples_right && b.data[0] == static_cast<std::uint8_t>(i * 7) &&
                        b.data[y * b.row_bytes + x] == static_cast<std::uint8_t>(y + i * 7 + x);
      },
      &error))
      << error;
  EXPECT_EQ(tops.size(), kStrips);
  EXPECT_TRUE(samples_right);
  // Half a strip is 524,288 bytes, so even one strip decoded into a heap block would break the
  // bound.
  EXPECT_LT(meter.peak_bytes(), strip / 2);
}

TEST(TiffFile, tags_libtiff_hands_over_as_bytes_come_as_stored) {
  TiffMaker t(true);
  const std::uint32_t at = t.data({7});
  grey_tags(t, 1, 1);
  t.entry(273, 4, {at}), t.entry(279, 4, {1});
  // Past their first letters these bytes needn't form valid resources or layers: the file object
  // hands them over without parsing them. All three payloads are longer than four bytes, so they
  // are stored outside their directory entries.
  const Bytes resources = {'8', 'B', 'I', 'M', 1, 2, 3, 4, 5, 6};
  const Bytes layers = {'L', 'a', 'y', 'r', 0, 1};
  const Bytes block = {'B', 'Q', 'P', 'R', 9};
  t.raw_entry(34377, 1, static_cast<std::uint32_t>(resources.size()), resources);
  t.raw_entry(37724, 7, static_cast<std::uint32_t>(layers.size()), layers);
  t.raw_entry(65001, 7, static_cast<std::uint32_t>(block.size()), block);
  t.ascii(305, "Scanner 2.0");
  const Bytes file = t.finish();
  std::unique_ptr<TiffFile> tiff = TiffFile::open(file);
  ASSERT_TRUE(tiff);
  EXPECT_TRUE(tiff->directory().big_endian);
  // Reused for each tag, so every call has to replace the earlier bytes rather than add to them.
  Bytes got;
  EXPECT_TRUE(tiff->tag_bytes(34377, &got));
  EXPECT_EQ(got, resources);
  EXPECT_TRUE(tiff->tag_bytes(37724, &got));
  EXPECT_EQ(got, layers);
  EXPECT_TRUE(tiff->tag_bytes(65001, &got));
  EXPECT_EQ(got, block);
  // An absent tag answers false instead of giving an empty result.
  EXPECT_FALSE(tiff->tag_bytes(34675, &got));
  EXPECT_EQ(tiff->text_tag(305), "Scanner 2.0");
}

// Once blocks are decoded their stored bytes are named, every block's and
// each byte once, runs of neighbouring blocks together, so that a mapped
// file can give their pages back: strips and tiles, classic and BigTIFF,
// with the pool and without.
TEST(TiffFile, decoded_blocks_name_where_their_stored_bytes_lie) {
  struct Case {
    bool tiled, big_tiff, serial;
    int height;
  };
  for (const Case c : {Case{false, false, false, 200}, Case{true, false, false, 70}, Case{false, true, false, 90},
                       Case{false, false, false, 10}, Case{false, false, true, 200}, Case{true, true, true, 70}}) {
    fixtures::LibtiffFile spec;
    spec.width = 50;
    spec.height = c.height;
    spec.compression = 5;
    spec.tiled = c.tiled;
    spec.big_tiff = c.big_tiff;
    const Bytes file = fixtures::libtiff_rgb(spec);
    const std::string label = std::string(c.tiled ? "tiles" : "strips") + (c.big_tiff ? " BigTIFF " : " ") +
                              std::to_string(c.height) + " rows" + (c.serial ? " serial" : "");
    // Lives to the end of the loop body, so the serial scope covers the whole decode and ends
    // before the next case.
    std::optional<platform::SerialBandsScope> serial;
    if (c.serial) serial.emplace();
    std::unique_ptr<TiffFile> tiff = TiffFile::open(file);
    ASSERT_TRUE(tiff) << label;
    TIFF* t = tiff->handle();
    // The expected offsets and lengths come from libtiff's own tables through the open file's
    // handle. The handle still belongs to tiff and must not be closed here.
    const std::uint32_t blocks = c.tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> stored;
    std::uint64_t stored_bytes = 0;
    for (std::uint32_t i = 0; i < blocks; ++i) {
      stored.emplace_back(TIFFGetStrileOffset(t, i), TIFFGetStrileByteCount(t, i));
      stored_bytes += stored.back().second;
    }
    // Guards both callbacks' data, since the check in the second one compares the two counts.
    std::mutex lock;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> named;
    std::uint32_t handed = 0;
    bool after_blocks = true;
    std::string error;
    ASSERT_TRUE(tiff->read_blocks(
        [&](const TiffBlock&) {
          std::lock_guard<std::mutex> hold(lock);
          ++handed;
        },
        &error,
        [&](std::uint64_t offset, std::uint64_t length) {
          std::lock_guard<std::mutex> hold(lock);
          named.emplace_back(offset, length);
          // Each named run holds at least one decoded block, so at no moment may there be more
          // runs than blocks handed over. A run named ahead of its blocks could let go of pages
          // still to be read.
          after_blocks = after_blocks && named.size() <= handed;
        }))
        << label << ": " << error;
    EXPECT_TRUE(after_blocks) << label;
    EXPECT_EQ(handed, blocks) << label;
    // Runs arrive in whatever order the threads finish. Sorted by offset, each needs comparing
    // with the one before it only.
    std::sort(named.begin(), named.end());
    std::uint64_t named_bytes = 0;
    for (std::size_t k = 0; k < named.size(); ++k) {
      named_bytes += named[k].second;
      if (k > 0) EXPECT_LE(named[k - 1].first + named[k - 1].second, named[k].first) << label << ": overlap";
    }
    // Equal totals, no overlap and every block covered together show that each stored byte is
    // named exactly once. The total alone would miss one block named twice in place of another of
    // the same size.
    EXPECT_EQ(named_bytes, stored_bytes) << label;
    for (const auto& [offset, length] : stored) {
      const bool covered = std::any_of(named.begin(), named.end(), [&](const auto& run) {
        // The block has to lie within a single run, so a run may join neighbouring blocks but not
        // split one.
        return run.first <= offset && offset + length <= run.first + run.second;
      });
      EXPECT_TRUE(covered) << label << ": block at " << offset;
    }
    // libtiff writes the blocks one after another: on one thread they are
    // one run.
    if (c.serial) EXPECT_EQ(named.size(), 1u) << label;
  }
}

}  // namespace
