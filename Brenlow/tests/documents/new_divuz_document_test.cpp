// New pixel documents of a window: pending settings, the last settings in
// the user defaults, the session colours and the raster status.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/WexoModalDialogSession.h"
#include "Brenlow/dialogs/vector/WexoGuideDialogWidget.h"
#include "Brenlow/dialogs/WexoNewDocumentDialog.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {
namespace {

// The user defaults, the session colours and the pending record are shared by the whole process,
// so each test clears them first and gets a window manager of its own.
class NewDivuzDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // A test that sets a key outside this list, such as WexoNewDivuzUnit, has to remove it itself,
    // or the next test starts with it.
    for (const char* key : {"WexoNewDivuzWidth", "WexoNewDivuzHeight", "WexoNewDivuzResolution", "WexoNewDivuzMode",
                            "WexoNewDivuzContents", "WexoDivuzSessionForeground", "WexoDivuzSessionBackground"}) {
      platform::UserDefaults::shared().remove(key);
    }
    // The colours are also held in memory, so removing their keys is not enough; after the reset
    // the next read goes back to the user defaults.
    reset_divuz_session_colours();
    set_pending_new_document(std::nullopt);
    controller_ = std::make_shared<WexoDocManager>();
  }
  void TearDown() override {
    set_pending_new_document(std::nullopt);
    // Queued work runs here while controller_ is still alive, since the fixture's members are
    // destroyed after TearDown.
    platform::drain_main_queue();
  }
  std::shared_ptr<WexoDocManager> controller_;
};

// Booting looks at the kind of the pending record before it takes it: a vector record stays in the
// slot and no raster document is made, while a raster record is used and the slot emptied.
TEST_F(NewDivuzDocument, a_pending_vector_record_is_left_for_the_vector_seeding) {
  WexoNewDocModel vector;
  vector.isDivuz = false;
  set_pending_new_document(vector);
  controller_->boot_new_divuz_document();
  EXPECT_FALSE(controller_->has_raster_document());
  EXPECT_TRUE(pending_new_document()) << "still there for the vector window";

  WexoNewDocModel raster;
  raster.isDivuz = true;
  raster.pixelWidth = 40;
  raster.pixelHeight = 30;
  raster.divuzMode = 1;
  set_pending_new_document(raster);
  controller_->boot_new_divuz_document();
  ASSERT_TRUE(controller_->has_raster_document());
  EXPECT_EQ(controller_->raster().divuz_model()->cols(), 40);
  EXPECT_EQ(controller_->raster().divuz_model()->mode(), 1);
  EXPECT_FALSE(pending_new_document()) << "taken once for every window";
}

// Guides live inside the document's paths_svg text, so adding one changes that string and a single
// undo has to bring back exactly the old one.
TEST_F(NewDivuzDocument, a_guide_dragged_onto_the_image_is_one_history_step) {
  WexoNewDocModel raster;
  raster.isDivuz = true;
  raster.pixelWidth = 40;
  raster.pixelHeight = 30;
  set_pending_new_document(raster);
  controller_->boot_new_divuz_document();
  ASSERT_TRUE(controller_->has_raster_document());
  // This is a copy, not a reference, so it keeps the old text while the guide changes the
  // document.
  const std::string before = controller_->raster().divuz_model()->divuzDocument()->paths_svg;
  controller_->view().add_guide("v", 12);
  EXPECT_EQ(controller_->raster().divuz_model()->undoLabel(), "Create Guide");
  const std::string after = controller_->raster().divuz_model()->divuzDocument()->paths_svg;
  EXPECT_NE(after.find("wexo_guides_layer"), std::string::npos) << after;
  ASSERT_TRUE(controller_->raster().divuz_model()->undo());
  EXPECT_EQ(controller_->raster().divuz_model()->divuzDocument()->paths_svg, before);

  // A click on a ruler asks the Guide dialog, whose OK adds the guide.
  controller_->view().open_shape_or_guide_dialog("guide:new-h", 9, 0, false);
  ASSERT_TRUE(controller_->dialogs().aux_dialog());
  WexoGuideDialogWidget* dialog = nullptr;
  // The search goes over plain widgets and narrows with dynamic_cast, which relies on C++ type
  // information and so works whether or not the dialog class declares Q_OBJECT.
  for (QWidget* child : controller_->dialogs().aux_dialog()->window()->findChildren<QWidget*>()) {
    if (auto* found = dynamic_cast<WexoGuideDialogWidget*>(child)) dialog = found;
  }
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->model().axisLabel(), "Y");
  // The OK button's effect is checked only after the main queue is drained, as closing the dialog
  // may finish there.
  dialog->findChild<QPushButton*>("wexo.vector.ok")->click();
  platform::drain_main_queue();
  EXPECT_FALSE(controller_->dialogs().aux_dialog());
  // The first guide was undone above, so this label and the guides layer in the text can only come
  // from the dialog.
  EXPECT_EQ(controller_->raster().divuz_model()->undoLabel(), "Create Guide");
  EXPECT_NE(controller_->raster().divuz_model()->divuzDocument()->paths_svg.find("wexo_guides_layer"),
            std::string::npos);
}

