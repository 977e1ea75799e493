/*
 * Checks that an item published on the system clipboard announces its types at once but is encoded
 * only when one of them is read. It also checks that data from another program replaces the item.
 * Events are processed after each change, so that the clipboard's notifications arrive before the
 * board is questioned.
 */
#include "Brenlow/windowing/WexoSystemPasteboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

// An item that counts how often each type is encoded.
class CountingItem : public skiabridge::WexoPasteboardItem {
 public:
  std::vector<std::string> mimeTypes() const override { return {"image/png", "application/x-korvi-clip-token"}; }
  std::string encode(const std::string& mime) const override {
    // The counter is mutable because encode() is const in the interface.
    ++encodes;
    return mime == "image/png" ? std::string("PNG-BYTES") : std::string("TOKEN");
  }
  mutable int encodes = 0;
};

TEST(SystemPasteboard, publishes_on_the_clipboard_and_encodes_only_when_read) {
  ensure_qt_test_application();
  WexoSystemPasteboard board;
  const std::int64_t before = board.changeCount();
  auto item = std::make_shared<CountingItem>();
  board.publish(item);
  QCoreApplication::processEvents();
  EXPECT_GT(board.changeCount(), before);
  EXPECT_EQ(item->encodes, 0);  // publishing encodes nothing
  EXPECT_EQ(board.types(), (std::vector<std::string>{"image/png", "application/x-korvi-clip-token"}));
  EXPECT_EQ(board.data("application/x-korvi-clip-token"), "TOKEN");
  EXPECT_EQ(item->encodes, 1);
  EXPECT_EQ(board.data("image/png"), "PNG-BYTES");
  EXPECT_EQ(board.data("text/plain"), std::nullopt);

  // Setting the clipboard directly imitates another program taking it over: the token must vanish
  // although the test still holds the item.
  auto* other = new QMimeData();
  other->setText("another program");
  QGuiApplication::clipboard()->setMimeData(other);
  QCoreApplication::processEvents();
  EXPECT_EQ(board.data("application/x-korvi-clip-token"), std::nullopt);
  EXPECT_EQ(board.data("text/plain"), "another program");
}

}  // namespace
}  // namespace brenlow
