/*
 * Checks convert_mode on small patterned documents: what it produces, what it refuses and how it
 * is undone. A test builds a document, brings it into the starting mode by conversions, takes a
 * DocumentState string, converts, and compares strings after undo and redo. A successful
 * conversion must add one history step and a refused one must leave document and history as they
 * were. The later tests fix particular results by number: grey values, profiles, channels, canvas
 * size, resolution and the 16-bit planes that accompany the 8-bit ones.
 */
#include "raster-engine/modes/mode_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster-colour/builtin_cmyk_profile.h"
#include "raster-engine/modes/dither_settings.h"
#include "raster-engine/tests/document_state.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using mode_ops::ConvertOptions;
using mode_ops::convert_mode;
using testing::add_group;
using testing::add_pixels;
using testing::DocumentState;
using testing::fill_pattern;
using testing::layered_doc;

// Other expectations rest on this size. Halved by the resizing options it becomes 12 x 16, and a
// Size Ratio of 16 no longer fits its 12 rows.
constexpr std::int32_t kRows = 24;
constexpr std::int32_t kCols = 32;

AlphaChannel patterned_channel(const std::string& name) {
  AlphaChannel channel;
  channel.name = name;
  channel.plane = Plane8::allocate(kRows, kCols, 0);
  // The sum reaches 23 * 9 + 31 * 5 = 362, and the cast wraps it to 106.
  for (std::int32_t r = 0; r < kRows; ++r)
    for (std::int32_t c = 0; c < kCols; ++c) channel.plane.row(r)[c] = static_cast<std::uint8_t>(r * 9 + c * 5);
  return channel;
}

// An RGB photo stand-in: a patterned Background and one alpha channel; when
// `layered`, also a translucent layer inside a group, a hidden layer reaching
// past the canvas, and a selection.
std::unique_ptr<DivuzDocument> rgb_document(bool layered, std::int32_t depth) {
  // The Background and the channel are the same with or without layers, so the two kinds of
  // document differ only in what the block below adds.
  auto doc = layered_doc(Mode::RGB, kRows, kCols, depth);
  fill_pattern(*doc->background_layer(), 3);
  doc->alpha_channels.push_back(patterned_channel("Keep"));
  if (layered) {
    GroupLayer* group = add_group(*doc, "Group");
    fill_pattern(*add_pixels(*doc, "Inside", {2, 3, 14, 20}, {10, 200, 90}, 180, group->id), 5);
    PixelLayer* hidden = add_pixels(*doc, "Hidden", {-4, 10, 20, 40}, {250, 40, 5}, -1);
    fill_pattern(*hidden, 7);
    hidden->visible = false;
    doc->selection.bounds = {1, 1, 10, 12};
  }
  return doc;
}

// Options that make the size-changing conversions change the size.
ConvertOptions resizing_options() {
  ConvertOptions options;
  options.bitmap_output_dpi = 36;  // from 72: half each side
  options.size_ratio = 2;
  return options;
}

// Brings a fresh RGB document into `mode` through the conversions under test.
bool reach(DivuzDocument& doc, History& history, Mode mode) {
  // Uses the resizing options, so a document brought to Bitmap arrives at half size. Callers must
  // take their step count and state after this call, since it adds steps of its own.
  const ConvertOptions options = resizing_options();
  std::string error;
  // The document is built as RGB, so nothing is converted and no step is recorded.
  if (mode == Mode::RGB) return true;
  // Bitmap is reached by way of Grayscale because the direct pair is refused. That makes two steps
  // in the history.
  if (mode == Mode::Bitmap)
    return convert_mode(doc, history, Mode::Grayscale, options, &error) &&
           convert_mode(doc, history, Mode::Bitmap, options, &error);
  return convert_mode(doc, history, mode, options, &error);
}

