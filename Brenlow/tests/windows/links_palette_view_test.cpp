// The Links palette's face over a real vector window: one row per image with
// its thumbnail, state and mark, the footer's count and buttons, the rows'
// and the options menu's commands and their enabling; and the disabled
// placeholder without a document window.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <string>
#include <vector>

#include "Brenlow/palettes/WexoLinksPaletteView.h"
#include "Brenlow/tests/links_fixture.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "testing/temp_dir.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"

namespace brenlow {
namespace {

// Each test builds a view on the fixture's document manager, waits with settle() and then reads
// the widgets by object name and dynamic property. Changes go in through the links model or
// through the view's own buttons and menu actions, with another settle() before the rows are read
// again. The static helpers turn rows and menus into plain strings and pointers, so most checks
// compare what a user would see. The second fixture, further down, builds its own raster document
// around one placed SVG and answers the file panel itself, so replacing contents runs without a
// dialog.
class LinksPalette : public LinksModel {
 protected:
  static QWidget* row_of(WexoLinksPaletteView& view, const std::string& id) {
    for (QWidget* row : view.imageRows()) {
      if (row->property("wexoLinkID").toString().toStdString() == id) return row;
    }
    return nullptr;
  }
  static std::string child_text(QWidget* row, const char* name) {
    auto* label = row ? row->findChild<QLabel*>(name) : nullptr;
    return label ? label->text().toStdString() : "<none>";
  }
  // Reads the mark's name from a property, not its pixels. A row without a mark label also gives
  // "", so expecting "" means "no mark" whichever way the row expresses it.
  static std::string mark(QWidget* row) {
    auto* label = row ? row->findChild<QLabel*>("mark") : nullptr;
    return label ? label->property("wexoMark").toString().toStdString() : "";
  }
  // Separators are left out. With the default argument disabled commands are listed too, so
  // comparing the result checks which commands are offered and in what order, not whether they can
  // be used.
  static std::vector<std::string> titles(const QMenu& menu, bool enabled_only = false) {
    std::vector<std::string> out;
    for (QAction* action : menu.actions()) {
      if (action->isSeparator()) continue;
      if (enabled_only && !action->isEnabled()) continue;
      out.push_back(action->text().toStdString());
    }
    return out;
  }
  // The text must match exactly, including the ellipsis character. Null means the command is not
  // offered at all, which the tests keep apart from one that is offered but disabled.
  static QAction* action(const QMenu& menu, const char* title) {
    for (QAction* a : menu.actions()) {
      if (a->text() == title) return a;
    }
    return nullptr;
  }
};

TEST_F(LinksPalette, rows_show_thumbnails_states_and_marks) {
  WexoLinksPaletteView view(*manager_);
  view.show();
  settle();
  ASSERT_EQ(view.imageRows().size(), 4u);
  EXPECT_TRUE(view.smartObjectRows().empty());
  EXPECT_EQ(view.summary()->text().toStdString(), "4 Links");
  EXPECT_TRUE(view.missingSummary()->isVisible());
  EXPECT_EQ(view.missingSummary()->text().toStdString(), "· 1 missing");
  EXPECT_EQ(child_text(row_of(view, "l1"), "status"), "Linked · 100×80");
  EXPECT_EQ(child_text(row_of(view, "e1"), "status"), "Embedded · 10×8");
  EXPECT_EQ(child_text(row_of(view, "m1"), "status"), "Missing");
  EXPECT_EQ(mark(row_of(view, "l1")), "linked");
  EXPECT_EQ(mark(row_of(view, "m1")), "missing");
  EXPECT_EQ(mark(row_of(view, "e1")), "");
  // A data URI that holds a picture shows it; one that does not, the symbol.
  auto picture = [&](const char* id) {
    return row_of(view, id)->findChild<QLabel*>("thumbnail")->property("wexoPicture").toBool();
  };
  EXPECT_TRUE(picture("l1"));
  EXPECT_TRUE(picture("e1"));
  EXPECT_FALSE(picture("m1"));
  const QImage drawn = row_of(view, "l1")->findChild<QLabel*>("thumbnail")->pixmap().toImage();
  ASSERT_FALSE(drawn.isNull());
  // The middle pixel is taken so that scaling or a border at the edges cannot disturb the colour.
  // A QColor made from a pixel value ignores its alpha, so only red, green and blue are compared.
  EXPECT_EQ(QColor(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), QColor(40, 90, 200));
  // Nothing selected: the selection's buttons wait.
  EXPECT_FALSE(view.relinkButton()->isEnabled());
  EXPECT_FALSE(view.goToButton()->isEnabled());
  // Update All works on the whole document, so it is enabled although no row is selected.
  EXPECT_TRUE(view.updateAllButton()->isEnabled());
  EXPECT_FALSE(view.editOriginalButton()->isEnabled());

  // A changed file shows the yellow mark; a missing one only the orange.
  ASSERT_TRUE(platform::write_file_atomically(photo_, image_bytes(30, 30, "PNG")));
  // The model is told to look at the files again here, so the test does not have to wait for the
  // change to be noticed by itself.
  links().refreshModified();
  settle();
  EXPECT_EQ(mark(row_of(view, "l1")), "modified");
}

TEST_F(LinksPalette, menus_offer_what_each_row_can_do) {
  WexoLinksPaletteView view(*manager_);
  view.show();
  settle();
  QMenu options;
  view.addOptionsMenuRows(options);
  // With no selection only the two commands that concern the whole document are listed; the
  // commands for a single link appear after select().
  EXPECT_EQ(titles(options), (std::vector<std::string>{"Update All Links", "Extract All Embedded…"}));

  view.select("l1");
  settle();
  EXPECT_TRUE(view.relinkButton()->isEnabled());
  EXPECT_TRUE(view.editOriginalButton()->isEnabled());
  QMenu linked;
  // A fresh menu is needed for each call: the view adds its rows to the menu it is given, and
  // reusing the earlier one would put both sets into the comparison.
  view.addOptionsMenuRows(linked);
  EXPECT_EQ(titles(linked), (std::vector<std::string>{"Update All Links", "Extract All Embedded…", "Go To Link",
                                                       "Relink…", "Update Link", "Embed Link", "Extract…",
                                                       "Edit Original", "Show in File Manager"}));
  QMenu row_menu;
  view.fillRowMenu(row_menu, *links().item("l1"));
  // The test's files lie in a temporary folder: they can be extracted.
  EXPECT_TRUE(action(row_menu, "Extract…"));

  // This is a copy, so the model keeps its real link. The menu is filled from the item handed in,
  // and a path outside the temporary folder must remove Extract… altogether, not merely disable
  // it.
  WexoLinkItem outside = *links().item("l1");
  outside.link = "/home/someone/Pictures/photo.png";
  QMenu outside_menu;
  view.fillRowMenu(outside_menu, outside);
  EXPECT_FALSE(action(outside_menu, "Extract…"));

  QMenu missing;
  view.fillRowMenu(missing, *links().item("m1"));
  // For a missing file these commands stay in the menu but are disabled. The arrow would
  // dereference null if one of them were left out.
  EXPECT_FALSE(action(missing, "Update Link")->isEnabled());
  EXPECT_FALSE(action(missing, "Edit Original")->isEnabled());
  QMenu embedded;
  view.fillRowMenu(embedded, *links().item("e1"));
  // An embedded image has no file behind it, so the commands that update, relink, open or reveal
  // one are absent.
  EXPECT_EQ(titles(embedded), (std::vector<std::string>{"Go To Link", "Extract…"}));

  // Show in File Manager hands the file to the file manager.
  std::vector<std::filesystem::path> shown;
  // The hook is swapped after row_menu was filled, and the action still reaches it, so the command
  // looks the hook up when it is triggered. The lambda refers to a local vector and must not be
  // called after the test ends.
  WexoLinkDesktop::show_in_file_manager = [&](const std::filesystem::path& file) {
    shown.push_back(file);
    return true;
  };
  action(row_menu, "Show in File Manager")->trigger();
  EXPECT_EQ(shown, std::vector<std::filesystem::path>{photo_});
  // Embed Link from the row's menu makes the image embedded, one step.
  action(row_menu, "Embed Link")->trigger();
  settle();
  EXPECT_EQ(master().undoLabel(), "Embed Image");
  EXPECT_FALSE(links().item("l1")->linked);
  // The selection is held by id, so it outlives the image's change from linked to embedded.
  EXPECT_EQ(view.selectedID(), "l1");
}

TEST_F(LinksPalette, a_selected_image_that_went_leaves_inert_buttons) {
  WexoLinksPaletteView view(*manager_);
  view.show();
  settle();
  view.select("l1");
  settle();
  // The new image list is the current one without l1. Handing it to updateImages() makes the image
  // disappear while the view still has "l1" selected, which is the state under test.
  nlohmann::json records = nlohmann::json::array();
  for (const WexoLinkItem& item : links().links()) {
    if (item.id != "l1") records.push_back({{"id", item.id}, {"href", item.href}});
  }
  links().updateImages(records);
  settle();
  // Relink and Go To stay enabled as long as an id is selected, while Edit Original needs the item
  // itself. That is why the clicks below must be harmless.
  EXPECT_TRUE(view.relinkButton()->isEnabled());
  EXPECT_TRUE(view.goToButton()->isEnabled());
  EXPECT_FALSE(view.editOriginalButton()->isEnabled());
  QMenu options;
  view.addOptionsMenuRows(options);
  // Without an item behind the selection, the options menu falls back to its two document-wide
  // commands.
  EXPECT_EQ(titles(options).size(), 2u);
  // They do nothing: no panel, no step.
  const auto steps = master().undoCursor();
  view.relinkButton()->click();
  view.goToButton()->click();
  EXPECT_TRUE(panels_.empty());
  EXPECT_EQ(master().undoCursor(), steps);
}

TEST_F(LinksPalette, without_a_document_it_is_an_empty_disabled_placeholder) {
  // The active document is cleared before the view is built, so this covers a palette that starts
  // without one, not one that loses it later.
  manager_->setActiveDoc(nullptr);
  WexoLinksPaletteView view(*manager_);
  view.show();
  settle();
  EXPECT_FALSE(view.isEnabled());
  EXPECT_TRUE(view.imageRows().empty());
  EXPECT_EQ(view.summary()->text().toStdString(), "0 Links");
  EXPECT_FALSE(view.missingSummary()->isVisible());
}

}  // namespace
}  // namespace brenlow

