// The Debug palette's list: a line longer than the palette is wide wraps
// onto more rows of text, and the whole line is the row's tooltip.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QListView>

#include <string>

#include "Brenlow/palettes/WexoDebugPaletteView.h"
#include "Brenlow/tests/qt_test_app.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// Logs one long and one short line, then shows the palette and compares their two rows. The short
// row's height serves as the measure of a single line of text, so the wrap check holds whatever
// the font. The long row's text must contain the message and equal its tooltip.
TEST(DebugPaletteView, a_long_line_wraps_at_the_palette_width_and_its_tooltip_is_the_whole_line) {
  ensure_qt_test_application();
  const std::string failure =
      "native save failed: nothing was written because there is no document text to write (block path; "
      "hasMaster=false) while saving layers.psd into the folder of the last save";
  const std::string short_line = "saved layers.psd";
  utilities::WexoDebugLog::log("ERROR", "[native-save] " + failure);
  utilities::WexoDebugLog::log("doc", short_line);
  // Anything the log calls post to the main queue must have run before the view is built and its
  // rows are counted.
  platform::drain_main_queue();

  WexoDebugPaletteView view;
  view.show();
  QListView* list = view.list();
  QAbstractItemModel* rows = list->model();
  ASSERT_GE(rows->rowCount(), 2);
  // The log may already hold lines from elsewhere in the program, so the two rows are taken from
  // the end.
  const QModelIndex long_row = rows->index(rows->rowCount() - 2, 0);
  const QModelIndex short_row = rows->index(rows->rowCount() - 1, 0);
  const QString shown = rows->data(long_row, Qt::DisplayRole).toString();
  // A search, not a comparison, because the row also carries the tag logged before the message.
  ASSERT_NE(shown.toStdString().find(failure), std::string::npos) << shown.toStdString();

  EXPECT_EQ(rows->data(long_row, Qt::ToolTipRole).toString(), shown) << "the tooltip holds the whole line";
  const QRect long_rect = list->visualRect(long_row);
  const QRect short_rect = list->visualRect(short_row);
  EXPECT_LE(long_rect.right(), list->viewport()->width()) << "no line runs past the palette's edge";
  EXPECT_GE(long_rect.height(), 2 * short_rect.height()) << "the long line takes several rows of text";
}

}  // namespace

}  // namespace brenlow
