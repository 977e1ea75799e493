// The export panels' option views, the TIFF layers dialog and the Qt save
// panel that carries a view: what each offers, what it starts on, and how
// the roads read the answers back.
#include "Brenlow/doc-manager/WexoExportAccessories.h"
#include "Brenlow/doc-manager/WexoExportPanelSync.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/AppDelegate.h"
#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/divuz_save_options.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;

// Builds the option views, the layers dialog and the save panel, and checks both what they show
// and what is read back from them. Views are inspected through their labels and pop-up entries.
// Modal dialogs block the test, so a timer set beforehand answers them from within their own event
// loop. The panel sync objects are called directly and judged by the file name field, the panel's
// content type property and the stored defaults, which their fixture clears before and after a
// test because they outlive it.
std::vector<std::string> items(const QComboBox* popup) {
  std::vector<std::string> out;
  for (int i = 0; i < popup->count(); ++i) out.push_back(popup->itemText(i).toStdString());
  return out;
}

// Finds labels at any depth below the view and keeps the order Qt lists them in, so the tests
// check that order as well.
std::vector<std::string> labels(const QWidget* view) {
  std::vector<std::string> out;
  for (const QLabel* label : view->findChildren<QLabel*>()) out.push_back(label->text().toStdString());
  return out;
}

class ExportAccessories : public ::testing::Test {
 protected:
  void SetUp() override { ensure_qt_test_application(); }
};

TEST_F(ExportAccessories, resolution_and_layer_views_offer_their_choices_and_map_them) {
  const std::vector<std::string> dpis{"72 DPI", "150 DPI", "300 DPI", "600 DPI"};
  // The view owns the pop-up as its child, so the plain pointer is good for as long as the view
  // lives.
  WexoExportAccessories::DpiAccessory plain = WexoExportAccessories::dpi_accessory();
  ASSERT_NE(plain.dpi, nullptr);
  EXPECT_EQ(plain.dpi->parentWidget(), plain.view.get());
  EXPECT_EQ(plain.view->size(), QSize(300, 44));
  EXPECT_EQ(labels(plain.view.get()), std::vector<std::string>{"Resolution:"});
  EXPECT_EQ(items(plain.dpi), dpis);
  // The pop-up starts on its second entry, 150 DPI.
  EXPECT_EQ(WexoExportAccessories::dpi_for_index(plain.dpi->currentIndex()), 150);

  WexoExportAccessories::TiffAccessory tiff = WexoExportAccessories::tiff_export_accessory();
  EXPECT_EQ(tiff.view->size(), QSize(360, 76));
  EXPECT_EQ(labels(tiff.view.get()), (std::vector<std::string>{"Resolution:", "Layers:"}));
  EXPECT_EQ(items(tiff.dpi), dpis);
  EXPECT_EQ(tiff.dpi->currentIndex(), 1);
  EXPECT_EQ(items(tiff.layers), (std::vector<std::string>{"Flatten", "One layer per layer", "One layer per object"}));
  // Starts on the third entry, one layer per object.
  EXPECT_EQ(WexoExportAccessories::tiff_accessory_mode(tiff.layers->currentIndex()), WexoTiffLayersMode::perObject);
  // The two controls sit side by side with their labels, resolution above.
  EXPECT_LT(tiff.dpi->geometry().bottom(), tiff.layers->geometry().top());

  // One index is tried on both maps, although the two pop-ups have four and three entries.
  struct Row {
    int index, dpi;
    WexoTiffLayersMode mode;
  };
  // An index out of range never fails. Resolutions go to the nearest end, so -1 gives 72 and 9
  // gives 600, while a layer index without an entry means flattened. Qt reports -1 for a pop-up
  // with nothing chosen.
  const Row rows[] = {{-1, 72, WexoTiffLayersMode::flattened},
                      {0, 72, WexoTiffLayersMode::flattened},
                      {1, 150, WexoTiffLayersMode::perLayer},
                      {2, 300, WexoTiffLayersMode::perObject},
                      {3, 600, WexoTiffLayersMode::flattened},
                      {9, 600, WexoTiffLayersMode::flattened}};
  for (const Row& r : rows) {
    EXPECT_EQ(WexoExportAccessories::dpi_for_index(r.index), r.dpi) << r.index;
    EXPECT_EQ(WexoExportAccessories::tiff_accessory_mode(r.index), r.mode) << r.index;
  }
}

