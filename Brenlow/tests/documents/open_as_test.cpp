// File ▸ Open As: the two historical format lists, the raw dialog's fields
// read into a description, the pending choice, and files opened through it
// with a forced reader or a raw description.
#include "Brenlow/doc-manager/WexoOpenAsRoad.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/atomic_file.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Each entry is flattened into one string, so a single comparison covers the content and the
// order. The order matters, as tests below pick entries by index. A missing retro prints as
// nothing, which keeps it apart from the value 0.
TEST(OpenAsLists, list_only_formats_that_open_or_write) {
  std::vector<std::string> open, exported;
  for (const auto& e : open_as_formats()) open.push_back(e.title + "|" + std::to_string(e.format) + "|" + e.nativeUTI.value_or(""));
  for (const auto& e : export_historical_formats()) {
    exported.push_back(e.ext + "|" + std::to_string(e.format) + "|" + (e.retro ? std::to_string(*e.retro) : ""));
  }
  EXPECT_EQ(open, (std::vector<std::string>{
                      "Automatic (by extension)|-1|", "Targa (TGA)|11|", "Raw pixel data (headerless)…|9|",
                      "PCX (ZSoft Paintbrush)|-1|org.korvi.pcx", "Sun Raster|-1|org.korvi.sunraster",
                      "X BitMap (XBM)|-1|org.korvi.xbm", "X PixMap (XPM)|-1|org.korvi.xpm",
                      "Wireless Bitmap (WBMP)|-1|org.korvi.wbmp",
                      "Paint Shop Pro (PSP)|-1|com.corel.paintshoppro.image", "Paint.NET (PDN)|-1|com.getpaint.pdn"}));
  EXPECT_EQ(exported, (std::vector<std::string>{"tga|11|", "raw|9|", "pcx|-1|0", "ras|-1|1", "xbm|-1|2", "xpm|-1|3",
                                                "wbmp|-1|4"}));
}

TEST(OpenAsRawDialog, fields_read_with_their_defaults_and_limits) {
  struct Case {
    const char *width, *height, *channels, *header;
    int row;
    std::int32_t cols, rows, ch, skip;
    photodoc::Mode mode;
  };
  // Text that is no number gives the default: abc, a leading space, a lone minus and the
  // overflowing 99999999999 all become 512. Numbers out of range are moved to the nearest limit:
  // width -5 becomes 1, 40 channels become 16 and header -1 becomes 0. A plus sign is accepted, so
  // +10 is 10. Row -4 gives the same mode as row 0, and row 99 gives Bitmap.
  const Case cases[] = {
      {"512", "512", "3", "0", 0, 512, 512, 3, 0, photodoc::Mode::RGB},
      {"abc", "0", "40", "-1", 1, 512, 1, 16, 0, photodoc::Mode::Grayscale},
      {"-5", " 7", "+2", "+10", 99, 1, 512, 2, 10, photodoc::Mode::Bitmap},
      {"99999999999", "3", "0", "x", -4, 512, 3, 1, 0, photodoc::Mode::RGB},
      {"+-5", "-", "3 ", "", 2, 512, 512, 3, 0, photodoc::Mode::CMYK},
  };
  for (const Case& c : cases) {
    const photodoc::HistoricalRawOptions o = raw_options_from_fields(c.width, c.height, c.channels, c.header, c.row, true);
    EXPECT_EQ(o.cols, c.cols) << c.width;
    EXPECT_EQ(o.rows, c.rows) << c.height;
    EXPECT_EQ(o.channels, c.ch) << c.channels;
    EXPECT_EQ(o.header_bytes, c.skip) << c.header;
    EXPECT_EQ(o.mode, c.mode) << c.row;
    EXPECT_TRUE(o.interleaved);
  }
}

