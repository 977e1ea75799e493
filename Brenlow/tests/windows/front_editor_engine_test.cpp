// The front document's editor engine that the font controls fall back on:
// the active document window's, and with a palette in front still the one
// of the document the palettes show.

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

#include "Brenlow/palettes/font_menus.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/tests/palette_fixture.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"

namespace brenlow {
namespace {

class FrontEditorEngine : public PaletteFixture {};

TEST_F(FrontEditorEngine, the_active_document_answers_and_a_palette_in_front_keeps_it) {
  EXPECT_EQ(frontEditorEngine(), nullptr) << "no document window";
  Document* doc = open_document();
  doc->doc_gui->vector().native_engine();
  ASSERT_NE(doc->doc_gui->vector().skia_engine(), nullptr);
  EXPECT_EQ(frontEditorEngine(), doc->doc_gui->vector().skia_engine());

  QWidget palette;
  palette.setWindowTitle("A palette");
  palette.resize(200, 200);
  palette.show();
  make_key(&palette);
  EXPECT_EQ(frontEditorEngine(), doc->doc_gui->vector().skia_engine());

  Document* other = open_document(QRect(150, 150, 500, 400));
  other->doc_gui->vector().native_engine();
  EXPECT_EQ(frontEditorEngine(), other->doc_gui->vector().skia_engine());
}

}  // namespace
}  // namespace brenlow