TEST(ModeConversion, every_conversion_applies_undoes_and_redoes_to_identical_documents) {
  struct Case {
    Mode from, to;
    bool layered;
  };
  // Pairs that enter or leave Bitmap, Indexed or Multichannel use the flat document. The other
  // pairs carry the group, the hidden layer and the selection along.
  const Case cases[] = {
      {Mode::RGB, Mode::Grayscale, true},        {Mode::RGB, Mode::CMYK, true},
      {Mode::RGB, Mode::Lab, true},              {Mode::RGB, Mode::Indexed, false},
      {Mode::RGB, Mode::Multichannel, false},    {Mode::Grayscale, Mode::RGB, true},
      {Mode::Grayscale, Mode::CMYK, true},       {Mode::Grayscale, Mode::Lab, true},
      {Mode::Grayscale, Mode::Bitmap, false},    {Mode::Grayscale, Mode::Indexed, false},
      {Mode::Grayscale, Mode::Multichannel, false}, {Mode::CMYK, Mode::RGB, true},
      {Mode::CMYK, Mode::Grayscale, true},       {Mode::CMYK, Mode::Lab, true},
      {Mode::CMYK, Mode::Multichannel, false},   {Mode::Lab, Mode::RGB, true},
      {Mode::Lab, Mode::Grayscale, true},        {Mode::Lab, Mode::CMYK, true},
      {Mode::Lab, Mode::Multichannel, false},    {Mode::Bitmap, Mode::Grayscale, false},
      {Mode::Indexed, Mode::Grayscale, false},   {Mode::Indexed, Mode::RGB, false},
      {Mode::Multichannel, Mode::RGB, false},
  };
  for (const std::int32_t depth : {8, 16}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode_name(c.from)) + " -> " + mode_name(c.to) + " at " + std::to_string(depth));
      auto doc = rgb_document(c.layered, depth);
      History history;
      ASSERT_TRUE(reach(*doc, history, c.from));
      ASSERT_EQ(doc->mode, c.from);
      const std::size_t steps = history.labels().size();
      // Taken after the starting mode is reached, so one undo must land here and not on the RGB
      // document.
      const std::string before = DocumentState::of(*doc);

      std::string error;
      ASSERT_TRUE(convert_mode(*doc, history, c.to, resizing_options(), &error)) << error;
      EXPECT_EQ(doc->mode, c.to);
      EXPECT_TRUE(doc->validate(&error)) << error;
      // However many layers, channels and settings a conversion touches, the user sees a single
      // step.
      ASSERT_EQ(history.labels().size(), steps + 1);
      EXPECT_EQ(history.undo_label(), "Convert Mode");
      const std::string after = DocumentState::of(*doc);
      // Rules out a conversion that changes nothing, for which undo and redo would pass unnoticed.
      EXPECT_NE(after, before);

      ASSERT_TRUE(history.undo(*doc));
      EXPECT_EQ(DocumentState::of(*doc), before);
      ASSERT_TRUE(history.redo(*doc));
      EXPECT_EQ(DocumentState::of(*doc), after);
    }
  }
}

