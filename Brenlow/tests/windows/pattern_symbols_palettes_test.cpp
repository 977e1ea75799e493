// The Pattern and Symbols palettes beside a vector window: the swatch's
// pixels, a preset cell that fills the selection as one step and is the
// one marked, the user patterns' section coming and going, the Symbols
// palette's footers and search, and Symbol Options' rules.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Brenlow/models/patterns/WexoUserPatternStore.h"
#include "Brenlow/models/symbols/WexoSymbolsStore.h"
#include "Brenlow/palettes/patterns/WexoPatternGrids.h"
#include "Brenlow/palettes/patterns/WexoPatternPaletteView.h"
#include "Brenlow/palettes/patterns/WexoPatternSwatch.h"
#include "Brenlow/palettes/symbols/WexoSymbolOptionsView.h"
#include "Brenlow/palettes/symbols/WexoSymbolsGrid.h"
#include "Brenlow/palettes/symbols/WexoSymbolsPaletteView.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

// Works the Pattern and Symbols palettes over a document with two symbols, one placed instance and
// a white box to fill. Swatch tiles are rendered straight to images and probed by pixel, while the
// palette tests act on cells, stores and search fields and call settle() before reading what the
// views made of it. The pattern and symbol stores are shared by the whole process, so what one
// test puts in them must be taken out again. Symbol Options is tested by itself, without a
// document.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" "
    "height=\"200\"><defs><symbol id=\"star\" viewBox=\"0 0 10 10\"><title>Star</title>"
    "<rect width=\"10\" height=\"10\" fill=\"#ff0\"/></symbol><symbol id=\"dot\"><circle r=\"3\"/></symbol></defs>"
    "<rect id=\"box\" x=\"10\" y=\"10\" width=\"80\" height=\"80\" fill=\"#ffffff\"/>"
    "<use href=\"#star\" x=\"100\" y=\"100\"/></svg>";

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

TEST(PatternSwatch, tiles_draw_their_kinds) {
  ensure_qt_test_application();
  WexoPatternSwatchLook look{"stripes-h", 10, Qt::black, Qt::transparent, Qt::white};
  QImage tile = WexoPatternSwatch::renderTile(look, 10);
  EXPECT_EQ(alphaAt(tile, 5, 2), 255) << "the top half is inked";
  EXPECT_EQ(alphaAt(tile, 5, 7), 0);
  // A name that no preset has must still give a usable tile: dots, inked in the centre and clear
  // in the corner.
  look.type = "pf:nope";
  tile = WexoPatternSwatch::renderTile(look, 20);
  EXPECT_EQ(alphaAt(tile, 10, 10), 255) << "an unknown preset draws dots";
  EXPECT_EQ(alphaAt(tile, 1, 1), 0);
  look.type = "pf:diagonal-stripe-5";
  // With an opaque paper alpha no longer tells ink from paper, so the checks below compare
  // colours.
  look.paper = QColor(0, 255, 0);
  tile = WexoPatternSwatch::renderTile(look, 20);
  EXPECT_EQ(QColor(tile.pixel(10, 10)).green(), 255) << "the paper stripe crosses the centre";
  EXPECT_EQ(QColor(tile.pixel(2, 2)).rgb(), QColor(Qt::black).rgb());
  // A tile of size 0 gives a null image, which callers can test for.
  EXPECT_TRUE(WexoPatternSwatch::renderTile(look, 0).isNull());
}

class PatternSymbolsPalettes : public VectorPaletteFixture {
 protected:
  void SetUp() override {
    VectorPaletteFixture::SetUp();
    open_vector_document(kDocument, "palettes.svg");
  }
  // Empties the user patterns and the symbol search, which live in shared stores and would
  // otherwise show up in the next test. This happens before the base fixture is taken down.
  void TearDown() override {
    WexoUserPatternStore::shared().patterns.set({});
    WexoSymbolsStore::shared().filter.set("");
    VectorPaletteFixture::TearDown();
  }
};

