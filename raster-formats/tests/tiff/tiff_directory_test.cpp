// The TIFF header check, the first directory and its typed getters.

#include <gtest/gtest.h>

#include "raster-formats/tests/fixtures.h"
#include "raster-formats/tests/tiff_fixtures.h"
#include "raster-formats/tests/tiff_directory.h"
#include "raster-formats/tiff/tiff_tags.h"
#include "testing/temp_dir.h"

namespace {

using fixtures::TiffBytes;
using fixtures::TiffIfd;
using Bytes = std::vector<std::uint8_t>;

// Returns "ok" or the sentence the check left in error. The condition of ?: is evaluated before
// either result, so error is already filled when it is returned.
std::string header_verdict(const Bytes& bytes) {
  TiffBytes view{bytes.data(), bytes.size()};
  std::string error;
  return fixtures::check_tiff_header(view, &error) ? "ok" : error;
}

TEST(TiffHeader, each_kind_of_bad_header_gets_its_sentence) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* verdict;
  };
  // The check covers the first eight bytes and whether the directory's 2-byte count fits. Offset 4
  // falls inside the header, and offset 9 in a 10-byte file leaves one byte for the count. Offset
  // 8 passes although the count there is zero, since refusing an empty directory is left to
  // read_ifd.
  const Case cases[] = {
      {"7 bytes", {'I', 'I', 42, 0, 8, 0, 0}, "not a TIFF (shorter than the 8-byte header)"},
      {"IM mark", {'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0}, "not a TIFF (no II/MM byte-order mark)"},
      {"BigTIFF", {'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0}, "BigTIFF (magic 43) is not supported by the native reader"},
      {"magic 41", {'M', 'M', 0, 41, 0, 0, 0, 8, 0, 0}, "not a TIFF (magic is not 42)"},
      {"IFD at 4", {'M', 'M', 0, 42, 0, 0, 0, 4, 0, 0}, "TIFF first IFD offset out of range"},
      {"IFD at the last byte", {'M', 'M', 0, 42, 0, 0, 0, 9, 0, 0}, "TIFF first IFD offset out of range"},
      {"MM, IFD at 8", {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0}, "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(header_verdict(c.bytes), c.verdict) << c.name;
  // An empty vector may hand over a null data pointer, so the length has to be judged before a
  // byte is read.
  EXPECT_EQ(header_verdict({}), "not a TIFF (shorter than the 8-byte header)");
}

TEST(TiffDirectory, empty_or_cut_directories_are_refused) {
  // Zero entries.
  Bytes zero = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // These 14 bytes are complete: header, a count of zero and a next-IFD field. The directory is
  // refused for having no entries, with the same sentence as a cut one.
  TiffBytes view{zero.data(), zero.size()};
  ASSERT_TRUE(fixtures::check_tiff_header(view));
  TiffIfd ifd;
  std::string error;
  EXPECT_FALSE(fixtures::read_ifd(view, view.first_ifd, ifd, &error));
  EXPECT_EQ(error, "IFD truncated");
  // One entry whose next-IFD field passes the end.
  fixtures::TiffMaker t(false);
  t.entry(256, 3, {7});
  Bytes cut = t.finish();
  // Two bytes less leave half of the 4-byte next-IFD field, while the count and the single entry
  // are still whole. An unreadable next-IFD field is enough to refuse the directory.
  cut.resize(cut.size() - 2);
  TiffBytes cut_view{cut.data(), cut.size()};
  ASSERT_TRUE(fixtures::check_tiff_header(cut_view));
  EXPECT_FALSE(fixtures::read_ifd(cut_view, cut_view.first_ifd, ifd, &error));
  EXPECT_EQ(error, "IFD truncated");
  // An offset outside the file gets a sentence of its own, different from that of a directory that
  // starts inside and runs out. The same ifd and error are reused, so each call has to replace the
  // earlier sentence.
  EXPECT_FALSE(fixtures::read_ifd(cut_view, 1000, ifd, &error));
  EXPECT_EQ(error, "IFD offset out of range");
}

TEST(TiffDirectory, getters_read_values_in_the_files_byte_order_and_treat_broken_entries_as_missing) {
  for (bool big : {false, true}) {
    fixtures::TiffMaker t(big);
    // The two bytes differ, so a wrong byte order shows: 0x0102 is 258, while the swapped 0x0201
    // would read as 513.
    t.entry(256, 3, {0x0102});                      // SHORT inline
    t.entry(258, 3, {8, 8, 8});                      // SHORT list in the data area
    t.entry(273, 4, {10, 20, 30});
    t.rational(282, 300, 1);
    t.rational(283, 5, 0);                           // zero denominator
    t.entry(296, 3, {2});                            // a SHORT read as a real: default
    t.ascii(305, "abc");
    t.raw_entry(306, 2, 5, {'a', 'b', 'c', 0, 0});  // trailing NULs
    // Both the getters and the lookup are tried on this entry below: it stays in the directory,
    // yet its values count as missing.
    t.raw_entry(320, 3, 768, {});                    // 1536 bytes at offset 0: past the end
    t.entry(339, 8, {0xFFFF});                       // SSHORT -1
    Bytes file = t.finish();
    TiffBytes view{file.data(), file.size()};
    ASSERT_TRUE(fixtures::check_tiff_header(view));
    EXPECT_EQ(view.big_endian, big);
    TiffIfd ifd;
    ASSERT_TRUE(fixtures::read_ifd(view, view.first_ifd, ifd));
    const char* order = big ? "MM" : "II";
    EXPECT_EQ(fixtures::get_uint(ifd, 256, 0), 258u) << order;
    const fixtures::TiffEntry* e = fixtures::find_entry(ifd, 256);
    ASSERT_TRUE(e);
    // Reading the directory doesn't swap payload bytes. The getters convert on each call, so code
    // that uses a payload directly must apply the file's byte order itself.
    EXPECT_EQ(e->payload, big ? (Bytes{1, 2}) : (Bytes{2, 1})) << "payload stays as stored";
    EXPECT_EQ(fixtures::get_uints(ifd, 258), (std::vector<std::uint32_t>{8, 8, 8})) << order;
    // The last argument is a zero-based index and the one before it the default: index 2 of {10,
    // 20, 30} is 30, while index 3 gives back the 99 below.
    EXPECT_EQ(fixtures::get_uint(ifd, 273, 0, 2), 30u);
    EXPECT_EQ(fixtures::get_uint(ifd, 273, 99, 3), 99u) << "index past the count";
    EXPECT_DOUBLE_EQ(fixtures::get_real(ifd, 282, 72), 300);
    // 5/0 has no value, so the caller's default of 72 comes back instead of an infinity.
    EXPECT_DOUBLE_EQ(fixtures::get_real(ifd, 283, 72), 72);
    EXPECT_DOUBLE_EQ(fixtures::get_real(ifd, 296, 72), 72);
    EXPECT_EQ(fixtures::get_ascii(ifd, 305), "abc");
    EXPECT_EQ(fixtures::get_ascii(ifd, 306), "abc");
    EXPECT_EQ(fixtures::get_ascii(ifd, 256), "") << "not ASCII";
    EXPECT_TRUE(fixtures::find_entry(ifd, 320)) << "an incomplete entry stays listed";
    EXPECT_EQ(fixtures::get_uint(ifd, 320, 5), 5u);
    EXPECT_TRUE(fixtures::get_uints(ifd, 320).empty());
    // 0xFFFF as a signed 16-bit value is -1, and widened to 32 bits it becomes 0xFFFFFFFF rather
    // than 65535.
    EXPECT_EQ(fixtures::get_uint(ifd, 339, 0), 0xFFFFFFFFu) << "SSHORT sign-extends";
    Bytes taken;
    // Taking a payload empties the entry but leaves it listed, so find_payload still returns a
    // pointer, now to an empty vector. Three SHORTs make the 6 bytes. This has to follow the
    // getter checks on tag 258, which need the payload in place.
    EXPECT_TRUE(fixtures::take_payload(ifd, 258, taken));
    EXPECT_EQ(taken.size(), 6u);
    EXPECT_TRUE(fixtures::find_payload(ifd, 258)->empty());
    EXPECT_FALSE(fixtures::take_payload(ifd, 999, taken));
  }
}

TEST(TiffFieldTypes, the_catalogue_gives_every_type_its_size) {
  std::uint16_t expected_type = 1;
  for (const phototiff::TiffFieldTypeRow& row : phototiff::tiff_field_types()) {
    // The counter rises with each row, so the rows must run 1, 2, 3 and on without a gap or
    // repeat. Ending at 13 proves there are twelve of them.
    EXPECT_EQ(row.type, expected_type++);
    EXPECT_EQ(phototiff::tiff_type_size(row.type), row.size) << row.name;
  }
  EXPECT_EQ(expected_type, 13);
  // The numbers on either side of the catalogue have size 0, which marks an unknown type.
  EXPECT_EQ(phototiff::tiff_type_size(0), 0u);
  EXPECT_EQ(phototiff::tiff_type_size(13), 0u);
}

TEST(TiffSlurp, reads_whole_files_and_refuses_what_is_not_one) {
  korvi::testing::TempDir dir;
  const Bytes bytes = {1, 2, 3, 4, 5};
  fixtures::write(dir / "a.tif", bytes);
  Bytes out;
  std::string error;
  ASSERT_TRUE(fixtures::slurp((dir / "a.tif").string(), out, &error));
  EXPECT_EQ(out, bytes);
  fixtures::write(dir / "empty.tif", {});
  // An empty file is a success, not an error, and the five bytes left in out by the read before
  // must be gone.
  EXPECT_TRUE(fixtures::slurp((dir / "empty.tif").string(), out, &error));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(fixtures::slurp((dir / "missing.tif").string(), out, &error));
  EXPECT_EQ(error, "cannot open '" + (dir / "missing.tif").string() + "'");
  // A directory must fail as well, but its sentence is left open here, unlike that of the missing
  // file.
  EXPECT_FALSE(fixtures::slurp(dir.path().string(), out, &error));
}

}  // namespace
