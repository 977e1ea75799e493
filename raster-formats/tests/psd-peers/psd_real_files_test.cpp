// PSD files from GIMP, ImageMagick and psd-tools opened as psd-tools and
// as their writer read them, and the PSD and PSB files Korvi writes read
// back by psd-tools, GIMP and ImageMagick's convert.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/group_layer.h"
#include "platform/atomic_file.h"
#include "raster-formats/psd/psd_composite.h"
#include "raster-formats/psd/psd_reader.h"
#include "raster-formats/psd/psd_writer.h"
#include "raster-formats/tests/fixtures.h"
#include "raster-formats/tests/layered_fixtures.h"
#include "raster-formats/tests/real_files.h"
#include "raster-formats/tiff/flatten_planes.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using fixtures::PsdPeer;
using fixtures::RealFile;
using fixtures::ReferenceImage;
using nlohmann::json;
using photodoc::DivuzDocument;
using photodoc::GroupLayer;
using photodoc::Layer;
using photodoc::PixelLayer;

// The name a layer's blend mode is compared under. A group with passThrough set answers
// "pass-through" whatever its blend field holds, because the flag lives beside the blend; other
// layers and groups use the key from the layer blend table. Those keys must match the spelling in
// the readers' JSON, or both tree comparisons fail.
std::string blend_name(const Layer& layer) {
  if (layer.is_group() && static_cast<const GroupLayer&>(layer).passThrough) return "pass-through";
  return std::string(photodoc::layer_blend_entry(static_cast<int>(layer.blend)).key);
}

// The largest difference between a layer's planes (and alpha) and the
// channels psd-tools gives for it.
int pixel_difference(const PixelLayer& layer, const ReferenceImage& ref, int scale) {
  // Works in the reading's own range: scale is 255 for 8-bit samples and 65535 for 16-bit ones.
  // Coordinates count from the layer's top left corner, not the canvas's, and the loops run over
  // ref's size, so callers check that ref is as large as the layer first.
  int worst = 0;
  const int colours = static_cast<int>(layer.planes.size());
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const bool has_alpha = ref.channels > colours;
      // A reading without an alpha channel counts as fully opaque, so a layer that does hold alpha
      // must then be 255 throughout.
      const int a = has_alpha ? ref.at(x, y, colours) : scale;
      // Layer alpha is 8-bit at both depths and is widened by scale / 255, which is 1 or 257: an
      // alpha of 128 becomes 32896 in a 16-bit comparison, and 255 becomes exactly 65535.
      if (layer.alpha) worst = std::max(worst, std::abs(layer.alpha->row(y)[x] * (scale / 255) - a));
      // Colour under a fully transparent pixel is invisible and may differ between programs, so
      // only its alpha counts.
      if (a == 0) continue;
      for (int c = 0; c < colours; ++c) {
        // 16-bit samples are held in deep_planes and 8-bit ones in planes; scale alone chooses
        // between them, so it has to agree with the layer's depth.
        const int ours = scale == 255 ? layer.planes[static_cast<std::size_t>(c)].row(y)[x]
                                      : layer.deep_planes[static_cast<std::size_t>(c)].row(y)[x];
        worst = std::max(worst, std::abs(ours - ref.at(x, y, c)));
      }
    }
  }
  return worst;
}

// Compares one list of our layers with psd-tools' list, bottom first.
void expect_same_tree(const photodoc::LayerList& ours, const json& theirs, const std::filesystem::path& folder,
                      int depth, const std::string& where) {
  // The loop indexes theirs by our positions, so unequal lengths must stop here. An ASSERT leaves
  // only this call: when a nested group's list fails, the caller goes on with the next sibling.
  ASSERT_EQ(ours.size(), theirs.size()) << where;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const Layer& layer = *ours[i];
    const json& t = theirs[i];
    const std::string label = where + "/" + layer.name;
    EXPECT_EQ(layer.name, t["name"].get<std::string>()) << label;
    EXPECT_EQ(layer.is_group() ? "group" : "pixel", t["kind"].get<std::string>()) << label;
    EXPECT_EQ(layer.opacity, t["opacity"].get<int>()) << label;
    EXPECT_EQ(layer.visible, t["visible"].get<bool>()) << label;
    EXPECT_EQ(blend_name(layer), t["blend"].get<std::string>()) << label;
    EXPECT_EQ(layer.clipToBelow, t["clipping"].get<bool>()) << label;
    // An EXPECT does not stop the test, so the next line asks again whether both sides have a
    // mask. Indexing a const json object with a missing key is undefined in nlohmann::json, hence
    // the contains() checks before optional keys.
    EXPECT_EQ(layer.mask.has_value(), t.contains("mask")) << label;
    if (layer.mask && t.contains("mask")) {
      const json& m = t["mask"];
      const auto& b = layer.mask->bounds;
      // The JSON boxes run left, top, right, bottom, while an IRect in braces is written top,
      // left, bottom, right. The vector is built field by field to bridge the two orders.
      EXPECT_EQ((std::vector<int>{b.left, b.top, b.right, b.bottom}), m["bbox"].get<std::vector<int>>()) << label;
      EXPECT_EQ(!layer.mask->enabled, m["disabled"].get<bool>()) << label;
    }
    if (layer.is_group()) {
      expect_same_tree(static_cast<const GroupLayer&>(layer).children, t["children"], folder, depth, label);
      // Groups have neither a box nor pixels to compare; everything they hold was checked by the
      // recursion above.
      continue;
    }
    const auto& pixel = static_cast<const PixelLayer&>(layer);
    const auto& b = pixel.bounds;
    EXPECT_EQ((std::vector<int>{b.left, b.top, b.right, b.bottom}), t["bbox"].get<std::vector<int>>()) << label;
    // The pixels entry is optional; a layer without it has been compared by its properties and box
    // alone.
    if (!t.contains("pixels")) continue;
    ReferenceImage ref;
    // The entry is a file name relative to folder, so callers pass the folder that holds the PSD
    // the tree was read from.
    ASSERT_TRUE(fixtures::read_pam(folder / t["pixels"].get<std::string>(), &ref)) << label;
    ASSERT_EQ(ref.width, b.width()) << label;
    ASSERT_EQ(ref.height, b.height()) << label;
    // A difference of one step is allowed at either depth, which at 16 bits means 1 in 65535.
    EXPECT_LE(pixel_difference(pixel, ref, depth == 16 ? 65535 : 255), 1) << label;
  }
}