namespace brenlow {
namespace {

// A raster window holding one smart object placed from a linked SVG file.
class LinksSmartObjects : public PaletteFixture {
 protected:
  // The order matters: the raster model exists before the window controllers are made, the editor
  // has loaded before the SVG is placed, and the document becomes active only once its smart
  // object is committed.
  void SetUp() override {
    PaletteFixture::SetUp();
    document_ = new Document();
    docs_.emplace_back(document_);
    std::string error;
    ASSERT_TRUE(
        controller().raster().ensure_divuz_model().files().newDocumentWithWidth(400, 300, 72, 3, 1, 0xFFFFFF, &error))
        << error;
    document_->makeWindowControllers();
    document_->showWindows();
    ASSERT_TRUE(
        run_events_until([&] { return controller().document().boot().editor_data_loaded; }, std::chrono::seconds(5)));
    source_ = files_ / "logo.svg";
    ASSERT_TRUE(platform::write_file_atomically(source_, svg("#ff0000")));
    const std::string bytes = svg("#ff0000");
    const std::string path = source_.string();
    // The bytes and the path are both passed: the bytes are the contents, and the path is what the
    // row later reports as its link. A layer id of 0 means that placing failed.
    layer_ = raster().smartObjects().placeSmartObjectData({bytes.begin(), bytes.end()}, "logo.svg", &path, &error);
    ASSERT_NE(layer_, 0u) << error;
    ASSERT_TRUE(raster().smartObjects().commitPlacedSmartObject(layer_, &error)) << error;
    manager_->setActiveDoc(document_->doc_gui);
    WexoLinkDesktop::choose = [this](const WexoLinkPanelRequest&, QWidget*, WexoLinkDesktop::Chosen done) {
      done(answer_);
    };
    WexoLinkDesktop::report = [this](const std::string& line) { reports_.push_back(line); };
  }
  // The hooks installed in SetUp() capture this fixture, so they are reset before it goes away; a
  // later call would otherwise reach a dead object.
  void TearDown() override {
    WexoLinkDesktop::reset();
    PaletteFixture::TearDown();
  }
  static std::string svg(const char* fill) {
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect width=\"40\" "
                       "height=\"20\" fill=\"") + fill + "\"/></svg>";
  }
  WexoDocManager& controller() { return *document_->doc_gui; }
  // Valid only after SetUp() has created the raster model, because the pointer is dereferenced
  // unchecked.
  skiabridge::RasterSession& raster() { return *controller().raster().divuz_model(); }

