/*
 * Drives whole requests through the handler with a fake user interface that records alerts and the
 * way each request ends. Requests that reach the engine finish later, so those tests call
 * run_until_ended before looking at the record; requests refused up front are checked straight
 * away. An end is recorded as "complete" or as "cancel" with the error code.
 */
#include "quick-action/request/request_handler.h"

#include <gtest/gtest.h>


#include "quick-action/tests/fake_ui.h"
#include "quick-action/tests/fixture_files.h"
#include "testing/temp_dir.h"

namespace quickaction {
namespace {

TEST(RequestHandler, one_failed_file_of_three_gives_one_alert_line_and_code_one) {
  korvi::testing::TempDir dir;
  const testing::Fixture png = testing::fixture_copy(testing::FixtureKind::rgba16_png, dir.path(), "a.png");
  const testing::Fixture gif = testing::fixture_copy(testing::FixtureKind::animated_gif, dir.path(), "b.gif");
  const testing::Fixture tiff = testing::fixture_copy(testing::FixtureKind::tiff16, dir.path(), "c.tiff");
  if (!png || !gif || !tiff) GTEST_SKIP() << png.missing << gif.missing << tiff.missing;
  testing::FakeUI ui;
  // The handler is a temporary and gone after this statement, while the result arrives in
  // run_until_ended, so the running request can't depend on it.
  KorviQuickActionRequestHandler().beginRequest(
      {std::string("srgb-jpg"), std::nullopt, {png.file.string(), (dir / "gone.png").string(), tiff.file.string()}},
      ui, ui);
  ui.run_until_ended();
  // One failure makes the whole request end with code 1, yet the two good files are still written,
  // as the checks on a.jpg and c.jpg show.
  EXPECT_EQ(ui.ends, (std::vector<std::string>{"cancel 1"}));
  ASSERT_EQ(ui.alerts.size(), 1u);
  EXPECT_EQ(ui.alerts[0].first, "Convert to sRGB .JPG could not convert every image");
  EXPECT_EQ(ui.alerts[0].second, "gone.png: no such file or directory.");
  EXPECT_TRUE(std::filesystem::exists(dir / "a.jpg"));
  EXPECT_TRUE(std::filesystem::exists(dir / "c.jpg"));
}

TEST(RequestHandler, a_request_that_converts_everything_completes_without_an_alert) {
  korvi::testing::TempDir dir;
  const testing::Fixture png = testing::fixture_copy(testing::FixtureKind::rgba16_png, dir.path());
  if (!png) GTEST_SKIP() << png.missing;
  testing::FakeUI ui;
  KorviQuickActionRequestHandler().beginRequest({std::string("grayscale"), std::string("Gray"), {png.file.string()}},
                                                ui, ui);
  ui.run_until_ended();
  EXPECT_EQ(ui.ends, (std::vector<std::string>{"complete"}));
  EXPECT_TRUE(ui.alerts.empty());
}

TEST(RequestHandler, requests_without_a_usable_kind_or_files_end_at_once) {
  struct Case {
    std::optional<std::string> kind;
    std::vector<std::string> items;
    std::string end;
  };
  // A missing kind, an unknown one and a colour profile request all end with 2 here; a good kind
  // without files ends with 3.
  const Case cases[] = {
      {std::nullopt, {"a.png"}, "cancel 2"},
      {std::string("JPG"), {"a.png"}, "cancel 2"},
      {std::string("convert-color-profile"), {"a.png"}, "cancel 2"},
      {std::string("jpg"), {}, "cancel 3"},
  };
  for (const Case& c : cases) {
    testing::FakeUI ui;
    KorviQuickActionRequestHandler().beginRequest({c.kind, std::nullopt, c.items}, ui, ui);
    // Checked without running the fake's loop, so the end must be recorded before beginRequest
    // returns.
    EXPECT_EQ(ui.ends, (std::vector<std::string>{c.end})) << c.kind.value_or("<none>");
    EXPECT_TRUE(ui.alerts.empty());
  }
}

}  // namespace
}  // namespace quickaction
