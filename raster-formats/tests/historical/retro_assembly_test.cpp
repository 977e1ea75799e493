// The shared pieces of the historical one-layer formats: the document
// builder's layer rule and refusals, the writers' input check, the palette
// collector and the C symbol names.
#include "raster-formats/historical/retro_assembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "raster-engine/document/pixel_layer.h"

namespace {

using photodoc::Mode;
using photodoc::Plane8;

const photodoc::PixelLayer& only_layer(const photodoc::DivuzDocument& doc) {
  // A non-fatal check is used because gtest's ASSERT macros return without a value and so cannot
  // stand in a function that returns one. Callers assert the document itself first.
  const photodoc::Layer* layer = doc.layers.find(doc.active_layer);
  EXPECT_NE(layer, nullptr);
  return static_cast<const photodoc::PixelLayer&>(*layer);
}

std::vector<Plane8> planes_of(int count, int rows, int cols, std::uint8_t fill = 7) {
  std::vector<Plane8> planes;
  // Rows come before columns in `allocate`, the reverse of the usual width and height. The fill of
  // 7 lets a test recognise samples that were carried over.
  for (int i = 0; i < count; ++i) planes.push_back(Plane8::allocate(rows, cols, fill));
  return planes;
}

TEST(DecodedDocument, opaque_alpha_gives_a_background_and_one_translucent_byte_keeps_it) {
  for (const std::uint8_t corner : {std::uint8_t{255}, std::uint8_t{254}}) {
    std::vector<Plane8> planes = planes_of(1, 3, 4);
    Plane8 alpha = Plane8::allocate(3, 4, 255);
    // The changed sample is the very last one, so a scan for transparency that stopped early, or
    // mixed up the 3 rows and 4 columns, would miss it. 254 is the smallest step away from opaque.
    alpha.row(2)[3] = corner;
    std::string error;
    auto doc = photodoc::make_decoded_document(Mode::Grayscale, planes, &alpha, nullptr, "PCX", &error, 150);
    ASSERT_TRUE(doc) << error;
    const photodoc::PixelLayer& layer = only_layer(*doc);
    EXPECT_EQ(layer.name, corner == 255 ? "Background" : "Layer 0");
    EXPECT_EQ(layer.background, corner == 255);
    EXPECT_EQ(layer.alpha.has_value(), corner != 255);
    EXPECT_EQ(doc->width, 4);
    EXPECT_EQ(doc->height, 3);
    EXPECT_EQ(doc->dpi, 150);
    EXPECT_EQ(layer.planes[0].row(1)[1], 7);
  }
}

TEST(DecodedDocument, refusals_carry_the_format_name) {
  struct Case {
    Mode mode;
    int planes;
    bool mismatched;
    const char* sentence;
  };
  // Multichannel is refused even with a single plane, and RGB needs exactly three. The geometry
  // case has the right count but makes the third plane 2×3 beside two of 2×2, so it gets past the
  // count check first.
  const Case cases[] = {
      {Mode::Multichannel, 1, false, "PCX: internal plane count mismatch"},
      {Mode::RGB, 2, false, "PCX: internal plane count mismatch"},
      {Mode::RGB, 3, true, "PCX: internal plane geometry mismatch"},
  };
  for (const Case& c : cases) {
    std::vector<Plane8> planes = planes_of(c.planes, 2, 2);
    if (c.mismatched) planes[2] = Plane8::allocate(2, 3, 0);
    std::string error;
    EXPECT_FALSE(photodoc::make_decoded_document(c.mode, planes, nullptr, nullptr, "PCX", &error, 72));
    EXPECT_EQ(error, c.sentence);
  }
  std::vector<Plane8> planes = planes_of(1, 2, 2);
  // The colour plane is 2×2 and the alpha 3×2, so the planes themselves are in order and the alpha
  // alone is at fault.
  Plane8 alpha = Plane8::allocate(3, 2, 0);
  std::string error;
  EXPECT_FALSE(photodoc::make_decoded_document(Mode::Bitmap, planes, &alpha, nullptr, "XBM", &error, 72));
  EXPECT_EQ(error, "XBM: internal alpha geometry mismatch");
}

TEST(DecodedDocument, resolution_outside_range_gives_72_and_indexed_without_table_is_identity) {
  // 30000 is still accepted and 30001 is not. NaN compares false with every number, so a range
  // check must be written so that a failed comparison leads to 72.
  const double cases[][2] = {{0.5, 72}, {30001, 72}, {std::numeric_limits<double>::quiet_NaN(), 72}, {30000, 30000}};
  for (const auto& c : cases) {
    std::vector<Plane8> planes = planes_of(1, 1, 1);
    // Passing no error string is allowed. With no colour table given, entry i becomes the grey i,
    // i, i.
    auto doc = photodoc::make_decoded_document(Mode::Indexed, planes, nullptr, nullptr, "PCX", nullptr, c[0]);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->dpi, c[1]);
    EXPECT_EQ(doc->color_table.r[200], 200);
    EXPECT_EQ(doc->color_table.b[3], 3);
  }
}

