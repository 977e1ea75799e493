// Adjustment layers in PSD files: every kind a document holds comes back
// with its kind and parameters and no pixels, and the kinds Photoshop names
// read back from their standard blocks alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "platform/byte_order.h"
#include "raster-engine/compositor/look_tables.h"
#include "raster-engine/compositor/preview_color_filters.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-formats/psd/adjustment_blocks.h"
#include "raster-formats/psd/psd_composite.h"
#include "raster-formats/psd/psd_reader.h"
#include "raster-formats/psd/psd_writer.h"
#include "raster-formats/tiff/flatten_planes.h"

namespace {

using photodoc::AdjustmentLayer;
using photodoc::DivuzDocument;
using photodoc::Mode;
using photodoc::Plane8;
using phototiff::Bytes;

// The key's text is not looked up in the file. The tests only ask whether it is empty, which picks
// the kinds that must survive without their private block.
struct AdjustmentCase {
  const char* kind;
  // Held with its length, because color-lookup and hsl-curves have NULs among their bytes and a C
  // string would end at the first one.
  std::string params;
  // The standard block written beside the private one; empty when none.
  const char* standard_key;
};

// The view carries the length, so embedded NULs reach the layer; a plain char pointer here would
// cut the binary kinds short.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Parameters as the adjustment commands write them; the binary kinds hold
// arbitrary bytes, NULs included.
std::vector<AdjustmentCase> adjustment_cases() {
  // The JSON texts have sorted keys and no spaces, and the standard-block test compares them
  // character by character, so a new case must be spelled just as the reader writes it. The
  // lengths 13 and 9 of the binary kinds count the literal's closing NUL as the last byte: "CUBE",
  // NUL, three bytes and " lut" make 12, and the terminator is the 13th.
  return {
      {"levels", R"({"bands":[[10,110,240,5,250,120],[0,128,255,0,255,100],[20,123,200,0,255,80],[0,128,255,0,255,100]],"kind":"levels","mode":3})", "levl"},
      {"curves", R"({"bands":[[0,0,64,90,255,255],[0,0,255,255],[0,10,128,100,200,230,255,240],[0,0,255,255]],"kind":"curves","mode":3})", "curv"},
      {"hue-saturation",
       R"({"colorize":false,"hue":25,"kind":"hue-saturation","lightness":5,"mode":3,"rangeHue":[0,0,40,0,-30,0],"rangeLightness":[0,0,0,-15,0,0],"rangeSaturation":[20,0,0,0,0,0],"saturation":-30})",
       "hue2"},
      {"hue-saturation",
       R"({"colorize":true,"hue":200,"kind":"hue-saturation","lightness":-5,"mode":3,"rangeHue":[0,0,0,0,0,0],"rangeLightness":[0,0,0,0,0,0],"rangeSaturation":[0,0,0,0,0,0],"saturation":60})",
       "hue2"},
      {"brightness-contrast", R"({"brightness":30,"channel":-1,"contrast":-20,"kind":"brightness-contrast","mean":128,"mode":3})", "brit"},
      {"color-balance", R"({"kind":"color-balance","levels":[10,0,-5,0,20,0,-30,0,15],"mode":3,"preserve":true})", "blnc"},
      {"selective-color", R"({"adjust":[10,0,0,0,0,-20,0,0,0,0,30,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,5],"kind":"selective-color","mode":3,"relative":true})", "selc"},
      {"selective-color", R"({"adjust":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,-10,0,0,0,0,0,0,0],"kind":"selective-color","mode":3,"relative":false})", "selc"},
      {"invert", R"({"kind":"invert","mode":3})", "nvrt"},
      {"color-lookup", std::string("CUBE\0\x01\x02\xFF lut", 13), ""},
      {"hsl-curves", std::string("\x00\x03hsl\x00\x80\xFF", 9), ""},
      {"color-wheels", R"({"kind":"color-wheels","mode":3,"values":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1]})", ""},
  };
}

// A picture under one adjustment layer, and a composite to save with it.
std::unique_ptr<DivuzDocument> adjusted(const AdjustmentCase& c, std::vector<Plane8>& composite) {
  // Height comes before width: the loops below run y to 12 and x to 16, the same order as in
  // Plane8::allocate.
  auto doc = DivuzDocument::create(Mode::RGB, 12, 16, false);
  auto* background = doc->background_layer();
  composite.clear();
  for (std::size_t p = 0; p < 3; ++p) {
    composite.push_back(Plane8::allocate(12, 16, 0));
    for (std::int32_t y = 0; y < 12; ++y)
      for (std::int32_t x = 0; x < 16; ++x) {
        // The cast wraps modulo 256. At x 15, y 11, plane 2 the sum is 225 + 33 + 80 = 338, stored
        // as 82.
        background->planes[p].row(y)[x] = static_cast<std::uint8_t>(x * 15 + y * 3 + p * 40);
        // Unrelated to the layer's pixels, so a composite rebuilt from the layers would not pass
        // for the stored one. At x 0, y 0, plane 0 the background holds 0 and the composite 255.
        composite[p].row(y)[x] = static_cast<std::uint8_t>(255 - x * 15 + p * 7);
      }
  }
  auto layer = std::make_unique<AdjustmentLayer>();
  layer->name = std::string(c.kind) + " layer";
  layer->adjustment_kind = c.kind;
  layer->params = bytes_of(c.params);
  layer->opacity = 200;
  // The layer lands above the background, which is why the tests look for it at roots[1]. The
  // pointer is moved from here, so its fields must be set before this line.
  doc->layers.insert(std::move(layer), 0, -1);
  return doc;
}

// The planes go to the writer as pointers into `composite`, which therefore has to stay alive and
// unresized until the call returns. A failed encode is recorded with EXPECT, since ASSERT cannot
// be used in a function that returns a value; the caller then goes on with whatever bytes were
// written.
Bytes encoded(const DivuzDocument& doc, const std::vector<Plane8>& composite) {
  std::vector<const Plane8*> planes;
  for (const Plane8& p : composite) planes.push_back(&p);
  Bytes out;
  std::string error;
  EXPECT_TRUE(phototiff::encode_psd(doc, out, planes, nullptr, {}, &error)) << error;
  return out;
}

// Every occurrence of a tagged block's signature and key renamed, so the
// reader passes over that block.
int rename_block(Bytes& file, std::string_view key, std::string_view other) {
  // Both keys must have four characters. The copy overwrites in place and the file keeps its
  // length, so a longer name would run into the block's length field.
  const std::string from = "8BIM" + std::string(key), to = "8BIM" + std::string(other);
  int renamed = 0;
  // std::copy returns the position just after the new text, so the next search starts there and
  // the loop ends even if the new name equals the old one.
  for (auto it = file.begin(); (it = std::search(it, file.end(), from.begin(), from.end())) != file.end(); ++renamed)
    it = std::copy(to.begin(), to.end(), it);
  return renamed;
}

// The private block is left in the file, so the kinds without a standard block are covered too. A
// failed ASSERT ends the whole loop, while a failed EXPECT lets the remaining kinds run.
TEST(PsdAdjustmentLayers, every_kind_reopens_as_the_same_adjustment_without_pixels_over_the_same_composite) {
  for (const AdjustmentCase& c : adjustment_cases()) {
    SCOPED_TRACE(c.kind);
    std::vector<Plane8> composite;
    auto doc = adjusted(c, composite);
    const Bytes file = encoded(*doc, composite);
    std::string message;
    auto back = phototiff::read_psd(file.data(), file.size(), &message);
    ASSERT_TRUE(back) << message;
    // The background and the adjustment layer. Stopping here on a mismatch keeps the index below
    // within range.
    ASSERT_EQ(back->layers.roots.size(), 2u);
    const photodoc::Layer& layer = *back->layers.roots[1];
    ASSERT_EQ(layer.kind(), photodoc::kAdjustmentLayer);
    // The static_cast is unchecked and rests on the kind test just above.
    const auto& adjustment = static_cast<const AdjustmentLayer&>(layer);
    EXPECT_EQ(adjustment.adjustment_kind, c.kind);
    EXPECT_EQ(adjustment.params, bytes_of(c.params));
    EXPECT_EQ(adjustment.name, std::string(c.kind) + " layer");
    EXPECT_EQ(adjustment.opacity, 200);

    // A second reader takes the merged picture from the same bytes and hands it back as the
    // background layer of a document of its own.
    auto merged = phototiff::read_psd_composite(file.data(), file.size(), &message);
    ASSERT_TRUE(merged) << message;
    const auto* flat = merged->background_layer();
    ASSERT_TRUE(flat);
    for (std::size_t p = 0; p < 3; ++p)
      for (std::int32_t y = 0; y < 12; ++y)
        for (std::int32_t x = 0; x < 16; ++x)
          ASSERT_EQ(flat->planes[p].row(y)[x], composite[p].row(y)[x]) << "plane " << p << " at " << x << "," << y;
  }
}

TEST(PsdAdjustmentLayers, the_standard_block_alone_gives_the_same_kind_and_parameters) {
  for (const AdjustmentCase& c : adjustment_cases()) {
    if (std::string_view(c.standard_key).empty()) continue;
    // Traced by parameters and not by kind, because hue-saturation and selective-color each appear
    // twice.
    SCOPED_TRACE(c.params);
    std::vector<Plane8> composite;
    auto doc = adjusted(c, composite);
    Bytes file = encoded(*doc, composite);
    // Exactly one private block must have been hidden. With a count of 0 the reader could still
    // use it, and the test would pass without touching the standard block.
    ASSERT_EQ(rename_block(file, "Krvi", "Xrvi"), 1);
    std::string message;
    auto back = phototiff::read_psd(file.data(), file.size(), &message);
    ASSERT_TRUE(back) << message;
    ASSERT_EQ(back->layers.roots.size(), 2u);
    ASSERT_EQ(back->layers.roots[1]->kind(), photodoc::kAdjustmentLayer);
    const auto& adjustment = static_cast<const AdjustmentLayer&>(*back->layers.roots[1]);
    EXPECT_EQ(adjustment.adjustment_kind, c.kind);
    // Compared as text, so a failure prints readable JSON. Equality covers key order and number
    // format as well as the values.
    EXPECT_EQ(std::string(adjustment.params.begin(), adjustment.params.end()), c.params);
  }
}

// A 2-point table that swaps red and blue.
photodoc::Lut3D swap_lut(const char* title) {
  photodoc::Lut3D lut;
  lut.size = 2;
  lut.title = title;
  // Red runs fastest and blue slowest, the entry order of a .cube table. The second entry has r 1,
  // g 0, b 0 and stores {0, 0, 1}, so pure red turns into pure blue. There are 8 entries of three
  // floats.
  for (int b = 0; b < 2; ++b)
    for (int g = 0; g < 2; ++g)
      for (int r = 0; r < 2; ++r) lut.data.insert(lut.data.end(), {float(b), float(g), float(r)});
  return lut;
}

// A Color Lookup layer that another program wrote carries its "clrL" block
// alone: it opens as that adjustment with the table, not as a pixel layer.
TEST(PsdAdjustmentLayers, a_color_lookup_block_alone_gives_the_color_lookup_and_its_table) {
  // These parameters, title included in the table they are made from, are the expected result for
  // both halves of the test.
  const std::vector<std::uint8_t> table = photodoc::color_lookup_params_from_lut(swap_lut("Swap"));
  const std::string params(table.begin(), table.end());
  std::vector<Plane8> composite;
  auto doc = adjusted({"color-lookup", params, "clrL"}, composite);
  Bytes file = encoded(*doc, composite);
  // Hides the private block, so the kind and table have to come from "clrL".
  ASSERT_EQ(rename_block(file, "Krvi", "Xrvi"), 1);
  std::string message;
  auto back = phototiff::read_psd(file.data(), file.size(), &message);
  ASSERT_TRUE(back) << message;
  ASSERT_EQ(back->layers.roots.size(), 2u);
  ASSERT_EQ(back->layers.roots[1]->kind(), photodoc::kAdjustmentLayer);
  const auto& adjustment = static_cast<const AdjustmentLayer&>(*back->layers.roots[1]);
  EXPECT_EQ(adjustment.adjustment_kind, "color-lookup");
  EXPECT_EQ(std::string(adjustment.params.begin(), adjustment.params.end()), params);

  // As Photoshop lays the block out: an ICC profile and the file's name
  // beside the table, whose text has no title of its own.
  Bytes block;
  const auto u32 = [&](std::uint32_t v) { platform::append_uint(&block, v, 4, false); };
  // Descriptor keys of four characters are written with a length of 0; others carry their real
  // length, so "lookupType" is preceded by 10.
  const auto key = [&](std::string_view k) {
    u32(k.size() == 4 ? 0 : static_cast<std::uint32_t>(k.size()));
    block.insert(block.end(), k.begin(), k.end());
  };
  const auto type = [&](std::string_view t) { block.insert(block.end(), t.begin(), t.end()); };
  // The length counts UTF-16 units with the closing zero: "Swap.CUBE" gives 10 and takes 20 bytes.
  // Putting a zero before each char is right for ASCII only.
  const auto text = [&](std::string_view k, std::string_view value) {
    key(k), type("TEXT"), u32(static_cast<std::uint32_t>(value.size() + 1));
    for (char c : value) block.insert(block.end(), {0, static_cast<std::uint8_t>(c)});
    block.insert(block.end(), {0, 0});
  };
  const auto data = [&](std::string_view k, std::string_view value) {
    key(k), type("tdta"), u32(static_cast<std::uint32_t>(value.size()));
    block.insert(block.end(), value.begin(), value.end());
  };
  block.insert(block.end(), {0, 1});
  // The class name is one unit long, just its terminator. The 7 is the number of items written
  // below and must change with them.
  u32(16), u32(1), block.insert(block.end(), {0, 0}), key("null"), u32(7);
  key("lookupType"), type("enum"), key("colorLookupType"), key("3DLUT");
  // The two spaces fill the key to four characters, which selects the form with length 0.
  text("Nm  ", "Swap.CUBE");
  key("Dthr"), type("bool"), block.push_back(1);
  data("profile", std::string(64, '\x01'));
  key("LUTFormat"), type("enum"), key("LUTFormatType"), key("LUTFormatCUBE");
  // The same eight entries as swap_lut, in the same order, but with no TITLE line. The expected
  // parameters come from a table titled "Swap", so the title has to be taken from the name
  // "Swap.CUBE" without its extension.
  data("LUT3DFileData", "LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n");
  text("LUT3DFileName", "Swap.CUBE");
  // The reader works on the block's own storage, so nothing may be appended to `block` after this.
  phototiff::ByteReader reader(block.data(), block.size());
  std::optional<phototiff::ReadAdjustment> read;
  // The return value and the filled optional are checked separately, since the result is
  // dereferenced next.
  ASSERT_TRUE(phototiff::read_adjustment_block(phototiff::fourcc("clrL"), reader, block.size(), Mode::RGB, read));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->kind, "color-lookup");
  EXPECT_EQ(std::string(read->params.begin(), read->params.end()), params);
}

