// Type layers in PSD files: a record whose raster carries a type layer's
// text reopens as the same smart object, drawn from its source; without its
// private block, or with one that is cut or damaged, it stays the pixels it
// carries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-formats/psd/psd_reader.h"
#include "raster-formats/psd/psd_writer.h"
#include "raster-formats/psd/type_layer_blocks.h"

namespace {

using photodoc::DivuzDocument;
using photodoc::Mode;
using photodoc::Plane8;
using phototiff::Bytes;

// The viewBox starts at 8, 4 and is 30 by 12, which matches the placement_bounds set below as top
// 4, left 8, bottom 16, right 38. The text holds parentheses and a backslash because those are the
// characters the engine data must escape.
const char kSource[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" data-wexo-type-layer=\"1\" viewBox=\"8 4 30 12\">"
                       "<text x=\"10\" y=\"14\">(Hi) \\ there</text></svg>";

struct Saved {
  std::unique_ptr<DivuzDocument> doc;
  std::vector<Plane8> composite;
  Bytes file;
};

// A white picture under one type layer, saved with a provider that draws
// the layer as a grey box and, when `typed`, names its text.
Saved saved(bool typed) {
  Saved s;
  s.doc = DivuzDocument::create(Mode::RGB, 20, 40, false);
  s.doc->dpi = 144;
  for (Plane8& p : s.doc->background_layer()->planes) p.fill(255);
  auto layer = std::make_unique<photodoc::SmartObjectLayer>();
  layer->name = "(Hi) \\ there";
  layer->source_bytes.assign(kSource, kSource + std::strlen(kSource));
  layer->source_name = "caption.svg";
  // These values are exact in binary, so the matrix can be compared for equality after the round
  // trip.
  layer->placement_matrix = {0.5, 0, 0, 0.5, 3.25, 1.5};
  layer->placement_bounds = {4, 8, 16, 38};
  // Taken before the move: the document owns the layer from then on, but its address stays the
  // same, and the provider recognises the layer by that address.
  const photodoc::SmartObjectLayer* kept = layer.get();
  s.doc->layers.insert(std::move(layer), 0, -1);
  // The flat grey composite is not what the layers show; the tests here do not compare it.
  for (int c = 0; c < 3; ++c) s.composite.push_back(Plane8::allocate(20, 40, 200));
  std::vector<const Plane8*> planes;
  for (const Plane8& p : s.composite) planes.push_back(&p);
  phototiff::PsdWriteOptions options;
  options.layer_raster = [kept, typed](const photodoc::Layer& l, phototiff::LayerRaster& raster) {
    if (&l != kept) return phototiff::layer_raster_of(l, raster);
    raster.rect = kept->placement_bounds;
    for (int c = 0; c < 4; ++c) raster.owned.push_back(Plane8::allocate(12, 30, c == 3 ? 255 : 90));
    // A second loop, because the pointers may be taken only once `owned` has its last plane: a
    // growing vector moves its elements.
    for (int c = 0; c < 3; ++c) raster.planes.push_back(&raster.owned[static_cast<std::size_t>(c)]);
    raster.alpha = &raster.owned[3];
    if (typed) {
      phototiff::PsdTypeText text;
      text.text = "(Hi) \\ there";
      text.x = 10;
      text.y = 14;
      text.size = 48;
      raster.type_text = text;
    }
    return true;
  };
  std::string error;
  EXPECT_TRUE(phototiff::encode_psd(*s.doc, s.file, planes, nullptr, options, &error)) << error;
  return s;
}

const photodoc::Layer& top_of(const DivuzDocument& doc) { return *doc.layers.roots.back(); }

TEST(PsdTypeLayers, a_type_layer_reopens_as_the_same_smart_object) {
  const Saved s = saved(true);
  std::string message;
  auto back = phototiff::read_psd(s.file.data(), s.file.size(), &message);
  ASSERT_TRUE(back) << message;
  ASSERT_EQ(back->layers.roots.size(), 2u);
  // The kind is asserted first because the static_cast below is valid only for a smart object.
  ASSERT_EQ(top_of(*back).kind(), photodoc::kSmartObjectLayer);
  const auto& smart = static_cast<const photodoc::SmartObjectLayer&>(top_of(*back));
  const auto& was = static_cast<const photodoc::SmartObjectLayer&>(top_of(*s.doc));
  EXPECT_EQ(smart.source_bytes, was.source_bytes);
  EXPECT_EQ(smart.source_name, "caption.svg");
  EXPECT_EQ(smart.source_kind, 0);
  EXPECT_EQ(smart.placement_matrix, was.placement_matrix);
  EXPECT_EQ(smart.placement_bounds, was.placement_bounds);
  EXPECT_EQ(smart.name, "(Hi) \\ there");
  // Other programs find the type tool's block with the text in it.
  const std::string file(s.file.begin(), s.file.end());
  EXPECT_NE(file.find("8BIMTySh"), std::string::npos);
}

TEST(PsdTypeLayers, without_a_sound_private_block_the_record_stays_its_pixels) {
  const Saved plain = saved(false);
  EXPECT_EQ(std::string(plain.file.begin(), plain.file.end()).find("8BIMTySh"), std::string::npos);
  const Saved typed = saved(true);
  const std::string text(typed.file.begin(), typed.file.end());
  // The body starts 12 bytes on, behind signature, key and a four-byte length. In it the version
  // takes 4 bytes, six doubles 48 and four 32-bit numbers 16, which puts the name's length at
  // offset 68. That name is the source name, "caption.svg", whose 11 bytes place the source's
  // length at 68 + 4 + 11 = 83.
  const std::size_t block = text.find("8BIMKrvt");
  ASSERT_NE(block, std::string::npos);
  // The block's body: version, matrix, bounds, then the name's length.
  const std::size_t body = block + 12, name_length = body + 4 + 48 + 16;
  // The numbers are big-endian: 0x7FF0 followed by zeros is infinity, 0x00100000 claims a name of
  // 1048576 bytes, and 0x7FFFFFFF a source of 2147483647.
  const struct {
    const char* what;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
  } damages[] = {
      {"another version", body, {0, 0, 0, 2}},
      {"a matrix that is not finite", body + 4, {0x7F, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"a name longer than the block", name_length, {0x00, 0x10, 0x00, 0x00}},
      {"a source longer than the block", name_length + 4 + 11, {0x7F, 0xFF, 0xFF, 0xFF}},
  };
  std::string message;
  auto back = phototiff::read_psd(plain.file.data(), plain.file.size(), &message);
  ASSERT_TRUE(back) << message;
  EXPECT_EQ(top_of(*back).kind(), photodoc::kPixelLayer);
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    Bytes file = typed.file;
    // Overwrites in place, so the file keeps its size and the lengths outside the block stay
    // right; only the block's own content is damaged.
    std::copy(d.bytes.begin(), d.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(d.at));
    std::string message;
    auto back = phototiff::read_psd(file.data(), file.size(), &message);
    ASSERT_TRUE(back) << message;
    ASSERT_EQ(back->layers.roots.size(), 2u);
    EXPECT_EQ(top_of(*back).kind(), photodoc::kPixelLayer);
    EXPECT_EQ(top_of(*back).name, "(Hi) \\ there");
  }
}

// The engine data's strings are UTF-16 in parentheses: the bytes that would
// end or escape one are escaped, and sizes are points.
TEST(PsdTypeLayers, engine_data_escapes_its_strings_and_gives_sizes_in_points) {
  phototiff::PsdTypeText text;
  text.text = "a)";
  // 48 pixels at 144 dots per inch are 48 × 72 / 144 = 24 points.
  text.size = 48;
  text.font = "B\\";
  text.rgb = 0xFF8000;
  text.justification = phototiff::PsdTypeText::Justification::center;
  const std::string data = phototiff::type_engine_data(text, 144);
  // The lengths 17 and 15 are given because the strings contain zero bytes. After the FE FF mark
  // each character takes two bytes, an escaping backslash one more, and a carriage return closes
  // the text.
  EXPECT_NE(data.find(std::string("/Text (\xFE\xFF\0a\0\\)\0\r)", 17)), std::string::npos);
  EXPECT_NE(data.find(std::string("/Name (\xFE\xFF\0B\0\\\\)", 15)), std::string::npos);
  EXPECT_NE(data.find("/FontSize 24.0000\n"), std::string::npos);
  // 0xFF8000 as fractions behind a leading 1.0: 255/255, 128/255 = 0.5020 and 0.
  EXPECT_NE(data.find("/Values [ 1.0 1.0000 0.5020 0.0000 ]"), std::string::npos);
  EXPECT_NE(data.find("/Justification 2\n"), std::string::npos);
  // Two characters and the added carriage return.
  EXPECT_NE(data.find("/RunLengthArray [ 3 ]"), std::string::npos);
}

}  // namespace
