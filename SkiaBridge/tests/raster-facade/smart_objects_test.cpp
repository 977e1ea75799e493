// Placing and smart objects through the facade: pending placements and
// their one step, pixel layers from images and camera-raw develops,
// rasterize and replace, the source readers, and layer copies and
// deletions; every step undone and redone to the identical document.
#include "SkiaBridge/raster-facade/smart_objects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "platform/main_queue.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/tests/document_state.h"
#include "raster-formats/encode/png_encoder.h"

namespace skiabridge {

namespace {

using Bytes = std::vector<std::uint8_t>;
using photodoc::testing::DocumentState;

Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Twice as wide as the 100 x 100 document most tests open, so a placement has to halve it. The
// artwork is pure red edge to edge, so a composited pixel tells artwork (255, 0, 0) from the white
// Background.
const char kWideSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<rect width=\"200\" height=\"100\" fill=\"#ff0000\"/></svg>";

// Encodes a flat, opaque image, blue unless told otherwise, so a test can recognise it by plane 2
// reading 255. `dpi` goes into the PNG as its resolution, which decides how large the image lands
// in a document of another resolution.
Bytes png(int w, int h, double dpi, std::uint8_t r = 0, std::uint8_t g = 0, std::uint8_t b = 255) {
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < rows.size(); i += 4) {
    rows[i] = r;
    rows[i + 1] = g;
    rows[i + 2] = b;
    rows[i + 3] = 255;
  }
  photodoc::PngOptions options;
  options.resolution = dpi;
  Bytes out;
  // The encoder takes the height before the width. The stride is w * 4 bytes because `rows` is
  // packed without padding.
  photodoc::encode_png(rows.data(), h, w, 4, static_cast<std::uint64_t>(w) * 4, options, &out);
  return out;
}

// Each test starts with a fresh model that holds a white 100 x 100 RGB document at 72 dpi. A test
// that needs another size, resolution or mode calls open() again, which swaps the document inside
// the same model. State taken before such a call describes the old document and is no use for
// comparison afterwards.
class SmartObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    // Another test of this program may have replaced the process's rasterizer.
    SmartObjects::installRasterizer();
    open(100, 100, 72, 3);
  }

  // Mode 3 is RGB and 1 is Grayscale; the refusal tests pass 0, 4 and 5. A fatal assertion leaves
  // this helper alone, not the test that called it, as in any function called from a GoogleTest
  // body.
  void open(std::int64_t w, std::int64_t h, double dpi, int mode) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(w, h, dpi, mode, 1, 0xFFFFFF, &error)) << error;
  }

  SmartObjects& smart() { return model_->smartObjects(); }
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }
  photodoc::Layer* layer(std::uint64_t id) { return doc().layers.find(id); }
  // The cast checks nothing, so pass an id that a smart object placement returned. Tests that look
  // at a pixel layer cast the result of layer() themselves.
  photodoc::SmartObjectLayer* smartLayer(std::uint64_t id) {
    return static_cast<photodoc::SmartObjectLayer*>(layer(id));
  }
  // A text form of the whole document, so two states can be compared with one EXPECT_EQ and a
  // difference shows up in the failure message.
  std::string state() { return DocumentState::of(doc()); }

  // Undo gives back `before`, redo `after`, both exactly.
  void expectUndoRedo(const std::string& before, const std::string& label) {
    // The state to redo to is read here, so call this right after the step under test and before
    // anything else changes the document. It leaves the step redone, so a test can carry on from
    // the result.
    const std::string after = state();
    EXPECT_EQ(model_->undoLabel(), label);
    ASSERT_TRUE(model_->undo());
    EXPECT_EQ(state(), before);
    ASSERT_TRUE(model_->redo());
    EXPECT_EQ(state(), after);
  }

  // Places and confirms at once, for tests that are about what comes after. An unconfirmed
  // placement would hold back undo and refuse the next placement.
  std::uint64_t placeCommitted(const Bytes& bytes, const std::string& name) {
    std::string error;
    const std::uint64_t id = smart().placeSmartObjectData(bytes, name, nullptr, &error);
    EXPECT_NE(id, 0u) << error;
    EXPECT_TRUE(smart().commitPlacedSmartObject(id, &error)) << error;
    return id;
  }

  std::shared_ptr<WexoDivuzModel> model_;
};