  korvi::testing::TempDir files_;
  Document* document_ = nullptr;
  std::filesystem::path source_;
  std::uint64_t layer_ = 0;
  // Read when the panel is asked, not when the hook is installed, so a test sets it just before
  // the step that opens the panel.
  std::optional<std::filesystem::path> answer_;
  std::vector<std::string> reports_;
};

TEST_F(LinksSmartObjects, smart_objects_are_listed_replaced_and_rasterized) {
  WexoLinksPaletteView view(*manager_);
  view.show();
  settle();
  WexoLinksVM& links = *controller().palettes().svg_links_vm();
  ASSERT_EQ(links.smartObjects().size(), 1u);
  const WexoSmartObjectRow row = links.smartObjects()[0];
  EXPECT_EQ(row.id, layer_);
  EXPECT_EQ(row.kind, "SVG");
  EXPECT_TRUE(row.linked);
  EXPECT_EQ(row.path, source_.string());
  ASSERT_EQ(view.smartObjectRows().size(), 1u);
  QLabel* status = view.smartObjectRows()[0]->findChild<QLabel*>("status");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->text().toStdString(), "Smart Object · SVG · Linked");
  EXPECT_EQ(status->toolTip().toStdString(), source_.string());
  EXPECT_TRUE(view.imageRows().empty());