// Each setting falls back on its own. The stored width 0 and resolution -3 are not usable and
// become 800 and 72, the missing mode becomes 3, and the valid height 50 is kept.
TEST_F(NewDivuzDocument, the_last_settings_fill_in_what_is_missing) {
  platform::UserDefaults::shared().set("WexoNewDivuzWidth", 0);
  platform::UserDefaults::shared().set("WexoNewDivuzHeight", 50);
  platform::UserDefaults::shared().set("WexoNewDivuzResolution", -3);
  WexoNewDocModel settings = new_divuz_settings_from_defaults("Sketch");
  EXPECT_EQ(settings.pixelWidth, 800);
  EXPECT_EQ(settings.pixelHeight, 50);
  EXPECT_EQ(settings.resolution, 72);
  EXPECT_EQ(settings.divuzMode, 3);
  EXPECT_TRUE(settings.isDivuz);
  EXPECT_EQ(settings.name, "Sketch");

  // Boot text for a vector document takes precedence: while it is set, booting makes no raster
  // document. Clearing it lets the same call succeed, so a boot that did nothing can be repeated.
  controller_->document().set_native_boot_svg("<svg/>");
  controller_->boot_new_divuz_document();
  EXPECT_FALSE(controller_->has_raster_document()) << "vector text waits to seed the window";
  controller_->document().set_native_boot_svg({});
  controller_->boot_new_divuz_document();
  ASSERT_TRUE(controller_->has_raster_document());
  // The 50 rows come from the height stored above, which shows that booting without a pending
  // record uses the last settings.
  EXPECT_EQ(controller_->raster().divuz_model()->rows(), 50);
}

TEST_F(NewDivuzDocument, session_colours_persist_and_paint_the_background) {
  EXPECT_EQ(divuz_session_background(), std::nullopt);
  set_divuz_session_background("#102030");
  // The reset drops the colour held in memory, so the next read has to find it in the user
  // defaults.
  reset_divuz_session_colours();
  EXPECT_EQ(divuz_session_background(), "#102030") << "read back from the user defaults";
  set_divuz_session_foreground(std::nullopt);
  EXPECT_FALSE(platform::UserDefaults::shared().contains("WexoDivuzSessionForeground"));
  // The value is written past the setter, as a damaged setting would be; a colour name is not
  // accepted in place of the # form.
  platform::UserDefaults::shared().set("WexoDivuzSessionForeground", "red");
  reset_divuz_session_colours();
  EXPECT_EQ(divuz_session_foreground(), std::nullopt) << "an invalid stored colour is none";

  WexoNewDocModel settings = new_divuz_settings_from_defaults("");
  settings.pixelWidth = 4;
  settings.pixelHeight = 4;
  settings.contents = 1;  // the background colour
  ASSERT_TRUE(controller_->create_new_divuz_document(settings));
  const photodoc::PixelLayer* background = controller_->raster().divuz_model()->divuzDocument()->background_layer();
  ASSERT_TRUE(background);
  // The planes hold one channel each, so #102030 puts 0x10 in plane 0 and 0x30 in plane 2.
  EXPECT_EQ(background->planes[0].row(0)[0], 0x10);
  EXPECT_EQ(background->planes[2].row(0)[0], 0x30);

  // The returned text is not needed here: the call is made because it also fills the status that
  // the bottom panel's model hands out on the next line.
  controller_->divuz_status_text();
  std::optional<WexoDivuzStatus> status = controller_->palettes().svg_bottom_panel_sui_vm()->svg_divuz_status();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->dimensions, "4 px × 4 px (72 ppi)");
  // Even at 3 bytes a pixel, 4 x 4 pixels are 48 bytes, about 0.047K, which shows as 0.0K.
  EXPECT_EQ(status->sizes, "0.0K/0.0K");
}