// Follows one placement through its life: placed and waiting, refused a rival, moved, confirmed,
// undone, redone and finally flattened. Placing, moving and confirming must together cost a single
// undo.
TEST_F(SmartObjectsTest, a_placement_waits_centred_and_shrunk_then_confirms_as_one_step) {
  const std::uint64_t background = model_->layers().activeLayerId();
  const std::string before = state();
  // Counted before placing, to show further down that a waiting placement has added nothing to the
  // history.
  const std::size_t steps = model_->historyLabels().size();
  std::string error;
  const std::string path = "/art/Wide Logo.svg";
  const std::uint64_t id = smart().placeSmartObjectData(text_bytes(kWideSvg), "Wide Logo.svg", &path, &error);
  ASSERT_NE(id, 0u) << error;
  photodoc::SmartObjectLayer* placed = smartLayer(id);
  // The 200 x 100 artwork must fit 100 x 100, so the scale is min(100/200, 100/100) = 0.5 and it
  // becomes 100 x 50. Centring leaves (100 - 100)/2 = 0 on the left and (100 - 50)/2 = 25 on top,
  // the last two numbers of the matrix.
  const photodoc::PlacementMatrix fit{0.5, 0, 0, 0.5, 0, 25};
  EXPECT_EQ(placed->placement_matrix, fit);
  // IRect runs top, left, bottom, right: rows 25 to 75 and columns 0 to 100.
  EXPECT_EQ(placed->placement_bounds, (photodoc::IRect{25, 0, 75, 100}));
  EXPECT_EQ(placed->name, "Wide Logo");
  EXPECT_EQ(placed->source_path, path);
  EXPECT_EQ(model_->layers().activeLayerId(), id);
  EXPECT_EQ(smart().pendingPlacedSmartObject(), id);
  EXPECT_EQ(model_->historyLabels().size(), steps);
  // While it waits, undo and redo wait too, and a second placement is refused.
  EXPECT_FALSE(model_->canUndo());
  EXPECT_FALSE(model_->undo());
  EXPECT_EQ(smart().placeSmartObjectData(text_bytes(kWideSvg), "b.svg", nullptr, &error), 0u);
  EXPECT_EQ(error, "Confirm or cancel the current placement first.");

  // A quarter of 200 x 100 is 50 x 25, moved to (10, 10). That gives columns 10 to 60 and rows 10
  // to 35, so the bounds must follow the matrix.
  const std::array<double, 6> moved{0.25, 0, 0, 0.25, 10, 10};
  ASSERT_TRUE(smart().setSmartObjectPlacement(id, &moved));
  EXPECT_EQ(placed->placement_bounds, (photodoc::IRect{10, 10, 35, 60}));
  std::array<double, 6> read{};
  std::array<double, 2> size{};
  ASSERT_TRUE(smart().smartObjectPlacement(id, &read, &size));
  EXPECT_EQ(read, moved);
  // The size read back is that of the artwork itself, before the matrix, so it stays 200 x 100
  // however far the placement is shrunk.
  EXPECT_EQ(size, (std::array<double, 2>{200, 100}));

  // Confirming a wrong id is refused and must leave the waiting placement as it was, since the
  // right id is confirmed just after.
  EXPECT_FALSE(smart().commitPlacedSmartObject(id + 100, &error));
  EXPECT_EQ(error, "There is no placement to confirm.");
  ASSERT_TRUE(smart().commitPlacedSmartObject(id, &error)) << error;
  EXPECT_EQ(smart().pendingPlacedSmartObject(), 0u);
  const std::string after = state();
  EXPECT_EQ(model_->undoLabel(), "Place");
  // One undo goes back past both the move and the placement, to the state before the artwork came
  // in. The active layer is compared on its own as well.
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(state(), before);
  EXPECT_EQ(model_->layers().activeLayerId(), background);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(state(), after);

  // The source draws where it was placed: flattening composites it.
  ASSERT_TRUE(model_->layers().flatten(&error)) << error;
  const auto* flat = static_cast<const photodoc::PixelLayer*>(doc().layers.roots.front().get());
  // Row 20, column 30 lies inside the placed rows 10 to 35 and columns 10 to 60, so it is red: 255
  // in plane 0 and 0 in plane 1. Row 50, column 80 lies outside and keeps the Background's white.
  EXPECT_EQ(flat->planes[0].row(20)[30], 255);
  EXPECT_EQ(flat->planes[1].row(20)[30], 0);
  EXPECT_EQ(flat->planes[1].row(50)[80], 255);
}

