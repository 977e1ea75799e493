// File ▸ Open Recent pictures: decoded off the main thread, framed, shown on
// the item of their path, looked up at most every 3 seconds.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <chrono>
#include <thread>

#include "Brenlow/WexoRecentMenuThumbnails.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Decodes run one after another off the main thread: the gone file's may
// still be running when the picture's has arrived.
void wait_for_lookups(WexoRecentMenuThumbnails& thumbnails) {
  for (int k = 0; k < 500 && thumbnails.lookups_in_flight() > 0; ++k) {
    platform::drain_main_queue();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool wait_for_icon(QAction* item) {
  for (int k = 0; k < 200 && item->icon().isNull(); ++k) {
    platform::drain_main_queue();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return !item->icon().isNull();
}

TEST(RecentMenuThumbnails, pictures_arrive_framed_and_look_ups_pause) {
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  const std::string png = (dir / "wide.png").string();
  if (!korvi::testing::run_program({"/usr/bin/python3", "-c",
                                    "import sys; from PIL import Image; "
                                    "Image.new('RGB', (360, 90), (200, 30, 30)).save(sys.argv[1])",
                                    png})) {
    GTEST_SKIP() << "PIL is not installed";
  }
  QMenu menu;
  QAction* picture = menu.addAction("wide.png");
  picture->setData(QString::fromStdString(png));
  QAction* missing = menu.addAction("gone.png");
  missing->setData(QString::fromStdString((dir / "gone.png").string()));
  menu.addSeparator();
  menu.addAction("Clear Menu");

  WexoRecentMenuThumbnails& thumbnails = WexoRecentMenuThumbnails::shared();
  double now = 1000;
  thumbnails.now = [&now] { return now; };
  const int before = thumbnails.lookups_started();
  thumbnails.attach(&menu);
  EXPECT_EQ(thumbnails.lookups_started() - before, 2) << "one per file item";
  ASSERT_TRUE(wait_for_icon(picture));
  EXPECT_TRUE(missing->icon().isNull()) << "a file that is gone gets no picture";
  QImage framed = picture->icon().pixmap(18, 18).toImage();
  EXPECT_EQ(framed.width(), 18);

  now += 1;
  thumbnails.refresh();
  EXPECT_EQ(thumbnails.lookups_started() - before, 2) << "within 3 seconds nothing is looked up again";
  now += 3;
  wait_for_lookups(thumbnails);
  thumbnails.refresh();
  EXPECT_EQ(thumbnails.lookups_started() - before, 4);
  // Decodes still running when the process ends would meet Qt's image
  // plug-ins already unloaded: wait for them to come back.
  wait_for_lookups(thumbnails);
  EXPECT_EQ(thumbnails.lookups_in_flight(), 0);
  thumbnails.now = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
}

}  // namespace
}  // namespace brenlow