TEST(OpenAsPending, the_choice_belongs_to_its_file_also_through_a_link) {
  korvi::testing::TempDir dir;
  ASSERT_TRUE(platform::write_file_atomically(dir / "a.raw", std::string("x")));
  // The choice is set under the real path and asked for through the link, so paths have to be
  // compared by the file they lead to, not by their text.
  std::filesystem::create_symlink(dir / "a.raw", dir / "link.raw");
  WexoOpenAsChoice choice;
  choice.format = 11;
  set_pending_open_as_choice(dir / "a.raw", choice);
  EXPECT_TRUE(pending_open_as_choice(dir / "a.raw"));
  EXPECT_TRUE(pending_open_as_choice(dir / "link.raw"));
  EXPECT_FALSE(pending_open_as_choice(dir / "other.raw"));
  // A window without a file asks with no path and must not pick up a choice meant for some file.
  EXPECT_FALSE(pending_open_as_choice(std::nullopt));
  EXPECT_EQ(pending_open_as_choice(dir / "a.raw")->format, 11);  // reading keeps it
  clear_pending_open_as_choice();
  EXPECT_FALSE(pending_open_as_choice(dir / "a.raw"));
}

// Runs the application delegate through its launch steps and collects open errors in alerts_, so a
// test can read the sentence and no message box waits for an answer.
class OpenAsRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    delegate_ = std::make_unique<AppDelegate>();
    delegate_->doc_controller.present_open_error = [this](const std::string&, const std::string& sentence) {
      alerts_.push_back(sentence);
    };
    delegate_->awakeFromNib();
    delegate_->applicationDidFinishLaunching();
  }
  void TearDown() override {
    // The hook is static and would outlive the test, so it is cleared here.
    WexoOpenAsRoad::ask_raw_options = nullptr;
    delegate_.reset();
    run_events_for(20ms);
  }
  korvi::testing::TempDir dir_;
  std::unique_ptr<AppDelegate> delegate_;
  std::vector<std::string> alerts_;
};

TEST_F(OpenAsRoad, raw_data_opens_as_described_and_a_cancelled_dialog_opens_nothing) {
  // 2 x 1 RGB, planar, after a 3-byte header.
  const std::filesystem::path raw = dir_ / "data.bin";
  // The length is given as 9: 3 header bytes and 2 x 1 x 3 samples. Being planar, the samples are
  // 1 and 2 for red, 3 and 4 for green, 5 and 6 for blue.
  ASSERT_TRUE(platform::write_file_atomically(raw, std::string("HDR\x01\x02\x03\x04\x05\x06", 9)));
  const WexoHistoricalFormatDesc& entry = open_as_formats()[2];
  // The entry is picked by position, so its format is checked first; a reordered list fails here
  // and not in a puzzling way later.
  ASSERT_EQ(entry.format, 9);
  // An empty optional is how the dialog reports a cancel; no document and no alert follow from it.
  WexoOpenAsRoad::ask_raw_options = [] { return std::optional<photodoc::HistoricalRawOptions>{}; };
  WexoOpenAsRoad::open_as(raw, entry);
  EXPECT_TRUE(delegate_->doc_controller.documents().empty());
  WexoOpenAsRoad::ask_raw_options = [] {
    // Read as fields this is width 2, height 1, 3 channels, a 3-byte header and mode row 0, which
    // is RGB; false means planar.
    return std::optional<photodoc::HistoricalRawOptions>(raw_options_from_fields("2", "1", "3", "3", 0, false));
  };
  WexoOpenAsRoad::open_as(raw, entry);
  // The message is built only when the assertion fails, so front() is not called on an empty list.
  ASSERT_TRUE(alerts_.empty()) << alerts_.front();
  ASSERT_EQ(delegate_->doc_controller.documents().size(), 1u);
  const auto& model = delegate_->doc_controller.documents()[0]->doc_gui->raster().divuz_model();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->cols(), 2);
  // The choice is gone once the open is over, so a later plain open of the same file is not forced
  // into the raw reader.
  EXPECT_FALSE(pending_open_as_choice(raw));
}