TEST_F(SmartObjectsTest, cancelling_leaves_no_trace_and_refusals_name_the_reason) {
  const std::string before = state();
  std::string error;
  std::uint64_t id = smart().placeSmartObjectData(text_bytes(kWideSvg), "x.svg", nullptr, &error);
  ASSERT_NE(id, 0u);
  // A cancel with the wrong id must not end the placement; the correct cancel that follows still
  // finds it.
  EXPECT_FALSE(smart().cancelPlacedSmartObject(id + 1, &error));
  EXPECT_EQ(error, "There is no placement to cancel.");
  ASSERT_TRUE(smart().cancelPlacedSmartObject(id, &error));
  EXPECT_EQ(state(), before);
  EXPECT_TRUE(model_->historyLabels().empty());

  // The previously active layer went meanwhile: nothing stays active.
  const std::uint64_t top = model_->layers().newLayer("Top", "normal", 255, &error);
  id = smart().placeSmartObjectData(text_bytes(kWideSvg), "x.svg", nullptr, &error);
  // Takes the layer out of the document directly, behind the facade's back, so that cancelling
  // finds the layer it would reactivate gone. Active layer 0 then means that none is active.
  doc().layers.take(top);
  ASSERT_TRUE(smart().cancelPlacedSmartObject(id, &error));
  EXPECT_EQ(model_->layers().activeLayerId(), 0u);

  struct Refusal {
    Bytes bytes;
    const char* name;
    const char* error;
  };
  // The reason is prefixed with the file name as given. Empty bytes have their own message,
  // although the .svg name alone would pass for artwork.
  const Refusal refusals[] = {
      {text_bytes("nothing"), "n.dat", "n.dat: not an SVG, PDF or PDF-based Illustrator file"},
      {{}, "e.svg", "e.svg: empty file"},
  };
  for (const Refusal& r : refusals) {
    EXPECT_EQ(smart().placeSmartObjectData(r.bytes, r.name, nullptr, &error), 0u);
    EXPECT_EQ(error, r.error);
  }
  // Artwork wider than a plane is shrunk to the document like any other.
  id = smart().placeSmartObjectData(text_bytes("<svg width=\"30721\" height=\"1\"/>"), "w.svg", nullptr, &error);
  ASSERT_NE(id, 0u) << error;
  // Only the width is checked: 30721 is brought down to the document's 100. The artwork's size is
  // no reason for a refusal.
  EXPECT_EQ(smartLayer(id)->placement_bounds.width(), 100);
  // The placement above is still waiting when this document opens, yet the refusal below speaks of
  // the mode and not of a placement to confirm first.
  open(10, 10, 72, 0);
  EXPECT_EQ(smart().placeSmartObjectData(text_bytes(kWideSvg), "x.svg", nullptr, &error), 0u);
  EXPECT_EQ(error, "This mode holds a single Background \u2014 convert to RGB/Grayscale before placing.");
}

TEST_F(SmartObjectsTest, which_files_make_smart_objects_and_layer_names) {
  // The extension outranks the content: PNG bytes under a camera-raw name make no smart object. A
  // known artwork extension is enough without any bytes, whatever its case, and the content
  // decides when there is no extension.
  EXPECT_FALSE(SmartObjects::placeMakesSmartObject(png(2, 2, 0), "divuz.CR2"));
  EXPECT_TRUE(SmartObjects::placeMakesSmartObject({}, "logo.SVG"));
  EXPECT_FALSE(SmartObjects::placeMakesSmartObject({}, "notes.txt"));
  EXPECT_TRUE(SmartObjects::placeMakesSmartObject(png(2, 2, 0), "no-extension"));
  // The name is the last path component, after either kind of slash, without its extension. A dot
  // in a directory does not count (a.b/c gives c), a leading dot starts a name and not an
  // extension, and an empty path falls back to "Smart Object".
  const std::pair<const char*, const char*> names[] = {
      {"/tmp/a.b/c", "c"}, {".hidden", ".hidden"}, {"dir/.svg", ".svg"}, {"", "Smart Object"}, {"C:\\x\\y.png", "y"}};
  for (const auto& [file, name] : names) EXPECT_EQ(SmartObjects::placedLayerName(file), name);
}