// A layer list as a writer reads its own file: names, kinds and blend modes
// always, and what else its reading tells (GIMP's masks cover their layer,
// so only their presence is compared; ImageMagick knows no groups).
void expect_tree_as_read(const photodoc::LayerList& ours, const json& theirs, const std::string& where) {
  // As in expect_same_tree, equal lengths are what make theirs[i] valid below.
  ASSERT_EQ(ours.size(), theirs.size()) << where;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const Layer& layer = *ours[i];
    const json& t = theirs[i];
    const std::string label = where + "/" + layer.name;
    EXPECT_EQ(layer.name, t["name"].get<std::string>()) << label;
    EXPECT_EQ(layer.is_group() ? "group" : "pixel", t["kind"].get<std::string>()) << label;
    EXPECT_EQ(blend_name(layer), t["blend"].get<std::string>()) << label;
    // Opacity, visibility and the box are compared only when the reading has them, since what a
    // tree tells depends on the program that made it.
    if (t.contains("opacity")) EXPECT_EQ(layer.opacity, t["opacity"].get<int>()) << label;
    if (t.contains("visible")) EXPECT_EQ(layer.visible, t["visible"].get<bool>()) << label;
    EXPECT_EQ(layer.mask.has_value(), t.contains("mask")) << label;
    if (layer.mask && t.contains("mask")) EXPECT_EQ(!layer.mask->enabled, t["mask"]["disabled"].get<bool>()) << label;
    if (layer.is_group()) {
      expect_tree_as_read(static_cast<const GroupLayer&>(layer).children, t["children"], label);
    } else if (t.contains("bbox")) {
      const auto& b = static_cast<const PixelLayer&>(layer).bounds;
      EXPECT_EQ((std::vector<int>{b.left, b.top, b.right, b.bottom}), t["bbox"].get<std::vector<int>>()) << label;
    }
  }
}

// Picks the reader from the file name's prefix: "gimp_" and "im_" name their programs, and any
// other name falls to psd-tools. A new corpus file from GIMP or ImageMagick therefore needs its
// prefix, or the wrong program is asked to read it.
PsdPeer writer_of(const RealFile& file) {
  const std::string_view name = file.name;
  if (name.starts_with("gimp_")) return PsdPeer::Gimp;
  if (name.starts_with("im_")) return PsdPeer::ImageMagick;
  return PsdPeer::PsdTools;
}

// Runs each test below once for every file of fixtures::layered_files(); the file is the test's
// parameter.
class LayeredPsdTest : public testing::TestWithParam<RealFile> {};

// ImageMagick and psd-tools write a resolution of 1/65536 pixel per inch
// when they know none: the file reads as 72 with a note saying so, and no
// other note says the layers were passed over.
void expect_read_natively(const DivuzDocument& doc, const std::string& note) {
  // Compared word for word with the reader's note, so rewording the note in the reader means
  // changing it here too.
  const std::string resolution =
      "Its resolution of 0 pixels per inch cannot be meant, so it was read as 72 pixels per inch.";
  EXPECT_TRUE(note.empty() || note == resolution) << note;
  if (!note.empty()) EXPECT_EQ(doc.dpi, 72);
}

