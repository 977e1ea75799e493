// The Filters palette over a real raster window: the search narrows the
// list, the selection previews on the canvas, Return runs the filter through
// the window's filter road, the rows show live thumbnails, and an edit of
// the bound window refreshes them while other windows' edits do not.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "Brenlow/models/palettes/WexoFilterBrowserVM.h"
#include "Brenlow/palettes/WexoFilterBrowserListView.h"
#include "Brenlow/palettes/WexoFilterBrowserPanel.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/layer_thumbnails.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "Brenlow/tests/palette_fixture.h"
#include "raster-engine/document/pixel_layer.h"
#include "Brenlow/doc-manager/WexoWindowDialogs.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Drives the Filters palette through a live document window and checks it at three levels: the
// panel's list and buttons, the state of the shared WexoFilterBrowserVM, and the pixels of the
// raster model. Each test opens a document, shows the palette for that document's window and waits
// until the view model is bound to it before using the search field. The view model and the stored
// settings outlive a single test, so the fixture resets them around each one.
class FilterBrowserPanelTest : public PaletteFixture {
 protected:
  // Stored favourites, recents and the preview setting are removed before each test. The Return
  // test depends on this: it takes the first non-empty recents list as proof that its own filter
  // has run.
  void SetUp() override {
    PaletteFixture::SetUp();
    for (const char* key : {WexoFilterBrowserVM::kFavouritesKey, WexoFilterBrowserVM::kRecentsKey,
                            WexoFilterBrowserVM::kPreviewKey})
      platform::UserDefaults::shared().remove(key);
  }
  // The view model is shared, so a search text or binding left in it would carry over into the
  // next test. Unbinding comes before the base teardown, so the view model no longer names this
  // test's document while the fixture is taken down.
  void TearDown() override {
    WexoFilterBrowserVM::shared().setSearch("");
    WexoFilterBrowserVM::shared().bind(nullptr, {});
    PaletteFixture::TearDown();
  }
  // A raster document of one RGB layer in a shown window, made active once
  // its editor is loaded; the model's document is filled by `paint`.
  Document* open_raster_document(std::int32_t w, std::int32_t h, const std::function<void(photodoc::PixelLayer&)>& paint) {
    auto* doc = new Document();
    std::string error;
    // The model and its pixels are made before the window controllers, so the window opens on a
    // finished document.
    skiabridge::RasterSession& model = doc->doc_gui->raster().ensure_divuz_model();
    EXPECT_TRUE(model.files().newDocumentWithWidth(w, h, 72, 3, 1, 0x336699, &error)) << error;
    // An empty `paint` tests false and is skipped, which leaves the new document's own fill. The
    // cast is unchecked and relies on the active layer being a pixel layer.
    if (paint) paint(*static_cast<photodoc::PixelLayer*>(model.activeLayer()));
    doc->makeWindowControllers();
    doc->windowController()->setGeometry(QRect(100, 100, 500, 400));
    doc->showWindows();
    docs_.emplace_back(doc);
    make_key(doc->windowController());
    EXPECT_TRUE(
        run_events_until([&] { return doc->doc_gui->document().boot().editor_data_loaded; }, std::chrono::seconds(5)));
    return doc;
  }
};

// Counts the rows that stand for a filter; a row with an empty filterId is part of items() but is
// not counted.
int rows_with_id(WexoFilterBrowserListView* list) {
  int n = 0;
  for (const WexoFilterBrowserItem& row : list->items()) n += row.filterId.empty() ? 0 : 1;
  return n;
}

}  // namespace

