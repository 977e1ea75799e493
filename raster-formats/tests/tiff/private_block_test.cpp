// The private document block of TIFF files: every kept feature saved and
// reopened equal in the modes and depths that carry layers, the
// container's refusals, damaged blocks that open with a note and leave the
// document as the layer block built it, the layer and style records' rules
// on reading, and vips, tifffile and GIMP still reading such files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "platform/atomic_file.h"
#include "raster-formats/bytes/byte_writing.h"
#include "raster-formats/bytes/json_value.h"
#include "raster-formats/tiff/layer_effects_records.h"
#include "raster-formats/tiff/layer_records.h"
#include "raster-formats/tiff/private_block.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using photodoc::AdjustmentLayer;
using photodoc::DivuzDocument;
using photodoc::GroupLayer;
using photodoc::Layer;
using photodoc::Mode;
using photodoc::PixelLayer;
using photodoc::Plane8;
using photodoc::SmartObjectLayer;
using phototiff::Bytes;
using phototiff::JsonValue;

// A document holding one of everything the block keeps.
std::unique_ptr<DivuzDocument> rich_document(Mode mode, int depth) {
  // Sizes are given rows first: 24 rows by 32 columns at 300 dpi. The vips check at the end
  // therefore expects the reverse, 32x24, since it prints the width first.
  auto doc = DivuzDocument::create(mode, 24, 32, false, 300);
  auto styled = std::make_unique<PixelLayer>();
  styled->name = "Styled";
  // The bounds run top, left, bottom, right, so this layer covers 12 rows and 17 columns away from
  // the origin. The filters, style and mask set below all sit on this one layer, so a single
  // record has to carry them together.
  EXPECT_TRUE(styled->allocate_planes({2, 3, 14, 20}, photodoc::mode_plane_count(mode), true, 90, 200));
  styled->dropShadow.on = true;
  styled->dropShadow.color = {10, 20, 30};
  styled->dropShadow.distance = 12.5f;
  styled->bevel.altitude = 45;
  styled->satin.invert = false;
  styled->cornerRadius = {true, 4};
  // A filter has numeric parameters and, apart from them, named text blobs. Both maps are filled
  // so that losing either one shows in the effects JSON that describe() prints.
  styled->filters.push_back({true, "gaussian_blur", {{"radius", 2.5}}, {{"note", "x"}}});
  styled->order = photodoc::normalize_effect_order({0, 100, 5}, 1);
  styled->blend = photodoc::kBlendMultiply;
  styled->opacity = 200;
  styled->fill = 100;
  styled->labelColor = 0x123456;
  // Channel 2 is used for RGB only; the other modes keep 0. The eight range values that follow are
  // stored as given, and describe() prints each of them.
  styled->blend_if.channel = mode == Mode::RGB ? 2 : 0;
  styled->blend_if.ranges = {10, 20, 200, 230, 0, 5, 250, 255};
  styled->frameDelay = 0.25;
  // This id names the path "p1" inside paths_svg, set further down. The clipping path uses the
  // same id, so the SVG text, the layer and the document all refer to one path.
  styled->vectorMaskPathId = "p1";
  styled->vectorMaskEnabled = false;
  styled->shapeFill = 0xABCDEF;
  styled->locked = true;
  photodoc::LayerMask mask;
  // The mask plane must match its bounds: {1, 1, 5, 6} spans 5 - 1 = 4 rows and 6 - 1 = 5 columns,
  // the size allocated here.
  mask.plane = Plane8::allocate(4, 5, 77);
  mask.bounds = {1, 1, 5, 6};
  mask.linked = false;
  styled->mask = std::move(mask);
  // insert() takes ownership, so styled must not be used after this line. Parent 0 means the root
  // level, and -1 places the layer after its siblings.
  doc->layers.insert(std::move(styled), 0, -1);
  // A shape: its fill and vector mask, no mask of its own.
  auto shape = std::make_unique<PixelLayer>();
  shape->name = "Shape";
  EXPECT_TRUE(shape->allocate_planes({0, 0, 24, 32}, photodoc::mode_plane_count(mode), true, 0, 255));
  // The same path id as on the styled layer, but here vectorMaskEnabled keeps its default, so the
  // document holds one layer with the flag cleared and one with it untouched.
  shape->vectorMaskPathId = "p1";
  shape->shapeFill = 0x336699;
  doc->layers.insert(std::move(shape), 0, -1);

  auto group = std::make_unique<GroupLayer>();
  group->name = "Group";
  group->groupOpen = false;
  group->passThrough = true;
  // The group's id is kept because the next two layers are inserted with it as their parent; the
  // moved pointer can no longer supply it.
  const std::uint64_t g = doc->layers.insert(std::move(group), 0, -1);
  auto smart = std::make_unique<SmartObjectLayer>();
  smart->name = "Placed";
  smart->source_bytes = {'<', 's', 'v', 'g', '/', '>'};
  smart->source_name = "logo.svg";
  smart->source_path = "/elsewhere/logo.svg";
  // This path is set on purpose although it must not survive: the round-trip test checks that the
  // reopened layer has none.
  smart->linked_temp_path = "/tmp/editing/logo.svg";
  smart->source_kind = 3;
  // The fractions here, 0.5 and 3.25, are exact in binary, so writing them as JSON text and
  // reading them back gives equal numbers and equal describe() text.
  smart->placement_matrix = {0.5, 0, 0, 0.5, 3.25, 4};
  smart->placement_bounds = {1, 2, 10, 12};
  const std::uint64_t s = doc->layers.insert(std::move(smart), g, -1);
  auto adjustment = std::make_unique<AdjustmentLayer>();
  adjustment->name = "Levels";
  adjustment->adjustment_kind = "levels";
  adjustment->params = {1, 2, 3, 0, 255};
  adjustment->clipToBelow = true;
  adjustment->visible = false;  // its made-up parameters draw nothing
  doc->layers.insert(std::move(adjustment), g, -1);

  photodoc::AlphaChannel spot;
  spot.name = "Spot";
  // An alpha channel covers the whole document, so its plane is 24 by 32, whatever the bounds of
  // the layers are.
  spot.plane = Plane8::allocate(24, 32, 9);
  spot.overlayRGBA = 0xFF8000C0u;
  spot.overlayOpacity = 128;
  doc->alpha_channels.push_back(std::move(spot));
  // Saved in Quick Mask mode.
  photodoc::AlphaChannel quick;
  quick.name = "Quick Mask";
  quick.plane = Plane8::allocate(24, 32, 255);
  quick.overlayRGBA = 0xFF000080u;
  // Only this channel carries the flag; "Spot" does not. describe() prints " quick" for one and
  // nothing for the other, so a flag that is lost or put on the wrong channel is seen.
  quick.quick_mask = true;
  doc->alpha_channels.push_back(std::move(quick));
  doc->paths_svg = "<svg><path id=\"p1\" d=\"M0 0L5 5\"/></svg>";
  doc->clipping_path = "p1";
  doc->clipping_flatness = 0.5;
  doc->guides = {{true, 4.5}, {false, 10}};
  doc->proof_preset = "Working CMYK";
  doc->proof_enabled = true;
  doc->selection.bounds = {3, 4, 7, 9};
  // The selection mask is as large as its bounds, not the document: {3, 4, 7, 9} gives 4 rows and
  // 5 columns.
  doc->selection.mask = Plane8::allocate(4, 5, 0);
  // One selected pixel in an otherwise empty mask. Row 2, column 3 of the mask is row 5, column 7
  // of the document, and describe() prints it as the 14th mark, index 2 * 5 + 3 = 13. Transposed
  // or shifted rows would move it.
  doc->selection.mask->row(2)[3] = 255;
  doc->selection.hidden = true;
  // The active layer is the smart object inside the group, not a root layer, so restoring it needs
  // an id that is found at any depth of the tree.
  doc->active_layer = s;
  // Converting comes last because every plane above is allocated as Plane8; the 16-bit document is
  // made from the finished 8-bit one.
  if (depth == 16) EXPECT_TRUE(photodoc::convert_depth(*doc, 16));
  return doc;
}