// A size that is refused is replaced as a whole: the height of 10 is not kept beside a corrected
// width, and the document becomes 800 by 600. The call still returns true, so success does not
// mean the asked size was used.
TEST_F(NewDivuzDocument, a_refused_size_falls_back_to_the_built_in_document) {
  WexoNewDocModel settings;
  settings.isDivuz = true;
  settings.pixelWidth = 1'000'000;
  settings.pixelHeight = 10;
  ASSERT_TRUE(controller_->create_new_divuz_document(settings));
  EXPECT_EQ(controller_->raster().divuz_model()->cols(), 800);
  EXPECT_EQ(controller_->raster().divuz_model()->rows(), 600);
}


TEST_F(NewDivuzDocument, file_new_proposes_a_counted_name_and_opens_the_chosen_document) {
  AppDelegate delegate;
  std::vector<std::string> proposed;
  std::optional<WexoNewDocModel> answer;
  // The hook stands in for the dialog and captures answer by reference, so changing answer between
  // calls decides what the next newDocument gets. While it is empty the dialog counts as
  // cancelled.
  delegate.doc_controller.run_new_document_dialog = [&](const std::string& name) {
    proposed.push_back(name);
    return answer;
  };
  WexoNewDocModel vector;
  // A vector record is put in the slot first, so the check after the cancelled dialog can tell an
  // untouched slot from a cleared one.
  set_pending_new_document(vector);
  delegate.doc_controller.newDocument();
  EXPECT_TRUE(delegate.doc_controller.documents().empty()) << "cancelled";
  EXPECT_TRUE(pending_new_document() && !pending_new_document()->isDivuz) << "the slot is left as it was";

  answer = WexoNewDocModel{};
  answer->name = "Sketch";
  answer->isDivuz = true;
  answer->pixelWidth = 40;
  answer->pixelHeight = 30;
  answer->divuzMode = 1;
  delegate.doc_controller.newDocument();
  ASSERT_EQ(delegate.doc_controller.documents().size(), 1u);
  Document* made = delegate.doc_controller.documents().front();
  EXPECT_EQ(made->displayName(), "Sketch");
  // The document is listed at once, but its raster content is made while events run, so the test
  // waits up to five seconds for it before reading the model.
  ASSERT_TRUE(run_events_until([made] { return made->doc_gui->has_raster_document(); }, std::chrono::seconds(5)));
  EXPECT_EQ(made->doc_gui->raster().divuz_model()->cols(), 40);
  EXPECT_EQ(made->doc_gui->raster().divuz_model()->rows(), 30);
  EXPECT_EQ(made->doc_gui->raster().divuz_model()->mode(), 1);
  EXPECT_FALSE(pending_new_document());
  answer.reset();
  delegate.doc_controller.newDocument();
  // A cancelled dialog does not use up a number, so Untitled-1 is proposed twice. The made
  // document moves the count to Untitled-2 although it was named Sketch.
  EXPECT_EQ(proposed, (std::vector<std::string>{"Untitled-1", "Untitled-1", "Untitled-2"}));
}

