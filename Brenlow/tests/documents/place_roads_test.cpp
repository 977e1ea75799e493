// A raster window's placing roads without a canvas: the files a board
// offers, the one-TIFF answer read once per board change, and clipboard SVG
// and a copied TIFF file placed as smart objects confirmed at once.
#include <gtest/gtest.h>

#include <memory>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoPlaceRoads.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "platform/main_queue.h"
#include "raster-engine/document/smart_object_layer.h"
#include "testing/temp_dir.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

using skiabridge::testing::FakePasteboard;

// Drives the placing roads through a window controller alone, with a 40 by 30 raster document and
// a fake board in place of the desktop's clipboard.
class PlaceRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // Work still queued by an earlier test is run off before this one sets anything up. The board
    // is then installed ahead of the controller, so the controller never meets the real one.
    platform::drain_main_queue();
    board_ = std::make_shared<FakePasteboard>();
    skiabridge::SelectionJob::setGeneralPasteboard(board_);
    controller_ = std::make_shared<WexoDocManager>();
    std::string error;
    ASSERT_TRUE(
        controller_->raster().ensure_divuz_model().files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error))
        << error;
  }
  void TearDown() override {
    // The controller goes first, while the fake board is still in place; then the shared board is
    // taken out and whatever the teardown queued is run.
    controller_.reset();
    skiabridge::SelectionJob::setGeneralPasteboard(nullptr);
    platform::drain_main_queue();
  }

  // Valid only because SetUp has already made the model; the pointer is not checked here.
  skiabridge::RasterSession& model() { return *controller_->raster().divuz_model(); }
  // Gives null when no layer is active or the active one is of another kind. The check of the kind
  // is what makes the static cast valid. The layer belongs to the model, so tests ask again after
  // each placement.
  const photodoc::SmartObjectLayer* activeSmartObject() {
    const photodoc::Layer* layer = model().activeLayer();
    return layer && layer->kind() == photodoc::kSmartObjectLayer ? static_cast<const photodoc::SmartObjectLayer*>(layer)
                                                                   : nullptr;
  }

  std::shared_ptr<FakePasteboard> board_;
  std::shared_ptr<WexoDocManager> controller_;
};

TEST_F(PlaceRoads, files_on_the_board_from_either_list) {
  // Of the five lines two are kept: the comment, the web address and the file on another host are
  // dropped. The %20 is decoded to a space, and localhost counts as this machine.
  board_->put_foreign({{"text/uri-list", "# a comment\r\nfile:///tmp/My%20Scan.TIF\r\nhttps://example.org/x.tif\r\n"
                                         "file://localhost/srv/b.png\r\nfile://otherhost/c.tif\r\n"}});
  const std::vector<std::filesystem::path> listed = WexoPlaceRoads::fileURLsOnBoard(*board_);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], "/tmp/My Scan.TIF");
  EXPECT_EQ(listed[1], "/srv/b.png");
  // The first line of this format is the operation, "copy", and must not be taken for a path.
  board_->put_foreign({{"x-special/gnome-copied-files", "copy\nfile:///home/u/one.tiff"}});
  const std::vector<std::filesystem::path> gnome = WexoPlaceRoads::fileURLsOnBoard(*board_);
  ASSERT_EQ(gnome.size(), 1u);
  EXPECT_EQ(gnome[0], "/home/u/one.tiff");
}

TEST_F(PlaceRoads, one_tiff_file_counts_and_the_board_is_read_once_per_change) {
  struct Case {
    std::string list;
    bool tiff;
  };
  // The answer depends on the name's ending, in either case of letters, and on there being exactly
  // one file: two TIFF files give none.
  const Case cases[] = {{"file:///a/scan.TIF", true},
                        {"file:///a/scan.tiff", true},
                        {"file:///a/one.tif\nfile:///a/two.tif", false},
                        {"file:///a/shot.png", false}};
  for (const Case& c : cases) {
    board_->put_foreign({{"text/uri-list", c.list}});
    EXPECT_EQ(WexoPlaceRoads::pasteboardTIFFFileURL().has_value(), c.tiff) << c.list;
  }
  // The last case ended in no TIFF file, so this also shows that a negative answer is remembered
  // and does not cause another read.
  const std::size_t reads = board_->reads.size();
  WexoPlaceRoads::pasteboardTIFFFileURL();
  WexoPlaceRoads::pasteboardTIFFFileURL();
  EXPECT_EQ(board_->reads.size(), reads);
}

TEST_F(PlaceRoads, clipboard_svg_and_a_copied_tiff_place_as_smart_objects_confirmed_at_once) {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"/>";
  board_->put_foreign({{"image/svg+xml", svg}});
  ASSERT_TRUE(controller_->roads().place_roads().placeClipboardSVG(model(), 0));
  const photodoc::SmartObjectLayer* placed = activeSmartObject();
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->source_name, "Pasted SVG.svg");
  // No placement is left waiting for confirmation, and the step can already be undone under its
  // own label.
  EXPECT_EQ(model().smartObjects().pendingPlacedSmartObject(), 0u);
  EXPECT_EQ(model().undoLabel(), "Place");
  // The board holds SVG and no file list, so the TIFF road declines; after the board changes
  // below, the SVG road declines in turn.
  EXPECT_FALSE(controller_->roads().place_roads().placeClipboardTIFFFile(model(), 0));

  // A TIFF file the model writes, copied as a file.
  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir / "Scan.tif";
  std::string error;
  ASSERT_TRUE(model().files().writeTIFFToURL(file, &error)) << error;
  board_->put_foreign({{"text/uri-list", "file://" + file.string()}});
  EXPECT_FALSE(controller_->roads().place_roads().placeClipboardSVG(model(), 1));
  ASSERT_TRUE(controller_->roads().place_roads().placeClipboardTIFFFile(model(), 1));
  placed = activeSmartObject();
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->source_kind, 3);
  EXPECT_EQ(placed->source_name, "Scan.tif");
  EXPECT_EQ(placed->source_path, file.string());
  // One step for each of the two placements: the declined calls left no trace in the history.
  EXPECT_EQ(model().historyLabels().size(), 2u);

  // Two files paste as pixels: the TIFF road declines.
  board_->put_foreign({{"text/uri-list", "file://" + file.string() + "\nfile://" + file.string()}});
  EXPECT_FALSE(controller_->roads().place_roads().placeClipboardTIFFFile(model(), 0));
  // A file that cannot be read falls back to the pixel paste as well.
  board_->put_foreign({{"text/uri-list", "file://" + (dir / "gone.tif").string()}});
  // The name alone passes as a single TIFF file, so it is the failed read that makes the road
  // decline.
  EXPECT_FALSE(controller_->roads().place_roads().placeClipboardTIFFFile(model(), 0));
}

}  // namespace

}  // namespace brenlow