// Everything of a layer the block keeps, as text, so that a difference
// reads as one.
std::string describe(const Layer& l) {
  // The text covers properties, not pixels: of a layer mask it gives only the link flag and the
  // top left corner. The id is part of it, so two descriptions are equal only if layers keep their
  // ids on reopening.
  std::ostringstream o;
  o << l.id << ' ' << l.kind() << ' ' << l.name << " v" << l.visible << " k" << l.locked << " c" << l.clipToBelow
    << " o" << int(l.opacity) << " f" << int(l.fill) << " b" << int(l.blend) << " bi" << l.blend_if.channel;
  // The cast to int makes the stream print numbers; byte values would otherwise come out as
  // characters.
  for (auto v : l.blend_if.ranges) o << ',' << int(v);
  o << " fd" << l.frameDelay << " vm" << l.vectorMaskPathId.value_or("-") << l.vectorMaskEnabled << " sf"
    << l.shapeFill.value_or(0) << " lc" << l.labelColor.value_or(0) << " fx" << phototiff::json_to_string(
                                                                               phototiff::layer_effects_json(l));
  // A layer without a mask prints nothing here, so gaining or losing a mask changes the text as
  // well.
  if (l.mask) o << " mask" << l.mask->linked << '@' << l.mask->bounds.top << ',' << l.mask->bounds.left;
  if (l.kind() == photodoc::kGroupLayer) {
    const auto& g = static_cast<const GroupLayer&>(l);
    o << " open" << g.groupOpen << " pass" << g.passThrough << " [";
    // Children are described by the same function, so nesting of any depth is compared, and the
    // brackets keep a child apart from a sibling of the group.
    for (const auto& c : g.children) o << describe(*c) << "; ";
    o << ']';
  } else if (l.kind() == photodoc::kSmartObjectLayer) {
    const auto& s = static_cast<const SmartObjectLayer&>(l);
    // The source bytes are printed as text, which suits the short SVG used here. linked_temp_path
    // is left out, so the round-trip test has to check it separately.
    o << " src" << std::string(s.source_bytes.begin(), s.source_bytes.end()) << ' ' << s.source_name << ' '
      << s.source_path << " k" << s.source_kind << " m";
    for (double v : s.placement_matrix) o << v << ',';
    o << " b" << s.placement_bounds.top << ',' << s.placement_bounds.left << ',' << s.placement_bounds.bottom << ','
      << s.placement_bounds.right;
  } else if (l.kind() == photodoc::kAdjustmentLayer) {
    const auto& a = static_cast<const AdjustmentLayer&>(l);
    o << " adj" << a.adjustment_kind;
    for (auto v : a.params) o << ',' << int(v);
  }
  return o.str();
}

std::string describe(const DivuzDocument& d) {
  std::ostringstream o;
  // Height comes before width here, unlike in the reader's messages, which give the width first.
  o << photodoc::mode_name(d.mode) << ' ' << d.height << 'x' << d.width << " d" << d.depth << " dpi" << d.dpi
    << " active" << d.active_layer << '\n';
  // Roots are printed in list order, one per line, so a changed stacking order is a difference
  // too.
  for (const auto& l : d.layers.roots) o << describe(*l) << '\n';
  for (const auto& a : d.alpha_channels) o << "alpha " << a.name << ' ' << a.overlayRGBA << ' ' << int(a.overlayOpacity) << (a.quick_mask ? " quick" : "") << '\n';
  o << d.paths_svg << '|' << d.clipping_path << '|' << d.clipping_flatness << '\n';
  for (const auto& g : d.guides) o << "guide " << g.vertical << ' ' << g.pos << '\n';
  o << "proof " << d.proof_preset << '|' << d.proof_profile_path << '|' << d.proof_enabled << '\n';
  const auto& s = d.selection;
  o << "selection " << s.bounds.top << ',' << s.bounds.left << ',' << s.bounds.bottom << ',' << s.bounds.right << " h"
    << s.hidden;
  // The marks tell only zero from non-zero, so a partly selected pixel prints the same '#' as a
  // fully selected one. Without a mask the text ends after the hidden flag, which keeps a plain
  // rectangle distinct from a masked one.
  if (s.mask && s.mask->has_data())
    for (std::int32_t r = 0; r < s.mask->rows; ++r)
      for (std::int32_t c = 0; c < s.mask->cols; ++c) o << (s.mask->row(r)[c] ? '#' : '.');
  return o.str();
}

Bytes written(const DivuzDocument& doc) {
  Bytes out;
  std::string error;
  // A failed write is recorded but does not stop the caller, which then gets whatever was put into
  // out; callers therefore check the reopened document or the block size before relying on it.
  EXPECT_TRUE(phototiff::write_tiff(doc, out, {}, &error)) << error;
  return out;
}

std::unique_ptr<DivuzDocument> reopened(const Bytes& file, std::string* notes = nullptr) {
  // The starting text is a marker: if it still says "none" after reading, the reader reported
  // nothing. An empty start could not be told from a reader that cleared the string.
  std::string local = "none";
  auto doc = phototiff::read_divuz_tiff_bytes(file.data(), file.size(), &local);
  if (notes) *notes = local;
  return doc;
}

// The private block inside a file written by our writer.
Bytes block_in(const Bytes& file) {
  phototiff::TiffReadExtras extras;
  std::string notes;
  // The block is taken from the reader's extras, as raw bytes, so tests can cut it, search for it
  // in the file or compare it byte for byte.
  phototiff::read_divuz_tiff_bytes(file.data(), file.size(), &notes, &extras);
  return extras.private_block;
}

// Builds a block by hand: a 4-byte signature, the version, the header length, the header text, the
// blob count, the blob lengths and then the blob data. With a 19-character header and no blobs
// that is 4 + 4 + 4 + 19 + 4 = 35 bytes. Nothing is checked, so tests can also build blocks that
// must be refused.
Bytes make_block(const std::string& header, const std::vector<Bytes>& blobs = {}, std::uint32_t version = 2) {
  Bytes out = {'B', 'Q', 'P', 'R'};
  const auto put = [&](std::uint32_t v) {
    // Numbers are written most significant byte first, so version 2 becomes 0, 0, 0, 2. Tests that
    // patch single bytes of a block rely on this order.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
  };
  put(version);
  put(static_cast<std::uint32_t>(header.size()));
  out.insert(out.end(), header.begin(), header.end());
  put(static_cast<std::uint32_t>(blobs.size()));
  // All lengths come before any data, hence two loops. Blobs {1,2} and {3,4,5} give the lengths 2
  // and 3 followed by five data bytes.
  for (const Bytes& b : blobs) put(static_cast<std::uint32_t>(b.size()));
  for (const Bytes& b : blobs) out.insert(out.end(), b.begin(), b.end());
  return out;
}

