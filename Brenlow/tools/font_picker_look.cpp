// The font family picker and the style pop-up under Xvfb
// (Brenlow/tests/outside/font_picker_look.sh), hosted over a native vector
// document with a selected text: the closed controls, the list opened from
// the family button, a row hovered (previewed live on the canvas), a
// search, the Variable filter, and the style pop-up open; a screenshot of
// the screen after each.
//   font_picker_look <folder for the screenshots>

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Brenlow/palettes/WexoFontFamilyButton.h"
#include "Brenlow/controls/WexoFontFamilyListWidget.h"
#include "Brenlow/palettes/WexoFontFamilyPicker.h"
#include "Brenlow/controls/WexoFontPopUpButton.h"
#include "Brenlow/controls/WexoFontStylePopUp.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/text/WexoFontFamilyList.h"
#include "Brenlow/models/text/WexoFontRecents.h"
#include "Brenlow/models/text/WexoFontStyleCatalog.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/font_families.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "screen_look.h"
#include "platform/main_queue.h"

namespace {

// Hosts the font family picker and the style pop-up in a small window above a live canvas, then
// plays a fixed series of clicks, hovers and typing with a screenshot after each stage. The picker
// previews through the same engine whose model the canvas draws, so a hovered family shows up in
// the picture. Each stage builds on the one before and waits a little before the shot. The text
// node carries the nid "1" by which main selects it.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"420\">"
    "<rect width=\"640\" height=\"420\" fill=\"#ffffff\"/>"
    "<text id=\"t\" data-wexo-nid=\"1\" x=\"30\" y=\"380\" font-family=\"DejaVu Sans\" font-size=\"56\""
    " fill=\"#203040\">Quick brown fox</text>"
    "</svg>";

void settle(int milliseconds) { brenlow::settle_look(milliseconds); }

void shoot(const std::filesystem::path& folder, const char* name) {
  brenlow::shoot_screen("font_picker_look", folder, name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: font_picker_look <folder>\n");
    return 2;
  }
  QApplication app(argc, argv);
  platform::mark_main_thread();
  const std::filesystem::path folder = argv[1];

  auto engine = brenlow::WexoSkiaEngine::create();
  if (!engine->bootMaster(kDocument)) {
    std::fprintf(stderr, "font_picker_look: the document did not load\n");
    return 1;
  }
  // The selection is written straight into the scene, since there is no click on the text to make
  // it.
  engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids({"1"});

  QWidget window;
  window.setWindowTitle("Font picker (test host)");
  auto* column = new QVBoxLayout(&window);
  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel("Character:"));

  std::string family = "DejaVu Sans";
  std::string face;
  brenlow::WexoFontRecents& recents = brenlow::WexoFontRecents::shared();
  // The recents are noted before the entries are built, because the configuration below reads the
  // list of recent families once.
  for (const char* recent : {"DejaVu Serif", "Noto Sans"}) recents.note(recent);

  brenlow::WexoFontFamilyPicker::Config config;
  config.families = brenlow::fontFamilyPickerEntries(skiabridge::installed_font_families(), family, false,
                                                     recents.families());
  config.selection = {[&] { return family; }, [&](std::string f) { family = std::move(f); }};
  config.bridge = engine;
  config.previewText = "Quick brown fox";
  // Only a commit that says it must be applied is sent on to the engine; the others leave the
  // document alone.
  config.onCommit = [&](const std::string& f, bool mustApply) {
    if (mustApply) engine->js_set_font_family_a(f);
  };
  auto* picker = new brenlow::WexoFontFamilyPicker(config, &window);
  picker->setFixedWidth(158);
  row->addWidget(picker);

  brenlow::WexoFontStylePopUp::Config style;
  style.members = brenlow::WexoFontStyleCatalog::members(family);
  for (const brenlow::WexoFontStyleCatalog::Member& member : style.members) {
    // The first member is taken as a fallback, then any upright, non-bold Book or Regular replaces
    // it. With Bold followed by Book, face is first the Bold name and ends as the Book one. With
    // no members it stays empty.
    if (face.empty() || (!member.bold && !member.italic && (member.style == "Book" || member.style == "Regular"))) {
      face = member.psName;
    }
  }
  style.selection = {[&] { return face; }, [&](std::string f) { face = std::move(f); }};
  style.fixedHeight = 20;
  auto* styles = new brenlow::WexoFontStylePopUp(style);
  auto* chrome = new brenlow::WexoTextPopUpChrome(styles, 112, 20, 24, &window);
  row->addWidget(chrome);
  row->addStretch(1);
  column->addLayout(row);

  auto* canvas = new skiabridge::WexoSkiaViewWidget(&window);
  canvas->canvas().setMasterModel(engine->native_model.get());
  // The callback holds the bare canvas pointer, so it has to be cleared before the canvas is
  // deleted at the end.
  engine->onPreviewRepaintNow = [canvas] { canvas->canvas().refreshAfterExternalPreviewNow(); };
  canvas->setMinimumSize(660, 470);
  column->addWidget(canvas, 1);
  window.resize(700, 720);
  window.move(40, 40);
  window.show();
  settle(400);
  shoot(folder, "1-closed.png");

  QTest::mouseClick(picker->familyButton()->button(), Qt::LeftButton);
  settle(400);
  shoot(folder, "2-open.png");

  // Without an open list, the hover, search and filter stages and their three screenshots are
  // skipped, and the run goes on to the style pop-up.
  if (brenlow::WexoFontFamilyListWidget* list = picker->list()) {
    brenlow::WexoFontFamilyListView* view = list->rowsView();
    // The row's rectangle is in viewport coordinates, so the mouse move goes to the viewport and
    // not to the view.
    const QRect hovered = view->visualRect(list->rowOf("a:DejaVu Serif"));
    QTest::mouseMove(view->viewport(), hovered.center());
    settle(400);
    // The preview is drawn at once, so the screenshot does not depend on a repaint that is still
    // pending.
    canvas->canvas().renderNow();
    settle(200);
    std::fprintf(stderr, "font_picker_look: previewing %d\n", engine->native_model->hasPreview() ? 1 : 0);
    shoot(folder, "3-hover-preview.png");
    QTest::keyClicks(list->searchField(), "sans");
    settle(300);
    shoot(folder, "4-search-sans.png");
    // The search is emptied first so that the Variable filter works on the whole list and not on
    // the matches for "sans".
    list->searchField()->clear();
    if (QAbstractButton* variable = list->categoryButtons()->button(2)) variable->click();
    settle(300);
    shoot(folder, "5-filter-variable.png");
    if (QAbstractButton* all = list->categoryButtons()->button(0)) all->click();
  }
  // The list is closed before the style pop-up opens, so the last picture shows only the pop-up.
  picker->setListOpen(false);
  settle(300);
  styles->showPopup();
  settle(300);
  shoot(folder, "6-style-popup.png");
  styles->hidePopup();
  settle(100);
  // The canvas and the tasks it queued go while the master lives.
  engine->onPreviewRepaintNow = nullptr;
  // The canvas is a child of the window; Qt takes a deleted child out of its parent, so the window
  // does not delete it a second time.
  delete canvas;
  settle(50);
  return 0;
}
