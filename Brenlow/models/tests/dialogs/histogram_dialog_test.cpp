// The Histogram dialog and its command: the shown channel and hovered
// level, the statistics rows, the channel titles by mode, the selection's
// counts, and that opening and closing it changes nothing in the document.
#include "Brenlow/models/dialogs/WexoHistogramDialog.h"

#include <gtest/gtest.h>

#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoDivuzRect.h"
#include "Brenlow/models/adjustments/histogram_statistics.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {
namespace {

// Builds a full list of 256 bins from the few levels that matter. Levels must lie from 0 to 255,
// as the index is not checked, and a repeated level keeps its last count.
std::vector<std::uint32_t> bins(std::initializer_list<std::pair<int, std::uint32_t>> counts) {
  std::vector<std::uint32_t> h(256, 0);
  for (const auto& [level, count] : counts) h[static_cast<std::size_t>(level)] = count;
  return h;
}

// Takes only the texts, in row order, so a whole block of rows can be compared at once.
std::vector<std::string> values(const std::vector<WexoHistogramDialog::Row>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.value);
  return out;
}

TEST(HistogramDialog, shown_band_hover_and_rows) {
  WexoHistogramConfiguration c;
  // Four titles but three histograms, on purpose: the last channel has a name and nothing to show.
  c.channelTitles = {"Gray", "Red", "Green", "Blue"};
  c.histograms.bands = {bins({{10, 3}, {20, 1}}), bins({{200, 4}}), bins({})};
  c.showsBandControls = true;
  int closed = 0;
  WexoHistogramDialog dialog(c, [&] { ++closed; });
  // Three pixels at 10 and one at 20: the mean is 50 / 4 = 12.50, the squared deviations add up to
  // 75, and the sample deviation is the root of 75 / 3, which is 5.00. The median is 10 and the
  // count 4.
  EXPECT_EQ(values(dialog.wholeRows()), (std::vector<std::string>{"12.50", "5.00", "10", "4"}));
  // With no level hovered the rows stay in place with empty texts.
  EXPECT_EQ(values(dialog.levelRows()), (std::vector<std::string>{"", "", ""}));
  // A bar is 356 / 256 = 1.39 wide, so level 10 begins at 13.91 and the added 0.5 lands inside it.
  dialog.hover(10.0 / 256 * 356 + 0.5, 356);
  EXPECT_EQ(dialog.hoveredLevel(), 10);
  // Three of the four pixels lie at or below level 10, hence 75.00 percent.
  EXPECT_EQ(values(dialog.levelRows()), (std::vector<std::string>{"10", "3", "75.00"}));
  dialog.selectBand(1);
  EXPECT_FALSE(dialog.hoveredLevel()) << "choosing a channel clears the level";
  EXPECT_EQ(dialog.shownBins()[200], 4u);
  // Just inside the right edge is level 255. It holds no pixels itself, but all of them lie at or
  // below it.
  dialog.hover(355.99, 356);
  EXPECT_EQ(values(dialog.levelRows()), (std::vector<std::string>{"255", "0", "100.00"}));
  // No position stands for a pointer that is no longer over the graph, and empties the rows again.
  dialog.hover(std::nullopt, 356);
  EXPECT_EQ(values(dialog.levelRows()), (std::vector<std::string>{"", "", ""}));
  dialog.selectBand(2);
  // Mean, deviation and median do not exist without pixels and stay blank, while the count is a
  // real 0.
  EXPECT_EQ(values(dialog.wholeRows()), (std::vector<std::string>{"", "", "", "0"})) << "an empty histogram";
  dialog.selectBand(3);
  EXPECT_TRUE(dialog.shownBins().empty()) << "a channel without a histogram shows nothing";
  EXPECT_EQ(values(dialog.wholeRows()).back(), "0");
  dialog.close();
  EXPECT_EQ(closed, 1);
  // One channel: no picker, always the first histogram.
  c.showsBandControls = false;
  WexoHistogramDialog single(c, nullptr);
  // With the picker off, choosing a band has no effect on what is shown.
  single.selectBand(1);
  EXPECT_EQ(single.shownBins()[10], 3u);
}

class HistogramCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done before the commands are built, so that code tied to the main thread finds it already
    // marked.
    platform::mark_main_thread();
    WexoAdjustCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    // Stands in for the window: it keeps the dialog for the test to inspect and returns true to
    // report it as shown.
    hooks.presentHistogram = [this](std::shared_ptr<WexoHistogramDialog> d, auto) {
      dialog = std::move(d);
      return true;
    };
    hooks.closeDialog = [this] { ++closes; };
    hooks.documentTitle = [this] { return title; };
    commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  }
  // Runs what is still queued while the fixture's members exist, since the hooks capture the
  // fixture.
  void TearDown() override { platform::drain_main_queue(); }
  // Opens a document 10 wide and 4 high and writes the column number into its first plane, so
  // levels 0 to 9 occur four times each in that plane.
  void open(int mode) {
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(10, 4, 72, mode, 1, 0x808080, &error)) << error;
    photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 10; ++x) layer.planes[0].row(y)[x] = static_cast<std::uint8_t>(x);
    // Drops the previous dialog, so a later check for one can only succeed if the command
    // presented a new one.
    dialog.reset();
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  std::shared_ptr<WexoAdjustCommands> commands;
  std::shared_ptr<WexoHistogramDialog> dialog;
  std::string title;
  int closes = 0;
};

TEST_F(HistogramCommandTest, titles_by_mode_and_the_selection_counts) {
  struct Case {
    int mode;
    std::vector<std::string> titles;
  };
  // Modes 3 and 4 put a combined channel before the single ones, while mode 5 lists just its
  // three. The picker is shown only when there is more than one title.
  for (const Case& c : {Case{3, {"Gray", "Red", "Green", "Blue"}}, Case{1, {"Gray"}},
                        Case{5, {"Lightness", "a", "b"}}, Case{4, {"CMYK", "Cyan", "Magenta", "Yellow", "Black"}}}) {
    open(c.mode);
    commands->showHistogram();
    ASSERT_TRUE(dialog) << c.mode;
    EXPECT_EQ(dialog->configuration().channelTitles, c.titles);
    EXPECT_EQ(dialog->configuration().showsBandControls, c.titles.size() > 1);
    // Every title has its own histogram here, so each choice in the picker has something to show.
    EXPECT_EQ(dialog->configuration().histograms.bands.size(), c.titles.size());
    // No title has been set yet, so the dialog falls back to "Untitled".
    EXPECT_EQ(dialog->configuration().documentTitle, "Untitled");
    EXPECT_EQ(dialog->configuration().title, "Histogram");
    for (const auto& band : dialog->configuration().histograms.bands) EXPECT_EQ(band.size(), 256u);
  }
  open(1);
  title = "grey.png";
  commands->showHistogram();
  EXPECT_EQ(dialog->configuration().documentTitle, "grey.png");
  // Only column 0 holds level 0, once in each of the 4 rows. The total below is all 10 x 4 pixels.
  EXPECT_EQ(dialog->configuration().histograms.bands[0][0], 4u);
  EXPECT_EQ(histogramStatistics(dialog->configuration().histograms.bands[0]).total, 40u);
  // A selection of part of the image counts only its pixels.
  std::string error;
  ASSERT_TRUE(model->selection().selectRect({0, 0, 2, 4}, 0, 0, false, &error)) << error;
  dialog.reset();
  commands->showHistogram();
  ASSERT_TRUE(dialog);
  // The selection is 2 wide and 4 high, so 8 of the 40 pixels count.
  EXPECT_EQ(histogramStatistics(dialog->configuration().histograms.bands[0]).total, 8u);
  // Indexed documents have none.
  open(2);
  commands->showHistogram();
  EXPECT_FALSE(dialog);
}

TEST_F(HistogramCommandTest, opening_and_closing_changes_nothing) {
  open(3);
  // Taken before the command runs; an undo step recorded by opening, browsing or closing would
  // move it.
  const std::int64_t cursor = model->undoCursor();
  commands->showHistogram();
  ASSERT_TRUE(dialog);
  dialog->selectBand(2);
  dialog->hover(100, 356);
  dialog->close();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(model->undoCursor(), cursor);
  // The pixel in column 3 still holds the 3 written by open.
  EXPECT_EQ(model->divuzDocument()->background_layer()->planes[0].row(0)[3], 3);
}

}  // namespace
}  // namespace brenlow