TEST_P(LayeredPsdTest, opens_natively_as_psd_tools_reads_it) {
  const RealFile& file = GetParam();
  if (!fixtures::psd_peer_installed(PsdPeer::PsdTools)) GTEST_SKIP() << "psd-tools is not installed";
  std::string why;
  const std::filesystem::path path = fixtures::real_file_path(file, &why);
  if (path.empty()) {
    // An empty path has two meanings. If a program needed for the file is missing, the test is
    // skipped; if the programs are all there, failing to get the file is a real failure.
    if (!fixtures::real_file_peers_installed(file)) GTEST_SKIP() << why;
    FAIL() << why;
  }
  std::string text;
  ASSERT_TRUE(fixtures::psd_peer_tree(path, PsdPeer::PsdTools, &text, &why)) << why;
  const json tree = json::parse(text);
  const fixtures::Bytes bytes = fixtures::read(path);
  std::string note;
  std::unique_ptr<DivuzDocument> doc = phototiff::read_psd(bytes.data(), bytes.size(), &note);
  // The note doubles as the error text: when no document comes back, it holds the reason.
  ASSERT_TRUE(doc) << note;
  EXPECT_EQ(doc->width, tree["width"].get<int>());
  EXPECT_EQ(doc->height, tree["height"].get<int>());
  std::string reason;
  EXPECT_TRUE(doc->validate(&reason)) << reason;
  expect_read_natively(*doc, note);
  // A PSD may hold only its merged image. The reader then has to supply one layer, and that layer
  // must be the Background; there is no tree left to compare.
  if (tree["layers"].empty()) {
    // Without layers the merged image is the Background.
    ASSERT_EQ(doc->layers.count(), 1);
    EXPECT_TRUE(doc->background_layer());
    return;
  }
  // The parent folder is passed because the layer pixels named in the tree are looked up beside
  // the PSD.
  expect_same_tree(doc->layers.roots, tree["layers"], path.parent_path(), doc->depth, file.name);
}

// Compares the same corpus with the program that wrote each file, using the looser
// expect_tree_as_read, then checks alpha channels where the reading lists them. No pixels are
// compared here.
TEST_P(LayeredPsdTest, opens_as_its_writer_reads_it) {
  const RealFile& file = GetParam();
  const PsdPeer writer = writer_of(file);
  if (!fixtures::psd_peer_installed(writer)) GTEST_SKIP() << "the program that reads " << file.name << " is not installed";
  std::string why;
  const std::filesystem::path path = fixtures::real_file_path(file, &why);
  if (path.empty()) {
    if (!fixtures::real_file_peers_installed(file)) GTEST_SKIP() << why;
    FAIL() << why;
  }
  std::string text;
  ASSERT_TRUE(fixtures::psd_peer_tree(path, writer, &text, &why)) << why;
  const json tree = json::parse(text);
  const fixtures::Bytes bytes = fixtures::read(path);
  std::string note;
  std::unique_ptr<DivuzDocument> doc = phototiff::read_psd(bytes.data(), bytes.size(), &note);
  ASSERT_TRUE(doc) << note;
  expect_read_natively(*doc, note);
  if (tree["layers"].empty()) {
    EXPECT_EQ(doc->layers.count(), 1);
  } else {
    expect_tree_as_read(doc->layers.roots, tree["layers"], file.name);
  }
  if (!tree.contains("channels")) return;  // GIMP's reading alone has alpha channels
  const json& channels = tree["channels"];
  ASSERT_EQ(doc->alpha_channels.size(), channels.size()) << file.name;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const photodoc::AlphaChannel& ours = doc->alpha_channels[i];
    EXPECT_EQ(ours.name, channels[i]["name"].get<std::string>()) << file.name;
    const auto colour = channels[i]["colour"].get<std::vector<int>>();
    // The overlay colour is packed as red, green, blue and alpha from the top byte down, with
    // alpha always 0xFF: a reading of 16, 160, 240 must equal 0x10A0F0FF.
    EXPECT_EQ(ours.overlayRGBA, std::uint32_t(colour[0]) << 24 | std::uint32_t(colour[1]) << 16 |
                                    std::uint32_t(colour[2]) << 8 | 0xFF)
        << file.name << " " << ours.name;
    // Our opacity runs from 0 to 255 and the reading's from 0 to 100. A step of ours is about 0.39
    // percent, so 50 percent stored as 128 comes back as 50.2, and the tolerance of 0.5 absorbs
    // that rounding.
    EXPECT_NEAR(ours.overlayOpacity * 100.0 / 255, channels[i]["opacity"].get<double>(), 0.5) << file.name;
  }
}

TEST_P(LayeredPsdTest, a_copy_cut_short_is_refused_with_a_sentence) {
  const RealFile& file = GetParam();
  std::string why;
  const std::filesystem::path path = fixtures::real_file_path(file, &why);
  if (path.empty()) {
    if (!fixtures::real_file_peers_installed(file)) GTEST_SKIP() << why;
    FAIL() << why;
  }
  const fixtures::Bytes bytes = fixtures::read(path);
  // The fractions place the cut at an early, a middle and a late point: a file of 1000 bytes is
  // offered as its first 300, 600 and 900. Each must give no document and a message that isn't
  // empty, never a partly read document.
  for (const double keep : {0.3, 0.6, 0.9}) {
    const std::size_t n = static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep);
    std::string message;
    std::unique_ptr<DivuzDocument> doc = phototiff::read_psd(bytes.data(), n, &message);
    EXPECT_FALSE(doc) << file.name << " cut to " << n << " bytes opened (" << message << ")";
    EXPECT_FALSE(message.empty()) << file.name << " cut to " << n;
  }
}

