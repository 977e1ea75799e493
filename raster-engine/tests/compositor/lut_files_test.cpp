/*
 * Feeds small LUT texts, built in memory, to the .cube and .3dl parsers and checks the record they
 * fill or the exact sentence they report. Two generators write the data lines and put the line
 * index in the third value, so a test can tell which file line ended up at which lattice point.
 * Some tests go through parse_lut_file, which picks a parser by extension, and others call one
 * format's parser directly. No files are touched and no state passes between tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "raster-engine/compositor/lut3d.h"

namespace photodoc {
namespace {

bool read_cube(const std::string& text, Lut3D* lut, std::string* err) {
  return parse_lut_file(text.data(), text.size(), "cube", lut, err);
}

// Writes n³ lines, less `skip` and plus `extra`, so one helper makes complete, short and overlong
// bodies. For n = 2 the third values run from 0 to 7.
std::string cube_data(int n, int skip = 0, int extra = 0) {
  std::string s;
  const int count = n * n * n - skip + extra;
  for (int i = 0; i < count; ++i) s += "0.5 0.25 " + std::to_string(i) + "\n";
  return s;
}

TEST(LutFiles, cube_of_size_two_reads_in_file_order_with_unit_domain) {
  Lut3D lut;
  std::string err = "untouched";
  ASSERT_TRUE(read_cube("# comment\r\nTITLE \"Warm\"\r\n\r\nLUT_3D_SIZE 2\n" + cube_data(2), &lut,
                        &err));
  // Success leaves the caller's error text alone, so callers have to test the return value and not
  // the string.
  EXPECT_EQ(err, "untouched");
  EXPECT_EQ(lut.size, 2u);
  EXPECT_EQ(lut.title, "Warm");
  EXPECT_EQ(lut.domain_min[0], 0.0f);
  EXPECT_EQ(lut.domain_max[2], 1.0f);
  ASSERT_EQ(lut.data.size(), 24u);
  // Entry 5, third channel: element 17 holds 5, the index of its own file line, so .cube entries
  // are stored without reordering.
  EXPECT_EQ(lut.data[3 * 5 + 2], 5.0f);
  EXPECT_TRUE(lut_is_usable(lut));
}

TEST(LutFiles, cube_failures_give_their_sentences) {
  struct Case {
    std::string text;
    const char* message;
  };
  // Keywords are case-sensitive: a lower-case size line is passed over, so the next numbers count
  // as data before the size. A trailing comment spoils a data line, and one empty axis (blue, 0.5
  // to 0.5) is enough to refuse the domain.
  const Case cases[] = {
      {"", "The .cube file has no LUT_3D_SIZE line."},
      {"LUT_3D_SIZE 1\n", "LUT_3D_SIZE out of range (2…128 lattice points are supported)."},
      {"LUT_3D_SIZE 129\n", "LUT_3D_SIZE out of range (2…128 lattice points are supported)."},
      {"LUT_3D_SIZE 2 2\n", "Invalid LUT_3D_SIZE line in the .cube file."},
      {"lut_3d_size 2\n" + cube_data(2), "The .cube file has data before its LUT_3D_SIZE line."},
      {"lut_3d_size 2\n", "The .cube file has no LUT_3D_SIZE line."},
      {"LUT_1D_SIZE 4\n", "This .cube file holds a 1D LUT; Color Lookup needs a 3D LUT (LUT_3D_SIZE)."},
      {"0 0 0\nLUT_3D_SIZE 2\n", "The .cube file has data before its LUT_3D_SIZE line."},
      {"LUT_3D_SIZE 2\n0 0 0 # note\n", "Malformed data line in the .cube file (expected three numbers)."},
      {"LUT_3D_SIZE 2\n0 0 0 0\n", "Malformed data line in the .cube file (expected three numbers)."},
      {"LUT_3D_SIZE 2\n" + cube_data(2, 0, 1), "The .cube file has more data lines than LUT_3D_SIZE³."},
      {"LUT_3D_SIZE 2\n" + cube_data(2, 1), "The .cube file ends before all LUT_3D_SIZE³ entries."},
      {"DOMAIN_MIN 0 0 0.5\nDOMAIN_MAX 1 1 0.5\nLUT_3D_SIZE 2\n" + cube_data(2),
       "The .cube file's domain is empty (DOMAIN_MAX must exceed DOMAIN_MIN)."},
      {"DOMAIN_MIN 0 0\n", "Invalid DOMAIN line in the .cube file."},
      {"LUT_1D_INPUT_RANGE 0\n", "Invalid LUT_3D_INPUT_RANGE line in the .cube file."},
  };
  for (const Case& c : cases) {
    Lut3D lut;
    std::string err;
    EXPECT_FALSE(read_cube(c.text, &lut, &err)) << c.text;
    EXPECT_EQ(err, c.message) << c.text;
  }
  Lut3D lut;
  std::string err;
  // A null buffer has its own sentence, whereas the empty string in the first case above gets as
  // far as the missing size line.
  EXPECT_FALSE(parse_cube_lut(nullptr, 0, &lut, &err));
  EXPECT_EQ(err, "The LUT file is empty.");
}

TEST(LutFiles, cube_keywords_shape_the_record) {
  Lut3D lut;
  ASSERT_TRUE(read_cube("LUT_3D_SIZE 2.9\nLUT_1D_INPUT_RANGE 0 2\nTITLE \"\nNAN NAN NAN\n" +
                            cube_data(2),
                        &lut, nullptr));
  // The size is cut to a whole number, 2.9 to 2. The NAN line is not counted as an entry, since
  // the eight lines after it still fill the lattice exactly.
  EXPECT_EQ(lut.size, 2u);
  EXPECT_EQ(lut.title, "\"");
  // A single input range of 0 to 2 applies to all three axes.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(lut.domain_min[c], 0.0f);
    EXPECT_EQ(lut.domain_max[c], 2.0f);
  }
  ASSERT_TRUE(read_cube("TITLE plain words\nLUT_3D_SIZE 33.9\n" + cube_data(33), &lut, nullptr));
  EXPECT_EQ(lut.size, 33u);
  EXPECT_EQ(lut.title, "plain words");
  // strtod syntax: hexadecimal and signed forms.
  ASSERT_TRUE(read_cube("LUT_3D_SIZE 0x2\n" + std::string(8, ' ') + "\n+0.5 -0x1p-1 1e0\n" +
                            cube_data(2, 1),
                        &lut, nullptr));
  // These come from the hand-written line, which together with the seven from cube_data(2, 1)
  // makes the eight entries; -0x1p-1 is -0.5.
  EXPECT_EQ(lut.data[0], 0.5f);
  EXPECT_EQ(lut.data[1], -0.5f);
}

TEST(LutFiles, upper_case_extension_reads_as_cube) {
  const std::string text = "LUT_3D_SIZE 2\n" + cube_data(2);
  Lut3D lut;
  EXPECT_TRUE(parse_lut_file(text.data(), text.size(), "3DL", &lut, nullptr));
}

std::string dl_body(int n, int largest) {
  std::string s;
  for (int i = 0; i < n * n * n; ++i) {
    s += std::to_string(i == 0 ? largest : i % 7) + " 0 " + std::to_string(i) + "\n";
  }
  return s;
}

TEST(LutFiles, three_dl_reorders_blue_fastest_into_red_fastest) {
  const std::string text = "Header words\n3DMESH\nMesh 4 12\n0 1023\n" + dl_body(2, 1023);
  Lut3D lut;
  ASSERT_TRUE(parse_lut_file(text.data(), text.size(), "3dl", &lut, nullptr));
  EXPECT_EQ(lut.size, 2u);
  // File line 1 (b = 1) lands at lattice point (0, 0, 1), element 12.
  EXPECT_FLOAT_EQ(lut.data[12 + 2], 1.0f / 1023.0f);
  EXPECT_FLOAT_EQ(lut.data[0], 1.0f);
}

TEST(LutFiles, three_dl_divisor_follows_the_largest_value) {
  // With 1 as the argument the file's maximum is really 7, from the last line's index, and the
  // divisor is 255. Going from 1023 to 1024 moves it from 1023 to 4095.
  const std::pair<int, float> cases[] = {{1, 1.0f / 255}, {1023, 1.0f / 1023}, {1024, 1.0f / 4095}};
  for (auto [largest, scale] : cases) {
    const std::string text = "0 1\n" + dl_body(2, largest);
    Lut3D lut;
    ASSERT_TRUE(parse_3dl_lut(text.data(), text.size(), &lut, nullptr));
    EXPECT_FLOAT_EQ(lut.data[0], static_cast<float>(largest) * scale) << largest;
  }
}

TEST(LutFiles, three_dl_failures_give_their_sentences) {
  struct Case {
    std::string text;
    const char* message;
  };
  // The number of mesh points fixes the entry count: three points call for 27 entries, so eight
  // are refused, and two points refuse a ninth. Cutting the first body line leaves "1 0 1" in
  // front, which is read as a mesh that falls.
  const Case cases[] = {
      {"", "The .3dl file has no input-mesh line."},
      {"0 1 1\n", "The .3dl input mesh is not ascending."},
      {"7\n", "Invalid input-mesh line in the .3dl file."},
      {"0 1\n1 2\n", "Malformed data line in the .3dl file (expected three numbers)."},
      {"0 1\n" + dl_body(2, 4) + "1 1 1\n", "The .3dl file does not hold mesh³ entries."},
      // No mesh line: the first ascending triple is taken as a mesh of 3.
      {dl_body(2, 4).substr(dl_body(2, 4).find('\n') + 1), "The .3dl input mesh is not ascending."},
      {"0 1 2\n" + dl_body(2, 4), "The .3dl file does not hold mesh³ entries."},
  };
  for (const Case& c : cases) {
    Lut3D lut;
    std::string err;
    EXPECT_FALSE(parse_3dl_lut(c.text.data(), c.text.size(), &lut, &err)) << c.text;
    EXPECT_EQ(err, c.message) << c.text;
  }
}

}  // namespace
}  // namespace photodoc