// Each run answers the modal dialog from inside its event loop.
WexoTiffLayersMode answer_dialog(const std::function<void(QDialog&)>& answer) {
  std::unique_ptr<QDialog> dialog = WexoExportAccessories::make_tiff_layers_dialog(nullptr);
  QDialog* shown = dialog.get();
  // Must be set before exec(), which does not return until the dialog is closed. With the dialog
  // as its context, the timer cannot fire once the dialog is gone.
  QTimer::singleShot(0, shown, [shown, answer] { answer(*shown); });
  dialog->exec();
  // Read after the dialog closed but before it is deleted, since the answer is taken from the
  // dialog itself.
  return WexoExportAccessories::tiff_layers_answer(*dialog);
}

// Compares the whole button text and returns null when no button carries it.
QPushButton* button(QDialog& dialog, const char* title) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    if (b->text() == title) return b;
  }
  return nullptr;
}

TEST_F(ExportAccessories, the_tiff_layers_dialog_answers_a_mode_or_cancelled) {
  std::unique_ptr<QDialog> dialog = WexoExportAccessories::make_tiff_layers_dialog(nullptr);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Export TIFF");
  EXPECT_EQ(labels(dialog.get()), (std::vector<std::string>{"Export TIFF",
                                                            "Choose how the artwork's layers are written into the TIFF."}));
  // The pop-up is looked up by its object name, which the answers below rely on too.
  const auto* popup = dialog->findChild<QComboBox*>("layers");
  ASSERT_NE(popup, nullptr);
  // The order differs from the accessory view: here index 1 is per object and 2 per layer, there
  // it is the other way round. An index from one must not be given to the map of the other.
  EXPECT_EQ(items(popup), (std::vector<std::string>{"Flatten", "One layer per object", "One layer per layer"}));
  const QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  ASSERT_EQ(buttons->buttons().size(), 2);
  ASSERT_NE(button(*dialog, "Export"), nullptr);
  // The default button is the one Return presses.
  EXPECT_TRUE(button(*dialog, "Export")->isDefault());

  struct Case {
    const char* what;
    int index;  // -1 leaves the pop-up as it opened
    // Null closes the dialog through reject(), as the Escape key does.
    const char* pressed;
    WexoTiffLayersMode mode;
  };
  const Case cases[] = {
      {"default", -1, "Export", WexoTiffLayersMode::perObject},
      {"flatten", 0, "Export", WexoTiffLayersMode::flattened},
      {"per layer", 2, "Export", WexoTiffLayersMode::perLayer},
      {"cancel", 0, "Cancel", WexoTiffLayersMode::cancelled},
      {"escape", 2, nullptr, WexoTiffLayersMode::cancelled},
  };
  // The cancelled cases also choose an entry first, so they show that cancelling outweighs the
  // pop-up: flatten with Cancel still answers cancelled.
  for (const Case& c : cases) {
    const WexoTiffLayersMode mode = answer_dialog([&c](QDialog& shown) {
      if (c.index >= 0) shown.findChild<QComboBox*>("layers")->setCurrentIndex(c.index);
      if (c.pressed != nullptr) {
        button(shown, c.pressed)->click();
      } else {
        shown.reject();
      }
    });
    EXPECT_EQ(mode, c.mode) << c.what;
  }

  // Roads ask through the replaceable question.
  WexoExportAccessories::ask_tiff_layers_mode = [](QWidget*) { return WexoTiffLayersMode::perLayer; };
  EXPECT_EQ(WexoExportAccessories::ask_tiff_layers_mode(nullptr), WexoTiffLayersMode::perLayer);
  WexoExportAccessories::reset();
}