// For blocks that must be refused: it fails the test if the block is applied, and returns the
// message so that the caller can compare it.
std::string apply_error(const Bytes& block, DivuzDocument& doc) {
  std::string error;
  EXPECT_FALSE(phototiff::apply_private_block(block.data(), block.size(), doc, &error));
  return error;
}

TEST(PrivateBlock, every_kept_feature_reopens_equal_in_each_layered_mode_and_depth) {
  struct Case {
    Mode mode;
    int depth;
  };
  for (const Case c : {Case{Mode::RGB, 8}, Case{Mode::RGB, 16}, Case{Mode::CMYK, 8}, Case{Mode::CMYK, 16},
                       Case{Mode::Lab, 8}, Case{Mode::Lab, 16}, Case{Mode::Grayscale, 16}}) {
    SCOPED_TRACE(std::string(photodoc::mode_name(c.mode)) + " " + std::to_string(c.depth));
    auto doc = rich_document(c.mode, c.depth);
    std::string notes;
    auto back = reopened(written(*doc), &notes);
    // ASSERT rather than EXPECT, because the lines below dereference the document.
    ASSERT_TRUE(back);
    EXPECT_EQ(notes, "none");
    std::string why;
    // A reopened document can match in text and still break a rule of the document model, so its
    // own validation is run as well.
    EXPECT_TRUE(back->validate(&why)) << why;
    // A link's working copy is never taken from a file.
    auto* smart = static_cast<SmartObjectLayer*>(doc->layers.find(doc->active_layer));
    ASSERT_TRUE(smart);
    EXPECT_TRUE(static_cast<SmartObjectLayer*>(back->layers.find(doc->active_layer))->linked_temp_path.empty());
    // Cleared on the original before the comparisons below, so that both documents are described
    // and saved in the same state.
    smart->linked_temp_path.clear();
    EXPECT_EQ(describe(*back), describe(*doc));
    EXPECT_EQ(back->layers.find(doc->active_layer)->kind(), photodoc::kSmartObjectLayer);
    // Saved again, the reopened document writes the same block.
    EXPECT_EQ(block_in(written(*back)), block_in(written(*doc)));
  }
}

TEST(PrivateBlock, container_refusals_say_why) {
  auto doc = DivuzDocument::create(Mode::RGB, 6, 8, false);
  // The text is taken once before all the cases; since they share this document, one comparison at
  // the end shows a change made by any of them.
  const std::string before = describe(*doc);
  const std::string ok = R"({"rows":6,"cols":8})";
  const Bytes whole = make_block(ok);
  // A header length one byte more than the rest of the data holds.
  Bytes header_cut(whole.begin(), whole.begin() + 12 + static_cast<std::ptrdiff_t>(ok.size()));
  // Byte 11 is the low byte of the header length, which fills bytes 8 to 11. The header has 19
  // characters, so the length now claims 20 while only 19 bytes follow.
  header_cut[11] += 1;
  Bytes last_blob_short = make_block(ok, {{1, 2}, {3, 4, 5}});
  // The length table still says 3 for the second blob, but only two of its bytes are left.
  last_blob_short.pop_back();
  Bytes implausible = make_block(ok);
  // The blob count fills the four bytes after the header, highest byte first. Its first byte stays
  // 0, and 0x000186A1 is 100001, one more than the 100000 accepted at the end of this test.
  implausible[12 + ok.size() + 1] = 0x01;
  implausible[12 + ok.size() + 2] = 0x86;
  implausible[12 + ok.size() + 3] = 0xA1;  // 100001
  struct Case {
    const char* what;
    Bytes block;
    std::string error;
  };
  // Cutting one byte from the whole block leaves three of the four bytes of the blob count. In
  // {"a":[1,]} the character at offset 8 is the closing bracket, where a value had to start. Size
  // messages give the width first, so rows 600 and cols 800 read as 800 by 600, and a header
  // without a size counts as 0 by 0.
  const Case cases[] = {
      {"eleven bytes", Bytes(whole.begin(), whole.begin() + 11), "not a BQPR block"},
      {"other signature", Bytes{'B', 'Q', 'P', 'X', 0, 0, 0, 2, 0, 0, 0, 0}, "not a BQPR block"},
      {"version 0", make_block(ok, {}, 0), "unsupported BQPR version 0"},
      {"version 3", make_block(ok, {}, 3), "unsupported BQPR version 3"},
      {"header cut", header_cut, "BQPR header truncated"},
      {"array header", make_block("[1]"), "BQPR header is not a JSON object"},
      {"trailing comma", make_block("{\"a\":[1,]}"), "BQPR header is not valid JSON: bad number at offset 8"},
      {"no blob count", Bytes(whole.begin(), whole.end() - 1), "BQPR blob table truncated"},
      {"blob count 100001", implausible, "BQPR blob count implausible"},
      {"last blob short", last_blob_short, "BQPR blob truncated"},
      {"size", make_block(R"({"rows":600,"cols":800})"),
       "BQPR header size 800 \xC3\x97 600 does not match the document 8 \xC3\x97 6"},
      {"no size", make_block(R"({"mode":"RGB"})"), "BQPR header size 0 \xC3\x97 0 does not match the document 8 \xC3\x97 6"},
      {"mode", make_block(R"({"rows":6,"cols":8,"mode":"Grayscale"})"),
       "BQPR header mode 'Grayscale' does not match the document (RGB)"},
  };
  for (const Case& c : cases) EXPECT_EQ(apply_error(c.block, *doc), c.error) << c.what;
  EXPECT_EQ(describe(*doc), before);

  std::string error;
  const Bytes empty_table = make_block(ok);
  // A header with nothing but the right size is enough: the mode is compared only if it is given,
  // and a blob count of zero is a valid table.
  EXPECT_TRUE(phototiff::apply_private_block(empty_table.data(), empty_table.size(), *doc, &error)) << error;
  JsonValue header;
  std::vector<Bytes> blobs;
  // The largest count that is accepted, made of empty blobs, so the block holds a table of 100000
  // zero lengths and no blob data.
  const Bytes many = make_block(ok, std::vector<Bytes>(100000));
  EXPECT_TRUE(phototiff::parse_private_block(many.data(), many.size(), header, &blobs, &error)) << error;
  EXPECT_EQ(blobs.size(), 100000u);
}