// GoogleTest requires the labels to be unique and made of letters, digits and underscores, so
// test_label has to keep to that for every file in the corpus.
INSTANTIATE_TEST_SUITE_P(Corpus, LayeredPsdTest, testing::ValuesIn(fixtures::layered_files()),
                         [](const testing::TestParamInfo<RealFile>& info) { return fixtures::test_label(info.param); });

// Builds a three-channel 8-bit layer covering rect, given as top, left, bottom, right. The
// failures inside use EXPECT because an ASSERT cannot be used in a function that returns a value.
std::unique_ptr<PixelLayer> filled(const std::string& name, const photodoc::IRect& rect, int seed, bool alpha) {
  auto layer = std::make_unique<PixelLayer>();
  layer->name = name;
  EXPECT_TRUE(layer->allocate_planes(rect, 3, alpha, 0, 0));
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < rect.height(); ++y) {
      for (int x = 0; x < rect.width(); ++x) {
        // Each sample depends on column, row, channel and seed, so shifted rows, swapped channels
        // or mixed-up layers show as differences. With seed 11, column 2 of row 1 in channel 1 is
        // 10 + 3 + 60 + 11 = 84.
        layer->planes[static_cast<std::size_t>(c)].row(y)[x] = static_cast<std::uint8_t>((x * 5 + y * 3 + c * 60 + seed) % 256);
      }
    }
  }
  if (alpha) {
    for (int y = 0; y < rect.height(); ++y) {
      // Alpha starts at 0 in the top left corner and wraps at 256, so a layer has fully
      // transparent, partial and nearly opaque pixels.
      for (int x = 0; x < rect.width(); ++x) layer->alpha->row(y)[x] = static_cast<std::uint8_t>((x * 9 + y * 4) % 256);
    }
  }
  return layer;
}

// Background; a half-opaque Multiply layer partly off the canvas with a
// disabled mask; a hidden layer; a clipped layer; a collapsed group with a
// Screen layer inside; a pass-through group; a Unicode name.
std::unique_ptr<DivuzDocument> layered_document() {
  // Sizes are given height first: the canvas is 40 rows by 50 columns.
  auto doc = DivuzDocument::create(photodoc::Mode::RGB, 40, 50, false);
  auto* background = doc->background_layer();
  for (int y = 0; y < 40; ++y) {
    // A ramp in the green plane only; it ends at 49 * 5 = 245 and so does not wrap.
    for (int x = 0; x < 50; ++x) background->planes[1].row(y)[x] = static_cast<std::uint8_t>(x * 5);
  }
  // From row -5 to 25 and column 30 to 60, a 30 by 30 layer that sticks out 5 rows above the
  // canvas and 10 columns to its right. Its box must survive writing unclipped.
  auto multiply = filled("Multiply", {-5, 30, 25, 60}, 11, true);
  multiply->opacity = 128;
  multiply->blend = photodoc::LayerBlend(photodoc::kBlendMultiply);
  photodoc::LayerMask mask;
  // The plane's 10 rows and 12 columns must match the bounds set next: rows 2 to 12, columns 3 to
  // 15.
  mask.plane = photodoc::Plane8::allocate(10, 12, 90);
  mask.bounds = {2, 3, 12, 15};
  mask.enabled = false;
  multiply->mask = std::move(mask);
  // Parent 0 is the top level and -1 puts the layer last, which is on top, since lists run from
  // the bottom up. The order of these insert calls is therefore the order of the stack, and
  // Clipped lies directly above Hidden.
  doc->layers.insert(std::move(multiply), 0, -1);
  auto hidden = filled("Hidden", {0, 0, 10, 10}, 22, false);
  hidden->visible = false;
  doc->layers.insert(std::move(hidden), 0, -1);
  auto clipped = filled("Clipped", {5, 5, 20, 20}, 33, true);
  clipped->clipToBelow = true;
  doc->layers.insert(std::move(clipped), 0, -1);
  auto group = std::make_unique<GroupLayer>();
  group->name = "Gr\xC3\xBCppe";
  group->groupOpen = false;
  group->opacity = 200;
  // The group is moved into the document, so its children are attached through the id that insert
  // returns.
  const std::uint64_t g = doc->layers.insert(std::move(group), 0, -1);
  auto screen = filled("Screen \xE2\x98\x85", {10, 10, 30, 40}, 44, true);
  screen->blend = photodoc::LayerBlend(photodoc::kBlendScreen);
  doc->layers.insert(std::move(screen), g, -1);
  auto pass = std::make_unique<GroupLayer>();
  pass->name = "Pass";
  pass->passThrough = true;
  const std::uint64_t p = doc->layers.insert(std::move(pass), 0, -1);
  doc->layers.insert(filled("Inside pass", {0, 0, 40, 50}, 55, true), p, -1);
  return doc;
}

