// Files as other programs write them with their everyday settings, opened
// from disk and from memory and compared with a reference program's decoding.

#include <gtest/gtest.h>

#include <cstdlib>

#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/fixtures.h"
#include "raster-formats/tests/real_files.h"

namespace {

using fixtures::RealFile;
using fixtures::ReferenceImage;
using photodoc::DivuzDocument;
using photodoc::Mode;
using photodoc::PixelLayer;

// Colour channels of the reference: alpha is the last of 2 or 4, except for CMYK.
int colour_channels(const ReferenceImage& ref, Mode mode) {
  if (mode == Mode::CMYK) return 4;
  return ref.channels == 2 || ref.channels == 4 ? ref.channels - 1 : ref.channels;
}

// The document's sample at the reference's scale: colour channel `c`
// (indexed colours through the table, CMYK as ink), or alpha for c == -1.
int document_sample(DivuzDocument& doc, int x, int y, int c, bool deep) {
  PixelLayer* layer = doc.active_pixel_layer();
  if (c < 0) {
    if (deep && layer->deep_alpha) return layer->deep_alpha->row(y)[x];
    const int a = layer->alpha ? layer->alpha->row(y)[x] : 255;
    return deep ? a * 257 : a;
  }
  if (deep) return layer->deep_planes[static_cast<std::size_t>(c)].row(y)[x];
  if (doc.mode == Mode::Indexed) {
    const std::uint8_t i = layer->planes[0].row(y)[x];
    return c == 0 ? doc.color_table.r[i] : c == 1 ? doc.color_table.g[i] : doc.color_table.b[i];
  }
  const int v = layer->planes[static_cast<std::size_t>(c)].row(y)[x];
  return doc.mode == Mode::CMYK ? 255 - v : v;
}

// The largest difference between document and reference, at the scale
// compared: 16 bits when both are deep, else 8. Colour is not compared
// where the reference is fully clear, nor for files compared by alpha alone.
void expect_matches_reference(DivuzDocument& doc, const ReferenceImage& ref, const RealFile& file,
                              const std::string& label) {
  ASSERT_EQ(doc.width, ref.width) << label;
  ASSERT_EQ(doc.height, ref.height) << label;
  PixelLayer* layer = doc.active_pixel_layer();
  ASSERT_NE(layer, nullptr) << label;
  const int colours = colour_channels(ref, doc.mode);
  const bool has_alpha = doc.mode != Mode::CMYK && colours < ref.channels;
  const bool deep = doc.depth == 16 && ref.maxval == 65535;
  if (deep) {
    ASSERT_TRUE(layer->has_deep_planes()) << label;
  }
  ASSERT_EQ(doc.mode == Mode::Indexed ? 3 : static_cast<int>(layer->planes.size()), colours) << label;
  const auto reference = [&](int x, int y, int c) {
    const int v = ref.at(x, y, c);
    return ref.maxval == 65535 && !deep ? (v + 128) / 257 : v;
  };
  int worst = 0, worst_x = 0, worst_y = 0, worst_c = 0;
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const bool clear = has_alpha && ref.at(x, y, colours) == 0;
      for (int c = clear || file.alpha_only ? colours : 0; c < colours + (has_alpha ? 1 : 0); ++c) {
        const int got = document_sample(doc, x, y, c == colours ? -1 : c, deep);
        const int difference = std::abs(got - reference(x, y, c));
        if (difference > worst) {
          worst = difference;
          worst_x = x, worst_y = y, worst_c = c;
        }
      }
    }
  }
  EXPECT_LE(worst, 1) << label << ": channel " << worst_c << " at (" << worst_x << ", " << worst_y << ") is "
                      << document_sample(doc, worst_x, worst_y, worst_c == colours ? -1 : worst_c, deep)
                      << ", the reference " << reference(worst_x, worst_y, worst_c);
}

class RealFileTest : public testing::TestWithParam<RealFile> {};

TEST_P(RealFileTest, opens_from_disk_and_memory_as_the_reference_decodes_it) {
  const RealFile& file = GetParam();
  std::string why;
  const std::filesystem::path path = fixtures::real_file_path(file, &why);
  if (path.empty()) GTEST_SKIP() << why;
  ReferenceImage ref;
  if (!fixtures::reference_image(file, &ref, &why)) GTEST_SKIP() << why;

  std::string error;
  std::unique_ptr<DivuzDocument> doc = photodoc::open_file(path.string(), &error);
  ASSERT_TRUE(doc) << file.name << ": " << error;
  std::string reason;
  EXPECT_TRUE(doc->validate(&reason)) << reason;
  expect_matches_reference(*doc, ref, file, std::string(file.name) + " from disk");

  const fixtures::Bytes bytes = fixtures::read(path);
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
  if (path.empty()) GTEST_SKIP() << why;
  const fixtures::Bytes bytes = fixtures::read(path);
  for (const double keep : {0.5, 0.8}) {
    const std::size_t n = static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep);
    std::string error;
    std::unique_ptr<DivuzDocument> doc = photodoc::open_image_forward(bytes.data(), n, file.name, &error);
    EXPECT_FALSE(doc) << file.name << " cut to " << n << " bytes opened";
    EXPECT_NE(error.find("cut short"), std::string::npos) << file.name << " cut to " << n << " bytes: " << error;
  }
}

TEST(RealFiles, a_16_bit_png_with_profile_and_alpha_keeps_all_three) {
  const RealFile& file = fixtures::real_file("im_16bit_icc_alpha.png");
  std::string why;
  const std::filesystem::path path = fixtures::real_file_path(file, &why);
  if (path.empty()) GTEST_SKIP() << why;
  std::string error;
  std::unique_ptr<DivuzDocument> doc = photodoc::open_file(path.string(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->depth, 16);
  ASSERT_TRUE(doc->active_pixel_layer()->deep_alpha.has_value());
  EXPECT_EQ(doc->icc_profile, fixtures::read(path.parent_path() / "srgb.icc"));
}

INSTANTIATE_TEST_SUITE_P(Corpus, RealFileTest, testing::ValuesIn(fixtures::real_files()),
                         [](const testing::TestParamInfo<RealFile>& info) {
                           std::string label = info.param.name;
                           for (char& ch : label) {
                             if (ch == '.') ch = '_';
                           }
                           return label;
                         });

}  // namespace
