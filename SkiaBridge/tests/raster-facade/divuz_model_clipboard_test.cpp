// The raster facade's clipboard: what a copy publishes, which source a paste
// takes (with a fake board), the clip token, patterns and their sentences.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/raster-facade/WexoClipPublication.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/pasteboard_types.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "raster-engine/edits/pattern.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/import/import_dispatcher.h"
#include "testing/pdf_fixtures.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

using testing::FakePasteboard;

// Drives copy, cut, paste and pattern commands against a fake pasteboard and checks the pixels
// that arrive. A copy publishes several encodings plus a token, and also keeps the pixels inside
// the program. A paste checks the token first and can then use the kept pixels; otherwise it
// decodes what another program put on the board, or falls back to the older copy. Board and kept
// image are shared by the whole process, so the fixture resets them around each test.
constexpr const char* kPython = "/usr/bin/python3";

// Gives each test an empty board and a document with known colours. Tests read pasted layers back
// through layer() and compare them with background().
class DivuzClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    board_ = std::make_shared<FakePasteboard>();
    // The board and the kept image are reached through static calls, so they outlive a model.
    // Without these two resets a test could paste what an earlier one copied.
    SelectionJob::setGeneralPasteboard(board_);
    SelectionJob::clearClipboardImage();
    model_ = open_document();
  }
  void TearDown() override {
    // Takes the fake board out again so that later tests in the same process do not reach it
    // through the static setting.
    SelectionJob::setGeneralPasteboard(nullptr);
    SelectionJob::clearClipboardImage();
    platform::drain_main_queue();
  }
  // A 20 x 16 RGB document whose Background holds a pattern of colours.
  static std::shared_ptr<WexoDivuzModel> open_document() {
    auto model = WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(model->files().newDocumentWithWidth(20, 16, 72, 3, 1, 0xFFFFFF, &error)) << error;
    auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
    // Each pixel depends on row, column and plane, so a shifted or swapped paste changes the
    // values. Sums above 255 wrap in the cast, and background() must keep the same formula.
    for (std::size_t k = 0; k < layer->planes.size(); ++k)
      for (std::int32_t r = 0; r < layer->planes[k].rows; ++r)
        for (std::int32_t c = 0; c < layer->planes[k].cols; ++c)
          layer->planes[k].row(r)[c] = static_cast<std::uint8_t>(r * 11 + c * 7 + k * 50);
    return model;
  }
  // Expects the id of an existing pixel layer, since the lookup is dereferenced unchecked. Tests
  // first assert that pasteKind did not return 0, its value for failure.
  photodoc::PixelLayer& layer(std::uint64_t id) {
    return *static_cast<photodoc::PixelLayer*>(model_->divuzDocument()->layers.find(id));
  }
  // Gives the value open_document wrote at a document position: plane 1, row 2, column 4 is 22 +
  // 28 + 50 = 100.
  std::uint8_t background(std::size_t plane, std::int32_t r, std::int32_t c) {
    return static_cast<std::uint8_t>(r * 11 + c * 7 + plane * 50);
  }

  std::shared_ptr<FakePasteboard> board_;
  std::shared_ptr<WexoDivuzModel> model_;
  std::string error_;
};