// The save road's composite is the compositor's, which draws adjustment
// layers through the application's hook: here an Invert.
TEST(PsdAdjustmentLayers, the_composite_saved_beside_an_adjustment_layer_shows_the_adjustment) {
  // The hook is global state. The cast inside it expects to be called with adjustment layers only.
  photodoc::set_adjustment_color_filter_hook([](const photodoc::Layer& layer) {
    return static_cast<const AdjustmentLayer&>(layer).adjustment_kind == "invert" ? photodoc::invert_filter()
                                                                                   : nullptr;
  });
  std::vector<Plane8> unused;
  auto doc = adjusted({"invert", R"({"kind":"invert","mode":3})", "nvrt"}, unused);
  // Full opacity makes the result exactly 255 minus the source. At the helper's 200 a source of 0
  // would blend to about 200 and not reach 255.
  doc->layers.roots[1]->opacity = 255;
  std::vector<Plane8> composite;
  std::optional<Plane8> alpha;
  std::string error;
  const bool flattened = phototiff::flatten_with_compositor(*doc, composite, alpha, &error);
  // Cleared before the ASSERT below, because a failing ASSERT leaves the test at once and the hook
  // would stay set for the tests that follow.
  photodoc::set_adjustment_color_filter_hook(nullptr);
  ASSERT_TRUE(flattened) << error;
  const Bytes file = encoded(*doc, composite);
  std::string message;
  auto merged = phototiff::read_psd_composite(file.data(), file.size(), &message);
  ASSERT_TRUE(merged) << message;
  // The expected values come from the source document's background, which the flattening must
  // leave unchanged: a sample of 15 has to come back as 240.
  const auto* background = doc->background_layer();
  const auto* flat = merged->background_layer();
  ASSERT_TRUE(flat);
  for (std::size_t p = 0; p < 3; ++p)
    for (std::int32_t y = 0; y < 12; ++y)
      for (std::int32_t x = 0; x < 16; ++x)
        ASSERT_EQ(flat->planes[p].row(y)[x], 255 - background->planes[p].row(y)[x]) << "plane " << p << " at " << x << "," << y;
}

}  // namespace
