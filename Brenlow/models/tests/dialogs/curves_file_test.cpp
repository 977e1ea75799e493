// The Curves preset file: the worked bytes, every malformation the reader
// refuses, the round trip of the dialog's bands, and reading from disk.
#include "Brenlow/models/adjustments/WexoCurvesFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Curves = std::vector<std::vector<WexoCurvePoint>>;

// A file of `count` curves (count word as given) of `points` rising points.
Bytes file_of(std::uint16_t version, std::uint16_t count, std::uint16_t records, std::uint16_t points) {
  Bytes b;
  WexoCurvesFile::appendUInt16(version, b);
  WexoCurvesFile::appendUInt16(count, b);
  // Runs on records, not count, so file_of(4, 2, 1, 2) promises two curves and holds one.
  for (int r = 0; r < records; ++r) {
    WexoCurvesFile::appendUInt16(points, b);
    for (int k = 0; k < points; ++k) {
      // Input and output are equal, so the order of the two words does not matter here. Even the
      // twentieth point, 19 * 13 = 247, stays within 255, so a file of twenty points is refused
      // for their number and not for a level.
      WexoCurvesFile::appendUInt16(k * 13, b);
      WexoCurvesFile::appendUInt16(k * 13, b);
    }
  }
  return b;
}

TEST(CurvesFile, the_identity_curve_is_fourteen_bytes) {
  const Bytes bytes = WexoCurvesFile::encode({{{0, 0}, {255, 255}}});
  // Big-endian words: version 4, one curve, two points, then output and input for each point. That
  // makes 2 + 2 + 2 + 2 * 4 = 14 bytes.
  EXPECT_EQ(bytes, (Bytes{0, 4, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF}));
  EXPECT_EQ(WexoCurvesFile::decode(bytes), (Curves{{{0, 0}, {255, 255}}}));
  EXPECT_EQ(WexoCurvesFile::encode({}), (Bytes{0, 4, 0, 0}));
  // A header without curves can be written but is refused on reading.
  EXPECT_FALSE(WexoCurvesFile::decode(WexoCurvesFile::encode({})));
}

TEST(CurvesFile, malformed_files_are_refused_whole) {
  // Three points take 4 + 2 + 3 * 4 = 18 bytes. One is dropped, so the last word is only half
  // there.
  Bytes cut = file_of(4, 1, 1, 3);
  cut.pop_back();
  // Version 256 is stored as the bytes 1, 0, which a reader with the wrong byte order would take
  // for version 1 and accept.
  const std::pair<const char*, Bytes> cases[] = {
      {"version 1 without curves", {0, 1, 0, 0}},
      {"three bytes", {0, 4, 0}},
      {"version 2", file_of(2, 1, 1, 2)},
      {"version 3", file_of(3, 1, 1, 2)},
      {"version 256", file_of(256, 1, 1, 2)},
      {"65 curves", file_of(4, 65, 65, 2)},
      {"one point", file_of(4, 1, 1, 1)},
      {"twenty points", file_of(4, 1, 1, 20)},
      {"a record missing", file_of(4, 2, 1, 2)},
      {"the last point cut short", cut},
  };
  for (const auto& [name, bytes] : cases) {
    WexoCurvesFile::ReadError error{};
    EXPECT_FALSE(WexoCurvesFile::decode(bytes, &error)) << name;
    EXPECT_EQ(WexoCurvesFile::description(error), "The file is not a Curves (.acv) file.");
  }
  // The largest counts still accepted: 64 curves, and 19 points in a curve. Versions 1 and 4 read
  // the same.
  EXPECT_EQ(WexoCurvesFile::decode(file_of(4, 64, 64, 2))->size(), 64u);
  EXPECT_EQ(WexoCurvesFile::decode(file_of(1, 1, 1, 19))->front().size(), 19u);
  EXPECT_EQ(WexoCurvesFile::decode(file_of(4, 1, 1, 19)), WexoCurvesFile::decode(file_of(1, 1, 1, 19)));
}

TEST(CurvesFile, words_above_255_read_as_255_and_points_come_back_ordered) {
  // Points: (out 00FF, in 0100), (out 012C, in 0000), (out 10, in 0100).
  Bytes b = {0, 4, 0, 1, 0, 3, 0, 0xFF, 1, 0, 1, 0x2C, 0, 0, 0, 10, 1, 0, 0xAB, 0xCD};
  EXPECT_EQ(WexoCurvesFile::decode(b), (Curves{{{0, 255}, {255, 10}}})) << "the later of equal inputs wins";
  const Curves bands = {{{0, 10}, {128, 140}, {255, 250}}, {{0, 0}, {255, 255}}, {{30, 0}, {220, 255}}};
  EXPECT_EQ(WexoCurvesFile::decode(WexoCurvesFile::encode(bands)), bands);
}

TEST(CurvesFile, reading_takes_small_regular_files_only) {
  korvi::testing::TempDir dir;
  const std::filesystem::path good = dir.path() / "Curves.acv";
  std::string error;
  ASSERT_TRUE(WexoCurvesFile::write(good, {{{0, 20}, {255, 235}}}, &error)) << error;
  EXPECT_EQ(WexoCurvesFile::read(good, &error), (Curves{{{0, 20}, {255, 235}}}));

  Bytes large = file_of(4, 1, 1, 2);
  // The file starts with a valid curve and bytes after the curves are ignored by decode, so only
  // its size, one byte over the limit, can cause the refusal.
  large.resize(WexoCurvesFile::kMaxFileBytes + 1, 0);
  const std::filesystem::path big = dir.path() / "big.acv";
  // The stream is a temporary, closed at the end of this statement, so the bytes are on file
  // before the read.
  std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(large.data()), large.size());
  EXPECT_FALSE(WexoCurvesFile::read(big, &error));
  EXPECT_EQ(error, "The file is not a Curves (.acv) file.");

  const std::filesystem::path fifo = dir.path() / "pipe.acv";
  // Opening a pipe for reading normally waits for a writer. None comes here, so a reader that
  // simply opened the path would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Clears the message of the oversized file, so the check below sees only what the pipe produced.
  error.clear();
  EXPECT_FALSE(WexoCurvesFile::read(fifo, &error)) << "a pipe is refused without waiting";
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(WexoCurvesFile::read(dir.path(), &error));
  EXPECT_FALSE(WexoCurvesFile::read(dir.path() / "missing.acv", &error));
}

}  // namespace
}  // namespace brenlow
