/*
 * Checks TileSwapChange, a record that copies the tiles of one plane before an edit and later
 * trades them with the plane. Capture has to come before the write; unapply then puts the old
 * samples back and leaves the written ones in the record, and apply trades them again. Tiles are
 * 256 x 256, cut at the plane's edge, and in a 16-bit document they also carry the deep twin
 * samples. The tests cover how targets resolve to planes, what a capture holds, spilling to a sink
 * and back, and the sharing of bytes with twins. They write to planes directly, in place of an
 * edit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/history/tile_swap_change.h"
#include "raster-engine/tests/history_test_support.h"

namespace photodoc {
namespace {

using testing::MemorySink;
using testing::MemorySource;

// A 600 x 300 grey document whose Background holds a ramp; one group with a
// mask, one alpha channel and a selection mask.
struct Scene {
  // 600 rows by 300 columns make three tile rows and two tile columns, six tiles in all; the last
  // column is 44 wide and the last row 88 high. The tests address the Background as layer 1.
  std::unique_ptr<DivuzDocument> doc = DivuzDocument::create(Mode::Grayscale, 600, 300, false);
  std::uint64_t group = 0;

  Scene() {
    Plane8& plane = doc->background_layer()->planes[0];
    // The ramp wraps at 256, so row 511, column 299 holds 810 mod 256 = 42.
    for (int r = 0; r < plane.rows; ++r)
      for (int c = 0; c < plane.cols; ++c) plane.row(r)[c] = static_cast<std::uint8_t>(r + c);
    auto g = std::make_unique<GroupLayer>();
    g->mask.emplace();
    // Gives the mask a 40 x 40 plane that starts at row 10, column 10, so its frame differs from
    // the canvas and it fits in one tile.
    g->mask->ensure_covers({10, 10, 50, 50});
    group = doc->layers.insert(std::move(g), 0, -1);
    doc->alpha_channels.push_back({"Alpha 1", Plane8::allocate(600, 300), 0, 0, false});
    doc->selection.bounds = {5, 5, 25, 25};
    // The mask has to match the 20 x 20 size of the selection bounds.
    doc->selection.mask = Plane8::allocate(20, 20, 255);
  }
  Plane8& background() { return doc->background_layer()->planes[0]; }
};

TEST(EditTarget, words_and_resolution) {
  Scene s;
  const EditTarget colour1 = make_edit_target(kColourPlaneTarget, 1);
  // The index sits in the upper 32 bits, and the colour kind adds nothing to the lower ones.
  EXPECT_EQ(colour1, (std::uint64_t{1} << 32));
  // Bits 8 to 15 play no part in the comparison, so two words that differ only there name the same
  // target.
  EXPECT_TRUE(same_edit_target(colour1, colour1 | 0xFF00));
  EXPECT_FALSE(same_edit_target(colour1, make_edit_target(kColourPlaneTarget, 0)));

  struct Case {
    std::uint64_t layer;
    EditTarget target;
    Plane8* plane;
    IRect frame;
  };
  // Frames are in document coordinates. A target that names nothing resolves to a null plane and
  // an empty frame: an index out of range or negative, alpha or a mask the Background does not
  // have, colour planes of a group, or an unknown kind such as 5.
  const Case cases[] = {
      {1, make_edit_target(kColourPlaneTarget, 0), &s.background(), {0, 0, 600, 300}},
      {1, make_edit_target(kColourPlaneTarget, 1), nullptr, {}},
      {1, make_edit_target(kColourPlaneTarget, -1), nullptr, {}},
      {1, make_edit_target(kAlphaPlaneTarget), nullptr, {}},
      {s.group, make_edit_target(kColourPlaneTarget, 0), nullptr, {}},
      {s.group, make_edit_target(kLayerMaskTarget), &s.doc->layers.find(s.group)->mask->plane, {10, 10, 50, 50}},
      {1, make_edit_target(kLayerMaskTarget), nullptr, {}},
      {0, make_edit_target(kAlphaChannelTarget, 0), &s.doc->alpha_channels[0].plane, {0, 0, 600, 300}},
      {0, make_edit_target(kAlphaChannelTarget, 1), nullptr, {}},
      {0, make_edit_target(kSelectionMaskTarget), &*s.doc->selection.mask, {5, 5, 25, 25}},
      {1, static_cast<EditTarget>(5), nullptr, {}},
  };
  for (const Case& c : cases) {
    const EditPlane p = resolve_edit_target(*s.doc, c.layer, c.target);
    EXPECT_EQ(p.plane, c.plane) << c.target;
    EXPECT_EQ(p.frame, c.frame) << c.target;
  }
  // An 8-bit document has no twins to resolve, so the same target gives a null plane here and a
  // real one after the conversion.
  EXPECT_EQ(resolve_edit_target16(*s.doc, 1, make_edit_target(kColourPlaneTarget, 0)).plane, nullptr);
  ASSERT_TRUE(convert_depth(*s.doc, 16));
  const EditPlane16 deep = resolve_edit_target16(*s.doc, 1, make_edit_target(kColourPlaneTarget, 0));
  EXPECT_EQ(deep.plane, &s.doc->background_layer()->deep_planes[0]);
  EXPECT_EQ(deep.layer, s.doc->background_layer());
}

TEST(TileSwapChange, captures_each_tile_once_and_whole) {
  Scene s;
  TileSwapChange record(1, make_edit_target(kColourPlaneTarget, 0));
  // Row 300 lies in tile row 1 (256 to 511), and columns 250 to 259 cross the tile border at 256,
  // so one row of ten samples costs two tiles.
  EXPECT_EQ(record.capture(*s.doc, {300, 250, 301, 260}), 2u);  // straddles tile columns 0 and 1
  const std::uint64_t payload = record.payload_bytes();
  // Whole tiles are held at one byte a sample: 65536 for the full tile and 11264 for the one cut
  // to 44 columns, 76800 together.
  EXPECT_EQ(payload, 256u * 256 + 256u * 44);
  // The larger rect stays within the two tiles already held, so nothing is copied again. Taking
  // them anew after a write would lose the samples from before the edit.
  EXPECT_EQ(record.capture(*s.doc, {290, 200, 310, 299}), 0u);
  EXPECT_EQ(record.payload_bytes(), payload);
  // The bounds are the union of the requested rects, while tiles_bounds covers the tiles
  // themselves.
  EXPECT_EQ(record.capture_bounds, (IRect{290, 200, 310, 299}));
  EXPECT_TRUE(record.has_tile(1, 1, 0, 0));
  EXPECT_EQ(record.tiles_bounds(), (IRect{256, 0, 512, 300}));

  const std::uint8_t before = s.background().row(300)[255];
  s.background().fill(0);
  record.unapply(*s.doc);
  EXPECT_EQ(s.background().row(300)[255], before);
  EXPECT_EQ(s.background().row(511)[299], static_cast<std::uint8_t>(511 + 299));
  EXPECT_EQ(s.background().row(0)[0], 0);  // outside the tiles
  record.apply(*s.doc);
  // The first trade left the zeros of the fill in the record, and this second one brings them
  // back.
  EXPECT_EQ(s.background().row(300)[255], 0);
}

TEST(TileSwapChange, refuses_requests_that_name_nothing) {
  Scene s;
  struct Case {
    std::uint64_t layer;
    EditTarget target;
    IRect rect;
  };
  // In order: a rect with no rows, a layer that does not exist, a group without colour planes, a
  // negative index, an index past the single grey plane, and a rect wholly off the canvas.
  for (const Case& c : {Case{1, make_edit_target(kColourPlaneTarget, 0), {5, 5, 5, 9}},
                        Case{77, make_edit_target(kColourPlaneTarget, 0), {0, 0, 9, 9}},
                        Case{s.group, make_edit_target(kColourPlaneTarget, 0), {0, 0, 9, 9}},
                        Case{1, make_edit_target(kColourPlaneTarget, -1), {0, 0, 9, 9}},
                        Case{1, make_edit_target(kColourPlaneTarget, 3), {0, 0, 9, 9}},
                        Case{1, make_edit_target(kColourPlaneTarget, 0), {-20, -20, -1, -1}}}) {
    TileSwapChange record(c.layer, c.target);
    EXPECT_EQ(record.capture(*s.doc, c.rect), 0u);
    EXPECT_TRUE(record.tiles.empty());
    // A refused request must not widen the bounds either, or the record would claim an area it
    // holds no tiles for.
    EXPECT_TRUE(record.capture_bounds.empty());
  }
}

TEST(TileSwapChange, a_moved_layer_gets_tiles_under_its_new_origin) {
  Scene s;
  PixelLayer* layer = add_empty_pixel_layer(*s.doc, "moving", {0, 0, 100, 100}, 0);
  TileSwapChange record(layer->id, make_edit_target(kColourPlaneTarget, 0));
  EXPECT_EQ(record.capture(*s.doc, {0, 0, 10, 10}), 1u);
  // Only the origin moves; the plane keeps its 100 x 100 samples.
  layer->bounds = {50, 50, 150, 150};
  EXPECT_EQ(record.capture(*s.doc, {50, 50, 60, 60}), 1u);
  // The origin is part of a tile's key. Tile (0, 0) is therefore captured a second time, with its
  // rect at the new place, although its indices are the same.
  EXPECT_TRUE(record.has_tile(0, 0, 50, 50));
  EXPECT_EQ(record.tiles[1].rect, (IRect{50, 50, 150, 150}));
}

TEST(TileSwapChange, document_planes_and_masks) {
  Scene s;
  struct Case {
    std::uint64_t layer;
    EditTarget target;
    std::uint64_t dirty_layer;
  };
  // The document's own planes report their dirty rect under layer 0, even when the record was made
  // with another id, as the selection row does with 9. A group's mask reports under the group.
  for (const Case& c : {Case{0, make_edit_target(kAlphaChannelTarget, 0), 0},
                        Case{9, make_edit_target(kSelectionMaskTarget), 0},
                        Case{s.group, make_edit_target(kLayerMaskTarget), s.group}}) {
    TileSwapChange record(c.layer, c.target);
    // The channel is as large as the canvas and gives six tiles; the 20 x 20 selection mask and
    // the 40 x 40 group mask fit in one.
    ASSERT_EQ(record.capture(*s.doc, {0, 0, 600, 300}), c.target == make_edit_target(kAlphaChannelTarget, 0) ? 6u : 1u);
    EditPlane p = resolve_edit_target(*s.doc, c.layer, c.target);
    p.plane->fill(77);
    record.unapply(*s.doc);
    EXPECT_NE(p.plane->row(0)[0], 77);
    DirtyList dirty;
    record.dirty_rects(dirty);
    ASSERT_EQ(dirty.size(), 1u);
    EXPECT_EQ(dirty[0].first, c.dirty_layer);
  }
}

// Counts the blocks a record asks for.
struct CountingSource : MemorySource {
  using MemorySource::MemorySource;
  // Counts requests and leaves the allocation to the base class, so the count shows whether the
  // tiles came back in one block.
  std::shared_ptr<std::uint8_t> buffer(std::uint64_t length) override {
    ++blocks;
    return MemorySource::buffer(length);
  }
  int blocks = 0;
};

TEST(TileSwapChange, spill_round_trip_restores_tiles_and_payload) {
  Scene s;
  ASSERT_TRUE(convert_depth(*s.doc, 16));
  TileSwapChange record(1, make_edit_target(kColourPlaneTarget, 0));
  TileSwapChange empty(1, make_edit_target(kColourPlaneTarget, 0));
  MemorySink unused;
  // A record without tiles declines to spill and writes nothing to the sink.
  EXPECT_FALSE(empty.spill(unused));
  EXPECT_TRUE(unused.bytes.empty());

  record.capture(*s.doc, {0, 0, 600, 300});
  const std::uint64_t payload = record.payload_bytes();
  // Kept from before the spill, to compare with the tiles read back.
  const std::vector<SwapTile> held = record.tiles;
  MemorySink sink;
  ASSERT_TRUE(record.spill(sink));
  EXPECT_TRUE(record.is_spilled());
  EXPECT_EQ(record.payload_bytes(), 0u);
  // A record that is already spilled has no tiles left to write, so a second spill is refused.
  EXPECT_FALSE(record.spill(sink));

  std::vector<std::uint8_t> wrong = sink.bytes;
  // The record has six tiles, so a count of 5 contradicts it. The failed read leaves the record
  // spilled, which lets the loop below read the proper bytes.
  wrong[8] = 5;  // tile count
  MemorySource bad(wrong);
  EXPECT_FALSE(record.unspill(bad));
  EXPECT_TRUE(record.is_spilled());

  // The tiles come back in one block, as a capture holds them; a block too
  // small for them (a payload noted wrong) leaves the rest a block each.
  struct Case {
    std::uint64_t noted;
    bool one_block;
  };
  // The list is built before the loop starts, so the second case holds the payload noted by the
  // first spill and not the 100 written in the first pass.
  for (const Case c : {Case{100, false}, Case{record.spilled_payload, true}}) {
    ASSERT_TRUE(record.is_spilled());
    record.spilled_payload = c.noted;
    CountingSource source(sink.bytes);
    ASSERT_TRUE(record.unspill(source));
    EXPECT_EQ(record.payload_bytes(), payload);
    EXPECT_EQ(source.blocks == 1, c.one_block) << source.blocks << " blocks";
    ASSERT_EQ(record.tiles.size(), held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
      EXPECT_EQ(record.tiles[i].samples, held[i].samples);
      EXPECT_EQ(record.tiles[i].deep_samples, held[i].deep_samples);
    }
    if (c.one_block) continue;
    // The next pass needs a spilled record again, and a new sink keeps its bytes apart from those
    // of the first spill.
    sink = MemorySink{};
    ASSERT_TRUE(record.spill(sink));
  }
  const std::vector<std::uint8_t> before = testing::snapshot(*s.doc);
  s.doc->background_layer()->deep_planes[0].fill(9);
  // Brings the bytes in line with the new twins, so that both planes differ from the snapshot
  // before the tiles are put back.
  s.doc->background_layer()->proxy_from_deep({0, 0, 600, 300});
  record.unapply(*s.doc);
  EXPECT_EQ(testing::snapshot(*s.doc), before);
}

TEST(TileSwapChange, a_failing_sink_keeps_the_data) {
  Scene s;
  TileSwapChange record(1, make_edit_target(kColourPlaneTarget, 0));
  record.capture(*s.doc, {0, 0, 600, 300});
  const std::uint64_t payload = record.payload_bytes();
  MemorySink sink;
  sink.fail_after = 3;
  // The tiles may be dropped only after the sink has taken everything; a failure on the way leaves
  // the record in memory with its payload as it was.
  EXPECT_FALSE(record.spill(sink));
  EXPECT_FALSE(record.is_spilled());
  EXPECT_EQ(record.payload_bytes(), payload);
}

// Twins held with a tile come back exactly; a tile held without them (made
// before the document had twins) gets its twins derived from the restored bytes.
TEST(TileSwapChange, sixteen_bit_tiles_restore_their_twins) {
  Scene s;
  ASSERT_TRUE(convert_depth(*s.doc, 16));
  PixelLayer& layer = *s.doc->background_layer();
  testing::fill_with_noise(layer, 3);
  const std::vector<std::uint8_t> before = testing::snapshot(*s.doc);

  TileSwapChange record(1, make_edit_target(kColourPlaneTarget, 0));
  record.capture(*s.doc, {0, 0, 600, 300});
  layer.planes[0].fill(1);
  // The high byte of 300 is 1, so the bytes and twins overwritten here agree with each other.
  layer.deep_planes[0].fill(300);
  record.unapply(*s.doc);
  EXPECT_EQ(testing::snapshot(*s.doc), before);

  Scene eight;
  TileSwapChange bytes_only(1, make_edit_target(kColourPlaneTarget, 0));
  // Captured at 8 bits, so these tiles have no twin samples when the document is converted
  // afterwards.
  bytes_only.capture(*eight.doc, {0, 0, 600, 300});
  ASSERT_TRUE(convert_depth(*eight.doc, 16));
  PixelLayer& deep = *eight.doc->background_layer();
  deep.planes[0].fill(1);
  deep.deep_planes[0].fill(300);
  bytes_only.unapply(*eight.doc);
  EXPECT_EQ(deep.planes[0].row(7)[9], 7 + 9);
  // A byte widens by 257, which repeats it in both halves: 7 + 9 = 16 becomes 4112, or 0x1010.
  EXPECT_EQ(deep.deep_planes[0].row(7)[9], (7 + 9) * 257);
}

// At 16 bits a tile whose bytes are its twin samples' high bytes holds the
// twin samples alone; one whose bytes differ anywhere holds both. Either way
// undo and redo give back every sample exactly.
TEST(TileSwapChange, sixteen_bit_tiles_share_bytes_that_are_their_twins_high_bytes) {
  struct Case {
    const char* name;
    bool off_byte;  // one byte of tile (0, 1) not its twin's high byte
    std::uint64_t payload;
  };
  // The six tiles in rows of two; their areas add up to 600 x 300 = 180000 samples.
  const std::uint64_t tile_samples = 256u * 256 + 256u * 44 + 256u * 256 + 256u * 44 + 88u * 256 + 88u * 44;
  const std::uint64_t tile_0_1 = 256u * 256;
  // Twins alone take two bytes a sample, 360000. The odd byte makes its tile keep its 65536 bytes
  // as well, 425536 in all.
  for (const Case& c : {Case{"consistent", false, 2 * tile_samples},
                        Case{"one byte off", true, 2 * tile_samples + tile_0_1}}) {
    Scene s;
    ASSERT_TRUE(convert_depth(*s.doc, 16));
    PixelLayer& layer = *s.doc->background_layer();
    testing::fill_with_noise(layer, 9);
    // Row 300, column 17 is in tile column 0, tile row 1. Flipping a bit is certain to make the
    // byte differ, whatever the noise put there.
    if (c.off_byte) layer.planes[0].row(300)[17] ^= 0x40;
    const std::vector<std::uint8_t> before = testing::snapshot(*s.doc);

    TileSwapChange record(1, make_edit_target(kColourPlaneTarget, 0));
    ASSERT_EQ(record.capture(*s.doc, {0, 0, 600, 300}), 6u) << c.name;
    EXPECT_EQ(record.payload_bytes(), c.payload) << c.name;
    for (const SwapTile& t : record.tiles)
      EXPECT_EQ(t.shared_bytes, !(c.off_byte && t.tx == 0 && t.ty == 1)) << c.name << " tile " << t.tx << "," << t.ty;

    layer.deep_planes[0].fill(777);
    layer.proxy_from_deep({0, 0, 600, 300});
    const std::vector<std::uint8_t> after = testing::snapshot(*s.doc);
    record.unapply(*s.doc);
    EXPECT_EQ(testing::snapshot(*s.doc), before) << c.name;
    // Trading forth and back once more shows that the samples taken in by the first unapply are
    // held as exactly as the captured ones.
    record.apply(*s.doc);
    EXPECT_EQ(testing::snapshot(*s.doc), after) << c.name;
    record.unapply(*s.doc);
    EXPECT_EQ(testing::snapshot(*s.doc), before) << c.name;
  }
}

// Bytes written without their twins (a step rolled back before its twins
// were brought in line) are not the twins' high bytes: the record keeps them
// apart when they leave the plane, so redo puts them back as written.
TEST(TileSwapChange, bytes_written_without_their_twins_are_kept_when_traded) {
  Scene s;
  ASSERT_TRUE(convert_depth(*s.doc, 16));
  PixelLayer& layer = *s.doc->background_layer();
  testing::fill_with_noise(layer, 4);
  const std::vector<std::uint8_t> before = testing::snapshot(*s.doc);

  TileSwapChange record(1, make_edit_target(kColourPlaneTarget, 0));
  record.capture(*s.doc, {0, 0, 600, 300});
  const std::uint64_t shared_payload = record.payload_bytes();
  // The square crosses row 256 and column 256, so it touches four tiles, and the twins stay as
  // they were.
  layer.planes[0].fill_rect({250, 250, 270, 270}, 1);
  const std::vector<std::uint8_t> written = testing::snapshot(*s.doc);
  record.unapply(*s.doc);
  EXPECT_EQ(testing::snapshot(*s.doc), before);
  // Capture could share the bytes, but those traded in no longer match their twins. The four tiles
  // each gain a byte a sample, 153600 more.
  EXPECT_EQ(record.payload_bytes(), shared_payload + 2 * (256u * 256 + 256u * 44));  // the four tiles written
  record.apply(*s.doc);
  EXPECT_EQ(testing::snapshot(*s.doc), written);
}

// A capture large enough to copy in bands on the worker pool holds what one
// on the calling thread holds, and trades back in bands just as exactly.
TEST(TileSwapChange, a_capture_in_bands_holds_what_a_serial_one_holds) {
  auto make = [] {
    auto doc = DivuzDocument::create(Mode::RGB, 1500, 2100, false);
    // EXPECT is used because the ASSERT macros return without a value, which a lambda that returns
    // the document cannot do.
    EXPECT_TRUE(convert_depth(*doc, 16));
    // The same seed gives both documents the same samples, so their records can be compared tile
    // by tile.
    testing::fill_with_noise(*doc->background_layer(), 21);
    doc->background_layer()->planes[1].row(700)[1900] ^= 1;  // one tile that keeps its bytes
    return doc;
  };
  auto banded_doc = make(), serial_doc = make();
  const std::vector<std::uint8_t> before = testing::snapshot(*banded_doc);
  TileSwapChange banded(1, make_edit_target(kColourPlaneTarget, 1)), serial(1, make_edit_target(kColourPlaneTarget, 1));
  // 1500 rows need 6 tile rows and 2100 columns need 9 tile columns, 54 tiles.
  ASSERT_EQ(banded.capture(*banded_doc, {0, 0, 1500, 2100}), 54u);
  {
    // The scope ends with the block, so it limits this capture alone and not the unapply further
    // down.
    platform::SerialBandsScope one_thread;
    ASSERT_EQ(serial.capture(*serial_doc, {0, 0, 1500, 2100}), 54u);
  }
  ASSERT_EQ(banded.tiles.size(), serial.tiles.size());
  EXPECT_EQ(banded.payload_bytes(), serial.payload_bytes());
  // Comparing by index also requires the order of the tiles to be the same whether bands were used
  // or not.
  for (std::size_t i = 0; i < banded.tiles.size(); ++i) {
    EXPECT_EQ(banded.tiles[i].rect, serial.tiles[i].rect) << i;
    EXPECT_EQ(banded.tiles[i].shared_bytes, serial.tiles[i].shared_bytes) << i;
    EXPECT_EQ(banded.tiles[i].samples, serial.tiles[i].samples) << i;
    EXPECT_EQ(banded.tiles[i].deep_samples, serial.tiles[i].deep_samples) << i;
  }
  banded_doc->background_layer()->deep_planes[1].fill(5);
  banded_doc->background_layer()->planes[1].fill(0);
  banded.unapply(*banded_doc);
  EXPECT_EQ(testing::snapshot(*banded_doc), before);
}

}  // namespace
}  // namespace photodoc