TEST(PrivateBlock, a_block_cut_at_any_byte_opens_with_a_note_and_changes_nothing) {
  auto doc = rich_document(Mode::RGB, 8);
  const Bytes file = written(*doc);
  const Bytes block = block_in(file);
  // An empty block would let the loop below run zero times and pass without testing anything.
  ASSERT_GT(block.size(), 100u);
  auto base = reopened(file);
  ASSERT_TRUE(base);
  const std::string before = describe(*base);
  // Every proper prefix is tried, from no bytes to all but one, so the cuts fall within each part
  // of the block, from the signature to the last blob.
  for (std::size_t cut = 0; cut < block.size(); ++cut) {
    std::string error;
    ASSERT_FALSE(phototiff::apply_private_block(block.data(), cut, *base, &error)) << cut;
    EXPECT_FALSE(error.empty()) << cut;
    // The same document goes through all cuts and is never restored, so a change made between two
    // of these comparisons still shows at the next one or after the loop.
    if (cut % 97 == 0) ASSERT_EQ(describe(*base), before) << cut;
  }
  EXPECT_EQ(describe(*base), before);

  // In a file: the note names the block, the layers open.
  const std::size_t at = std::search(file.begin(), file.end(), block.begin(), block.end()) - file.begin();
  // std::search gives the end of the file when nothing is found, which makes the offset equal to
  // the file size; writing to at + 8 would then be out of bounds.
  ASSERT_LT(at, file.size());
  Bytes damaged = file;
  // Offset 8 is the highest byte of the header length, after the signature and the version. With
  // 0x7F there the length is at least 0x7F000000, over two thousand million bytes.
  damaged[at + 8] = 0x7F;  // a header longer than the block
  std::string notes;
  auto opened = reopened(damaged, &notes);
  ASSERT_TRUE(opened);
  EXPECT_EQ(notes, "BQPR (65001) ignored: BQPR header truncated");
  EXPECT_EQ(opened->open_note, notes);
  // The layers do not depend on the block: with the block ignored, the same number of layers,
  // group children included, still opens.
  EXPECT_EQ(opened->layers.count(), doc->layers.count());
}

TEST(PrivateBlock, a_block_that_leaves_the_document_inconsistent_is_taken_back_whole) {
  // A Bitmap document holds one pixel layer: turning it into a smart object
  // fails validation after the guides, dpi and name were already changed.
  auto doc = DivuzDocument::create(Mode::Bitmap, 8, 8, false, 72);
  doc->guides = {{false, 2}};
  const std::uint64_t id = doc->layers.roots[0]->id;
  // Described before the block is applied, to show that guides, dpi, name, opacity and id all
  // return to their old values.
  const std::string before = describe(*doc);
  const Bytes block = make_block(
      R"({"rows":8,"cols":8,"dpi":300,"guides":[{"axis":"v","pos":3}],"layers":[{"layrIndex":0,"kind":"smart","name":"Changed","opacity":10,"id":99}]})");
  const std::string error = apply_error(block, *doc);
  // rfind with start position 0 finds the text only at the very beginning, so this tests the
  // prefix and leaves the validation's own wording open.
  EXPECT_EQ(error.rfind("document inconsistent after BQPR: ", 0), 0u) << error;
  EXPECT_EQ(describe(*doc), before);
  ASSERT_TRUE(doc->layers.find(id));
  EXPECT_TRUE(doc->layers.find(id)->is_pixel());
  // The record asks for id 99, and taking a higher id raises last_id, so the counter has to go
  // back too, not only the layer.
  EXPECT_EQ(doc->layers.last_id, id);
  std::string why;
  EXPECT_TRUE(doc->validate(&why)) << why;
}

// 1e400 and 1e999 are beyond the range of a double. Such values must neither fail the whole block
// nor end up in the document: each one gives way to a default or to what was there.
TEST(PrivateBlock, bad_indices_and_infinite_sizes_are_absorbed) {
  auto doc = DivuzDocument::create(Mode::RGB, 10, 10, true);
  PixelLayer* layer = doc->active_pixel_layer();
  ASSERT_TRUE(layer);
  // The block below carries one blob, so only index 0 is valid. The cases use an index past the
  // end, a negative one, a huge one and null, each with bounds that are infinite, of the wrong
  // type or far outside the document.
  const std::string cases[] = {
      R"("smart":{"blobIndex":7,"bounds":[0,0,1e400,1e400],"placement":[1e400,0,0,1,0,0]})",
      R"("smart":{"blobIndex":-1,"bounds":[0,0,-1e999,5]})",
      R"("smart":{"blobIndex":1e300,"bounds":"big"})",
      R"("smart":{"blobIndex":null,"bounds":[0,0,99999999,5]})",
  };
  for (const std::string& smart : cases) {
    auto copy = DivuzDocument::create(Mode::RGB, 10, 10, true);
    const std::string header = R"({"rows":10,"cols":10,"layers":[{"layrIndex":0,"kind":"smart",)" + smart +
                               R"(,"opacity":1e400,"frameDelay":1e400,"fx":{"dropShadow":{"size":1e400,"distance":-1e400}}}],"selection":{"rect":[0,0,1e400,1e400]},"dpi":1e400})";
    // The single blob {1, 2, 3} is there as bait: if a bad index were turned into 0, source_bytes
    // would not be empty.
    const Bytes block = make_block(header, {{1, 2, 3}});
    std::string error;
    ASSERT_TRUE(phototiff::apply_private_block(block.data(), block.size(), *copy, &error)) << smart << error;
    const auto* s = static_cast<SmartObjectLayer*>(copy->layers.roots[0].get());
    ASSERT_EQ(s->kind(), photodoc::kSmartObjectLayer) << smart;
    EXPECT_TRUE(s->source_bytes.empty()) << smart;
    // Unusable bounds fall back to those of the pixel layer that was converted, here the whole 10
    // by 10 document.
    EXPECT_EQ(s->placement_bounds, (photodoc::IRect{0, 0, 10, 10})) << smart;
    EXPECT_EQ(s->placement_matrix, photodoc::kIdentityPlacement) << smart;
    EXPECT_EQ(s->opacity, 255);
    EXPECT_EQ(s->frameDelay, 0);
    // Infinite style values leave the defaults of 5. They are not clamped to the largest or
    // smallest allowed value, as finite ones out of range are.
    EXPECT_EQ(s->dropShadow.size, 5);
    EXPECT_EQ(s->dropShadow.distance, 5);
    EXPECT_TRUE(copy->selection.bounds.empty());
    EXPECT_EQ(copy->dpi, 72);
  }
}