// The Qt save panel shows the road's view below its own controls and hands
// it back alive, whether the user saved or cancelled.
TEST_F(ExportAccessories, the_save_panel_carries_the_view_and_gives_it_back) {
  korvi::testing::TempDir dir;
  auto delegate = std::make_unique<AppDelegate>();
  delegate->doc_controller.present_open_error = [](const std::string&, const std::string&) {};
  delegate->awakeFromNib();
  Document* document = delegate->doc_controller.openUntitledDocument(true);
  ASSERT_NE(document, nullptr);
  run_events_until([&] { return document->doc_gui->document().boot().editor_data_loaded; }, 20s);
  document->end_boot_window();
  WexoSaveRoadUI::reset();
  for (const bool save : {true, false}) {
    WexoExportAccessories::DpiAccessory accessory = WexoExportAccessories::dpi_accessory();
    // The guarded pointer turns null when the pop-up is deleted, so the check after the panel
    // closes can tell without touching freed memory.
    QPointer<QComboBox> dpi = accessory.dpi;
    WexoSavePanelRequest request;
    request.operation = WexoSaveOperation::saveTo;
    request.directory = dir.path();
    request.name = "art.png";
    request.types = {"public.png"};
    request.initialType = "public.png";
    request.message = "Export a PNG";
    request.filter = "PNG (*.png)";
    // The request gets a plain pointer; the accessory keeps ownership and has to outlive the
    // panel.
    request.accessory = accessory.view.get();
    bool inside = false;
    // Set before the panel opens, since run_save_panel returns only after the answer. The locals
    // captured by reference live until then.
    QTimer::singleShot(50, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* panel = qobject_cast<QFileDialog*>(w);
        if (panel == nullptr || !panel->isVisible()) continue;
        // Checked while the panel is open, because the view has left it again by the time the call
        // returns.
        inside = accessory.view->window() == panel && accessory.view->isVisible();
        // Moves from the initial 150 DPI to 300, so the value read at the end proves that the
        // user's choice came back.
        dpi->setCurrentIndex(2);
        QDialog* shown = panel;  // accept() is protected on the file dialog
        save ? shown->accept() : shown->reject();
      }
    });
    const std::optional<WexoSavePanelChoice> choice = WexoSaveRoadUI::run_save_panel(*document, request);
    EXPECT_TRUE(inside) << "the view was not on the panel";
    // A cancelled panel gives no choice at all, and a saved one does.
    EXPECT_EQ(choice.has_value(), save);
    ASSERT_FALSE(dpi.isNull()) << "the panel deleted the road's view";
    // The view must have no parent again. Otherwise the panel and the accessory's owning pointer
    // would both delete it.
    EXPECT_EQ(accessory.view->parent(), nullptr);
    EXPECT_EQ(WexoExportAccessories::dpi_for_index(dpi->currentIndex()), 300);
  }
  // The delegate goes while the temporary folder still exists, and the event loop then runs what
  // its end has posted.
  delegate.reset();
  run_events_for(20ms);
}

// The companions of the raster export panels.
class ExportPanelSync : public ExportAccessories {
 protected:
  void SetUp() override {
    ExportAccessories::SetUp();
    clear();
    panel_ = std::make_unique<QFileDialog>();
    // The file name field is a widget of Qt's own dialog; a native panel would have no such child
    // to look up.
    panel_->setOption(QFileDialog::DontUseNativeDialog);
    panel_->setAcceptMode(QFileDialog::AcceptSave);
  }
  void TearDown() override { clear(); }
  static void clear() {
    for (const char* key : {"WexoDivuzAnimationFormat", "WexoDivuzAnimationLoopCount", "WexoDivuzAnimationDelayMS",
                            "WexoDivuzLossless.webp-animation", "WexoDivuzJPEGQuality"})
      platform::UserDefaults::shared().remove(key);
  }
  // A panel without the field reads as an empty name, so a test fails on the comparison and does
  // not crash.
  std::string name() const {
    const auto* field = panel_->findChild<QLineEdit*>("fileNameEdit");
    return field ? field->text().toStdString() : std::string();
  }
  // The chosen type is kept as a dynamic property on the panel, where the sync objects put it.
  std::string type() const { return panel_->property("wexoContentType").toString().toStdString(); }

  std::unique_ptr<QFileDialog> panel_;
};

