// Files as other programs write them with their everyday settings, opened
// from disk and from memory and compared with a reference program's decoding.

#include <gtest/gtest.h>

#include <cstdlib>

#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/fixtures.h"
#include "raster-formats/tests/real_files.h"
#include "raster-formats/tests/reference_compare.h"

namespace {

using fixtures::RealFile;
using fixtures::ReferenceImage;
using photodoc::DivuzDocument;
using photodoc::Mode;
using photodoc::PixelLayer;
using fixtures::expect_matches_reference;

// Adds nothing of its own; it ties the file entries to both parameterised tests below, so each
// file runs through each of them.
class RealFileTest : public testing::TestWithParam<RealFile> {};

TEST_P(RealFileTest, opens_from_disk_and_memory_as_the_reference_decodes_it) {
  const RealFile& file = GetParam();
  std::string why;
  const std::filesystem::path path = fixtures::real_file_path(file, &why);
  if (path.empty()) {
    // A missing file is excused only when the programs that write it are not installed. If they
    // are, making it went wrong, and a skip would hide that.
    if (!fixtures::real_file_peers_installed(file)) GTEST_SKIP() << why;
    FAIL() << why;
  }
  ReferenceImage ref;
  // The reference decoding follows the same rule as the file: skip without the programs, fail with
  // them.
  if (!fixtures::reference_image(file, &ref, &why)) {
    if (!fixtures::real_file_peers_installed(file)) GTEST_SKIP() << why;
    FAIL() << why;
  }

  std::string error;
  std::unique_ptr<DivuzDocument> doc = photodoc::open_file(path.string(), &error);
  ASSERT_TRUE(doc) << file.name << ": " << error;
  std::string reason;
  EXPECT_TRUE(doc->validate(&reason)) << reason;
  expect_matches_reference(*doc, ref, file, std::string(file.name) + " from disk");

  const fixtures::Bytes bytes = fixtures::read(path);
  // The same bytes now come without a path, so only the passed name can hint at the format. The
  // new document replaces the one from disk, which was compared above.
  doc = photodoc::open_image_forward(bytes.data(), bytes.size(), file.name, &error);
  ASSERT_TRUE(doc) << file.name << ": " << error;
  expect_matches_reference(*doc, ref, file, std::string(file.name) + " from memory");
}

// Cut anywhere inside the pixel data, every file is refused with a sentence
// that says so; no copy opens as another picture or crashes.
TEST_P(RealFileTest, a_copy_cut_short_is_refused_as_cut_short) {
  const RealFile& file = GetParam();
  std::string why;
  const std::filesystem::path path = fixtures::real_file_path(file, &why);
  if (path.empty()) {
    if (!fixtures::real_file_peers_installed(file)) GTEST_SKIP() << why;
    FAIL() << why;
  }
  const fixtures::Bytes bytes = fixtures::read(path);
  // Two cuts, one halfway and one near the end, where much of the picture could already have been
  // decoded.
  for (const double keep : {0.5, 0.8}) {
    // The product is cut down to whole bytes: a file of 1001 bytes is tried at 500 and at 800.
    const std::size_t n = static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep);
    std::string error;
    std::unique_ptr<DivuzDocument> doc = photodoc::open_image_forward(bytes.data(), n, file.name, &error);
    EXPECT_FALSE(doc) << file.name << " cut to " << n << " bytes opened";
    // The own Targa reader words it as "truncated".
    const bool says_so = error.find("cut short") != std::string::npos || error.find("truncated") != std::string::npos;
    // Being refused is not enough: a general error such as an unknown format fails here, because
    // the user must learn that the file is incomplete.
    EXPECT_TRUE(says_so) << file.name << " cut to " << n << " bytes: " << error;
  }
}

TEST(RealFiles, a_16_bit_png_with_profile_and_alpha_keeps_all_three) {
  // The entry is looked up by name in the same list the parameterised tests use, so renaming it
  // there breaks this test.
  const RealFile& file = fixtures::real_file("im_16bit_icc_alpha.png");
  std::string why;
  const std::filesystem::path path = fixtures::real_file_path(file, &why);
  if (path.empty()) {
    if (!fixtures::real_file_peers_installed(file)) GTEST_SKIP() << why;
    FAIL() << why;
  }
  std::string error;
  std::unique_ptr<DivuzDocument> doc = photodoc::open_file(path.string(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->depth, 16);
  // 16-bit alpha has an optional store of its own on the layer. If it is empty, the alpha was lost
  // or kept only at 8 bits, even though the depth above reads 16.
  ASSERT_TRUE(doc->active_pixel_layer()->deep_alpha.has_value());
  // The profile must come through byte for byte; the original lies next to the picture in the same
  // folder.
  EXPECT_EQ(doc->icc_profile, fixtures::read(path.parent_path() / "srgb.icc"));
}

// The list supplies both the cases and their labels, so a file added to it is opened, compared and
// cut short without further code here.
INSTANTIATE_TEST_SUITE_P(Corpus, RealFileTest, testing::ValuesIn(fixtures::real_files()),
                         [](const testing::TestParamInfo<RealFile>& info) { return fixtures::test_label(info.param); });

}  // namespace