TEST(ModeConversion, refusals_leave_the_document_and_history_untouched) {
  struct Case {
    const char* name;
    Mode from, to;
    bool layered;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*edit)(DivuzDocument& doc, ConvertOptions& options);
    std::string expected;
  };
  const auto none = [](DivuzDocument&, ConvertOptions&) {};
  const Case cases[] = {
      {"layers need flattening", Mode::RGB, Mode::Indexed, true, none, "flatten required"},
      {"pair without a road", Mode::RGB, Mode::Bitmap, false, none, "RGB → Bitmap is not a supported conversion"},
      {"second of three layers with four planes", Mode::RGB, Mode::CMYK, true,
       [](DivuzDocument& doc, ConvertOptions&) {
         // The odd layer is followed by a regular one, and the message has to name the right one.
         // A check made while converting could leave earlier layers changed, which the state
         // comparison would show.
         add_pixels(doc, "Four", {0, 0, 4, 4}, {1, 2, 3, 4}, 255);
         add_pixels(doc, "Last", {0, 0, 4, 4}, {1, 2, 3}, 255);
       },
       "layer 'Four' does not have the plane count of RGB"},
      {"halftone frequency 0", Mode::Grayscale, Mode::Bitmap, false,
       [](DivuzDocument&, ConvertOptions& o) {
         o.bitmap_method = mode_ops::BitmapMethod::HalftoneScreen;
         o.screen_frequency = 0;
       },
       "Halftone Screen frequency must be > 0"},
      {"custom pattern short of its tile", Mode::Grayscale, Mode::Bitmap, false,
       [](DivuzDocument&, ConvertOptions& o) {
         o.bitmap_method = mode_ops::BitmapMethod::CustomPattern;
         // A 4 x 4 tile needs 16 values and gets 15.
         o.pattern_width = o.pattern_height = 4;
         o.custom_pattern.assign(15, 128);
       },
       "Custom Pattern needs a defined pattern"},
      {"output resolution leaves no pixel", Mode::Grayscale, Mode::Bitmap, false,
       [](DivuzDocument&, ConvertOptions& o) { o.bitmap_output_dpi = 0.5; },
       "Gray → Bitmap: the output resolution leaves no pixel"},
      {"two bits of an adaptive palette", Mode::RGB, Mode::Indexed, false,
       [](DivuzDocument&, ConvertOptions& o) { o.indexed_bits = 2; },
       "Indexed Color resolution must be 3…8 bits/pixel"},
      {"custom palette of 767 bytes", Mode::RGB, Mode::Indexed, false,
       [](DivuzDocument&, ConvertOptions& o) {
         // 256 entries of three bytes make 768, so 767 is one short.
         o.indexed_palette = mode_ops::IndexedPalette::Custom;
         o.custom_palette.assign(767, 0);
       },
       "the Custom palette needs a 768-byte colour table"},
      {"size ratio 17", Mode::Bitmap, Mode::Grayscale, false,
       [](DivuzDocument&, ConvertOptions& o) { o.size_ratio = 17; }, "Size Ratio must be 1…16"},
      {"size ratio beyond the image", Mode::Bitmap, Mode::Grayscale, false,
       [](DivuzDocument&, ConvertOptions& o) { o.size_ratio = 16; }, "Size Ratio is larger than the image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = rgb_document(c.layered, 8);
    History history;
    ASSERT_TRUE(reach(*doc, history, c.from));
    // Starts from default options, not the resizing ones used to reach the mode, so the edit is
    // the one thing that can cause the refusal.
    ConvertOptions options;
    // Runs before the state is taken, because some edits add layers and these must count as part
    // of the untouched document.
    c.edit(*doc, options);
    const std::size_t steps = history.labels().size();
    const std::string before = DocumentState::of(*doc);
    std::string error;
    EXPECT_FALSE(convert_mode(*doc, history, c.to, options, &error));
    EXPECT_EQ(error, c.expected);
    EXPECT_EQ(DocumentState::of(*doc), before);
    EXPECT_EQ(history.labels().size(), steps);
    // A step begun and then abandoned would not show in the labels, so the open one is checked
    // separately.
    EXPECT_FALSE(history.open);
  }
}

TEST(ModeConversion, exact_patterns_fail_with_the_kernel_text_and_web_ignores_the_bits) {
  auto doc = rgb_document(false, 8);
  History history;
  ConvertOptions options;
  options.indexed_palette = mode_ops::IndexedPalette::Exact;
  options.indexed_bits = 3;
  std::string error;
  EXPECT_FALSE(convert_mode(*doc, history, Mode::Indexed, options, &error));
  // rfind with position 0 tests the start of the string. The text that follows the prefix is left
  // open.
  EXPECT_EQ(error.rfind("RGB → Indexed: ", 0), 0u) << error;

  // The refused attempt left the document in RGB, so it can be used again. Two bits, refused for
  // the default palette, must be accepted here.
  options.indexed_palette = mode_ops::IndexedPalette::Web;
  options.indexed_bits = 2;
  EXPECT_TRUE(convert_mode(*doc, history, Mode::Indexed, options, &error)) << error;
}