TEST_F(DivuzClipboardTest, copy_publishes_image_types_and_a_token_and_pastes_back_in_place) {
  // The rectangle is x, y, width, height, while layer bounds are top, left, bottom, right. So {4,
  // 2, 6, 5} comes back as {2, 4, 7, 10}.
  ASSERT_TRUE(model_->selection().selectRect({4, 2, 6, 5}, 0, 0, false, &error_));
  ASSERT_TRUE(model_->selection().copyToPasteboard(false, &error_)) << error_;
  ASSERT_TRUE(board_->item);
  EXPECT_EQ(board_->item->mimeTypes(), (std::vector<std::string>{"image/png", "image/tiff", "image/jpeg",
                                                                  "application/pdf", kClipTokenMime}));
  EXPECT_EQ(board_->item->encode(kClipTokenMime).size(), 36u);
  EXPECT_TRUE(SelectionJob::clipboardHoldsNativePixels());
  EXPECT_TRUE(SelectionJob::hasClipboardImage());
  // Clears the record of reads, so the list checked below belongs to the paste alone.
  board_->reads.clear();
  const std::uint64_t id = model_->selection().pasteKind(0, {}, &error_);
  ASSERT_NE(id, 0u) << error_;
  EXPECT_EQ(board_->reads, std::vector<std::string>{kClipTokenMime});  // no image was encoded
  EXPECT_EQ(layer(id).bounds, (photodoc::IRect{2, 4, 7, 10}));
  // The pasted layer has its own origin, so its row 0, column 0 is row 2, column 4 of the
  // document.
  EXPECT_EQ(layer(id).planes[1].row(0)[0], background(1, 2, 4));
  EXPECT_EQ(model_->undoLabel(), "Paste");
}

TEST_F(DivuzClipboardTest, published_png_and_tiff_hold_the_selected_pixels) {
  ASSERT_TRUE(model_->selection().selectRect({4, 2, 6, 5}, 0, 0, false, &error_));
  ASSERT_TRUE(model_->selection().copyToPasteboard(false, &error_)) << error_;
  for (const char* mime : {"image/png", "image/tiff", "image/jpeg"}) {
    const std::string bytes = board_->item->encode(mime);
    ASSERT_FALSE(bytes.empty()) << mime;
    std::string error;
    // The decoder is told the format by a type name, not by the MIME string, so each MIME type is
    // translated first.
    auto decoded = photodoc::paste_kind_forward(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                                std::string(mime) == "image/png" ? "public.png" : mime == std::string("image/tiff") ? "public.tiff" : "public.jpeg",
                                                &error);
    ASSERT_TRUE(decoded) << mime << ": " << error;
    EXPECT_EQ(decoded->width, 6) << mime;
    EXPECT_EQ(decoded->height, 5) << mime;
    if (std::string(mime) == "image/jpeg") continue;  // lossy
    auto* pixels = decoded->active_pixel_layer();
    ASSERT_NE(pixels, nullptr);
    // Checks the last pixel of the 6 x 5 copy: row 2 + 4 = 6 and column 4 + 5 = 9 in the document.
    // A crop that is one short or shifted would show here.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(pixels->planes[static_cast<std::size_t>(k)].row(4)[5], background(k, 6, 9)) << mime;
  }
  const std::string pdf = board_->item->encode("application/pdf");
  EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
}

TEST_F(DivuzClipboardTest, another_programs_text_hides_the_token_and_paste_falls_back_to_the_older_image) {
  ASSERT_TRUE(model_->selection().selectRect({0, 0, 3, 3}, 0, 0, false, &error_));
  ASSERT_TRUE(model_->selection().copyToPasteboard(false, &error_));
  // Foreign content replaces everything the copy published, token included, so the board no longer
  // counts as holding native pixels.
  board_->put_foreign({{"text/plain", "hello"}});
  EXPECT_FALSE(SelectionJob::clipboardHoldsNativePixels());
  EXPECT_TRUE(SelectionJob::hasClipboardImage());  // the older image still exists
  // The fake counts how often its types are asked for. An equal count after the second question
  // shows that the answer was remembered for an unchanged board.
  const int reads = board_->type_reads;
  EXPECT_TRUE(SelectionJob::hasClipboardImage());
  EXPECT_EQ(board_->type_reads, reads);  // unchanged board: nothing recomputed
  EXPECT_NE(model_->selection().pasteKind(0, {}, &error_), 0u) << error_;
  // Dropping the kept image must also drop the remembered answer, because the board itself has not
  // changed since that answer was worked out.
  SelectionJob::clearClipboardImage();
  EXPECT_FALSE(SelectionJob::hasClipboardImage());
  EXPECT_EQ(model_->selection().pasteKind(0, {}, &error_), 0u);
  EXPECT_EQ(error_, "The clipboard holds no pixels.");
  // SVG is recognised in plain text even when an XML declaration and a comment come before the svg
  // element. The data handed back still starts with the declaration.
  board_->put_foreign({{"text/plain", "<?xml version='1.0'?>\n<!-- c --><svg width='1'/>"}});
  EXPECT_TRUE(SelectionJob::hasClipboardImage());
  EXPECT_EQ(SelectionJob::pasteboardSVGData().rfind("<?xml", 0), 0u);
}