TEST_F(SmartObjectsTest, images_place_as_pixels_at_the_documents_resolution) {
  struct Case {
    std::int64_t docW, docH;
    double docDpi;
    int imageW, imageH;
    double imageDpi;
    photodoc::IRect bounds;
  };
  // Image pixels are scaled by document dpi over image dpi, then shrunk if they do not fit, then
  // centred. 300 x 200 at 300 dpi becomes 150 x 100 at 150 dpi, with (150 - 100)/2 = 25 above it.
  // 10 pixels at 72 dpi become 41.67, so 42, at 300 dpi: 29 to 71 in a side of 100, but cut down
  // to 20 in a side of 20.
  const Case cases[] = {
      {150, 150, 150, 300, 200, 300, {25, 0, 125, 150}},
      {100, 100, 300, 10, 10, 72, {29, 29, 71, 71}},
      {20, 20, 300, 10, 10, 72, {0, 0, 20, 20}},
  };
  for (const Case& c : cases) {
    open(c.docW, c.docH, c.docDpi, 3);
    // Taken after open(), because each case undoes back to its own new document.
    const std::string before = state();
    std::string error;
    const std::uint64_t id = smart().placeImageData(png(c.imageW, c.imageH, c.imageDpi), "", &error);
    ASSERT_NE(id, 0u) << error;
    const auto* placed = static_cast<const photodoc::PixelLayer*>(layer(id));
    EXPECT_EQ(placed->bounds, c.bounds);
    // An empty file name gives the same fallback name as placedLayerName, although this layer
    // holds pixels.
    EXPECT_EQ(placed->name, "Smart Object");
    // Planes are indexed from the layer's own top left corner, so row 1, column 1 is inside the
    // image in every case. Plane 2 is blue, the colour png() fills with.
    EXPECT_EQ(placed->planes[2].row(1)[1], 255);
    EXPECT_EQ(model_->layers().activeLayerId(), id);
    expectUndoRedo(before, "Place");
  }
  open(10, 10, 72, 5);
  std::string error;
  EXPECT_EQ(smart().placeImageData(png(2, 2, 0), "a.png", &error), 0u);
  EXPECT_EQ(error, "A raster image can be placed only in an RGB or Grayscale document.");
  open(10, 10, 72, 3);
  // Unreadable bytes and no bytes at all are told apart, each with its own message.
  EXPECT_EQ(smart().placeImageData(text_bytes("junk"), "a.png", &error), 0u);
  EXPECT_EQ(error, "the image could not be read");
  EXPECT_EQ(smart().placeImageData({}, "a.png", &error), 0u);
  EXPECT_EQ(error, "empty file");
}