TEST(PrivateBlock, document_record_keys_refine_only_what_they_name) {
  auto doc = DivuzDocument::create(Mode::RGB, 10, 12, false, 150);
  // The document has two channels while the record lists three. Entries are matched by position,
  // and the third must not create a channel.
  for (const char* name : {"A", "B"}) {
    photodoc::AlphaChannel a;
    a.name = name;
    a.plane = Plane8::allocate(10, 12, 0);
    doc->alpha_channels.push_back(std::move(a));
  }
  doc->guides = {{true, 1}};
  doc->proof_preset = "Old";
  doc->proof_enabled = true;
  doc->selection.bounds = {1, 1, 3, 3};
  doc->selection.mask = Plane8::allocate(2, 2, 255);
  // The header mixes usable values with ones that must be passed over: a negative dpi, a depth of
  // 12, an active id that no layer has and a mask blob of three bytes.
  const Bytes block = make_block(
      R"({"rows":10,"cols":12,"dpi":-3,"depth":12,"active":4242,)"
      R"("alphas":[{"name":"","overlayRGBA":4294967295,"overlayOpacity":300},{"name":"Second"},{"name":"Third"}],)"
      R"("guides":[{"pos":5},{"axis":"v","pos":"x"}],"colorProof":{},)"
      R"("selection":{"rect":[2,3,4.4,5.5],"maskBlob":0}})",
      {{1, 2, 3}});
  std::string error;
  ASSERT_TRUE(phototiff::apply_private_block(block.data(), block.size(), *doc, &error)) << error;
  EXPECT_EQ(doc->dpi, 150);
  EXPECT_EQ(doc->depth, 8);
  EXPECT_NE(doc->active_layer, 4242u);
  // An empty name does not overwrite the existing one, but the other values of the same entry are
  // still taken.
  EXPECT_EQ(doc->alpha_channels[0].name, "A");
  EXPECT_EQ(doc->alpha_channels[0].overlayRGBA, 0xFFFFFFFFu);
  // The overlay opacity keeps only the low eight bits, so 300 becomes 44. Layer opacity behaves
  // differently: there 300 is clamped to 255.
  EXPECT_EQ(doc->alpha_channels[0].overlayOpacity, 300 & 255);
  EXPECT_EQ(doc->alpha_channels[1].name, "Second");
  ASSERT_EQ(doc->guides.size(), 2u);
  // The new list replaces the old guides. Without an axis a guide is horizontal, and a position
  // that is not a number becomes 0.
  EXPECT_FALSE(doc->guides[0].vertical);
  EXPECT_EQ(doc->guides[0].pos, 5);
  EXPECT_TRUE(doc->guides[1].vertical);
  EXPECT_EQ(doc->guides[1].pos, 0);
  // An empty colorProof object still counts as present, so it clears the preset and turns proofing
  // off instead of leaving both as they were.
  EXPECT_EQ(doc->proof_preset, "");
  EXPECT_FALSE(doc->proof_enabled);
  // A mask blob of the wrong size: a plain rectangle, the old mask gone.
  EXPECT_EQ(doc->selection.bounds, (photodoc::IRect{2, 3, 4, 6}));
  // The rectangle [2, 3, 4.4, 5.5] rounds to 2, 3, 4, 6, which is 2 rows by 3 columns. The mask
  // would need 6 bytes and the blob has 3.
  EXPECT_FALSE(doc->selection.mask);

  // A right edge of 13 lies past the 12 columns, so this rectangle is ignored and the earlier
  // selection stays. The empty guide list, in contrast, is valid and removes all guides.
  const Bytes past = make_block(R"({"rows":10,"cols":12,"selection":{"rect":[0,0,10,13]},"guides":[]})");
  ASSERT_TRUE(phototiff::apply_private_block(past.data(), past.size(), *doc, &error)) << error;
  EXPECT_EQ(doc->selection.bounds, (photodoc::IRect{2, 3, 4, 6}));
  EXPECT_TRUE(doc->guides.empty());
}

TEST(PrivateBlock, an_empty_document_writes_empty_lists_and_no_proof_or_selection) {
  auto doc = DivuzDocument::create(Mode::Grayscale, 3, 4, false, 72);
  // The document is created with a layer, so the list is emptied by hand, and the active id is set
  // to 0 because no layer is left to be active.
  doc->layers.roots.clear();
  doc->active_layer = 0;
  const Bytes block = phototiff::encode_private_block(*doc, {}, 8);
  JsonValue header;
  std::string error;
  ASSERT_TRUE(phototiff::parse_private_block(block.data(), block.size(), header, nullptr, &error)) << error;
  // Comparing the whole text fixes the order of the keys as well as their values. Empty lists are
  // written as [], while the proof and selection keys are left out altogether.
  EXPECT_EQ(phototiff::json_to_string(header),
            R"({"version":2,"mode":"Grayscale","rows":3,"cols":4,"dpi":72,"depth":8,"active":0,"layers":[],"alphas":[],"paths":[],"guides":[]})");
}

TEST(LayerRecords, a_plain_layer_writes_its_nine_keys_and_a_style_adds_fx) {
  PixelLayer layer;
  layer.id = 5;
  layer.name = "Plain";
  std::vector<Bytes> blobs;
  // layrIndex is the position of the layer's id in the given order: id 5 in {3, 5} gives 1. The
  // blend mode is written as its four-character key.
  EXPECT_EQ(phototiff::json_to_string(phototiff::layer_record_json(layer, {3, 5}, blobs)),
            R"({"id":5,"name":"Plain","kind":"pixel","layrIndex":1,"visible":true,"locked":false,"clipToBelow":false,"opacity":255,"blend":"norm"})");
  layer.satin.on = false;
  layer.outerGlow.size = 6;  // an effect that is off still counts
  const JsonValue record = phototiff::layer_record_json(layer, {}, blobs);
  // With an empty order the id is not found, which is written as -1.
  EXPECT_EQ(record.find("layrIndex").number, -1);
  const JsonValue& fx = record.find("fx");
  // One changed value in one effect is enough to write all ten effects, not just the one that
  // differs. Filters are not among them; they follow as an eleventh key only if the layer has
  // some.
  ASSERT_EQ(fx.members.size(), 10u);
  EXPECT_EQ(fx.members.back().key, "cornerRadius");
  EXPECT_EQ(phototiff::json_to_string(fx.find("outerGlow")), R"({"on":false,"color":[255,255,190],"opacity":90,"size":6})");
  layer.filters.push_back({true, "gaussian_blur", {}, {}});
  EXPECT_EQ(phototiff::layer_effects_json(layer).members.back().key, "filters");
}

// Every field of every effect apart from its default and from the others.
photodoc::LayerEffects distinct_effects() {
  // Numeric values and colours run upwards from 1 to 63 across the effects, so two swapped fields
  // cannot give the same text. The fractions are exact in binary and print without rounding.
  photodoc::LayerEffects fx;
  fx.dropShadow = {true, {1, 2, 3}, 4, -30.5f, 6, 7};
  fx.outerGlow = {true, {8, 9, 10}, 11, 12.25f};
  fx.stroke = {true, {13, 14, 15}, 16, 17, 2};
  fx.innerShadow = {true, {18, 19, 20}, 21, 22, 23, 24, 25};
  fx.innerGlow = {true, {26, 27, 28}, 29, 30, 31, 1};
  // Style, technique, direction and the similar position and source fields have small ranges, so
  // they cannot take part in the running numbers. The depth of 320 would not fit in a byte.
  fx.bevel = {true, 2, 1, 320, 1, 33, 3.5f, 34, 35, {36, 37, 38}, 39, {40, 41, 42}, 43};
  fx.satin = {true, {44, 45, 46}, 47, 48, 49, 50, false};
  fx.colorOverlay = {true, {51, 52, 53}, 54};
  fx.gradientOverlay = {true, {55, 56, 57}, {58, 59, 60}, 61, 62};
  fx.cornerRadius = {true, 63};
  return fx;
}