// A straight RGBA image of the given pixels on one row.
struct Strip {
  // `image` points into `bytes`, so the vector must not grow after construction, and a copied
  // Strip would still point at the pixels of its source.
  std::vector<std::uint8_t> bytes;
  photodoc::RetroImage image;
  explicit Strip(std::vector<std::uint8_t> rgba, std::int32_t kind = 0) : bytes(std::move(rgba)) {
    // The parameter has been moved from by now, so the pointer and sizes are taken from the
    // member.
    image.pixels = bytes.data();
    image.width = static_cast<std::int32_t>(bytes.size() / 4);
    image.height = 1;
    image.stride = static_cast<std::int64_t>(bytes.size());
    image.kind = kind;
  }
};

std::vector<std::uint8_t> distinct_colours(int count) {
  std::vector<std::uint8_t> rgba;
  // Red and green together hold the low 16 bits of `i`, so colours stay distinct up to a count of
  // 65536.
  for (int i = 0; i < count; ++i) rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 9, 255});
  return rgba;
}

TEST(CollectPalette, counts_past_the_limit_and_fills_only_within_it) {
  Strip many(distinct_colours(300));
  // The list starts with old entries to show that it is cleared when the limit is passed. The
  // count still runs on to the true 300 and does not stop at 257.
  std::vector<std::uint32_t> entries{1, 2};
  EXPECT_EQ(photodoc::collect_palette(many.image, 256, &entries, false), 300);
  EXPECT_TRUE(entries.empty());
  Strip exact(distinct_colours(256));
  EXPECT_EQ(photodoc::collect_palette(exact.image, 256, &entries, false), 256);
  ASSERT_EQ(entries.size(), 256u);
  // Red is in the lowest byte, green above it and blue in the third, so colour 0 with blue 9 is 9
  // << 16. Exactly 256 colours are still within the limit.
  EXPECT_EQ(entries[0], 9u << 16);
  EXPECT_EQ(entries[255], 255u | 9u << 16);
}

TEST(CollectPalette, transparency_is_a_marker_entry_or_white_and_translucency_composites) {
  // Two pixels are fully transparent with different hidden colours and must share one entry. Red
  // at alpha 128 over white keeps red 255 and gives 255 * 127 / 255 = 127 for green and blue.
  // Entries come in order of first appearance. The marker 0x01000000 uses a bit above the three
  // colour bytes, so no real colour can equal it.
  Strip strip({0, 0, 0, 0, 255, 0, 0, 128, 1, 2, 3, 0});
  std::vector<std::uint32_t> entries;
  EXPECT_EQ(photodoc::collect_palette(strip.image, 256, &entries, true), 2);
  EXPECT_EQ(entries, (std::vector<std::uint32_t>{0x01000000u, 255u | 127u << 8 | 127u << 16}));
  EXPECT_EQ(photodoc::collect_palette(strip.image, 256, &entries, false), 2);
  EXPECT_EQ(entries, (std::vector<std::uint32_t>{0xFFFFFFu, 255u | 127u << 8 | 127u << 16}));
}

TEST(CheckRetroImage, refusals_in_order) {
  // Sixteen bytes stand behind cases that claim up to 30720×32767 pixels, so the check may look at
  // the pointer and the numbers but must not read a pixel.
  std::vector<std::uint8_t> px(16, 0);
  struct Case {
    const std::uint8_t* pixels;
    std::int32_t width, height;
    std::int64_t stride;
    const char* sentence;  // null: passes
  };
  const Case cases[] = {
      {nullptr, 0, 0, 0, "PCX: no pixels to write."},
      {px.data(), 0, 1, 0, "PCX: the image is empty."},
      {px.data(), 40000, 100, 160000, "PCX: 40000×100 is larger than this app can reopen (30720×32767)."},
      {px.data(), 30721, 1, 30721 * 4, "PCX: 30721×1 is larger than this app can reopen (30720×32767)."},
      {px.data(), 30720, 32767, 30720 * 4 - 1, "PCX: the row stride is shorter than a row of pixels."},
      {px.data(), 30720, 32767, -1 , nullptr},
      {px.data(), 30720, 32767, 30720 * 4, nullptr},
  };
  for (const Case& c : cases) {
    photodoc::RetroImage image;
    image.pixels = c.pixels;
    image.width = c.width;
    image.height = c.height;
    image.stride = c.stride;
    // The preset text shows that a passing check leaves the caller's string alone.
    std::string error = "untouched";
    EXPECT_EQ(photodoc::check_retro_image(image, "PCX", error), c.sentence == nullptr) << c.width;
    EXPECT_EQ(error, c.sentence ? c.sentence : "untouched");
  }
}

TEST(RetroSymbolName, names_from_file_names) {
  // Directories and the last extension are dropped, a leading dot does not start an extension, and
  // a leading digit gets an underscore in front. Other characters are replaced byte by byte, so an
  // accented letter of two UTF-8 bytes becomes two underscores. If nothing remains the name is
  // `image`.
  const std::pair<const char*, const char*> cases[] = {
      {"7.xbm", "_7"},          {"divuz.final.xbm", "divuz_final"}, {".hidden", "_hidden"},
      {"a/b/", "image"},        {"", "image"},                      {"résumé.xpm", "r__sum__"},
      {"/tmp/my file-1.xbm", "my_file_1"}, {"2024 scan.xpm", "_2024_scan"},
  };
  for (const auto& [file, symbol] : cases) EXPECT_EQ(photodoc::retro_symbol_name(file), symbol) << file;
}

}  // namespace
