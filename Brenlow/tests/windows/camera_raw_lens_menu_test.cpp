// The camera-raw window's lens menu lists the whole lens catalogue: one
// submenu per maker in the catalogue's order, one row per lens, so its
// counts are the catalogue's (which the raw tests count against xmllint).

#include <gtest/gtest.h>

#include <QMenu>
#include <QPointer>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/qt_test_app.h"
#include "raw/raw_engine.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

TEST(CameraRawLensMenu, every_maker_and_lens_of_the_catalogue_has_its_row) {
  const std::filesystem::path shot = camera_file();
  if (shot.empty()) GTEST_SKIP() << "the camera files are not there";
  ensure_qt_test_application();
  QPointer<WexoCameraRawWindowController> window = WexoCameraRawWindowController::developURL(
      shot, "Open", [](std::shared_ptr<const std::vector<std::uint8_t>>, std::int64_t, std::int64_t, std::int64_t,
                       const std::vector<std::uint8_t>&) { return true; });
  ASSERT_TRUE(window);
  ASSERT_TRUE(run_events_until([&] { return window->lensMenu() != nullptr; }, 60s));
  const QList<QAction*> top = window->lensMenu()->actions();
  ASSERT_GE(top.size(), 3);
  if (top[2]->text() == "Lens database not available") GTEST_SKIP() << "no lens database is installed";
  std::vector<std::string> makers;
  std::int64_t rows = 0, ampersands = 0;
  for (QAction* a : top) {
    if (!a->menu()) continue;
    // A menu shows "&&" as one '&'.
    const std::string maker = a->text().replace("&&", "&").toStdString();
    SCOPED_TRACE(maker);
    makers.push_back(maker);
    const std::vector<korvi::raw::HeskLensCatalogLens> lenses = korvi::raw::HeskLensCatalog::lensesForMaker(maker);
    const QList<QAction*> items = a->menu()->actions();
    ASSERT_EQ(std::size_t(items.size()), lenses.size());
    // Row by row the catalogue's lenses, each row naming its profile, its
    // text shown whole: no '&' left alone to be taken for a mnemonic.
    for (std::size_t i = 0; i < lenses.size(); ++i) {
      const QString text = items[qsizetype(i)]->text();
      EXPECT_EQ(items[qsizetype(i)]->data().toString().toStdString(), lenses[i].name);
      EXPECT_EQ(QString(text).replace("&&", "&").toStdString(), lenses[i].display);
      EXPECT_FALSE(QString(text).remove("&&").contains('&')) << text.toStdString();
    }
    rows += items.size();
    for (const auto& lens : lenses) ampersands += lens.display.find('&') != std::string::npos;
  }
  EXPECT_EQ(makers, korvi::raw::HeskLensCatalog::makers());
  EXPECT_EQ(rows, korvi::raw::HeskLensCatalog::lensCount());
  EXPECT_GT(rows, 1000);
  EXPECT_GT(ampersands, 0);
  window->close();
}

}  // namespace
}  // namespace brenlow