  // An unreadable file is reported and changes nothing.
  answer_ = files_ / "nothing-here.svg";
  // No file was written under that name, so reading it fails. The panel answers at once, and the
  // report can be checked without settle().
  links.replaceSmartObjectContents(layer_, nullptr);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], "Could not read the replacement file.");
  const std::filesystem::path blue = files_ / "blue.svg";
  ASSERT_TRUE(platform::write_file_atomically(blue, svg("#0000ff")));
  answer_ = blue;
  // The row's own button is used here, where the failing case called the model directly, so the
  // wiring from button to model is covered as well.
  view.smartObjectRows()[0]->findChild<QToolButton*>("replace")->click();
  EXPECT_EQ(raster().undoLabel(), "Replace Contents");
  settle();
  // The link follows the chosen file, so the layer now points at blue.svg instead of logo.svg.
  EXPECT_EQ(links.smartObjects()[0].path, blue.string());

  view.smartObjectRows()[0]->findChild<QToolButton*>("rasterize")->click();
  settle();
  EXPECT_EQ(raster().undoLabel(), "Rasterize Layer");
  EXPECT_TRUE(links.smartObjects().empty());
  EXPECT_TRUE(view.smartObjectRows().empty());
  // Still the one report from the unreadable file: neither the good replacement nor the
  // rasterizing added another.
  EXPECT_EQ(reports_.size(), 1u);
}

}  // namespace
}  // namespace brenlow
