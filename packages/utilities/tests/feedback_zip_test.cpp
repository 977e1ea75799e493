/*
 * Builds zip archives with one entry and takes them apart again to see that they hold the same
 * bytes. read_archive computes its offsets from the name length and the compressed size, walks
 * from the local header to the end record, and unpacks deflated data with zlib, independently of
 * the code under test. Further tests cover refused names, the checksum, raw deflate and DOS time
 * stamps. The last one hands archives to unzip and 7-Zip where they are installed.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "packages/utilities/app-support/feedback_zip.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace utilities {

namespace {

// Reads a little-endian number of up to four bytes by starting at the highest one: 50 4B 03 04
// becomes 0x04034B50. The cast keeps bytes from 0x80 up from being sign-extended, and at() throws
// on an archive that is too short instead of reading past its end.
std::uint32_t le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s.at(at + i));
  return v;
}

// The one entry of an archive, read back field by field.
struct Entry {
  std::uint32_t method, time, date, crc, compressed, uncompressed, flags;
  std::string name, data;
};

std::string inflate_raw(const std::string& in, std::size_t size) {
  std::string out(size, '\0');
  z_stream s{};
  // Negative window bits select raw deflate, without the zlib header and checksum, which is the
  // form zip entries hold. 15 stands for the 32 KiB window.
  EXPECT_EQ(inflateInit2(&s, -15), Z_OK);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  s.avail_in = static_cast<uInt>(in.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  // With Z_FINISH the stream has to end within the given size. Data that unpacks to more than that
  // gives another code and fails here.
  EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
  inflateEnd(&s);
  return out;
}

// Reads the archive and checks that local header, central directory and end
// record agree with each other and with the layout.
Entry read_archive(const std::string& zip) {
  Entry e{};
  EXPECT_EQ(le(zip, 0, 4), 0x04034B50u);
  EXPECT_EQ(le(zip, 4, 2), 20u);
  e.flags = le(zip, 6, 2);
  e.method = le(zip, 8, 2);
  e.time = le(zip, 10, 2);
  e.date = le(zip, 12, 2);
  e.crc = le(zip, 14, 4);
  e.compressed = le(zip, 18, 4);
  e.uncompressed = le(zip, 22, 4);
  const std::uint32_t n = le(zip, 26, 2);
  EXPECT_EQ(le(zip, 28, 2), 0u);
  // The fixed part of a local header takes 30 bytes and there is no extra field, so the data
  // starts at 30 + n. For "a.txt" holding one byte, the data is at 35 and the central directory at
  // 36.
  e.name = zip.substr(30, n);
  const std::string stored = zip.substr(30 + n, e.compressed);
  e.data = e.method == 8 ? inflate_raw(stored, e.uncompressed) : stored;

  const std::size_t cd = 30 + n + e.compressed;
  EXPECT_EQ(le(zip, cd, 4), 0x02014B50u);
  EXPECT_EQ(le(zip, cd + 4, 2), (3u << 8) | 20u);  // made by Unix
  EXPECT_EQ(le(zip, cd + 6, 2), 20u);
  EXPECT_EQ(le(zip, cd + 8, 2), e.flags);
  EXPECT_EQ(le(zip, cd + 10, 2), e.method);
  EXPECT_EQ(le(zip, cd + 12, 2), e.time);
  EXPECT_EQ(le(zip, cd + 14, 2), e.date);
  EXPECT_EQ(le(zip, cd + 16, 4), e.crc);
  EXPECT_EQ(le(zip, cd + 20, 4), e.compressed);
  EXPECT_EQ(le(zip, cd + 24, 4), e.uncompressed);
  EXPECT_EQ(le(zip, cd + 28, 2), n);
  // The upper half holds the Unix mode 0x81A4, octal 100644: a regular file that its owner may
  // write and everyone may read. The lower half, for DOS attributes, is zero.
  EXPECT_EQ(le(zip, cd + 38, 4), 0x81A40000u);
  EXPECT_EQ(le(zip, cd + 42, 4), 0u);
  EXPECT_EQ(zip.substr(cd + 46, n), e.name);

  const std::size_t end = cd + 46 + n;
  // The end record takes 22 bytes and closes the file, so no archive comment and no stray bytes
  // follow.
  EXPECT_EQ(zip.size(), end + 22);
  EXPECT_EQ(le(zip, end, 4), 0x06054B50u);
  EXPECT_EQ(le(zip, end + 8, 2), 1u);
  EXPECT_EQ(le(zip, end + 10, 2), 1u);
  // The size of the central directory: one record of 46 fixed bytes plus the name, with no extra
  // field or comment.
  EXPECT_EQ(le(zip, end + 12, 4), 46u + n);
  EXPECT_EQ(le(zip, end + 16, 4), cd);
  return e;
}

// The fixed seed gives the same bytes in each run, and std::mt19937 is defined to yield the same
// sequence on every platform, so whether deflate shrinks them does not vary.
std::string noise(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

TEST(FeedbackZip, one_entry_archives_hold_the_name_and_bytes) {
  // Method 0 is stored and 8 is deflated. Deflate is kept only where it makes the data smaller, so
  // "x" and the noise stay as they are. 65535 is the longest name that the two-byte length field
  // can express.
  struct Case {
    const char* label;
    std::string name;
    std::string bytes;
    std::uint32_t method;
  } cases[] = {
      {"one byte is stored", "a.txt", "x", 0},
      {"empty data is stored with zero sizes", "empty.bin", "", 0},
      {"zeros are deflated", "zeros.bin", std::string(10000, '\0'), 8},
      {"noise does not shrink and is stored", "noise.bin", noise(4096, 7), 0},
      {"accented name", "Entwürfe für Åsa – café.ai", "artwork artwork artwork artwork artwork", 8},
      {"longest name", std::string(65535, 'n'), "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<std::string> zip = makeSingleEntryZip(c.name, c.bytes);
    ASSERT_TRUE(zip.has_value());
    Entry e = read_archive(*zip);
    EXPECT_EQ(e.method, c.method);
    // Bit 11 marks the name as UTF-8. It is set for plain ASCII names too.
    EXPECT_EQ(e.flags, 0x0800u);
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.data, c.bytes);
    EXPECT_EQ(e.uncompressed, c.bytes.size());
    EXPECT_EQ(e.crc, crc32(c.bytes));
    if (c.method == 0) EXPECT_EQ(e.compressed, c.bytes.size());
    if (c.bytes.size() == 10000) EXPECT_LT(e.compressed, 200u);
  }
  EXPECT_EQ(crc32(""), 0u);
}

TEST(FeedbackZip, unusable_names_are_refused) {
  EXPECT_FALSE(makeSingleEntryZip("", "data").has_value());
  // One byte more than the length field can hold. Written anyway, the length would wrap to 0.
  EXPECT_FALSE(makeSingleEntryZip(std::string(65536, 'n'), "data").has_value());
}

TEST(FeedbackZip, crc_and_deflate_follow_their_standards) {
  // The published check value of CRC-32 for these nine digits.
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32(std::string(1, 'a')), 0xE8B7BE43u);
  EXPECT_FALSE(deflateRaw("").has_value());
  const std::string text(5000, 'q');
  std::optional<std::string> packed = deflateRaw(text);
  ASSERT_TRUE(packed.has_value());
  EXPECT_EQ(inflate_raw(*packed, text.size()), text);
}

TEST(FeedbackZip, dos_time_stamps) {
  // The date packs years since 1980, month and day as 7, 4 and 5 bits. The time packs hour, minute
  // and half seconds as 5, 6 and 5 bits, so 14:07:59 becomes 14 * 2048 + 7 * 32 + 29 and the odd
  // second is lost. A year before 1980 is raised to it while month and day stay. 2107 is 1980 +
  // 127, the last year that fits.
  struct Case {
    int year, month, day, hour, minute, second;
    std::uint32_t date, time;
  } cases[] = {
      {2024, 3, 9, 14, 7, 59, (44u << 9) | (3u << 5) | 9u, 14u * 2048 + 7u * 32 + 29u},
      {1980, 1, 1, 0, 0, 0, (1u << 5) | 1u, 0u},
      {1975, 6, 30, 23, 59, 58, (6u << 5) | 30u, 23u * 2048 + 59u * 32 + 29u},  // before 1980 counts as 1980
      {2107, 12, 31, 12, 0, 1, (127u << 9) | (12u << 5) | 31u, 12u * 2048},
  };
  for (const Case& c : cases) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    const std::uint32_t v = dosDateTime(t);
    EXPECT_EQ(v >> 16, c.date) << c.year;
    EXPECT_EQ(v & 0xFFFF, c.time) << c.year;
  }
}

// Peer archivers read what we write: unzip's and 7-Zip's own tests pass, and
// the entry unpacks to the very bytes.
TEST(FeedbackZip, peer_archivers_read_our_archives) {
  korvi::testing::TempDir dir;
  struct Case {
    std::string name;
    std::string bytes;
  } cases[] = {
      {"Entwürfe für Åsa.pdf", std::string(300000, 'p') + noise(20000, 3)},
      {"tiny.txt", "x"},
      {"random.bin", noise(70000, 11)},
  };
  const bool have_unzip = korvi::testing::program_on_path("unzip");
  std::string seven;
  for (const char* p : {"7z", "7za", "7zz"})
    if (seven.empty() && korvi::testing::program_on_path(p)) seven = p;
  // One of the two archivers is enough; the checks below run for whichever is there.
  if (!have_unzip && seven.empty()) GTEST_SKIP() << "neither unzip nor 7z is installed";
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> zip = makeSingleEntryZip(c.name, c.bytes);
    ASSERT_TRUE(zip.has_value());
    const std::string path = (dir / ("archive" + std::to_string(i++) + ".zip")).string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before another program opens it.
    std::ofstream(path, std::ios::binary) << *zip;
    std::string error;
    if (have_unzip) {
      EXPECT_TRUE(korvi::testing::run_program({"unzip", "-t", path}, {}, &error)) << error;
      std::string unpacked;
      EXPECT_TRUE(korvi::testing::run_program_output({"unzip", "-p", path}, &unpacked, {}, &error)) << error;
      // Compared inside EXPECT_TRUE so that a failure prints the length and not hundreds of
      // thousands of raw bytes.
      EXPECT_TRUE(unpacked == c.bytes) << "unzip -p gave " << unpacked.size() << " bytes";
      std::string listing;
      // unzip shows UTF-8 names as such only under a UTF-8 locale.
      const char* path_env = std::getenv("PATH");
      const std::vector<std::string> utf8 = {"LC_ALL=C.UTF-8", std::string("PATH=") + (path_env ? path_env : "/usr/bin")};
      EXPECT_TRUE(korvi::testing::run_program_output({"unzip", "-Z1", path}, &listing, utf8, &error)) << error;
      // -Z1 prints one name per line, so this also shows that the archive holds a single entry.
      EXPECT_EQ(listing, c.name + "\n");
    }
    if (!seven.empty()) EXPECT_TRUE(korvi::testing::run_program({seven, "t", path}, {}, &error)) << error;
  }
}

}  // namespace

}  // namespace utilities