TEST(LayerRecords, every_effect_field_is_written_in_its_fixed_order_and_read_back) {
  PixelLayer layer;
  // effects() gives access to the style part of the layer, so all effects can be assigned at once
  // without touching the name or the other properties.
  layer.effects() = distinct_effects();
  const std::string written = phototiff::json_to_string(phototiff::layer_effects_json(layer));
  EXPECT_EQ(written,
            R"({"dropShadow":{"on":true,"color":[1,2,3],"opacity":4,"angle":-30.5,"distance":6,"size":7})"
            R"(,"outerGlow":{"on":true,"color":[8,9,10],"opacity":11,"size":12.25})"
            R"(,"stroke":{"on":true,"color":[13,14,15],"opacity":16,"size":17,"position":2})"
            R"(,"innerShadow":{"on":true,"color":[18,19,20],"opacity":21,"angle":22,"distance":23,"choke":24,"size":25})"
            R"(,"innerGlow":{"on":true,"color":[26,27,28],"opacity":29,"choke":30,"size":31,"source":1})"
            R"(,"bevel":{"on":true,"style":2,"technique":1,"depth":320,"direction":1,"size":33,"soften":3.5,"angle":34,"altitude":35,)"
            R"("hiColor":[36,37,38],"hiOpacity":39,"shColor":[40,41,42],"shOpacity":43})"
            R"(,"satin":{"on":true,"color":[44,45,46],"opacity":47,"angle":48,"distance":49,"size":50,"invert":false})"
            R"(,"colorOverlay":{"on":true,"color":[51,52,53],"opacity":54})"
            R"(,"gradientOverlay":{"on":true,"color1":[55,56,57],"color2":[58,59,60],"opacity":61,"angle":62})"
            R"(,"cornerRadius":{"on":true,"radius":63}})");
  PixelLayer read;
  phototiff::apply_layer_effects_json(phototiff::layer_effects_json(layer), read);
  // The style is read into a fresh layer, so a field the reader skipped would keep its default and
  // make this comparison fail.
  EXPECT_TRUE(read.effects() == layer.effects());
}

TEST(LayerRecords, record_order_and_blobs_follow_the_tree_depth_first) {
  auto doc = DivuzDocument::create(Mode::RGB, 4, 4, true);
  const std::uint64_t a = doc->layers.roots[0]->id;
  auto group = std::make_unique<GroupLayer>();
  const std::uint64_t g = doc->layers.insert(std::move(group), 0, -1);
  // A smart object without source bytes, to show that it still takes a blob slot of its own.
  const std::uint64_t b = doc->layers.insert(std::make_unique<SmartObjectLayer>(), g, -1);
  auto c_layer = std::make_unique<SmartObjectLayer>();
  c_layer->source_bytes = {7};
  const std::uint64_t c = doc->layers.insert(std::move(c_layer), g, -1);
  const std::uint64_t d = doc->layers.insert(std::make_unique<GroupLayer>(), 0, -1);
  // A group puts a 0 before its children and its own id after them. Here a comes first, then 0, b,
  // c, g for the filled group, then 0, d for the empty one. layrIndex counts positions in this
  // list, so the zeros count as well.
  EXPECT_EQ(phototiff::layer_record_order(doc->layers.roots), (std::vector<std::uint64_t>{a, 0, b, c, g, 0, d}));
  std::vector<Bytes> blobs;
  const JsonValue record = phototiff::layer_record_json(*doc->layers.find(g), {}, blobs);
  const JsonValue& children = record.find("children");
  ASSERT_EQ(children.items.size(), 2u);
  EXPECT_EQ(children.items[0].find("smart").find("blobIndex").number, 0);
  EXPECT_EQ(children.items[1].find("smart").find("blobIndex").number, 1);
  // Blobs are appended in the order the children are visited. The first child's empty blob keeps
  // index 0, which is why the second child's bytes are at index 1.
  EXPECT_EQ(blobs, (std::vector<Bytes>{{}, {7}}));
  EXPECT_FALSE(children.items[0].find("smart").members.empty());
  EXPECT_EQ(children.items[0].find("smart").find("sourcePath").kind, phototiff::JsonKind::null);
  // An empty group still writes its children key, with an empty list.
  EXPECT_EQ(phototiff::json_to_string(phototiff::layer_record_json(*doc->layers.find(d), {}, blobs).find("children")),
            "[]");
}

// One record applied to the second root layer (a pixel layer over a
// transparent bottom layer, id 2) of a fresh document.
struct Applied {
  // The document owns the layer that the pointer beside it refers to, so the pointer is valid only
  // as long as this document lives. Moving the struct is fine, since the layer itself stays where
  // it is.
  std::unique_ptr<DivuzDocument> doc;
  Layer* layer = nullptr;
};

Applied apply_record(const std::string& record, const std::vector<Bytes>& blobs = {}) {
  Applied out;
  out.doc = DivuzDocument::create(Mode::RGB, 8, 8, true);
  auto top = std::make_unique<PixelLayer>();
  top->name = "Top";
  EXPECT_TRUE(top->allocate_planes({1, 1, 5, 6}, 3, true, 0, 0));
  // Values other than the defaults are set before the block is applied, so the tests can tell a
  // property that was left alone from one that was reset.
  top->outerGlow.size = 7;
  top->filters.push_back({true, "gaussian_blur", {{"radius", 3}}, {}});
  const std::uint64_t id = out.doc->layers.insert(std::move(top), 0, -1);
  // The record text is pasted into the layers array as it is, so a test can pass several records
  // separated by commas, and they are applied in order.
  const Bytes block = make_block(R"({"rows":8,"cols":8,"layers":[)" + record + "]}", blobs);
  std::string error;
  EXPECT_TRUE(phototiff::apply_private_block(block.data(), block.size(), *out.doc, &error)) << record << error;
  // The layer is looked up only after the block is applied: a record that changes the kind puts a
  // different object in this place, and a pointer taken earlier would not refer to it.
  out.layer = out.doc->layers.roots.size() > 1 ? out.doc->layers.roots[1].get() : nullptr;
  (void)id;
  return out;
}

TEST(LayerRecords, common_properties_follow_their_reading_rules) {
  struct Case {
    const char* keys;
    std::function<void(const Layer&)> check;
  };
  // Numbers out of range are clamped for opacity and fill but dropped for colours: 16777216 is
  // 0x1000000, one past the largest 24-bit colour. Blend keys are compared at their full four
  // characters, so "mul " needs its trailing space. Id 1 already belongs to the bottom layer, so
  // the record cannot take it, and a visible value of 0 is not a boolean and is ignored.
  const Case cases[] = {
      {R"("blend":"pass")", [](const Layer& l) { EXPECT_EQ(l.blend, photodoc::kBlendNormal); }},
      {R"("blend":"multiply")", [](const Layer& l) { EXPECT_EQ(l.blend, photodoc::kBlendNormal); }},
      {R"("blend":"mul ")", [](const Layer& l) { EXPECT_EQ(l.blend, photodoc::kBlendMultiply); }},
      {R"("blend":"hMix")", [](const Layer& l) { EXPECT_EQ(l.blend, photodoc::kBlendHardMix); }},
      {R"("blend":"mu")", [](const Layer& l) { EXPECT_EQ(l.blend, photodoc::kBlendNormal); }},
      {R"("opacity":300)", [](const Layer& l) { EXPECT_EQ(l.opacity, 255); }},
      {R"("opacity":127.5)", [](const Layer& l) { EXPECT_EQ(l.opacity, 128); }},
      {R"("shapeFill":16777216)", [](const Layer& l) { EXPECT_FALSE(l.shapeFill); }},
      {R"("shapeFill":-1)", [](const Layer& l) { EXPECT_FALSE(l.shapeFill); }},
      {R"("shapeFill":255)", [](const Layer& l) { EXPECT_EQ(l.shapeFill.value_or(0), 255u); }},
      {R"("frameDelay":-1)", [](const Layer& l) { EXPECT_EQ(l.frameDelay, 0); }},
      {R"("frameDelay":0.5)", [](const Layer& l) { EXPECT_EQ(l.frameDelay, 0.5); }},
      {R"("name":"")", [](const Layer& l) { EXPECT_EQ(l.name, "Top"); }},
      {R"("name":"Renamed")", [](const Layer& l) { EXPECT_EQ(l.name, "Renamed"); }},
      {R"("id":1)", [](const Layer& l) { EXPECT_EQ(l.id, 2u); }},
      {R"("vectorMaskPathId":"")", [](const Layer& l) { EXPECT_FALSE(l.vectorMaskPathId); }},
      {R"("labelColor":16777216)", [](const Layer& l) { EXPECT_FALSE(l.labelColor); }},
      {R"("fill":-20)", [](const Layer& l) { EXPECT_EQ(l.fill, 0); }},
      {R"("visible":0,"locked":true)", [](const Layer& l) { EXPECT_TRUE(l.visible && l.locked); }},
  };
  for (const Case& c : cases) {
    Applied a = apply_record(std::string(R"({"layrIndex":1,)") + c.keys + "}");
    ASSERT_TRUE(a.layer) << c.keys;
    // The checks run inside lambdas shared by one loop, so without this trace a failure would not
    // say which keys caused it.
    SCOPED_TRACE(c.keys);
    c.check(*a.layer);
  }
  Applied raised = apply_record(R"({"layrIndex":1,"id":500})");
  EXPECT_EQ(raised.layer->id, 500u);
  EXPECT_EQ(raised.doc->layers.last_id, 500u);
  const std::uint64_t next = raised.doc->layers.insert(std::make_unique<PixelLayer>(), 0, -1);
  // Taking id 500 also raised last_id, so the next layer gets 501. If the counter had stayed at 2,
  // later inserts could in time reach an id already in use.
  EXPECT_EQ(next, 501u);
}