TEST(PsdRealFiles, what_korvi_writes_psd_tools_and_convert_read_as_written) {
  std::string why;
  const std::filesystem::path folder = fixtures::corpus_folder(&why);
  if (folder.empty()) GTEST_SKIP() << why;
  // With KORVI_REAL_FILES_DIR the files stay there, as the fuzzers' seeds.
  const std::filesystem::path out = fixtures::output_folder(&why);
  // The output folder is asserted rather than skipped on, because writing the files needs no
  // outside program.
  ASSERT_FALSE(out.empty()) << why;
  auto doc = layered_document();
  std::vector<photodoc::Plane8> planes;
  std::optional<photodoc::Plane8> alpha;
  ASSERT_TRUE(phototiff::flatten_to_planes(*doc, planes, alpha));
  // These pointers refer to the elements of planes, which must stay alive and unresized until the
  // file is written and compared.
  std::vector<const photodoc::Plane8*> composite;
  for (const auto& p : planes) composite.push_back(&p);
  // The same document and composite go out in both formats: PSD first, then PSB through
  // options.large.
  for (bool large : {false, true}) {
    const std::filesystem::path path = out / (large ? "korvi_layers.psb" : "korvi_layers.psd");
    phototiff::PsdWriteOptions options;
    options.large = large;
    std::string error;
    // A null alpha tells the writer that the composite has no transparency channel.
    ASSERT_TRUE(phototiff::write_psd_file(*doc, path.string(), composite, alpha ? &*alpha : nullptr, options, &error))
        << error;
    if (fixtures::psd_peer_installed(PsdPeer::PsdTools)) {
      std::string text;
      ASSERT_TRUE(fixtures::psd_peer_tree(path, PsdPeer::PsdTools, &text, &why)) << why;
      const json tree = json::parse(text);
      expect_same_tree(doc->layers.roots, tree["layers"], out, 8, path.filename().string());
    }

    // Skips only the convert part of this pass; the other format is still written and shown to
    // psd-tools.
    if (!korvi::testing::program_on_path("convert")) continue;
    const std::filesystem::path pam = out / (path.filename().string() + ".ref.pam");
    // ImageMagick counts the merged image of a PSD as image 0 and the layers after it, so "[0]"
    // picks the composite.
    ASSERT_TRUE(korvi::testing::run_program({"convert", path.string() + "[0]", pam.string()})) << path;
    ReferenceImage merged;
    ASSERT_TRUE(fixtures::read_pam(pam, &merged));
    ASSERT_EQ(merged.width, 50);
    ASSERT_EQ(merged.height, 40);
    int worst = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 50; ++x) {
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(merged.at(x, y, c) - planes[static_cast<std::size_t>(c)].row(y)[x]));
      }
    }
    EXPECT_LE(worst, 1) << path.filename() << ": convert's [0] is the composite Korvi wrote";
  }
  // Decided at the end, so that both files are written and write errors are caught even where no
  // reader is installed.
  if (!fixtures::psd_peer_installed(PsdPeer::PsdTools) && !korvi::testing::program_on_path("convert")) {
    GTEST_SKIP() << "neither psd-tools nor convert is installed";
  }
}

// A flat background under a translucent layer of noise: PackBits leaves
// the noise as large as it was, so its channels are stored raw, and the
// background's and the alpha's are packed.
std::unique_ptr<DivuzDocument> noise_over_flat(int depth) {
  auto doc = DivuzDocument::create(photodoc::Mode::RGB, 48, 90, false);
  auto* background = doc->background_layer();
  // The three channels are flat at 60, 110 and 160, so every row is one long run.
  for (int c = 0; c < 3; ++c) background->planes[static_cast<std::size_t>(c)].fill(static_cast<std::uint8_t>(60 + c * 50));
  auto noise = std::make_unique<PixelLayer>();
  noise->name = "Noise";
  EXPECT_TRUE(noise->allocate_planes({4, 6, 44, 86}, 3, true, 0, 0));
  // A fixed seed gives the same noise on every run, and the state carries on from channel to
  // channel so the three differ.
  std::uint32_t state = 99;
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 80; ++x) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of a generator modulo 2^32 repeat after short
        // periods.
        noise->planes[static_cast<std::size_t>(c)].row(y)[x] = static_cast<std::uint8_t>(state >> 24);
      }
    }
  }
  // Rows 0 to 19 are opaque and rows 20 to 39 have alpha 128. Each row holds a single value, which
  // is what lets the alpha pack well.
  for (int y = 0; y < 40; ++y) noise->alpha->fill_rect({y, 0, y + 1, 80}, static_cast<std::uint8_t>(y < 20 ? 255 : 128));
  doc->layers.insert(std::move(noise), 0, -1);
  // Converted last, because everything above fills the 8-bit planes.
  if (depth == 16) EXPECT_TRUE(photodoc::convert_depth(*doc, 16));
  return doc;
}

