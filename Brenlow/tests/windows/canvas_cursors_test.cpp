// The canvas's cursors as the desktop shows them: the raster tools' image
// cursors read from the resources with their hot spots, a missing image
// answered by its fallback for the rest of the process, and the drawn
// badge cursors of the paint tools.
#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/canvas-tools/vector_cursor.h"
#include "SkiaBridge/widget/canvas_cursors.h"
#include "SkiaBridge/widget/vector_tool_cursors.h"

namespace brenlow {
namespace {

TEST(CanvasCursors, raster_tool_images_carry_their_hot_spots) {
  ensure_qt_test_application();
  struct Case {
    const char* name;
    int x, y;
  };
  for (const Case c : {Case{"eyedropper", 1, 15}, Case{"eyedropper-full", 1, 15}, Case{"pencil", 0, 14},
                       Case{"pencil-erase", 0, 13}, Case{"line", 6, 6}, Case{"measure", 6, 6}, Case{"bucket", 6, 15},
                       Case{"select", 1, 1}, Case{"rotate", 12, 12}}) {
    const QCursor cursor = skiabridge::canvas_cursor(c.name);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << c.name << ": its image is among the resources";
    EXPECT_FALSE(cursor.pixmap().isNull()) << c.name;
    EXPECT_EQ(cursor.hotSpot(), QPoint(c.x, c.y)) << c.name;
  }
  EXPECT_NE(skiabridge::canvas_cursor("eyedropper").pixmap().toImage(),
            skiabridge::canvas_cursor("eyedropper-full").pixmap().toImage());
}

TEST(CanvasCursors, a_missing_image_stays_the_fallback_after_it_appears) {
  ensure_qt_test_application();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("canvas-cursors-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  EXPECT_EQ(skiabridge::canvas_image_cursor(folder, "late.png", 3, 4, Qt::CrossCursor).shape(), Qt::CrossCursor);
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::black);
  ASSERT_TRUE(image.save(QString::fromStdString((folder / "late.png").string())));
  EXPECT_EQ(skiabridge::canvas_image_cursor(folder, "late.png", 3, 4, Qt::CrossCursor).shape(), Qt::CrossCursor);
  // Another hot spot is another cursor, read now that the file is there.
  const QCursor other = skiabridge::canvas_image_cursor(folder, "late.png", 2, 2, Qt::CrossCursor);
  EXPECT_EQ(other.shape(), Qt::BitmapCursor);
  EXPECT_EQ(other.hotSpot(), QPoint(2, 2));
  std::filesystem::remove_all(folder);
}

TEST(CanvasCursors, paint_tools_draw_a_badged_crosshair_and_the_source_ring) {
  ensure_qt_test_application();
  const QCursor brush = skiabridge::canvas_cursor("tool-8");
  EXPECT_EQ(brush.pixmap().size(), QSize(26, 26));
  EXPECT_EQ(brush.hotSpot(), QPoint(9, 9));
  const QCursor source = skiabridge::canvas_cursor("tool-20");
  EXPECT_EQ(source.pixmap().size(), QSize(32, 32));
  EXPECT_EQ(source.hotSpot(), QPoint(16, 16));
  EXPECT_EQ(skiabridge::canvas_cursor("closedhand").shape(), Qt::ClosedHandCursor);
  // Names of no drawn kind fall back to the crosshair instead of failing.
  for (const char* name : {"tool-5", "tool-21", "tool-x", "tool-", "tool-8x"}) {
    EXPECT_EQ(skiabridge::canvas_cursor(name).shape(), Qt::CrossCursor) << name;
  }
}

// Every name the vector tools' cursor table gives is a cursor of its own:
// none falls back to the plain arrow, and the pen tells a closing click
// from an anchor and a duplicating press from a selecting one.
TEST(CanvasCursors, every_vector_tool_cursor_is_drawn_or_read_with_its_hot_spot) {
  ensure_qt_test_application();
  const char* tools[] = {"select", "directselect", "path", "addanchor", "delanchor", "convertanchor", "fhpath",
                         "line", "rect", "roundedrect", "ellipse", "polygon", "star", "text", "textpath",
                         "textparagraph", "eyedropper", "measure", "zoom", "xrotate", "xscale", "xreflect",
                         "xshear", "xhand", "gradienttool"};
  for (const char* tool : tools) {
    const skiabridge::VectorCursorRow& row = skiabridge::vector_cursor_row(tool);
    for (const char* name : {row.plain, row.option, row.shift}) {
      const QCursor cursor = skiabridge::canvas_cursor(name);
      EXPECT_NE(cursor.shape(), Qt::ArrowCursor) << tool << ": " << name;
    }
  }
  for (const char* name : {"duplicate", "move", "pen-close", "edit-anchor"}) {
    EXPECT_EQ(skiabridge::canvas_cursor(name).shape(), Qt::BitmapCursor) << name;
  }
  EXPECT_EQ(skiabridge::canvas_cursor("pen").hotSpot(), QPoint(7, 0)) << "the nib's tip";
  EXPECT_EQ(skiabridge::canvas_cursor("rect").hotSpot(), QPoint(6, 6));
  EXPECT_EQ(skiabridge::canvas_cursor("text").hotSpot(), QPoint(7, 11));
  EXPECT_NE(skiabridge::vector_tool_cursor_drawing("pen").toImage(),
            skiabridge::vector_tool_cursor_drawing("pen-close").toImage());
  EXPECT_NE(skiabridge::vector_tool_cursor_drawing("duplicate").toImage(),
            skiabridge::vector_tool_cursor_drawing("select-option").toImage());
  // Without its images the duplicating arrow is two arrows, black over white.
  const QImage copy = skiabridge::vector_tool_cursor_drawing("duplicate").toImage();
  ASSERT_EQ(copy.size(), QSize(22, 22));
  EXPECT_EQ(skiabridge::canvas_cursor("duplicate").hotSpot(), QPoint(1, 1));
  EXPECT_LT(qGray(copy.pixel(3, 8)), 64) << "the front arrow's body";
  EXPECT_GT(qGray(copy.pixel(10, 15)), 192) << "the back arrow's body";
  // The tip of the drawn pen is drawn: the hot spot is on the picture.
  const QImage pen = skiabridge::vector_tool_cursor_drawing("pen").toImage();
  EXPECT_GT(qAlpha(pen.pixel(7, 1)), 0);
  EXPECT_TRUE(skiabridge::vector_tool_cursor_drawing("no-such").isNull());
}

}  // namespace
}  // namespace brenlow