TEST(LayerRecords, kinds_convert_in_place_or_walk_the_children) {
  // A pixel layer becomes a smart object where it was, with its id, name,
  // opacity, style and bounds.
  Applied smart = apply_record(R"({"layrIndex":1,"kind":"smart","opacity":40,"smart":{"kind":"png","blobIndex":0}})",
                               {{4, 5}});
  ASSERT_EQ(smart.layer->kind(), photodoc::kSmartObjectLayer);
  const auto& s = static_cast<const SmartObjectLayer&>(*smart.layer);
  EXPECT_EQ(s.id, 2u);
  EXPECT_EQ(s.name, "Top");
  EXPECT_EQ(s.opacity, 40);
  // The size of 7 was set on the pixel layer before conversion, so finding it here shows that the
  // style moved to the new object.
  EXPECT_EQ(s.outerGlow.size, 7);
  EXPECT_EQ(s.source_kind, 0);
  EXPECT_EQ(s.source_bytes, (Bytes{4, 5}));
  // The record gives no bounds, so the smart object is placed where the pixel layer was.
  EXPECT_EQ(s.placement_bounds, (photodoc::IRect{1, 1, 5, 6}));

  Applied adjust = apply_record(R"({"layrIndex":1,"kind":"adjust","adjust":{"kind":"curves","blobIndex":0}})", {{9}});
  ASSERT_EQ(adjust.layer->kind(), photodoc::kAdjustmentLayer);
  EXPECT_EQ(static_cast<const AdjustmentLayer&>(*adjust.layer).adjustment_kind, "curves");
  // The adjustment's parameters come from the same blob table as smart object sources and are
  // taken over as raw bytes.
  EXPECT_EQ(static_cast<const AdjustmentLayer&>(*adjust.layer).params, (Bytes{9}));

  // "group" on a pixel layer changes nothing of it but walks its children;
  // a record without a layer walks its children too.
  Applied group = apply_record(
      R"({"layrIndex":1,"kind":"group","opacity":3,"children":[{"layrIndex":0,"name":"Child"}]},)"
      R"({"layrIndex":-1,"name":"Nobody","children":[{"layrIndex":1,"name":"Grandchild"}]})");
  // The record's opacity of 3 is not applied, because a pixel layer cannot be turned into a group.
  EXPECT_EQ(group.layer->opacity, 255);
  // The second record has index -1, so "Nobody" names no layer, but its child with index 1 does
  // reach this one. Children use the same document-wide index, not one counted within their
  // parent.
  EXPECT_EQ(group.layer->name, "Grandchild");
  EXPECT_EQ(group.doc->layers.roots[0]->name, "Child");

  // "pixel" on a smart object keeps its kind and reads no children.
  Applied pixel = apply_record(
      R"({"layrIndex":1,"kind":"smart"},{"layrIndex":1,"kind":"pixel","opacity":9,"children":[{"layrIndex":0,"name":"No"}]})");
  EXPECT_EQ(pixel.layer->kind(), photodoc::kSmartObjectLayer);
  // The opacity is still applied: only the kind in the record is disregarded.
  EXPECT_EQ(pixel.layer->opacity, 9);
  EXPECT_NE(pixel.doc->layers.roots[0]->name, "No");
  // A smart object already, without valid bounds: zero bounds.
  Applied again = apply_record(R"({"layrIndex":1,"kind":"smart"},{"layrIndex":1,"kind":"smart","smart":{}})");
  // The first record converts the layer and takes its bounds {1, 1, 5, 6}. The second finds a
  // smart object already there, with no pixel layer to take bounds from, and sets them to zero.
  EXPECT_EQ(static_cast<const SmartObjectLayer&>(*again.layer).placement_bounds, photodoc::IRect{});
}