TEST_F(ExportPanelSync, the_animation_panel_follows_its_format_and_keeps_timing_in_range) {
  panel_->selectFile("walk.gif");
  // Building the object already brings the panel into line: the GIF type is set before any format
  // change.
  WexoAnimationExportPanelSync sync(panel_.get(), "walk");
  EXPECT_EQ(items(sync.formatPopup),
            (std::vector<std::string>{"GIF (.gif)", "Animated WebP (.webp)", "APNG (.png)"}));
  EXPECT_EQ(sync.delayField->text().toStdString(), "100");
  EXPECT_EQ(sync.loopField->text().toStdString(), "0");
  EXPECT_EQ(type(), "com.compuserve.gif");
  // With GIF chosen, neither the lossless box nor the quality slider applies.
  EXPECT_FALSE(sync.losslessBox->isEnabled());
  EXPECT_FALSE(sync.qualitySlider->isEnabled());

  // Index 2 is APNG. Its ending replaces .gif in the name, the type changes with it, and the index
  // is stored for the next export.
  sync.format_changed(2);
  EXPECT_EQ(name(), "walk.png");
  EXPECT_EQ(type(), "public.png");
  EXPECT_FALSE(sync.losslessBox->isEnabled());
  EXPECT_FALSE(sync.qualitySlider->isEnabled());
  EXPECT_EQ(platform::UserDefaults::shared().get_int("WexoDivuzAnimationFormat", -1), 2);

  sync.format_changed(1);
  EXPECT_EQ(name(), "walk.webp");
  EXPECT_TRUE(sync.losslessBox->isEnabled());
  EXPECT_TRUE(sync.qualitySlider->isEnabled());
  EXPECT_TRUE(sync.qualityReadout->isEnabled());
  // Ticking the box is enough to turn quality off, as lossless output has no use for it. The
  // choice is stored at the same time.
  sync.losslessBox->setChecked(true);
  EXPECT_FALSE(sync.qualitySlider->isEnabled());
  EXPECT_FALSE(sync.qualityLabel->isEnabled());
  EXPECT_TRUE(platform::UserDefaults::shared().get_bool("WexoDivuzLossless.webp-animation", false));

  // An empty name takes the base name.
  panel_->findChild<QLineEdit*>("fileNameEdit")->clear();
  sync.format_changed(0);
  EXPECT_EQ(name(), "walk.gif");

  // What is typed into the two fields and what they must show after being corrected.
  struct Timing {
    const char *delay, *loop, *shownDelay, *shownLoop;
  };
  // The delay is held between 10 and 655350, so 3 becomes 10 and 1000000 becomes 655350. A loop
  // count of -4 is raised to 0. Words end at the lowest value, 10 and 0.
  const Timing timings[] = {
      {"3", "2", "10", "2"}, {"1000000", "-4", "655350", "0"}, {"250", "0", "250", "0"}, {"soon", "x", "10", "0"}};
  for (const Timing& t : timings) {
    sync.delayField->setText(t.delay);
    sync.loopField->setText(t.loop);
    // Filling the fields from code does not finish an edit, so the correction is called directly.
    sync.timing_changed();
    EXPECT_EQ(sync.delayField->text().toStdString(), t.shownDelay) << t.delay;
    EXPECT_EQ(sync.loopField->text().toStdString(), t.shownLoop) << t.loop;
  }
  // The last row, "soon", left 10 in the store, and the exporter's own getter reads the same
  // value.
  EXPECT_EQ(skiabridge::divuz_animation_delay_ms(), 10);

  // The next export starts from the last choices.
  WexoAnimationExportPanelSync again(panel_.get(), "walk");
  EXPECT_EQ(again.formatPopup->currentIndex(), 0);
  EXPECT_TRUE(again.losslessBox->isChecked());
  EXPECT_EQ(again.delayField->text().toStdString(), "10");

  // A gone panel is left alone.
  panel_.reset();
  // With the panel deleted there is no name or type to update, yet the format is still stored.
  again.format_changed(2);
  EXPECT_EQ(platform::UserDefaults::shared().get_int("WexoDivuzAnimationFormat", -1), 2);
}

TEST_F(ExportPanelSync, quality_readouts_and_the_icon_type) {
  // The readout shows the slider position and the rounded share: 10 / 12 = 0.833 reads 83%.
  EXPECT_EQ(quality_readout_text(10, 10 / 12.0), "10  (83%)");
  EXPECT_EQ(quality_readout_text(0, 0.1), "0  (10%)");
  WexoHEICSExportPanelSync heics;
  // The fixture has cleared the stored quality. On twelve steps 0.85 falls at 10.2, which gives
  // position 10.
  EXPECT_EQ(heics.slider->value(), 10) << "0.85 when nothing is stored";
  heics.slider->setValue(0);
  EXPECT_EQ(heics.readout->text().toStdString(), "0  (10%)");
  // The lowest position stands for a quality of 0.1, not 0, and the value goes to the setting
  // shared with JPEG.
  EXPECT_DOUBLE_EQ(skiabridge::divuz_jpeg_quality(), 0.1);
  heics.slider->setValue(10);
  EXPECT_EQ(heics.readout->text().toStdString(), "10  (83%)");

  panel_->selectFile("app.icns");
  WexoIconExportPanelSync icon(panel_.get());
  // Index 1 is ICO and 0 is ICNS; the name's ending and the content type change together.
  icon.format_changed(1);
  EXPECT_EQ(name(), "app.ico");
  EXPECT_EQ(type(), "com.microsoft.ico");
  icon.format_changed(0);
  EXPECT_EQ(name(), "app.icns");
  EXPECT_EQ(type(), "com.apple.icns");
  // Sets the type alone: it becomes ICO while the name keeps .icns, so the two may differ after
  // such a call.
  icon.apply_icon_type(false, false);
  EXPECT_EQ(name(), "app.icns") << "without renaming the name stays";
  EXPECT_EQ(type(), "com.microsoft.ico");
}

}  // namespace
}  // namespace brenlow