// GIMP, psd-tools and ImageMagick read the raw layer channels Korvi writes
// where packing does not pay, at 8 and 16 bits: psd-tools' and
// ImageMagick's layer pixels are ours, GIMP's merge is our composite.
TEST(PsdRealFiles, gimp_psd_tools_and_convert_read_raw_layer_channels) {
  korvi::testing::TempDir dir;
  // Counts readings over both depths; if it stays 0, nothing outside Korvi has looked at the files
  // and the test reports itself skipped.
  int readers = 0;
  for (int depth : {8, 16}) {
    auto doc = noise_over_flat(depth);
    std::vector<photodoc::Plane8> planes;
    std::optional<photodoc::Plane8> alpha;
    ASSERT_TRUE(phototiff::flatten_to_planes(*doc, planes, alpha));
    std::vector<const photodoc::Plane8*> composite;
    for (const auto& p : planes) composite.push_back(&p);
    const std::filesystem::path path = dir / ("raw_channels_" + std::to_string(depth) + ".psd");
    std::string error, why;
    ASSERT_TRUE(phototiff::write_psd_file(*doc, path.string(), composite, nullptr, {}, &error)) << error;
    // roots[0] is the Background and roots[1] the noise layer put on top of it. The reference
    // borrows from doc, which outlives it in this pass.
    const auto& noise = static_cast<const PixelLayer&>(*doc->layers.roots[1]);
    const std::string label = path.filename().string();
    if (fixtures::psd_peer_installed(PsdPeer::PsdTools)) {
      ++readers;
      std::string text;
      ASSERT_TRUE(fixtures::psd_peer_tree(path, PsdPeer::PsdTools, &text, &why)) << why;
      const json tree = json::parse(text);
      ASSERT_EQ(tree["layers"].size(), 2u) << label;
      ASSERT_TRUE(tree["layers"][1].contains("pixels")) << label;
      ReferenceImage ref;
      ASSERT_TRUE(fixtures::read_pam(dir / tree["layers"][1]["pixels"].get<std::string>(), &ref)) << label;
      // No tolerance here: raw channels are stored sample for sample, so any difference at all is
      // an error.
      EXPECT_EQ(pixel_difference(noise, ref, depth == 16 ? 65535 : 255), 0) << label << " in psd-tools";
    }
    if (fixtures::psd_peer_installed(PsdPeer::Gimp)) {
      ++readers;
      std::string text;
      ASSERT_TRUE(fixtures::psd_peer_tree(path, PsdPeer::Gimp, &text, &why)) << why;
      const json tree = json::parse(text);
      ReferenceImage merged;
      ASSERT_TRUE(fixtures::read_pam(dir / tree["composite"].get<std::string>(), &merged)) << label;
      ASSERT_EQ(merged.width, 90) << label;
      int worst = 0;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 90; ++x)
          for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(merged.at(x, y, c) - planes[static_cast<std::size_t>(c)].row(y)[x]));
      EXPECT_LE(worst, 1) << label << " merged in GIMP";
    }
    if (korvi::testing::program_on_path("convert")) {
      ++readers;
      const std::filesystem::path pam = dir / (label + ".noise.pam");
      // Image 0 is the merged picture, 1 the Background and 2 the noise layer.
      ASSERT_TRUE(korvi::testing::run_program({"convert", path.string() + "[2]", pam.string()})) << label;
      ReferenceImage layer;
      ASSERT_TRUE(fixtures::read_pam(pam, &layer)) << label;
      ASSERT_EQ(layer.width, 80) << label;
      ASSERT_EQ(layer.height, 40) << label;
      // The PAM's maxval serves as the scale, so a 16-bit reading with maxval 65535 is compared
      // with deep_planes.
      EXPECT_EQ(pixel_difference(noise, layer, layer.maxval), 0) << label << " in convert";
    }
  }
  if (readers == 0) GTEST_SKIP() << "neither GIMP, psd-tools nor convert is installed";
}