TEST(ModeConversion, same_mode_and_empty_documents) {
  auto doc = rgb_document(true, 8);
  History history;
  // A step is already open when the same mode is asked for. The call must succeed without an error
  // string, and dropping that step must leave the history empty.
  ASSERT_NE(history.begin("Open"), nullptr);
  EXPECT_TRUE(convert_mode(*doc, history, Mode::RGB, {}, nullptr));
  history.drop_open_step();
  EXPECT_TRUE(history.labels().empty());

  auto groups = layered_doc(Mode::RGB, 8, 8);
  groups->layers.roots.clear();
  // The tree was just cleared, so no layer is left for the active id to name.
  groups->active_layer = 0;
  add_group(*groups, "Only a group");
  std::string error;
  EXPECT_FALSE(convert_mode(*groups, history, Mode::Grayscale, {}, &error));
  EXPECT_EQ(error, "the document has no pixel layer");
  EXPECT_TRUE(history.labels().empty());
}

TEST(ModeConversion, grey_from_primaries_in_eight_and_sixteen_bits) {
  for (const std::int32_t depth : {8, 16}) {
    auto doc = layered_doc(Mode::RGB, 1, 4, depth);
    PixelLayer& layer = *doc->background_layer();
    const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 3; ++k) layer.planes[k].row(0)[c] = colours[c][k];
    if (depth == 16) {
      // The colours went into the 8-bit planes alone, so the 16-bit ones are dropped and made
      // again from them.
      layer.drop_deep_planes();
      ASSERT_TRUE(layer.promote_to_deep());
    }
    History history;
    std::string error;
    ASSERT_TRUE(convert_mode(*doc, history, Mode::Grayscale, {}, &error)) << error;
    PixelLayer& gray = *doc->background_layer();
    if (depth == 8) {
      // The weights are 0.30, 0.59 and 0.11: 76.5 rounds to 77, 150.45 to 150 and 28.05 to 28.
      EXPECT_EQ((std::vector<int>{gray.planes[0].row(0)[0], gray.planes[0].row(0)[1], gray.planes[0].row(0)[2],
                                  gray.planes[0].row(0)[3]}),
                (std::vector<int>{77, 150, 28, 255}));
    } else {
      ASSERT_EQ(gray.deep_planes.size(), 1u);
      const std::uint16_t* twin = gray.deep_planes[0].row(0);
      // The same weights on 65535 give 19660.5, 38665.65 and 7208.85 before rounding. The 8-bit
      // plane is then the high byte: 19661 / 256 is 76.8, cut to 76, and 38666 / 256 is 151.04,
      // cut to 151. So red and green differ by one from the 8-bit results.
      EXPECT_EQ((std::vector<int>{twin[0], twin[1], twin[2], twin[3]}), (std::vector<int>{19661, 38666, 7209, 65535}));
      EXPECT_EQ((std::vector<int>{gray.planes[0].row(0)[0], gray.planes[0].row(0)[1], gray.planes[0].row(0)[2]}),
                (std::vector<int>{76, 151, 28}));
    }
  }
}