TEST_F(OpenAsRoad, a_forced_reader_refusing_the_file_says_so) {
  const std::filesystem::path file = dir_ / "not.pcx";
  ASSERT_TRUE(platform::write_file_atomically(file, std::string(200, 'x')));
  WexoOpenAsRoad::open_as(file, open_as_formats()[3]);
  ASSERT_EQ(alerts_.size(), 1u);
  // The alert joins a general sentence with the forced reader's own reason, so the user learns
  // which format was tried.
  EXPECT_EQ(alerts_[0], "Could not open this file as the chosen format: PCX: file too short for the 128-byte header");
  EXPECT_TRUE(delegate_->doc_controller.documents().empty());
  // A failed open has to clear the choice as well, or the next open of this file would be forced
  // into the same reader.
  EXPECT_FALSE(pending_open_as_choice(file));
}

// The panel opens whole: the format row below the panel's own rows, every
// label, field, pop-up and button at its full height inside the panel, and
// the panel inside the screen's available area.
TEST_F(OpenAsRoad, the_panel_shows_every_row_whole_inside_the_screen) {
  // The checks on the panel sit in a callback, so this flag shows that they ran at all.
  bool looked = false;
  // openAs blocks while the panel is up, so the checks run from a timer inside its loop. The
  // function is stored in a variable it captures by reference, which lets it schedule itself again
  // every 10 ms until the panel is visible.
  std::function<void()> look = [&] {
    auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!panel || !panel->isVisible()) {
      QTimer::singleShot(10, look);
      return;
    }
    looked = true;
    const QRect screen = panel->screen()->availableGeometry();
    // The frame geometry includes the title bar and borders, and the available area leaves out
    // system bars, so the whole window has to fit in the usable space.
    EXPECT_TRUE(screen.contains(panel->frameGeometry())) << "the panel leaves the screen";
    // Smaller than its hint, the panel's layout squeezes its rows.
    EXPECT_GE(panel->height(), std::min(panel->sizeHint().height(), screen.height())) << "the rows are squeezed";
    int rows_bottom = 0;
    QComboBox* format = nullptr;
    for (QWidget* child : panel->findChildren<QWidget*>()) {
      const bool control = qobject_cast<QLabel*>(child) || qobject_cast<QComboBox*>(child) ||
                           qobject_cast<QLineEdit*>(child) || qobject_cast<QAbstractButton*>(child);
      // Hidden controls and those in a separate window, such as a pop-up list, are not rows of the
      // panel and are passed over.
      if (!control || !child->isVisibleTo(panel) || child->window() != panel) continue;
      // A child's position is relative to its own parent, so it is mapped to the panel before
      // rectangles are compared.
      const QRect at(child->mapTo(panel, QPoint(0, 0)), child->size());
      const std::string name = child->objectName().toStdString() + " " + child->metaObject()->className();
      EXPECT_TRUE(panel->rect().contains(at)) << name << " lies outside the panel";
      // Controls the panel sizes itself (its small tool buttons) are left aside.
      if (child->maximumHeight() >= child->minimumSizeHint().height())
        EXPECT_GE(child->height(), child->minimumSizeHint().height()) << name << " is squeezed";
      // The added label and pop-up are left out of rows_bottom, which therefore measures the
      // panel's own rows. The pop-up is recognised by its first item.
      if (auto* label = qobject_cast<QLabel*>(child); label && label->text() == "Format:") continue;
      if (auto* box = qobject_cast<QComboBox*>(child); box && box->itemText(0) == "Automatic (by extension)") {
        format = box;
        continue;
      }
      rows_bottom = std::max(rows_bottom, at.bottom());
    }
    ASSERT_TRUE(format);
    // QRect's bottom is the last row of pixels inside it: a control at y 40 with height 20 ends at
    // 59, so a format row directly below starts at 60 and passes the strict comparison.
    EXPECT_GT(format->mapTo(panel, QPoint(0, 0)).y(), rows_bottom) << "the format row is not the last row";
    // Rejecting the panel ends its loop, so openAs returns and no document is opened.
    panel->reject();
  };
  // The timer has to be set before openAs, which does not return until the panel is closed.
  QTimer::singleShot(0, look);
  WexoOpenAsRoad::openAs();
  EXPECT_TRUE(looked);
  EXPECT_TRUE(delegate_->doc_controller.documents().empty());
}

}  // namespace
}  // namespace brenlow