// Reads in binary mode so the bytes stay as they are. A file that cannot be opened gives an empty
// string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(DivuzClipboardTest, foreign_png_pastes_before_tiff_centred_on_the_target) {
  korvi::testing::TempDir dir;
  // The two images differ in size, 4 x 2 for the PNG and 9 x 9 for the TIFF, so the pasted bounds
  // alone tell which one was taken. The fourth pixel of each row is half transparent to test
  // alpha.
  const std::string script =
      "import sys\nfrom PIL import Image\n"
      "im = Image.new('RGBA', (4, 2))\n"
      "im.putdata([(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (10, 20, 30, 128)] * 2)\n"
      "im.save(sys.argv[1])\n"
      "Image.new('RGB', (9, 9), (1, 2, 3)).save(sys.argv[2])\n";
  std::string error;
  if (!korvi::testing::python_imports("PIL")) GTEST_SKIP() << "Pillow is not installed";
  ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", script, (dir / "a.png").string(), (dir / "b.tif").string()},
                                          {}, &error))
      << error;
  // The TIFF is listed first on purpose: the choice of PNG must come from the paste's own
  // preference, not from the board's order.
  board_->put_foreign({{"image/tiff", read_file(dir / "b.tif")}, {"image/png", read_file(dir / "a.png")}});
  EXPECT_TRUE(SelectionJob::hasClipboardImage());
  EXPECT_FALSE(SelectionJob::clipboardHoldsNativePixels());
  // The target's centre is x = 10 + 8 / 2 = 14, y = 6 + 4 / 2 = 8. A 4 x 2 image around it starts
  // at column 12, row 7.
  const std::uint64_t id = model_->selection().pasteKind(0, {10, 6, 8, 4}, &error_);
  ASSERT_NE(id, 0u) << error_;
  photodoc::PixelLayer& pasted = layer(id);
  EXPECT_EQ(pasted.bounds, (photodoc::IRect{7, 12, 9, 16}));  // 4 x 2 centred on the target
  EXPECT_EQ(pasted.planes[0].row(0)[0], 255);
  EXPECT_EQ(pasted.planes[1].row(1)[1], 255);
  ASSERT_TRUE(pasted.alpha);
  EXPECT_EQ(pasted.alpha->row(0)[3], 128);
  // A target smaller than 1 x 1 is no target: centred on the canvas.
  const std::uint64_t second = model_->selection().pasteKind(0, {10, 6, 0.5, 4}, &error_);
  ASSERT_NE(second, 0u);
  // The canvas centre is column 10, row 8, so the same image now starts at column 8, row 7.
  EXPECT_EQ(layer(second).bounds, (photodoc::IRect{7, 8, 9, 12}));
}

// PDF data from another program: its first page at the document's
// resolution, the page's unpainted part transparent.
TEST_F(DivuzClipboardTest, foreign_pdf_pastes_its_first_page_over_transparency) {
  korvi::testing::PdfFixturePage page;
  // At the document's 72 pixels per inch one PDF point is one pixel, so this page becomes 8 x 4
  // pixels.
  page.width = 8;
  page.height = 4;
  // Paints only the left half of the page red. Column 1 must therefore be opaque red and column 6
  // fully transparent.
  page.content = "1 0 0 rg 0 0 4 4 re f";
  // The second page copies the first but is 50 wide, so choosing the wrong page would change the
  // pasted width.
  korvi::testing::PdfFixturePage second = page;
  second.width = 50;
  board_->put_foreign({{"application/pdf", korvi::testing::pdf_fixture({page, second})}});
  EXPECT_TRUE(SelectionJob::hasClipboardImage());
  const std::uint64_t id = model_->selection().pasteKind(0, {10, 6, 8, 4}, &error_);
  ASSERT_NE(id, 0u) << error_;
  photodoc::PixelLayer& pasted = layer(id);
  EXPECT_EQ(pasted.bounds.width(), 8);
  EXPECT_EQ(pasted.bounds.height(), 4);
  EXPECT_EQ(pasted.planes[0].row(1)[1], 255);
  EXPECT_EQ(pasted.planes[1].row(1)[1], 0);
  ASSERT_TRUE(pasted.alpha);
  EXPECT_EQ(pasted.alpha->row(1)[1], 255);
  EXPECT_EQ(pasted.alpha->row(1)[6], 0);
  // A page too large for a document is no picture.
  page.width = page.height = 1e7;
  board_->put_foreign({{"application/pdf", korvi::testing::pdf_fixture({page})}});
  EXPECT_EQ(model_->selection().pasteKind(0, {10, 6, 8, 4}, &error_), 0u);
}