TEST_F(NewDivuzDocument, the_dialog_focuses_the_name_and_takes_a_length_typed_without_leaving_the_field) {
  platform::UserDefaults::shared().set("WexoNewDivuzUnit", "in");
  platform::UserDefaults::shared().set("WexoNewDivuzResolution", 300.0);
  bool name_selected = false;
  // runNewDocumentDialog does not return until the dialog closes, so the test acts from a timer
  // that fires inside the dialog's own event loop, 60 ms after it is shown, when the focus has
  // settled.
  WexoModalDialogSession::on_shown_for_testing() = [&](WexoAuxDialogWindow* window, WexoModalDialogSession*) {
    QTimer::singleShot(60, [&, window] {
      WexoNewDivuzDocumentView* view = nullptr;
      for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!view) view = dynamic_cast<WexoNewDivuzDocumentView*>(child);
      }
      ASSERT_TRUE(view);
      name_selected = view->nameField()->hasFocus() && view->nameField()->selectedText() == "Untitled-3";
      EXPECT_EQ(view->unitPopup()->focusPolicy(), Qt::NoFocus);
      EXPECT_EQ(view->okButton()->focusPolicy(), Qt::NoFocus);
      // The field is in inches: at 300 ppi the limit of 30720 pixels is 102.4 inches, so 40000 is
      // far beyond it.
      view->widthField()->setText("40000");
      view->accept();
      EXPECT_FALSE(view->okButton()->isEnabled());
      EXPECT_EQ(view->sizeMessage()->text(), "The width cannot exceed 30720 pixels.");
      EXPECT_TRUE(window->isVisible()) << "an invalid size keeps the dialog open";
      view->widthField()->setText("8.5");
      view->accept();  // Return in the field, before it commits on its own
      // If the accept was refused, cancelling ends the dialog's loop, so the test fails on the
      // missing record instead of hanging.
      if (window->isVisible()) window->cancel_operation();
    });
  };
  std::optional<WexoNewDocModel> record = runNewDocumentDialog("Untitled-3");
  // The hook is static and refers to locals of this test, so it must be cleared before they go out
  // of scope.
  WexoModalDialogSession::on_shown_for_testing() = nullptr;
  EXPECT_TRUE(name_selected);
  ASSERT_TRUE(record);
  // 8.5 inches at 300 ppi is 2550 pixels. The height was neither stored nor typed, so it stays at
  // 600 pixels.
  EXPECT_EQ(record->pixelWidth, 2550);
  EXPECT_EQ(record->pixelHeight, 600);
  EXPECT_EQ(record->name, "Untitled-3");
  EXPECT_EQ(platform::UserDefaults::shared().get_int("WexoNewDivuzWidth", 0), 2550);

  // The accepted dialog has just written this key; it is removed so that finding it again would
  // show that a cancelled dialog writes.
  platform::UserDefaults::shared().remove("WexoNewDivuzWidth");
  WexoModalDialogSession::on_shown_for_testing() = [](WexoAuxDialogWindow* window, WexoModalDialogSession*) {
    QTimer::singleShot(30, [window] { window->cancel_operation(); });
  };
  EXPECT_FALSE(runNewDocumentDialog("Untitled-1"));
  WexoModalDialogSession::on_shown_for_testing() = nullptr;
  EXPECT_FALSE(platform::UserDefaults::shared().contains("WexoNewDivuzWidth")) << "Escape writes nothing";
  // SetUp does not clear the unit, so it is removed here, or later dialogs would start in inches.
  platform::UserDefaults::shared().remove("WexoNewDivuzUnit");
}

// PNG keeps dots per metre, so ppi is that number times 0.0254. 5669 gives 143.9926 and is
// expected as exactly 144, 11811 gives 299.9994 and is expected as 300, while 3000 gives 76.2,
// which is not near a whole number and is kept.
TEST_F(NewDivuzDocument, a_clipboard_picture_presets_its_size_and_resolution) {
  struct Case {
    int dots_per_metre;
    std::optional<double> ppi;
    bool refused = false;  // out of the usable range: no resolution
  };
  // The last value, the largest 32-bit integer, would be over 54 million ppi, so the size is kept
  // and the resolution dropped.
  for (const Case& c : {Case{5669, 144.0}, Case{11811, 300.0}, Case{3000, 3000 * 0.0254}, Case{0, std::nullopt},
                        Case{2147483647, std::nullopt, true}}) {
    QImage picture(1200, 800, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setDotsPerMeterX(c.dots_per_metre);
    picture.setDotsPerMeterY(c.dots_per_metre);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const std::optional<WexoClipboardImageSize> size = imageSize(std::string(png.constData(), png.size()), "image/png");
    ASSERT_TRUE(size) << c.dots_per_metre;
    EXPECT_EQ(size->width, 1200);
    EXPECT_EQ(size->height, 800);
    if (c.ppi) {
      ASSERT_TRUE(size->ppi) << c.dots_per_metre;
      EXPECT_NEAR(*size->ppi, *c.ppi, 1e-9);
    }
    if (c.refused) EXPECT_FALSE(size->ppi) << c.dots_per_metre;

    // A picture the clipboard holds as an image, not as file bytes.
    auto* data = new QMimeData();
    data->setImageData(picture);
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    const std::optional<WexoClipboardImageSize> held = clipboardImageSize();
    ASSERT_TRUE(held) << c.dots_per_metre;
    EXPECT_EQ(held->width, 1200);
    // The tolerance is wider than for the PNG bytes: 143.9926 is 0.0074 away from 144, so the
    // value passes rounded or not.
    if (c.ppi) EXPECT_NEAR(held->ppi.value_or(0), *c.ppi, 0.01) << c.dots_per_metre;
    if (c.refused) EXPECT_FALSE(held->ppi) << c.dots_per_metre;
    QGuiApplication::clipboard()->clear();
  }
  // The bytes decide, not the type named beside them: text labelled as PNG gives no size.
  EXPECT_FALSE(imageSize("not a picture", "image/png"));
}

}  // namespace
}  // namespace brenlow