// A tall layered document saved at 8 and 16 bits reads back in Korvi
// sample for sample, psd-tools reads every layer as Korvi holds it, and
// ImageMagick's merged image is the composite Korvi wrote.
TEST(PsdRealFiles, a_tall_layered_document_saved_in_bands_reads_back_as_held) {
  korvi::testing::TempDir dir;
  for (int depth : {8, 16}) {
    auto doc = fixtures::tall_layered_document(depth);
    ASSERT_TRUE(doc);
    std::vector<photodoc::Plane8> planes;
    std::optional<photodoc::Plane8> alpha;
    ASSERT_TRUE(phototiff::flatten_to_planes(*doc, planes, alpha));
    std::vector<const photodoc::Plane8*> composite;
    for (const auto& p : planes) composite.push_back(&p);
    const std::filesystem::path path = dir / ("tall_" + std::to_string(depth) + ".psd");
    const std::string label = path.filename().string();
    std::string error, why;
    ASSERT_TRUE(phototiff::write_psd_file(*doc, path.string(), composite, nullptr, {}, &error)) << error;
    const fixtures::Bytes bytes = fixtures::read(path);
    std::string note;
    auto back = phototiff::read_psd(bytes.data(), bytes.size(), &note);
    ASSERT_TRUE(back) << label << ": " << note;
    // Needs no outside program, so the round trip through Korvi's own writer and reader is checked
    // on every machine, and it must be exact.
    EXPECT_EQ(fixtures::largest_difference(doc->layers.roots, back->layers.roots, depth), 0) << label;
    if (fixtures::psd_peer_installed(PsdPeer::PsdTools)) {
      std::string text;
      ASSERT_TRUE(fixtures::psd_peer_tree(path, PsdPeer::PsdTools, &text, &why)) << why;
      expect_same_tree(doc->layers.roots, json::parse(text)["layers"], path.parent_path(), depth, label);
    }
    // Only at 8 bits, because the composite planes are 8-bit and the samples of the PAM are
    // compared with them without scaling.
    if (depth == 8 && korvi::testing::program_on_path("convert")) {
      const std::filesystem::path pam = dir / (label + ".merged.pam");
      ASSERT_TRUE(korvi::testing::run_program({"convert", path.string() + "[0]", pam.string()})) << label;
      ReferenceImage merged;
      ASSERT_TRUE(fixtures::read_pam(pam, &merged)) << label;
      ASSERT_EQ(merged.height, doc->height) << label;
      int worst = 0;
      for (int y = 0; y < merged.height; ++y)
        for (int x = 0; x < merged.width; ++x)
          for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(merged.at(x, y, c) - planes[static_cast<std::size_t>(c)].row(y)[x]));
      EXPECT_LE(worst, 1) << label << ": convert's [0] is the composite Korvi wrote";
    }
  }
}

// A document with alpha channels whose names are not plain ASCII, with and
// without a transparent composite (the transparency comes first among the
// extra channels).
std::unique_ptr<DivuzDocument> document_with_alpha_channels(bool transparent) {
  auto doc = DivuzDocument::create(photodoc::Mode::RGB, 30, 40, false);
  if (transparent) {
    // Replacing the stack drops the opaque Background, so the flattened picture gets an alpha
    // plane. The new layer's id goes to active_layer because the earlier one belonged to the
    // discarded stack.
    doc->layers = photodoc::LayerStack{};
    doc->active_layer = doc->layers.insert(filled("Clear corners", {0, 0, 30, 40}, 3, true), 0, -1);
  }
  // Colours are red, green, blue, alpha from the top byte: 0x10A0F0FF is 16, 160, 240 and opaque.
  // One opacity is partial and one full.
  const struct {
    const char* name;
    std::uint32_t colour;
    std::uint8_t opacity;
  } channels[] = {{"Himmel \xC3\x84", 0x10A0F0FFu, 128}, {"Shadow \xE2\x98\x85", 0x00FF00FFu, 255}};
  for (const auto& c : channels) {
    photodoc::AlphaChannel channel;
    channel.name = c.name;
    channel.plane = photodoc::Plane8::allocate(30, 40, 0);
    // Marks a diagonal; with 30 rows and 40 columns, index y always lies inside its row.
    for (int y = 0; y < 30; ++y) channel.plane.row(y)[y] = 255;
    channel.overlayRGBA = c.colour;
    channel.overlayOpacity = c.opacity;
    doc->alpha_channels.push_back(std::move(channel));
  }
  return doc;
}