TEST_F(DivuzClipboardTest, copy_beside_the_layer_changes_nothing_and_cut_names_the_layer) {
  std::string error;
  const std::uint64_t id = model_->layers().newLayer("Paint", "normal", 255, &error);
  ASSERT_NE(id, 0u) << error;
  photodoc::PixelLayer& paint = layer(id);
  ASSERT_TRUE(paint.allocate_planes({0, 0, 4, 4}, 3, true, 9, 255));
  // The layer covers only the 4 x 4 corner at the origin, so this selection meets none of its
  // pixels.
  ASSERT_TRUE(model_->selection().selectRect({10, 10, 4, 4}, 0, 0, false, &error_));
  // A copy that finds no pixels still returns true but leaves the board alone, so earlier
  // clipboard content survives. Cut refuses in the same situation.
  ASSERT_TRUE(model_->selection().copyToPasteboard(false, &error_));
  EXPECT_EQ(board_->changes, 0);
  EXPECT_FALSE(model_->selection().cutToPasteboard(0xFFFFFF, &error));
  EXPECT_EQ(error, "Could not complete the Cut command because the selected area does not contain any pixels on "
                   "the layer \u201cPaint\u201d.");
  // The command name is compared with its case: "Clear" is worded as Clear, but "clear" comes out
  // as Cut.
  EXPECT_TRUE(model_->selection().selectionMissesLayer(id, "clear", &error));
  EXPECT_EQ(error.rfind("Could not complete the Cut command", 0), 0u);
  EXPECT_TRUE(model_->selection().selectionMissesLayer(id, "Clear", &error));
  EXPECT_EQ(error.rfind("Could not complete the Clear command", 0), 0u);
  ASSERT_TRUE(model_->selection().selectRect({0, 0, 2, 2}, 0, 0, false, &error_));
  ASSERT_TRUE(model_->selection().cutToPasteboard(0xFFFFFF, &error_)) << error_;
  EXPECT_EQ(board_->changes, 1);
  EXPECT_EQ(model_->undoLabel(), "Cut");
  // The layer has an alpha plane, so the cut pixels become transparent. The reference taken before
  // the cut is read again, which relies on the cut editing the same layer object.
  EXPECT_EQ(paint.alpha->row(1)[1], 0);
}

