// The Window menu's palette chords typed on the canvas of a vector and of a
// raster window toggle their palettes as the rows do.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <filesystem>

#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/tests/open_document.h"
#include "Brenlow/tests/vector_palette_fixture.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"

namespace brenlow {
namespace {

const char* kDrawing =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"
    "<rect id=\"a\" x=\"36\" y=\"72\" width=\"72\" height=\"36\" fill=\"#ff0000\"/></svg>";

class PaletteChords : public VectorPaletteFixture {};

TEST_F(PaletteChords, the_tools_and_control_palette_chords_typed_on_the_canvas_toggle_them_in_both_kinds_of_window) {
  open_vector_document(kDrawing, "chords.svg");
  Document* drawing = document_;
  const std::filesystem::path png = dir_.path() / "photo.png";
  QImage pixels(40, 30, QImage::Format_RGB32);
  pixels.fill(QColor(200, 100, 50));
  ASSERT_TRUE(pixels.save(QString::fromStdString(png.string())));
  Document* photo = open_booted_document(delegate_->doc_controller, png);
  ASSERT_TRUE(photo);
  docs_.emplace_back(photo);

  for (Document* document : {drawing, photo}) {
    const bool vector = document == drawing;
    SCOPED_TRACE(vector ? "vector window" : "raster window");
    WexoDocWindowController* window = document->windowController();
    make_key(window);
    manager_->setActiveDoc(document->doc_gui);
    skiabridge::WexoSkiaViewWidget* canvas = document->doc_gui->document().main_skia_view();
    ASSERT_TRUE(canvas);
    canvas->setFocus();
    settle();
    // The chords the vector canvas reads before the menus; the others are
    // the menu bar's shortcuts in either window.
    struct Case {
      const char* palette;
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c : {Case{"Tools", Qt::Key_1, Qt::ControlModifier | Qt::AltModifier},
                          Case{"Control Palette", Qt::Key_2, Qt::ControlModifier}}) {
      SCOPED_TRACE(c.palette);
      const bool before = manager_->isPaletteVisible(c.palette);
      for (const bool shown : {!before, before}) {
        QTest::keyClick(canvas, c.key, c.modifiers);
        settle();
        EXPECT_EQ(manager_->isPaletteVisible(c.palette), shown);
        make_key(window);
        canvas->setFocus();
      }
    }
  }
}

}  // namespace
}  // namespace brenlow