TEST(ModeConversion, profiles_follow_the_target_mode) {
  // The bytes are merely compared, so four arbitrary ones serve as the document's profile.
  const std::vector<std::uint8_t> rgb_profile = {1, 2, 3, 4};
  struct Case {
    Mode to;
    bool layered;
    std::vector<std::uint8_t> profile;
    std::string name;
  };
  // Lab and Grayscale drop the RGB profile and CMYK embeds the built-in one. Indexed keeps it, as
  // its table still holds RGB colours.
  const Case cases[] = {
      {Mode::Lab, true, {}, ""},
      {Mode::CMYK, true, color::builtin_profile_bytes(), color::builtin_profile_name()},
      {Mode::Indexed, false, rgb_profile, "Test RGB"},
      {Mode::Grayscale, true, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(mode_name(c.to));
    auto doc = rgb_document(c.layered, 8);
    doc->icc_profile = rgb_profile;
    doc->icc_name = "Test RGB";
    History history;
    std::string error;
    ASSERT_TRUE(convert_mode(*doc, history, c.to, {}, &error)) << error;
    EXPECT_EQ(doc->icc_profile, c.profile);
    EXPECT_EQ(doc->icc_name, c.name);
    // The profile and its name are part of the step and must return together.
    ASSERT_TRUE(history.undo(*doc));
    EXPECT_EQ(doc->icc_profile, rgb_profile);
    EXPECT_EQ(doc->icc_name, "Test RGB");
  }
}

TEST(ModeConversion, indexed_drops_alpha_channels_and_undo_brings_them_back_by_name) {
  auto doc = rgb_document(false, 8);
  // With two channels the undo must restore their order as well as their number.
  doc->alpha_channels.push_back(patterned_channel("Second"));
  History history;
  std::string error;
  ASSERT_TRUE(convert_mode(*doc, history, Mode::Indexed, {}, &error)) << error;
  EXPECT_TRUE(doc->alpha_channels.empty());
  ASSERT_TRUE(history.undo(*doc));
  ASSERT_EQ(doc->alpha_channels.size(), 2u);
  EXPECT_EQ(doc->alpha_channels[0].name, "Keep");
  EXPECT_EQ(doc->alpha_channels[1].name, "Second");
}

TEST(ModeConversion, bitmap_at_half_the_resolution_halves_the_canvas_and_empties_the_selection) {
  auto doc = layered_doc(Mode::RGB, 60, 100, 8, false);
  doc->dpi = 300;
  fill_pattern(*doc->background_layer());
  doc->selection.bounds = {5, 5, 20, 30};
  History history;
  std::string error;
  ASSERT_TRUE(convert_mode(*doc, history, Mode::Grayscale, {}, &error)) << error;
  // Taken between the two conversions, because the undo below takes back the Bitmap step alone.
  const std::string gray = DocumentState::of(*doc);
  ConvertOptions options;
  // 150 of 300 dpi halves both sides, 60 x 100 to 30 x 50.
  options.bitmap_output_dpi = 150;
  options.bitmap_method = mode_ops::BitmapMethod::DiffusionDither;
  ASSERT_TRUE(convert_mode(*doc, history, Mode::Bitmap, options, &error)) << error;
  EXPECT_EQ(doc->height, 30);
  EXPECT_EQ(doc->width, 50);
  EXPECT_EQ(doc->dpi, 150);
  // The old bounds were in pixels of the larger canvas and would mark a different area on this
  // one.
  EXPECT_TRUE(doc->selection.bounds.empty());
  for (std::int32_t r = 0; r < 30; ++r)
    for (std::int32_t c = 0; c < 50; ++c) {
      const std::uint8_t v = doc->background_layer()->planes[0].row(r)[c];
      // A Bitmap document still stores one byte per pixel, held to the two values 0 and 255.
      ASSERT_TRUE(v == 0 || v == 255) << r << "," << c;
    }
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(DocumentState::of(*doc), gray);
  EXPECT_EQ(doc->dpi, 300);
}

TEST(ModeConversion, bitmap_to_grey_divides_the_size_and_the_resolution) {
  auto doc = layered_doc(Mode::Grayscale, 5, 7, 8, false);
  doc->dpi = 300;
  History history;
  std::string error;
  ASSERT_TRUE(convert_mode(*doc, history, Mode::Bitmap, {}, &error)) << error;
  ConvertOptions options;
  // The sides are divided and rounded down: 5 / 2 is 2 and 7 / 2 is 3. The resolution falls by the
  // same ratio, from 300 to 150.
  options.size_ratio = 2;
  ASSERT_TRUE(convert_mode(*doc, history, Mode::Grayscale, options, &error)) << error;
  EXPECT_EQ(doc->height, 2);
  EXPECT_EQ(doc->width, 3);
  EXPECT_EQ(doc->dpi, 150);
}

TEST(ModeConversion, sixteen_bit_multichannel_keeps_the_twins_while_grey_to_cmyk_rebuilds_them) {
  auto doc = rgb_document(false, 16);
  const std::uint16_t low_byte_sample = doc->background_layer()->deep_planes[1].row(3)[5];
  // A sample with an empty low byte could also be an 8-bit value shifted up by eight, so the check
  // needs one that has low bits set.
  ASSERT_NE(low_byte_sample & 0xFF, 0);
  History history;
  std::string error;
  ASSERT_TRUE(convert_mode(*doc, history, Mode::Multichannel, {}, &error)) << error;
  EXPECT_EQ(doc->background_layer()->deep_planes[1].row(3)[5], low_byte_sample);

  auto gray = rgb_document(true, 16);
  ASSERT_TRUE(convert_mode(*gray, history, Mode::Grayscale, {}, &error)) << error;
  ASSERT_TRUE(convert_mode(*gray, history, Mode::CMYK, {}, &error)) << error;
  const PixelLayer& cmyk = *gray->background_layer();
  ASSERT_EQ(cmyk.deep_planes.size(), 4u);
  // Rebuilt 16-bit samples are the 8-bit value times 257, which takes 255 to 65535 and 128 to
  // 32896.
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(cmyk.deep_planes[k].row(2)[2], cmyk.planes[k].row(2)[2] * 257) << k;
}

TEST(ModeConversion, lab_to_cmyk_gives_the_same_inks_at_both_depths) {
  std::vector<std::vector<std::uint8_t>> inks;
  for (const std::int32_t depth : {8, 16}) {
    auto doc = rgb_document(false, depth);
    History history;
    std::string error;
    ASSERT_TRUE(convert_mode(*doc, history, Mode::Lab, {}, &error)) << error;
    // Empties plane_cache between the conversions, so nothing the first one kept there can feed
    // the second.
    doc->background_layer()->plane_cache.clear();
    ASSERT_TRUE(convert_mode(*doc, history, Mode::CMYK, {}, &error)) << error;
    std::vector<std::uint8_t> bytes;
    // Copies the inks plane after plane and row after row, taking exactly cols bytes from a row,
    // so the two depths can be compared as flat lists.
    for (const Plane8& plane : doc->background_layer()->planes)
      for (std::int32_t r = 0; r < plane.rows; ++r) bytes.insert(bytes.end(), plane.row(r), plane.row(r) + plane.cols);
    inks.push_back(std::move(bytes));
  }
  EXPECT_EQ(inks[0], inks[1]);
}

TEST(ModeConversion, grey_to_indexed_keeps_every_value_on_a_grey_ramp) {
  auto doc = rgb_document(false, 8);
  History history;
  std::string error;
  ASSERT_TRUE(convert_mode(*doc, history, Mode::Grayscale, {}, &error)) << error;
  const std::string grey = DocumentState::of(*doc);
  // Copied before the conversion, which changes the layer these pointers lead into.
  std::vector<std::uint8_t> values(doc->background_layer()->planes[0].row(4), doc->background_layer()->planes[0].row(4) + kCols);
  ASSERT_TRUE(convert_mode(*doc, history, Mode::Indexed, {}, &error)) << error;
  EXPECT_EQ(std::vector<std::uint8_t>(doc->background_layer()->planes[0].row(4),
                                      doc->background_layer()->planes[0].row(4) + kCols),
            values);
  // Entry i holds level i, so an index and the grey it stands for are the same number. That is why
  // the row above must come through unchanged.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(doc->color_table.g[i], i);
}

}  // namespace
}  // namespace photodoc