TEST_F(FilterBrowserPanelTest, searching_previewing_and_return_run_the_selected_filter_on_the_bound_window) {
  Document* doc = open_raster_document(160, 120, [](photodoc::PixelLayer& layer) {
    // Neighbouring pixels get clearly different values, so that sharpening has something to
    // change; a flat layer would come out the same. For example, x 30, y 10 in plane 0 gives 210 +
    // 130 = 340, stored as 84.
    for (std::size_t c = 0; c < layer.planes.size(); ++c)
      for (std::int32_t y = 0; y < 120; ++y)
        for (std::int32_t x = 0; x < 160; ++x)
          layer.planes[c].row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13 + static_cast<int>(c) * 50) % 256);
  });
  skiabridge::RasterSession& model = *doc->doc_gui->raster().divuz_model();
  auto* layer = static_cast<photodoc::PixelLayer*>(model.activeLayer());

  manager_->showPalette("Filters", doc->windowController());
  settle();
  auto* panel = static_cast<WexoFilterBrowserPanel*>(manager_->ensurePanel("Filters")->findChild<QWidget*>("WexoFilterBrowserPanel"));
  ASSERT_TRUE(panel);
  // The token is the address of the window's doc_gui. Everything below acts on the bound window,
  // so the test stops here if the binding never comes.
  ASSERT_TRUE(run_events_until([&] { return WexoFilterBrowserVM::shared().boundToken() == doc->doc_gui.get(); }, 2s));
  panel->search_field()->setText("gaussian");
  settle();
  EXPECT_EQ(rows_with_id(panel->list()), 1);
  // Nothing was selected by hand: narrowing the list to one filter is enough to select it and
  // enable Apply.
  EXPECT_EQ(WexoFilterBrowserVM::shared().selection(), "gaussian_blur");
  EXPECT_TRUE(panel->apply_button()->isEnabled());
  // The selection at rest is previewed on the canvas.
  EXPECT_TRUE(run_events_until([&] { return doc->doc_gui->dialogs().previews().divuz_is_processing; }, 2s))
      << "can apply " << WexoFilterBrowserVM::shared().canApply() << " visible "
      << manager_->isPaletteVisible("Filters") << " has preview " << model.tonal().previewArmed();
  // A live thumbnail replaces the plain source in the row.
  ASSERT_GE(panel->list()->indexOfFilterId("gaussian_blur"), 0);
  // Asks the list's own thumbnail callback, as a row would, and repeats until the picture is no
  // longer null.
  EXPECT_TRUE(run_events_until([&] { return !panel->list()->callbacks.thumbnail("gaussian_blur").isNull(); }, 2s));

  panel->preview_switch()->setChecked(false);
  settle();
  EXPECT_FALSE(doc->doc_gui->dialogs().previews().divuz_is_processing);
  // Reads the setting back from storage, so the switch has to save its state as well as end the
  // preview.
  EXPECT_FALSE(WexoFilterBrowserVM::loadPreviewEnabled());
  panel->preview_switch()->setChecked(true);

  panel->search_field()->setText("no filter is called this");
  settle();
  EXPECT_EQ(rows_with_id(panel->list()), 0);
  EXPECT_FALSE(panel->apply_button()->isEnabled());

  // Return on a filter without parameters applies it and records it as recent.
  panel->search_field()->setText("sharpen");
  settle();
  // Selects by id, so the test does not depend on which match the search would pick.
  WexoFilterBrowserVM::shared().select("sharpen");
  settle();
  std::vector<std::uint8_t> before;
  // Copies plane 0 row by row, 120 rows of 160 bytes, because the layer's pixels may be changed in
  // place by the run.
  for (std::int32_t y = 0; y < 120; ++y) before.insert(before.end(), layer->planes[0].row(y), layer->planes[0].row(y) + 160);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(panel->search_field(), &press);
  ASSERT_TRUE(run_events_until([&] { return !WexoFilterBrowserVM::loadRecents().empty(); }, 5s));
  EXPECT_EQ(WexoFilterBrowserVM::loadRecents().front(), "sharpen");
  // The active layer is asked for again, so the comparison reads whichever layer object is active
  // after the run.
  auto* now = static_cast<photodoc::PixelLayer*>(model.activeLayer());
  std::vector<std::uint8_t> after;
  for (std::int32_t y = 0; y < 120; ++y) after.insert(after.end(), now->planes[0].row(y), now->planes[0].row(y) + 160);
  EXPECT_NE(before, after);
}

TEST_F(FilterBrowserPanelTest, the_footer_counts_rows_and_only_the_bound_windows_edits_refresh_the_thumbnail_source) {
  Document* doc = open_raster_document(64, 48, {});
  skiabridge::RasterSession& model = *doc->doc_gui->raster().divuz_model();
  std::string error;
  // A second document without a window of its own, never made active.
  auto* other = new Document();
  docs_.emplace_back(other);
  skiabridge::RasterSession& other_model = other->doc_gui->raster().ensure_divuz_model();
  ASSERT_TRUE(other_model.files().newDocumentWithWidth(32, 32, 72, 3, 1, 0xFFFFFF, &error)) << error;

  manager_->showPalette("Filters", doc->windowController());
  settle();
  auto* panel = static_cast<WexoFilterBrowserPanel*>(manager_->ensurePanel("Filters")->findChild<QWidget*>("WexoFilterBrowserPanel"));
  ASSERT_TRUE(panel);
  WexoFilterBrowserVM& vm = WexoFilterBrowserVM::shared();
  ASSERT_TRUE(run_events_until([&] { return vm.boundToken() == doc->doc_gui.get(); }, 2s));
  settle();
  // The layer's name is expected in two tooltips: alone on the count label, and inside the
  // sentence on the Apply button.
  const QString layer = QString::fromStdString(model.activeLayerName());
  EXPECT_EQ(panel->count_label()->text(), QString::number(vm.items().size()));
  EXPECT_EQ(panel->count_label()->toolTip(), layer);
  EXPECT_TRUE(panel->apply_button()->toolTip().startsWith("Run the selected filter on " + layer + " \u2014"))
      << panel->apply_button()->toolTip().toStdString();
  panel->search_field()->setText("no filter is called this");
  settle();
  EXPECT_EQ(panel->count_label()->text(), "No matches");
  // The search is emptied again so that the thumbnail checks below start from the full list.
  panel->search_field()->setText("");
  settle();

  const std::uint64_t layer_id = model.layers().activeLayerId();
  // Taken before the other document is edited, as the baseline for both checks: it must stay equal
  // after that edit and grow after the bound window's own.
  const std::uint64_t tick = vm.proxyTick();
  ASSERT_TRUE(other_model.tonal().invertActiveLayer(&error)) << error;
  // A reload that must not happen cannot be waited for, so events run for a fixed time in which a
  // wrong one would show.
  run_events_for(200ms);
  EXPECT_EQ(vm.boundToken(), doc->doc_gui.get());
  EXPECT_EQ(vm.proxyTick(), tick) << "another document's edit reloads nothing";

  const std::uint64_t epoch = vm.proxy().epoch;
  ASSERT_TRUE(model.tonal().invertActiveLayer(&error)) << error;
  // Makes sure that the edit really moved the layer's content epoch. Otherwise the wait below
  // would succeed at once without any reload.
  ASSERT_NE(model.thumbnails().contentEpochForLayer(layer_id), epoch);
  EXPECT_TRUE(run_events_until([&] { return vm.proxy().epoch == model.thumbnails().contentEpochForLayer(layer_id); }, 2s))
      << "the bound window's edit reloads the source";
  EXPECT_GT(vm.proxyTick(), tick);
}

}  // namespace brenlow