TEST_F(PatternSymbolsPalettes, a_preset_cell_fills_the_selection_as_one_step_and_is_the_one_marked) {
  WexoPatternPaletteRoot root(*manager_);
  root.follow();
  settle();
  ASSERT_TRUE(root.view());
  select({"box"});
  // The whole document as text, so that undo can be checked to restore it exactly.
  const std::string before = master().serializeMaster().value_or("");
  const std::int64_t cursor = master().undoCursor();
  // The cells carry no meta-object of their own: cast, never qobject_cast.
  auto* cell = dynamic_cast<WexoPatternCell*>(root.view()->presetsGrid()->cell("dots-3"));
  ASSERT_TRUE(cell);
  cell->on_click();
  settle();
  // The cell's id lacks the prefix that the model's tile carries: dots-3 becomes pf:dots-3.
  EXPECT_EQ(root.model().tile(), "pf:dots-3");
  // Exactly one more, so a single undo takes back both the pattern definition and the fill.
  EXPECT_EQ(master().undoCursor(), cursor + 1);
  const std::string after = master().serializeMaster().value_or("");
  EXPECT_NE(after.find("<pattern"), std::string::npos);
  int marked = 0;
  // Adds up marked() over all cells as 0 or 1, so a mark left behind on another cell makes the sum
  // 2.
  for (QWidget* w : root.view()->presetsGrid()->findChildren<QWidget*>())
    if (auto* c = dynamic_cast<WexoPatternCell*>(w)) marked += c->marked();
  EXPECT_EQ(marked, 1);
  EXPECT_TRUE(cell->marked());
  ASSERT_TRUE(master().undo());
  EXPECT_EQ(master().serializeMaster().value_or(""), before);
}

TEST_F(PatternSymbolsPalettes, the_user_patterns_section_shows_only_with_patterns) {
  WexoUserPatternStore& store = WexoUserPatternStore::shared();
  // Starts from an empty store whatever ran before, because the first check expects the section to
  // be hidden.
  store.patterns.set({});
  WexoUserPatternsGrid grid(store);
  settle();
  EXPECT_TRUE(grid.isHidden());
  store.patterns.set({{"A", "Mine", "<rect width=\"2\" height=\"2\"/>", "", 0, 0, 2, 2,
                       {{"rect", {{"width", "2"}, {"height", "2"}}}}, ""}});
  settle();
  EXPECT_FALSE(grid.isHidden());
  EXPECT_EQ(grid.cellCount(), 1u);
  // Removing the last pattern must hide the section again without the grid being rebuilt by the
  // test.
  store.remove("A");
  settle();
  EXPECT_TRUE(grid.isHidden());
}

TEST_F(PatternSymbolsPalettes, the_symbols_palette_lists_the_document_and_searches_the_library) {
  WexoSymbolsPaletteView view(*manager_);
  WexoSymbolsStore& store = WexoSymbolsStore::shared();
  store.refresh();
  settle();
  settle();
  auto* document_footer = view.findChild<QLabel*>("WexoSymbolsDocumentFooter");
  auto* library_footer = view.findChild<QLabel*>("WexoSymbolsLibraryFooter");
  ASSERT_TRUE(document_footer && library_footer);
  // Counts definitions, not uses: star and dot make 2, although dot has no title and the one
  // instance is of star.
  EXPECT_EQ(document_footer->text().toStdString(), "2 symbols");
  ASSERT_EQ(store.sections().size(), 12u);
  EXPECT_EQ(library_footer->text().toStdString(),
            std::to_string(store.librarySymbolCount()) + " symbols in 12 sections");
  auto* search = view.findChild<QLineEdit*>("WexoSymbolsSearch");
  ASSERT_TRUE(search);
  search->setText("arrow_left");
  // setText() emits textChanged but not textEdited, so typing is imitated by emitting it here.
  Q_EMIT search->textEdited(search->text());
  settle();
  EXPECT_EQ(library_footer->text().toStdString(),
            "1 of " + std::to_string(store.librarySymbolCount()) + " symbols");
  // The one match moves to the first cell, under the point (10, 10), and its id carries the
  // section's name in front.
  EXPECT_EQ(view.libraryGrid()->idAt(QPoint(10, 10)), "arrow/arrow_left");
}

TEST(SymbolOptions, usage_texts_and_the_trimmed_name) {
  ensure_qt_test_application();
  EXPECT_EQ(WexoSymbolOptionsView::usageText(1), "1 instance in this document");
  EXPECT_EQ(WexoSymbolOptionsView::usageText(0), "0 instances in this document");
  EXPECT_EQ(WexoSymbolOptionsView::usageText(2), "2 instances in this document");
  WexoSymbolOptionsView view({"s", "Star", "", 2});
  std::vector<std::string> sent;
  view.onOK = [&](const std::string& name) { sent.push_back(name); };
  // Blanks trim to an empty name, which disables OK, so the click below sends nothing.
  view.nameField()->setText("   ");
  EXPECT_FALSE(view.okButton()->isEnabled());
  view.okButton()->click();
  view.nameField()->setText("  New  ");
  EXPECT_TRUE(view.okButton()->isEnabled());
  Q_EMIT view.nameField()->returnPressed();
  // One entry proves both rules: the disabled click added none, and Return sent the name without
  // its outer blanks.
  EXPECT_EQ(sent, std::vector<std::string>{"New"});
}

}  // namespace
}  // namespace brenlow