TEST(LayerEffectsRecords, style_values_are_clamped_checked_or_left) {
  struct Case {
    const char* fx;
    std::function<void(const Layer&)> check;
  };
  // Three outcomes are covered. Numbers out of range are clamped, as distance 300 becomes 250 and
  // altitude 95 becomes 90. Choices out of range, such as stroke position 3, leave the default.
  // Values of the wrong type are ignored, except within a colour, where "x" counts as 0; a colour
  // with only two parts is ignored whole.
  const Case cases[] = {
      {R"({"dropShadow":{"opacity":300}})", [](const Layer& l) { EXPECT_EQ(l.dropShadow.opacity, 255); }},
      {R"({"dropShadow":{"opacity":-4}})", [](const Layer& l) { EXPECT_EQ(l.dropShadow.opacity, 0); }},
      {R"({"dropShadow":{"opacity":127.5}})", [](const Layer& l) { EXPECT_EQ(l.dropShadow.opacity, 128); }},
      {R"({"dropShadow":{"opacity":"x"}})", [](const Layer& l) { EXPECT_EQ(l.dropShadow.opacity, 128); }},
      {R"({"stroke":{"position":3}})", [](const Layer& l) { EXPECT_EQ(l.stroke.position, 1); }},
      {R"({"stroke":{"position":-1}})", [](const Layer& l) { EXPECT_EQ(l.stroke.position, 1); }},
      {R"({"stroke":{"position":2.4}})", [](const Layer& l) { EXPECT_EQ(l.stroke.position, 2); }},
      {R"({"stroke":{"color":[10,20]}})", [](const Layer& l) { EXPECT_EQ(l.stroke.color, (photodoc::EffectColor{0, 0, 0})); }},
      {R"({"stroke":{"color":[10,"x",400]}})",
       [](const Layer& l) { EXPECT_EQ(l.stroke.color, (photodoc::EffectColor{10, 0, 255})); }},
      {R"({"cornerRadius":{"radius":-5}})", [](const Layer& l) { EXPECT_EQ(l.cornerRadius.radius, 0); }},
      {R"({"satin":{"invert":0}})", [](const Layer& l) { EXPECT_TRUE(l.satin.invert); }},
      {R"({"dropShadow":{"distance":300,"size":1e400}})",
       [](const Layer& l) { EXPECT_EQ(l.dropShadow.distance, 250); EXPECT_EQ(l.dropShadow.size, 5); }},
      {R"({"bevel":{"depth":0,"altitude":95,"angle":540}})",
       [](const Layer& l) { EXPECT_EQ(l.bevel.depth, 1); EXPECT_EQ(l.bevel.altitude, 90); EXPECT_EQ(l.bevel.angle, 180); }},
      {R"({"filters":[{"id":""}]})", [](const Layer& l) { EXPECT_TRUE(l.filters.empty()); }},
      {R"({"filters":[{"id":"gaussian_blur","params":{"radius":5000,"bogus":1}},3]})",
       [](const Layer& l) {
         // The list in the record replaces the layer's own filter, and the entry 3 is skipped
         // because it is not an object. The filter is on because the record does not say
         // otherwise.
         ASSERT_EQ(l.filters.size(), 1u);
         EXPECT_TRUE(l.filters[0].on);
         // For this filter the radius is limited to 1000, and a parameter it does not know is
         // dropped.
         EXPECT_EQ(l.filters[0].params, (std::map<std::string, double>{{"radius", 1000}}));
       }},
      {R"({"filters":[{"id":"host:ofx.thing","on":false,"params":{"any":1e400,"k":2},"blobs":{"s":"t","n":1}}]})",
       [](const Layer& l) {
         ASSERT_EQ(l.filters.size(), 1u);
         EXPECT_FALSE(l.filters[0].on);
         // With a "host:" id, parameter names are kept without being known; only the infinite
         // value is dropped. Among the blobs, entries that are not text are dropped in the same
         // way.
         EXPECT_EQ(l.filters[0].params, (std::map<std::string, double>{{"k", 2}}));
         EXPECT_EQ(l.filters[0].blobs, (std::map<std::string, std::string>{{"s", "t"}}));
       }},
      {R"({"order":[5,2,3,4,6,7,8,1,0,100,9]})", [](const Layer& l) { EXPECT_TRUE(l.order.empty()); }},
      {R"({"order":[100,"x",0]})",
       [](const Layer& l) { EXPECT_EQ(l.order, photodoc::normalize_effect_order({100, 0}, 1)); }},
      {R"({"outerGlow":{}})", [](const Layer& l) {
         // An empty effect object changes none of that effect's values, and an fx object without a
         // filters key leaves the filters as they were.
         EXPECT_EQ(l.outerGlow.size, 7);
         ASSERT_EQ(l.filters.size(), 1u);
         EXPECT_EQ(l.filters[0].params.at("radius"), 3);
       }},
  };
  for (const Case& c : cases) {
    Applied a = apply_record(std::string(R"({"layrIndex":1,"fx":)") + c.fx + "}");
    ASSERT_TRUE(a.layer) << c.fx;
    SCOPED_TRACE(c.fx);
    c.check(*a.layer);
  }
}

// A full path is needed because the test looks for it as a file before running it; it is not
// searched for on the PATH.
constexpr const char* kPython = "/usr/bin/python3";

// Other programs still read a layered file with the private block: vips and
// tifffile the composite (tifffile also the block's bytes as written),
// GIMP the image.
TEST(PrivateBlockOutsideCheck, vips_tifffile_and_gimp_read_a_layered_file_with_the_block) {
  korvi::testing::TempDir dir;
  for (const int depth : {8, 16}) {
    auto doc = rich_document(Mode::RGB, depth);
    // tifffile decodes LZW only with imagecodecs, which Debian lacks.
    phototiff::TiffWriteOptions options;
    options.compression = phototiff::TiffCompression::none;
    Bytes file;
    std::string error;
    ASSERT_TRUE(phototiff::write_tiff(*doc, file, options, &error)) << error;
    const auto path = dir / ("layered" + std::to_string(depth) + ".tif");
    ASSERT_TRUE(phototiff::write_bytes_to_file(path.string(), file, &error)) << error;
    int readers = 0;
    if (korvi::testing::program_on_path("vipsheader")) {
      ++readers;
      std::string header;
      ASSERT_TRUE(korvi::testing::run_program_output({"vipsheader", path.string()}, &header)) << depth;
      // vips names the sample type after the size, so this checks the depth together with the
      // width and height.
      EXPECT_NE(header.find(depth == 16 ? "32x24 ushort" : "32x24 uchar"), std::string::npos) << header;
    }
    // Python may be present without tifffile, so a trial import decides whether this part runs; a
    // missing module is not a failure.
    if (std::filesystem::exists(kPython) && korvi::testing::run_program({kPython, "-c", "import tifffile"})) {
      ++readers;
      std::string report;
      // The script prints one line with the array shape, the sample type, the first four bytes of
      // tag 65001 and the tag's length. Reading the pixels and the tag in one run shows that the
      // block does not get in the way of decoding the image.
      ASSERT_TRUE(korvi::testing::run_program_output(
          {kPython, "-c",
           "import sys, tifffile\n"
           "with tifffile.TiffFile(sys.argv[1]) as t:\n"
           "  p = t.pages[0]\n"
           "  a = p.asarray()\n"
           "  b = p.tags[65001].value\n"
           "  print(a.shape, a.dtype, bytes(b[:4]).decode(), len(b))\n",
           path.string()},
          &report))
          << depth;
      // The expected length comes from our own reader, so both readers have to agree on where the
      // block ends.
      const Bytes block = block_in(file);
      // The colours and the alpha channels "Spot" and "Quick Mask" as extra
      // samples.
      const std::string want = std::string("(24, 32, 5) ") + (depth == 16 ? "uint16" : "uint8") + " BQPR " +
                               std::to_string(block.size()) + "\n";
      EXPECT_EQ(report, want);
    }
    // GIMP takes long to start: once, for the 16-bit file.
    if (depth == 16 && korvi::testing::program_on_path("gimp")) {
      ++readers;
      // The script writes the size to a file of its own, which keeps the result apart from
      // anything GIMP prints while starting or loading.
      const auto report = dir / "gimp.txt";
      const std::string body = "(let ((port (open-output-file \"" + report.string() +
                               "\")) (image (car (gimp-file-load RUN-NONINTERACTIVE \"" + path.string() + "\" \"" +
                               path.string() +
                               "\")))) (display (car (gimp-image-width image)) port) (display \" \" port) "
                               "(display (car (gimp-image-height image)) port) (close-output-port port))";
      // -i runs GIMP without its interface, and each -b passes one batch command. The second
      // command makes it quit; without it GIMP would keep running and the test would wait for it.
      ASSERT_TRUE(korvi::testing::run_program({"gimp", "-i", "-b", body, "-b", "(gimp-quit 0)"}, {}, &error)) << error;
      std::string size;
      ASSERT_TRUE(platform::read_file(report, &size));
      EXPECT_EQ(size, "32 24") << depth;
    }
    if (readers == 0) GTEST_SKIP() << "neither vips, tifffile nor GIMP is installed";
  }
}

}  // namespace
