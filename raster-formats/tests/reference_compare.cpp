/*
 * Checks an opened document's active layer against another program's decoding, sample by sample.
 * Size, layer and channel count are asserted first, since the loop indexes both sides with the
 * same coordinates. Both sides are then brought to one scale, 16 bits if both are deep and 8
 * otherwise, and only the largest difference is kept, so a bad picture gives one failure message
 * instead of thousands.
 */
#include "raster-formats/tests/reference_compare.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fixtures {

namespace {

using photodoc::DivuzDocument;
using photodoc::Mode;
using photodoc::PixelLayer;

// Colour channels of the reference: alpha is the last of 2 or 4, except for CMYK.
int colour_channels(const ReferenceImage& ref, Mode mode) {
  // Four CMYK channels are all ink, so the rule below must not take the fourth for alpha.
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
    // A layer without an alpha plane counts as opaque; 255 * 257 = 65535 keeps full opacity exact
    // at 16 bits.
    return deep ? a * 257 : a;
  }
  if (deep) {
    const int v = layer->deep_planes[static_cast<std::size_t>(c)].row(y)[x];
    // The planes hold CMYK inverted, so a stored 65535 is no ink and gives 0 here.
    return doc.mode == Mode::CMYK ? 65535 - v : v;
  }
  if (doc.mode == Mode::Indexed) {
    const std::uint8_t i = layer->planes[0].row(y)[x];
    return c == 0 ? doc.color_table.r[i] : c == 1 ? doc.color_table.g[i] : doc.color_table.b[i];
  }
  const int v = layer->planes[static_cast<std::size_t>(c)].row(y)[x];
  return doc.mode == Mode::CMYK ? 255 - v : v;
}

}  // namespace

void expect_matches_reference(DivuzDocument& doc, const ReferenceImage& ref, const RealFile& file,
                              const std::string& label, int tolerance) {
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
  // An indexed document has its colours in the table, which yields three channels whatever its
  // plane count.
  ASSERT_EQ(doc.mode == Mode::Indexed ? 3 : static_cast<int>(layer->planes.size()), colours) << label;
  const auto reference = [&](int x, int y, int c) {
    const int v = ref.at(x, y, c);
    // Rounds 16 bits to the nearest 8-bit level: 128 gives 0, 129 gives 1 and 65535 gives 255.
    return ref.maxval == 65535 && !deep ? (v + 128) / 257 : v;
  };
  int worst = 0, worst_x = 0, worst_y = 0, worst_c = 0;
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const bool clear = has_alpha && ref.at(x, y, colours) == 0;
      // Starting at `colours` skips straight to alpha, the channel after the last colour.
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
  EXPECT_LE(worst, tolerance) << label << ": channel " << worst_c << " at (" << worst_x << ", " << worst_y << ") is "
                      << document_sample(doc, worst_x, worst_y, worst_c == colours ? -1 : worst_c, deep)
                      << ", the reference " << reference(worst_x, worst_y, worst_c);
}

}  // namespace fixtures