TEST_F(DivuzClipboardTest, patterns_from_rgba_keep_alpha_only_when_needed) {
  const std::string opaque(2 * 2 * 4, '\xFF');
  // Every alpha byte is 255, so the stored pattern carries no alpha plane.
  ASSERT_TRUE(model_->selection().definePatternFromRGBA(opaque, 2, 2, &error_));
  ASSERT_TRUE(SelectionJob::hasPattern());
  EXPECT_FALSE(SelectionJob::currentPattern()->alpha);
  std::string error;
  EXPECT_FALSE(model_->selection().definePatternFromRGBA(std::string(16, '\0'), 2, 2, &error));
  EXPECT_EQ(error, "That pattern tile is completely transparent.");
  // A refused tile must not disturb the current pattern, which is still the 2 x 2 one.
  EXPECT_EQ(SelectionJob::currentPattern()->rows, 2);  // the previous one stays
  // A 3 x 2 tile needs 3 * 2 * 4 = 24 bytes but the string has 16, so the size check has to come
  // before any pixel is read.
  EXPECT_FALSE(model_->selection().definePatternFromRGBA(opaque, 3, 2, &error));
  EXPECT_EQ(error, "The pattern tile could not be read.");
  ASSERT_TRUE(model_->selection().selectEllipse({0, 0, 8, 8}, 0, 0, true, &error_));
  EXPECT_FALSE(model_->selection().definePattern(&error));
  EXPECT_EQ(error, "Define Pattern needs a rectangular, un-feathered selection");
  // Width 3 and height 5 become 3 columns and 5 rows; unequal sides would expose a swap.
  ASSERT_TRUE(model_->selection().selectRect({1, 1, 3, 5}, 0, 0, false, &error_));
  ASSERT_TRUE(model_->selection().definePattern(&error_)) << error_;
  EXPECT_EQ(SelectionJob::currentPattern()->rows, 5);
  EXPECT_EQ(SelectionJob::currentPattern()->cols, 3);
  SelectionJob::setPatternName("");
  EXPECT_EQ(SelectionJob::patternName(), "");
}

TEST_F(DivuzClipboardTest, paste_in_quick_mask_goes_into_the_channel_as_grey) {
  auto* background = static_cast<photodoc::PixelLayer*>(model_->activeLayer());
  // A single pure colour makes the expected grey one number, (30 * 255 + 50) / 100 = 77, wherever
  // the paste lands.
  background->planes[0].fill(255);
  background->planes[1].fill(0);
  background->planes[2].fill(0);
  ASSERT_TRUE(model_->selection().selectRect({0, 0, 4, 4}, 0, 0, false, &error_));
  ASSERT_TRUE(model_->selection().copyToPasteboard(false, &error_)) << error_;
  ASSERT_TRUE(model_->selection().deselect(&error_));
  ASSERT_TRUE(model_->channelsAndMasks().toggleQuickMask(&error_)) << error_;
  // A nonzero paint target is what sends the paste into a channel instead of a new layer.
  ASSERT_NE(model_->channelsAndMasks().activePaintTarget(), 0);
  const std::size_t layers = model_->layers().layerTree().size();
  // The result is nonzero for success even though no layer was created, so here it must not be
  // used as a new layer's id.
  ASSERT_NE(model_->selection().pasteKind(0, {}, &error_), 0u) << error_;
  EXPECT_EQ(model_->layers().layerTree().size(), layers);  // no new layer
  EXPECT_EQ(model_->undoLabel(), "Paste");
  const std::int64_t index = model_->channelsAndMasks().quickMaskAlphaIndex();
  ASSERT_GE(index, 0);
  const photodoc::Plane8& channel = model_->divuzDocument()->alpha_channels[static_cast<std::size_t>(index)].plane;
  // Centred on the canvas (4 x 4 in 20 x 16: from row 6, column 8), pure red as grey.
  EXPECT_EQ(channel.row(6)[8], (30 * 255 + 50) / 100);
  // Row 9, column 11 is the last pixel of the 4 x 4 paste. Row 5 lies just above it and must keep
  // the mask's 255.
  EXPECT_EQ(channel.row(9)[11], (30 * 255 + 50) / 100);
  EXPECT_EQ(channel.row(5)[8], 255);
}

// Needs neither board nor model. An unknown name maps to an empty string instead of being passed
// through, so callers can test for that.
TEST(PasteboardTypes, table_maps_names) {
  EXPECT_EQ(mime_for_pasteboard_name("public.png"), "image/png");
  EXPECT_EQ(mime_for_pasteboard_name("NeXT TIFF v4.0 pasteboard type"), "image/tiff");
  EXPECT_EQ(mime_for_pasteboard_name("com.wexo.svg-elements"), kSvgElementsMime);
  EXPECT_EQ(mime_for_pasteboard_name("unknown"), "");
}

}  // namespace

}  // namespace skiabridge
