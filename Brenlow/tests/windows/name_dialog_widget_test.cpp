// The name dialog on screen: the preview stretched to 48 × 48 beside a
// 160-point field (200 without a preview), Return in the field as OK and
// Escape as Cancel.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/dialogs/WexoNameDialogWidget.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

TEST(NameDialogWidget, the_field_the_preview_and_the_keys) {
  ensure_qt_test_application();
  std::vector<std::string> named;
  int cancels = 0;
  auto model = std::make_shared<WexoNameDialogView>();
  model->label = "Name:";
  model->suggestion = "Pattern 3";
  model->text = "Pattern 3";
  // A 30 × 10 tile, red on the left half and blue on the right.
  WexoNameDialogView::Preview preview{30, 10, std::string(30 * 10 * 4, '\0')};
  for (int i = 0; i < 300; ++i) {
    const bool left = i % 30 < 15;
    preview.rgba[i * 4] = static_cast<char>(left ? 255 : 0);
    preview.rgba[i * 4 + 2] = static_cast<char>(left ? 0 : 255);
    preview.rgba[i * 4 + 3] = static_cast<char>(255);
  }
  model->preview = preview;
  model->onOK = [&](const std::string& name) { named.push_back(name); };
  model->onCancel = [&] { ++cancels; };
  WexoNameDialogWidget widget(model);
  widget.show();
  run_events_for(20ms);
  EXPECT_EQ(widget.width(), 300);
  EXPECT_EQ(widget.field()->width(), 160);
  EXPECT_EQ(widget.field()->text(), "Pattern 3");
  ASSERT_NE(widget.preview(), nullptr);
  EXPECT_EQ(widget.preview()->size(), QSize(48, 48));
  // Stretched, not letterboxed: both halves reach the top and bottom rows.
  const QImage picture = widget.preview()->pixmap().toImage();
  EXPECT_GT(picture.pixelColor(12, 3).red(), 200);
  EXPECT_GT(picture.pixelColor(36, 44).blue(), 200);
  if (const char* shot = std::getenv("KORVI_NAME_DIALOG_SHOT")) widget.grab().save(shot);

  widget.field()->setText("  Brick wall ");
  QTest::keyClick(widget.field(), Qt::Key_Return);
  EXPECT_EQ(named, (std::vector<std::string>{"Brick wall"}));
  widget.field()->clear();
  widget.okButton()->click();
  EXPECT_EQ(named.back(), "Pattern 3");
  QTest::keyClick(widget.field(), Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(widget.isVisible()) << "the dialog never closes itself";

  auto plain = std::make_shared<WexoNameDialogView>();
  plain->label = "Name:";
  plain->suggestion = "Custom 1";
  plain->text = "Custom 1";
  WexoNameDialogWidget brush(plain);
  brush.show();
  run_events_for(20ms);
  EXPECT_EQ(brush.preview(), nullptr);
  EXPECT_EQ(brush.field()->width(), 200);
}

}  // namespace
}  // namespace brenlow