TEST(PsdRealFiles, gimp_and_psd_tools_read_the_alpha_channels_korvi_writes) {
  std::string why;
  const std::filesystem::path folder = fixtures::output_folder(&why);
  ASSERT_FALSE(folder.empty()) << why;
  int readers = 0;
  for (bool transparent : {false, true}) {
    auto doc = document_with_alpha_channels(transparent);
    std::vector<photodoc::Plane8> planes;
    std::optional<photodoc::Plane8> alpha;
    ASSERT_TRUE(phototiff::flatten_to_planes(*doc, planes, alpha));
    // Confirms that the two passes really differ: only the document without a Background may
    // flatten to a composite with alpha.
    ASSERT_EQ(alpha.has_value(), transparent);
    std::vector<const photodoc::Plane8*> composite;
    for (const auto& p : planes) composite.push_back(&p);
    const std::filesystem::path path = folder / (transparent ? "korvi_alpha_transparent.psd" : "korvi_alpha.psd");
    std::string error;
    ASSERT_TRUE(phototiff::write_psd_file(*doc, path.string(), composite, alpha ? &*alpha : nullptr, {}, &error))
        << error;
    for (PsdPeer peer : {PsdPeer::Gimp, PsdPeer::PsdTools}) {
      if (!fixtures::psd_peer_installed(peer)) continue;
      ++readers;
      const std::string label = path.filename().string() + (peer == PsdPeer::Gimp ? " in GIMP" : " in psd-tools");
      std::string text;
      ASSERT_TRUE(fixtures::psd_peer_tree(path, peer, &text, &why)) << why;
      const json tree = json::parse(text);
      if (peer == PsdPeer::PsdTools) {
        // psd-tools gives the names as listed, the transparency's first.
        std::vector<std::string> expected;
        if (transparent) expected.emplace_back("Transparency");
        for (const photodoc::AlphaChannel& c : doc->alpha_channels) expected.push_back(c.name);
        EXPECT_EQ(tree["alpha_names"].get<std::vector<std::string>>(), expected) << label;
        continue;
      }
      const json& channels = tree["channels"];
      // GIMP's list must hold the document's own channels only. In the transparent pass the extra
      // transparency channel must not appear here, unlike in the names from psd-tools.
      ASSERT_EQ(channels.size(), doc->alpha_channels.size()) << label;
      for (std::size_t i = 0; i < channels.size(); ++i) {
        const photodoc::AlphaChannel& ours = doc->alpha_channels[i];
        EXPECT_EQ(channels[i]["name"].get<std::string>(), ours.name) << label;
        const auto colour = channels[i]["colour"].get<std::vector<int>>();
        // Unpacks the colour by shifting, so 0x10A0F0FF gives 16, 160 and 240; the low byte has no
        // counterpart in the reading.
        EXPECT_EQ(colour, (std::vector<int>{int(ours.overlayRGBA >> 24), int(ours.overlayRGBA >> 16 & 0xFF),
                                            int(ours.overlayRGBA >> 8 & 0xFF)}))
            << label;
        EXPECT_NEAR(channels[i]["opacity"].get<double>(), ours.overlayOpacity * 100.0 / 255, 0.5) << label;
      }
    }
  }
  if (readers == 0) GTEST_SKIP() << "neither GIMP nor psd-tools is installed";
}

}  // namespace

namespace {

TEST(PsdRealFiles, a_stack_of_pngs_that_convert_writes_as_psd_opens_with_its_layers) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string(), c = (dir / "c.png").string();
  const std::string psd = (dir / "x.psd").string();
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "64x48", "gradient:red-blue", "-depth", "8", a}));
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "40x30", "gradient:green-yellow", "-depth", "8", b}));
  // The circle's centre is column 32, row 24, and its edge passes through row 4, so the radius is
  // 20. The canvas corner is 40 pixels from the centre and stays clear.
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "64x48", "xc:none", "-fill", "rgba(0,0,255,0.5)", "-draw",
                                           "circle 32,24 32,4", "-depth", "8", c}));
  // The order of the inputs matters: a becomes the merged image, then b and c the layers from the
  // bottom up.
  ASSERT_TRUE(korvi::testing::run_program({"convert", a, b, c, "-type", "TrueColorAlpha", psd}));
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(platform::read_file(psd, &bytes));
  std::string note;
  auto doc = phototiff::open_psd(bytes.data(), bytes.size(), &note);
  ASSERT_TRUE(doc) << note;
  EXPECT_EQ(doc->width, 64);
  EXPECT_EQ(doc->height, 48);
  // convert keeps its first image as the merged image and makes the
  // others the layers.
  ASSERT_EQ(doc->layers.roots.size(), 2u) << note;
  struct Size {
    int width, height;
  };
  // Bottom first, like roots: b at 40 by 30, then c at 64 by 48.
  const Size sizes[] = {{40, 30}, {64, 48}};
  for (std::size_t i = 0; i < 2; ++i) {
    // Must hold before the cast below, which does not check the layer's type itself.
    ASSERT_TRUE(doc->layers.roots[i]->is_pixel());
    const auto& layer = static_cast<const PixelLayer&>(*doc->layers.roots[i]);
    EXPECT_EQ(layer.bounds.width(), sizes[i].width) << i;
    EXPECT_EQ(layer.bounds.height(), sizes[i].height) << i;
  }
  const auto& top = static_cast<const PixelLayer&>(*doc->layers.roots[1]);
  ASSERT_TRUE(top.alpha);
  EXPECT_EQ(top.alpha->row(0)[0], 0) << "outside the circle";
  // An opacity of 0.5 is 127.5 out of 255, so 127 and 128 are both right.
  EXPECT_NEAR(top.alpha->row(24)[32], 128, 1) << "the circle's half-covered blue";
  // Blue stays at full strength under the half alpha, which shows that the colour is read
  // unmultiplied; a premultiplied one would be near 128.
  EXPECT_NEAR(top.planes[2].row(24)[32], 255, 1);
}

}  // namespace