TEST_F(SmartObjectsTest, camera_raw_develops_import_their_high_bytes_centred) {
  // A 4 × 2 develop, 16-bit little-endian RGBA with padded rows.
  const std::int64_t w = 4, h = 2, rowBytes = w * 8 + 6;
  // Each row is 4 * 8 = 32 bytes of pixels plus 6 of padding, so 38, and the buffer holds 76. Code
  // that stepped by the pixel bytes alone would read row 1 from the wrong place.
  Bytes pixels(static_cast<std::size_t>(rowBytes * h), 0);
  for (std::int64_t y = 0; y < h; ++y)
    for (std::int64_t x = 0; x < w; ++x) {
      std::uint8_t* p = pixels.data() + y * rowBytes + x * 8;
      // The low bytes are chosen to show up mistakes. Blue is 0x00ff: keeping the high byte gives
      // 0, rounding to 8 bits would give 1, and swapped bytes would give 0xff. Red differs per
      // column, 0x117f in the first and 0x337f in the third.
      const std::uint16_t rgba[4] = {static_cast<std::uint16_t>(0x1100 * (x + 1) + 0x7f), 0x8000, 0x00ff, 0xffff};
      for (int k = 0; k < 4; ++k) {
        p[2 * k] = static_cast<std::uint8_t>(rgba[k] & 255);
        p[2 * k + 1] = static_cast<std::uint8_t>(rgba[k] >> 8);
      }
    }
  const std::string before = state();
  std::string error;
  const std::uint64_t id = smart().importCameraRawPixels(pixels, w, h, rowBytes, {}, nullptr, &error);
  ASSERT_NE(id, 0u) << error;
  const auto* developed = static_cast<const photodoc::PixelLayer*>(layer(id));
  EXPECT_EQ(developed->name, "Camera Raw");
  // 4 x 2 pixels centred in 100 x 100: rows 49 to 51 and columns 48 to 52. The resolution plays no
  // part here.
  EXPECT_EQ(developed->bounds, (photodoc::IRect{49, 48, 51, 52}));
  EXPECT_FALSE(developed->alpha.has_value());
  // Column 2 holds 0x337f, whose high byte is 0x33. Reading it in row 1 also proves that the
  // padding was stepped over.
  EXPECT_EQ(developed->planes[0].row(1)[2], 0x33);
  EXPECT_EQ(developed->planes[1].row(0)[0], 0x80);
  EXPECT_EQ(developed->planes[2].row(0)[0], 0x00);
  expectUndoRedo(before, "Camera Raw");

  // A develop in Adobe RGB comes into the untagged (sRGB) document converted.
  const std::filesystem::path a98 = "/usr/share/color/icc/ghostscript/a98.icc";
  // The profile comes from the machine's own files, so this part is skipped where it is not
  // installed.
  if (std::filesystem::exists(a98)) {
    std::ifstream in(a98, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const Bytes profile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::uint64_t wide = smart().importCameraRawPixels(pixels, w, h, rowBytes, profile, nullptr, &error);
    ASSERT_NE(wide, 0u) << error;
    const auto* converted = static_cast<const photodoc::PixelLayer*>(layer(wide));
    // Without conversion the green plane would keep the 0x80 seen in the untagged import above.
    EXPECT_NE(converted->planes[1].row(0)[0], 0x80) << "Adobe RGB's green is not sRGB's";
  }

  open(100, 100, 72, 1);
  const std::string named = "IMG_0001.CR2";
  const std::uint64_t gray = smart().importCameraRawPixels(pixels, w, h, rowBytes, {}, &named, &error);
  ASSERT_NE(gray, 0u) << error;
  EXPECT_EQ(layer(gray)->name, "IMG_0001");
  EXPECT_EQ(static_cast<const photodoc::PixelLayer*>(layer(gray))->planes.size(), 1u);
  // The grey value is weighted 77, 150 and 29 out of 256 from the high bytes: (77 * 17 + 150 * 128
  // + 0) >> 8 = 20509 >> 8 = 80.
  EXPECT_EQ(static_cast<const photodoc::PixelLayer*>(layer(gray))->planes[0].row(0)[0],
            (77 * 0x11 + 150 * 0x80 + 29 * 0) >> 8);

  // 16 bytes cannot hold a row of four 8-byte pixels, so the stride itself is refused before the
  // buffer's length matters.
  EXPECT_EQ(smart().importCameraRawPixels(pixels, w, h, w * 4, {}, nullptr, &error), 0u);
  EXPECT_EQ(error, "The develop came back with an unusable size.");
  // The one missing byte belongs to the padding of the last row. It is still refused: the buffer
  // must hold full rows, rowBytes * h.
  EXPECT_EQ(smart().importCameraRawPixels(Bytes(pixels.begin(), pixels.end() - 1), w, h, rowBytes, {}, nullptr, &error),
            0u);
  EXPECT_EQ(error, "The develop came back short.");
  open(10, 10, 72, 4);
  EXPECT_EQ(smart().importCameraRawPixels(pixels, w, h, rowBytes, {}, nullptr, &error), 0u);
  EXPECT_EQ(error, "A Camera Raw develop can be imported only into an RGB or Grayscale document.");
}

TEST_F(SmartObjectsTest, rasterize_keeps_the_layer_and_its_place) {
  std::string error;
  const std::uint64_t top = model_->layers().newLayer("Above", "normal", 255, &error);
  // Makes the layer under "Above" active so that the smart object lands between the two. On top of
  // the stack, a rasterized layer put back in the wrong place could go unnoticed.
  ASSERT_TRUE(model_->layers().setActiveLayer(model_->layers().layerBelow(top)));
  const std::uint64_t id = placeCommitted(text_bytes(kWideSvg), "wide.svg");
  photodoc::SmartObjectLayer* placed = smartLayer(id);
  ASSERT_TRUE(model_->layers().setLayerOpacity(id, 128, &error));
  ASSERT_TRUE(model_->channelsAndMasks().addMask(id, 0, &error)) << error;
  // These two are set directly on the layer and not through the history, so the state to undo to
  // has to be read after them.
  placed->blend_if.ranges[0] = 20;
  placed->dropShadow.on = true;
  const std::int32_t index = doc().layers.index_of(id);
  const std::string before = state();
  ASSERT_TRUE(smart().rasterizeSmartObject(id, &error)) << error;
  // The pixel layer is a new layer with a new id that takes over the name, opacity, mask, blending
  // and effects of the old one, along with its index in the stack.
  const std::uint64_t made = model_->layers().activeLayerId();
  ASSERT_NE(made, id);
  const auto* pixels = static_cast<const photodoc::PixelLayer*>(layer(made));
  ASSERT_EQ(pixels->kind(), photodoc::kPixelLayer);
  EXPECT_EQ(pixels->name, "wide");
  EXPECT_EQ(pixels->opacity, 128);
  EXPECT_TRUE(pixels->mask.has_value());
  EXPECT_EQ(pixels->blend_if.ranges[0], 20);
  EXPECT_TRUE(pixels->dropShadow.on);
  EXPECT_EQ(pixels->bounds, (photodoc::IRect{25, 0, 75, 100}));
  // Counted from the layer's corner: row 10 of the layer is row 35 of the document.
  EXPECT_EQ(pixels->planes[0].row(10)[10], 255);
  EXPECT_EQ(doc().layers.index_of(made), index);
  expectUndoRedo(before, "Rasterize Layer");
  // expectUndoRedo left the step redone. It is undone once more here to see the smart object
  // become active again.
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(model_->layers().activeLayerId(), id);

  EXPECT_FALSE(smart().rasterizeSmartObject(top, &error));
  EXPECT_EQ(error, "That layer is not a smart object.");
}

TEST_F(SmartObjectsTest, replacing_refits_records_one_step_and_readers_answer) {
  std::string error;
  const std::uint64_t id = placeCommitted(text_bytes("<svg width=\"100\" height=\"50\"/>"), "old.svg");
  const photodoc::PlacementMatrix old = smartLayer(id)->placement_matrix;
  std::string before = state();
  ASSERT_TRUE(smart().replaceSmartObject(id, text_bytes("<svg width=\"50\" height=\"50\"/>"), "new.svg", &error))
      << error;
  // The old 100 x 50 artwork fitted at scale 1 with 25 above it. The new 50 x 50 one keeps that
  // scale and is centred in the old box, 25 further right: {1, 0, 0, 1, 25, 25}.
  const photodoc::PlacementMatrix refit{old[0], 0, 0, old[3], old[0] * 25 + old[4], old[5]};
  EXPECT_EQ(smartLayer(id)->placement_matrix, refit);
  expectUndoRedo(before, "Replace Contents");

  before = state();
  const std::string empty;
  const std::string path = "/scans/scan.tif";
  const auto tiffLike = png(8, 4, 0);
  // The step's label follows the new content: an image gives "Replace Image" where the SVG above
  // gave "Replace Contents". The source name and the source path are kept apart, here with
  // different extensions on purpose.
  ASSERT_TRUE(smart().replaceSmartObject(id, tiffLike, "scan.png", &path, &empty, &error)) << error;
  expectUndoRedo(before, "Replace Image");
  EXPECT_EQ(smart().smartObjectKind(id), "Image");
  EXPECT_EQ(smart().smartObjectSourceName(id), "scan.png");
  EXPECT_EQ(smart().smartObjectSourcePath(id), path);
  EXPECT_EQ(smart().smartObjectSource(id), tiffLike);
  // The id in front keeps two smart objects with the same source name from sharing a temporary
  // file.
  EXPECT_EQ(smart().smartObjectTempName(id), std::to_string(id) + "-scan.png");

  before = state();
  // Editing the contents swaps the bytes and keeps the link to the source path.
  ASSERT_TRUE(smart().applyEditedSmartObjectSource(id, png(8, 8, 0), &error)) << error;
  EXPECT_EQ(smart().smartObjectSourcePath(id), path);
  expectUndoRedo(before, "Edit Contents");

  before = state();
  // With no name to put before the reason, the message says "replacement". A refused replacement
  // must leave the document untouched.
  EXPECT_FALSE(smart().replaceSmartObject(id, {}, "", &error));
  EXPECT_EQ(error, "replacement: empty file");
  EXPECT_EQ(state(), before);

  int told = 0;
  model_->documentDidChange = [&told] { ++told; };
  // Set twice to the same path, but the document's listener is told once. The notification comes
  // through the main queue, so it is counted after draining.
  smart().setSmartObjectLinkedTempPath(id, "/tmp/edit/1-scan.png");
  smart().setSmartObjectLinkedTempPath(id, "/tmp/edit/1-scan.png");
  platform::drain_main_queue();
  EXPECT_EQ(smart().smartObjectLinkedTempPath(id), "/tmp/edit/1-scan.png");
  EXPECT_EQ(told, 1);

  const std::uint64_t background = doc().layers.roots.front()->id;
  // A layer that is no smart object gets empty answers from the readers, not an error.
  EXPECT_EQ(smart().smartObjectKind(background), "");
  EXPECT_FALSE(smart().smartObjectSource(background).has_value());
  EXPECT_EQ(smart().smartObjectTempName(background), "");
}

TEST_F(SmartObjectsTest, copies_and_deletions_take_their_vector_mask_paths_along) {
  const char kSquare[] = "M2,2L12,2L12,12L2,12z";
  // Returns the id of the path that masks the new shape layer; the layer itself becomes the active
  // one.
  const std::string source = model_->pathsJob().createShapeLayerWithPathData(kSquare, 0x00FF00, "");
  const std::uint64_t shape = model_->layers().activeLayerId();
  std::string error;
  std::string before = state();
  const std::uint64_t copy = model_->layers().duplicateLayer(shape, nullptr, &error);
  ASSERT_NE(copy, 0u) << error;
  // The copy needs a path of its own. With a shared one, editing or deleting either layer would
  // reach into the other.
  const std::string copyPath = layer(copy)->vectorMaskPathId.value_or("");
  EXPECT_NE(copyPath, source);
  const std::vector<WexoDivuzPathInfo> paths = model_->pathsJob().list();
  bool named = false;
  for (const WexoDivuzPathInfo& p : paths) named = named || (p.pathId == copyPath && p.name == layer(copy)->name + " Shape Path");
  EXPECT_TRUE(named);
  expectUndoRedo(before, "Duplicate Layer");

  before = state();
  ASSERT_TRUE(model_->layers().deleteLayer(copy, &error)) << error;
  // The copy's path goes with the copy, so its id no longer gives any path data. The undo inside
  // expectUndoRedo must bring both back.
  EXPECT_EQ(model_->pathsJob().pathDataFor(copyPath), "");
  expectUndoRedo(before, "Delete Layer");

  before = state();
  ASSERT_NE(model_->layers().duplicateAllLayers(&error), 0u) << error;
  expectUndoRedo(before, "Duplicate All Layers");

  const std::uint64_t group = model_->layers().newGroup("G", &error);
  const std::uint64_t inside = model_->layers().newLayer("In", "normal", 255, &error);
  ASSERT_NE(inside, 0u) << error;
  before = state();
  // Two ids are given but the label stays singular: the group takes its layer along, so this
  // counts as deleting one.
  ASSERT_TRUE(model_->layers().deleteLayers({inside, group}, &error)) << error;
  expectUndoRedo(before, "Delete Layer");
  before = state();
  // copy + 1 counts on layer ids being handed out in sequence, the next one going to a duplicate
  // made above. A layer created between those two steps would shift it.
  ASSERT_TRUE(model_->layers().deleteLayers({shape, copy + 1}, &error)) << error;
  expectUndoRedo(before, "Delete Layers");

  EXPECT_FALSE(model_->layers().canDeleteHiddenLayers());
  EXPECT_FALSE(model_->layers().deleteHiddenLayers(&error));
  EXPECT_EQ(error, "there are no hidden layers to delete");
  // Hides one layer so that there is something to delete; with none hidden the command was refused
  // and its query said so beforehand.
  ASSERT_TRUE(model_->layers().setLayerVisible(model_->layers().activeLayerId(), false, &error));
  EXPECT_TRUE(model_->layers().canDeleteHiddenLayers());
  before = state();
  ASSERT_TRUE(model_->layers().deleteHiddenLayers(&error)) << error;
  expectUndoRedo(before, "Delete Hidden Layers");
  EXPECT_FALSE(model_->layers().deleteLayers({}, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace

}  // namespace skiabridge
