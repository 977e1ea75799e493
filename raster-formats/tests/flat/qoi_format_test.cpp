// QOI files: the writer's chunk choices byte for byte, the reader's
// refusals, and both against the reference tool (Debian's qoiconv), whose
// files must open here and whose bytes ours must equal.
#include "raster-formats/flat/qoi_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/real_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes header(std::uint32_t w, std::uint32_t h, std::uint8_t channels = 4, std::uint8_t space = 0) {
  Bytes b = {'q', 'o', 'i', 'f'};
  for (std::uint32_t v : {w, h}) {
    for (int k = 3; k >= 0; --k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  }
  b.push_back(channels);
  b.push_back(space);
  return b;
}

Bytes with_end(Bytes b) {
  b.insert(b.end(), {0, 0, 0, 0, 0, 0, 0, 1});
  return b;
}

Bytes encode(const Bytes& rgba, int w, int h, std::uint8_t alpha) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(photodoc::write_qoi(rgba.data(), w, h, static_cast<std::uint64_t>(w) * 4, {alpha, 0}, out, error))
      << error;
  return out;
}

// The chunk bytes between the header and the end marker.
Bytes chunks(const Bytes& file) { return Bytes(file.begin() + 14, file.end() - 8); }

TEST(QoiWriter, chunk_choices_follow_the_reference_encoder) {
  struct Case {
    const char* name;
    Bytes rgba;
    int width;
    std::uint8_t alpha;
    Bytes expected;
  };
  Bytes run63, run62;
  for (int i = 0; i < 64; ++i) run63.insert(run63.end(), {100, 9, 200, 255});
  for (int i = 0; i < 63; ++i) run62.insert(run62.end(), {100, 9, 200, 255});
  const Case cases[] = {
      {"one rgb pixel", {10, 20, 30, 255}, 1, 0, {0xFE, 10, 20, 30}},
      {"clear black is index 0", {0, 0, 0, 0}, 1, 1, {0x00}},
      {"opaque black starts a run", {0, 0, 0, 255, 0, 0, 0, 255}, 2, 1, {0xC1}},
      {"alpha ignored without the alpha option", {10, 20, 30, 7}, 1, 0, {0xFE, 10, 20, 30}},
      {"alpha change is an RGBA chunk", {10, 20, 30, 7}, 1, 1, {0xFF, 10, 20, 30, 7}},
      {"small steps are a DIFF", {1, 255, 0, 255}, 1, 0, {0x40 | 3 << 4 | 1 << 2 | 2}},
      {"luma steps", {25, 30, 27, 255}, 1, 0, {0x80 | 62, (-5 + 8) << 4 | (-3 + 8)}},
      {"62 copies are one byte", run62, 63, 0, {0xFE, 100, 9, 200, 0xFD}},
      {"63 copies", run63, 64, 0, {0xFE, 100, 9, 200, 0xFD, 0xC0}},
      {"a seen pixel is an INDEX", {5, 50, 200, 255, 0, 0, 0, 255, 5, 50, 200, 255}, 3, 0,
       {0xFE, 5, 50, 200, 0xFE, 0, 0, 0, static_cast<std::uint8_t>((5 * 3 + 50 * 5 + 200 * 7 + 255 * 11) % 64)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = encode(c.rgba, c.width, 1, c.alpha);
    ASSERT_GE(file.size(), 22u);
    EXPECT_EQ(file[12], 3 + c.alpha);
    EXPECT_EQ(chunks(file), c.expected);
  }
  const Bytes one = encode({10, 20, 30, 255}, 1, 1, 0);
  EXPECT_EQ(one, with_end(Bytes{'q', 'o', 'i', 'f', 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0xFE, 10, 20, 30}));
}

TEST(QoiWriter, refusals_name_sizes_and_limits) {
  const Bytes px(8 * 30721, 0);
  Bytes out;
  std::string error;
  EXPECT_FALSE(photodoc::write_qoi(nullptr, 1, 1, 4, {}, out, error));
  EXPECT_EQ(error, "QOI: no pixels to encode.");
  EXPECT_FALSE(photodoc::write_qoi(px.data(), 0, 3, 4, {}, out, error));
  EXPECT_EQ(error, "QOI: the image is empty (0\u00d73).");
  EXPECT_FALSE(photodoc::write_qoi(px.data(), 30721, 1, 4 * 30721, {}, out, error));
  EXPECT_EQ(error,
            "QOI: the image is too large (30721\u00d71; this writer's limit is 30720\u00d732767, which is what the "
            "reader accepts).");
  EXPECT_FALSE(photodoc::write_qoi(px.data(), 4, 1, 15, {}, out, error));
  EXPECT_EQ(error, "QOI: the row stride (15) is shorter than a row of 4 RGBA pixels.");
  EXPECT_TRUE(out.empty());
}

TEST(QoiReader, refusals_end_in_a_sentence) {
  struct Case {
    const char* name;
    Bytes file;
    const char* sentence;
  };
  const Case cases[] = {
      {"too short", {'q', 'o', 'i'}, "not a QOI file"},
      {"header only", header(1, 1), "QOI: stream truncated"},
      {"five channels", with_end(header(1, 1, 5)), "QOI: malformed header"},
      {"colour space 2", with_end(header(1, 1, 4, 2)), "QOI: malformed header"},
      {"zero width", with_end(header(0, 1)), "QOI: malformed header"},
      {"too wide", with_end(header(30721, 1)), "QOI: image size out of range"},
      {"too high", with_end(header(1, 32768)), "QOI: image size out of range"},
      {"claims more than its bytes can hold", with_end(header(30720, 32767)), "QOI: stream truncated"},
      {"cut RGBA chunk", [] { Bytes b = header(2, 1); b.insert(b.end(), {0xFF, 1, 2}); return b; }(),
       "QOI: stream truncated"},
      {"cut LUMA chunk", [] { Bytes b = header(1, 1); b.push_back(0x80); return b; }(), "QOI: stream truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(photodoc::decode_qoi(c.file.data(), c.file.size(), &error), nullptr);
    EXPECT_EQ(error, c.sentence);
  }
  EXPECT_TRUE(photodoc::is_qoi(header(1, 1).data(), 14));
  EXPECT_FALSE(photodoc::is_qoi(header(1, 1, 5).data(), 14));
  EXPECT_FALSE(photodoc::is_qoi(header(1, 1, 4, 2).data(), 14));
}

TEST(QoiReader, layers_follow_alpha_and_streams_need_no_end_marker) {
  // An index chunk naming a slot never written gives clear black.
  Bytes unwritten = header(2, 1, 3);
  unwritten.insert(unwritten.end(), {0xFE, 1, 2, 3, 0x05});
  std::string error;
  auto doc = photodoc::decode_qoi(unwritten.data(), unwritten.size(), &error);
  ASSERT_NE(doc, nullptr) << error;
  photodoc::PixelLayer* layer = doc->active_pixel_layer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->name, "Layer 0");
  ASSERT_TRUE(layer->alpha);
  EXPECT_EQ(layer->alpha->row(0)[1], 0);
  EXPECT_EQ(layer->planes[2].row(0)[0], 3);

  Bytes rgba;
  for (int i = 0; i < 12; ++i) rgba.insert(rgba.end(), {std::uint8_t(i * 20), std::uint8_t(255 - i), 7, 255});
  Bytes file = encode(rgba, 4, 3, 1);
  file.insert(file.end(), {1, 2, 3});  // bytes after the end marker are ignored
  doc = photodoc::decode_qoi(file.data(), file.size(), &error);
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(doc->mode, photodoc::Mode::RGB);
  layer = doc->active_pixel_layer();
  EXPECT_EQ(layer->name, "Background");
  EXPECT_FALSE(layer->alpha);
  EXPECT_EQ(layer->planes[0].row(2)[3], 220);
  // Every cut of a file refuses cleanly, never reading past its end.
  for (std::size_t n = 0; n + 8 < file.size() - 3; ++n) {
    EXPECT_EQ(photodoc::decode_qoi(file.data(), n, &error), nullptr) << n;
  }
}

TEST(QoiFiles, our_bytes_equal_qoiconv_and_its_files_open) {
  if (!korvi::testing::program_on_path("qoiconv") || !korvi::testing::program_on_path("convert")) {
    GTEST_SKIP() << "qoiconv or ImageMagick's convert is not installed";
  }
  korvi::testing::TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> make;
    std::uint8_t alpha;
  };
  const Case cases[] = {
      {"rgb", {"-seed", "3", "-size", "61x47", "plasma:fractal", "-depth", "8", "PNG24:"}, 0},
      {"rgba", {"-size", "61x47", "gradient:#FF800010-#0040FFF0", "-depth", "8", "PNG32:"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = dir / (std::string(c.name) + ".png");
    const auto pam = dir / (std::string(c.name) + ".pam");
    const auto theirs = dir / (std::string(c.name) + ".qoi");
    std::vector<std::string> argv = {"convert"};
    argv.insert(argv.end(), c.make.begin(), c.make.end() - 1);
    argv.push_back(c.make.back() + png.string());
    std::string why;
    ASSERT_TRUE(korvi::testing::run_program(argv, {}, &why)) << why;
    ASSERT_TRUE(korvi::testing::run_program({"convert", png.string(), pam.string()}, {}, &why)) << why;
    ASSERT_TRUE(korvi::testing::run_program({"qoiconv", png.string(), theirs.string()}, {}, &why)) << why;
    fixtures::ReferenceImage image;
    ASSERT_TRUE(fixtures::read_pam(pam, &image));
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    Bytes rgba(count * 4, 255);
    for (std::size_t i = 0; i < count; ++i) {
      for (int k = 0; k < image.channels; ++k) rgba[i * 4 + k] = static_cast<std::uint8_t>(image.samples[i * image.channels + k]);
    }
    Bytes expected;
    ASSERT_TRUE(platform::read_file(theirs, &expected));
    EXPECT_EQ(encode(rgba, image.width, image.height, c.alpha), expected);
    std::string error;
    auto doc = photodoc::open_file(theirs.string(), &error);
    ASSERT_NE(doc, nullptr) << error;
    photodoc::PixelLayer* layer = doc->active_pixel_layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(static_cast<bool>(layer->alpha), c.alpha == 1);
    for (std::size_t i = 0; i < count; ++i) {
      const int y = static_cast<int>(i / image.width), x = static_cast<int>(i % image.width);
      for (int k = 0; k < 3; ++k) ASSERT_EQ(layer->planes[k].row(y)[x], rgba[i * 4 + k]) << i;
      if (layer->alpha) ASSERT_EQ(layer->alpha->row(y)[x], rgba[i * 4 + 3]) << i;
    }
  }
}

}  // namespace
