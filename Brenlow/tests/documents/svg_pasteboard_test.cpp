/*
 * Checks that SVG artwork written to the clipboard is offered under several types and reads back
 * unchanged, and that plain text counts as artwork only when it contains SVG markup.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/svg_pasteboard.h"

namespace brenlow {
namespace {

// Replaces the whole clipboard with one type, so no older format can answer the next read. The
// clipboard takes ownership of the data object.
void put(const char* mime_type, const char* text) {
  auto* data = new QMimeData();
  data->setData(mime_type, text);
  QGuiApplication::clipboard()->setMimeData(data);
}

TEST(SvgPasteboard, artwork_reads_back_in_type_order) {
  ensure_qt_test_application();
  writePasteboardSVG("<svg><rect/></svg>");
  EXPECT_EQ(pasteboardSVGText(), "<svg><rect/></svg>");
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->hasFormat("application/x-korvi-svg-elements"));
  EXPECT_TRUE(data->hasFormat("image/svg+xml"));
  EXPECT_EQ(data->text(), "<svg><rect/></svg>");

  put("application/x-korvi-svg-elements", "<g/>");
  EXPECT_EQ(pasteboardSVGText(), "<g/>") << "the own type needs no <svg";
  put("text/plain", "just words");
  EXPECT_EQ(pasteboardSVGText(), std::nullopt);
  put("text/plain", "copied: <svg/> here");
  EXPECT_EQ(pasteboardSVGText(), "copied: <svg/> here");
}

}  // namespace
}  // namespace brenlow
