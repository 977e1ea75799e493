// The object dialogs on screen read their fields in the user's locale when
// they commit, keep their explanations in step with the counts OK would
// hand on, and say in place why a colour is refused.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <cstdint>
#include <string>
#include <vector>

#include "Brenlow/dialogs/vector/WexoBlendOptionsDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoCreateGradientMeshDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoFlattenTransparencyDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoObjectMosaicDialogWidget.h"
#include "Brenlow/dialogs/vector/WexoRasterizeDialogWidget.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

// Drives five object dialogs without showing them. commit sets a field's text and fires the signal
// that ends an edit, press clicks a button by object name, and the callback passed to each
// dialog's constructor stores what OK hands on. The tests compare the text left in the field, the
// explanation or refusal beside it and the value received, since these may differ for one input.
// Number reading depends on Qt's process-wide default locale, so a test that needs German sets it
// before it builds its dialog.
void commit(QLineEdit* field, const QString& text) {
  field->setText(text);
  emit field->editingFinished();
}

// A failed ASSERT_NE leaves only this helper, not the calling test: a missing button is recorded
// as a failure and the caller carries on without the click.
void press(QWidget* dialog, const char* name) {
  auto* button = dialog->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

class ObjectDialogWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    // A default-constructed QLocale copies the current default, so this has to be taken before a
    // test body changes it.
    saved_ = QLocale();
  }
  // Runs after a failed ASSERT too, so a German default can't leak into later tests.
  void TearDown() override { QLocale::setDefault(saved_); }
  QLocale saved_;
};

TEST_F(ObjectDialogWidgets, mesh_fields_read_the_locale_and_the_text_follows_the_clamped_counts) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  std::vector<std::int64_t> handed;
  double highlight = -1;
  WexoCreateGradientMeshDialogWidget dialog("#FF8800", {},
                                            [&](std::int64_t r, std::int64_t c, auto, double h) {
                                              handed = {r, c};
                                              highlight = h;
                                            });
  EXPECT_EQ(dialog.rowsField()->text(), "4");
  // Over the limit of 20: the field still says 35 while the explanation already counts 20 rows by
  // 4 columns.
  commit(dialog.rowsField(), "35");
  EXPECT_EQ(dialog.rowsField()->text(), "35") << "the field keeps what was typed";
  EXPECT_TRUE(dialog.description()->text().contains(QString::fromUtf8("20\u00D74"))) << dialog.description()->text().toStdString();
  commit(dialog.colsField(), "kein");
  EXPECT_EQ(dialog.colsField()->text(), "4") << "text that is no number leaves the value";
  // Typed as a percentage: 50 reaches the callback as 0.5, although the field is disabled by the
  // time OK is pressed.
  commit(dialog.highlightField(), "50");
  dialog.appearanceMenu()->setCurrentIndex(0);
  EXPECT_FALSE(dialog.highlightField()->isEnabled()) << "Flat has no highlight";
  // The stepper keeps to 1…20 from a count typed beyond it.
  auto* up = dialog.findChild<QToolButton*>("wexo.vector.step-up");
  ASSERT_NE(up, nullptr);
  // One step up from 35 gives 20, not 36, and this time the field itself is rewritten.
  up->click();
  EXPECT_EQ(dialog.rowsField()->text(), "20");
  press(&dialog, "wexo.vector.ok");
  EXPECT_EQ(handed, (std::vector<std::int64_t>{20, 4}));
  EXPECT_EQ(highlight, 0.5);
}

TEST_F(ObjectDialogWidgets, mosaic_and_rasterize_fields_show_their_digits_in_the_locale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  WexoObjectMosaicValues handed;
  WexoObjectMosaicDialogWidget mosaic(612, 792.5, {}, [&](const WexoObjectMosaicValues& v) { handed = v; });
  // Two decimals with the German comma; a dialog reading in the C locale would show 0.00.
  EXPECT_EQ(mosaic.spacingXField()->text(), "0,00");
  commit(mosaic.spacingXField(), "12,5");
  EXPECT_EQ(mosaic.spacingXField()->text(), "12,50");
  // Both counts are held to their range: 500 becomes 100 and 0 becomes 1, in the explanation as
  // well as in the values OK hands on.
  commit(mosaic.tilesWideField(), "500");
  commit(mosaic.tilesHighField(), "0");
  EXPECT_TRUE(mosaic.description()->text().contains(QString::fromUtf8("100 \u00D7 1 cells")));
  press(&mosaic, "wexo.vector.ok");
  EXPECT_EQ(handed, (WexoObjectMosaicValues{100, 1, 12.5, 0, false, true}));

  std::vector<double> ppi;
  WexoRasterizeDialogWidget rasterize({}, [&](double p, bool) { ppi.push_back(p); });
  EXPECT_FALSE(rasterize.customField()->isEnabled());
  EXPECT_EQ(rasterize.customField()->text(), "300");
  // The choice is found by its caption, and clicking it is what enables the custom field.
  for (QRadioButton* choice : rasterize.findChildren<QRadioButton*>())
    if (choice->text() == "Other") choice->click();
  EXPECT_TRUE(rasterize.customField()->isEnabled());
  // The dot groups thousands in German, so this reads as 5000 and is cut to 2400; read with a
  // decimal point it would be 5.
  commit(rasterize.customField(), "5.000");
  press(&rasterize, "wexo.vector.ok");
  EXPECT_EQ(ppi, std::vector<double>{2400}) << "5.000 is five thousand here, capped";
}

TEST_F(ObjectDialogWidgets, a_refused_colour_is_said_in_place_and_the_field_blend_steps_refuse_out_of_range) {
  std::vector<std::string> colours;
  WexoFlattenTransparencyDialogWidget flatten({}, [&](std::string c) { colours.push_back(c); });
  EXPECT_FALSE(flatten.hexField()->isEnabled());
  for (QRadioButton* choice : flatten.findChildren<QRadioButton*>())
    if (choice->text() == "Other") choice->click();
  EXPECT_TRUE(flatten.hexField()->isEnabled());
  flatten.hexField()->setText("#12345");
  // setText doesn't emit textEdited, which Qt keeps for edits by the user, so the test sends it by
  // hand.
  emit flatten.hexField()->textEdited(flatten.hexField()->text());
  // Five hex digits make no colour: OK leaves the callback uncalled and fills the refusal label
  // instead.
  press(&flatten, "wexo.vector.ok");
  EXPECT_TRUE(colours.empty());
  EXPECT_FALSE(flatten.refusalLabel()->text().isEmpty());
  flatten.hexField()->setText("#123456");
  emit flatten.hexField()->textEdited(flatten.hexField()->text());
  EXPECT_TRUE(flatten.refusalLabel()->text().isEmpty()) << "an edit clears the refusal";
  press(&flatten, "wexo.vector.ok");
  EXPECT_EQ(colours, std::vector<std::string>{"#123456"});

  std::vector<std::int64_t> steps;
  WexoBlendOptionsDialogWidget blend(true, 400, {}, [&](std::int64_t n) { steps.push_back(n); });
  EXPECT_EQ(blend.stepsField()->text(), "400");
  // The field opens on 400 and keeps it, but OK hands on 256, the first entry in steps.
  press(&blend, "wexo.vector.ok");
  commit(blend.stepsField(), "0");
  EXPECT_EQ(blend.stepsField()->text(), "400") << "0 is refused";
  commit(blend.stepsField(), "12");
  press(&blend, "wexo.vector.ok");
  EXPECT_EQ(steps, (std::vector<std::int64_t>{256, 12}));
}

}  // namespace
}  // namespace brenlow
