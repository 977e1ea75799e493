// The palettes' text size: every open palette's default font follows a
// change of the Interface pane's picker at once, text with a size of its own
// keeps it, and Medium gives each palette its own font back.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Brenlow/models/settings/WexoInterfacePaneModel.h"
#include "Brenlow/palettes/WexoPalettePanel.h"
#include "Brenlow/palettes/WexoUITextSizeScope.h"
#include "Brenlow/settings/InterfacePane.h"
#include "Brenlow/tests/palette_fixture.h"
#include "platform/user_defaults.h"

namespace brenlow {
namespace {

// A widget of the palette whose font is the content's default: nothing
// between it and the content sets a font.
QWidget* default_font_text(QWidget* content) {
  for (QWidget* w : content->findChildren<QWidget*>()) {
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
    bool own = false;
    for (QWidget* up = w; up && up != content; up = up->parentWidget()) own = own || up->testAttribute(Qt::WA_SetFont);
    if (!own) return w;
  }
  return nullptr;
}

double size_of(const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize(); }

class PaletteTextSize : public PaletteFixture {
 protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    WexoUITextSizePref::shared().setSize(WexoUITextSize::medium);
  }
  void TearDown() override {
    WexoUITextSizePref::shared().setSize(WexoUITextSize::medium);
    platform::UserDefaults::shared().remove("WexoPrefUITextSize");
    PaletteFixture::TearDown();
  }
};

TEST_F(PaletteTextSize, open_palettes_follow_the_picker_and_keep_their_own_sizes) {
  // Two real palettes, and one whose content has its own root font and a
  // caption with its own pixel size.
  manager_->showPalette("Layers");
  manager_->showPalette("Align");
  auto* probe = new QWidget();
  QFont root = probe->font();
  root.setPointSizeF(10);
  probe->setFont(root);
  auto* column = new QVBoxLayout(probe);
  auto* follows = new QLabel("Opacity", probe);
  auto* own = new QLabel("W", probe);
  QFont fixed = own->font();
  fixed.setPixelSize(9);
  own->setFont(fixed);
  column->addWidget(follows);
  column->addWidget(own);
  std::unique_ptr<WexoPalettePanel> probe_panel(makePalettePanel("Probe", probe));
  probe_panel->show();
  settle();

  struct Palette {
    QWidget* content;
    QWidget* text;
    double medium;
    bool had_font;
  };
  std::vector<Palette> palettes;
  for (QWidget* content : {manager_->panel("Layers")->content(), manager_->panel("Align")->content(),
                           probe_panel->content()}) {
    ASSERT_TRUE(content);
    QWidget* text = default_font_text(content);
    ASSERT_TRUE(text) << content->metaObject()->className();
    palettes.push_back({content, text, size_of(text->font()), content->testAttribute(Qt::WA_SetFont)});
  }
  EXPECT_EQ(palettes[2].medium, 10);
  // Wrapping again keeps the one scope.
  EXPECT_EQ(WexoUITextSizeScope::wrap(probe), WexoUITextSizeScope::wrap(probe));

  InterfacePane pane;
  QButtonGroup* sizes = nullptr;
  for (QButtonGroup* group : pane.findChildren<QButtonGroup*>()) {
    QAbstractButton* b = group->button(static_cast<int>(WexoUITextSize::large));
    if (b && b->text() == "Large") sizes = group;
  }
  ASSERT_TRUE(sizes);
  QAbstractButton* large = sizes->button(static_cast<int>(WexoUITextSize::large));
  QAbstractButton* small = sizes->button(static_cast<int>(WexoUITextSize::small));
  QAbstractButton* medium = sizes->button(static_cast<int>(WexoUITextSize::medium));
  ASSERT_TRUE(small && medium);
  // The row does its job now, so it is enabled.
  for (QAbstractButton* b : sizes->buttons()) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();

  struct Step {
    QAbstractButton* button;
    bool toggled;  // what an assistive press does: checked, never clicked
    double scale;
    const char* stored;
  };
  const Step steps[] = {
      {large, false, 15.0 / 13.0, "large"}, {small, true, 11.0 / 13.0, "small"}, {medium, false, 1.0, ""}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.stored);
    if (step.toggled) {
      step.button->toggle();
    } else {
      step.button->click();
    }
    EXPECT_EQ(platform::UserDefaults::shared().get_string("WexoPrefUITextSize", ""), step.stored);
    for (const Palette& p : palettes) {
      EXPECT_NEAR(size_of(p.text->font()), p.medium * step.scale, 0.05) << p.content->metaObject()->className();
    }
    EXPECT_EQ(own->font().pixelSize(), 9);
  }
  // Medium gives each palette back exactly the font it had.
  for (const Palette& p : palettes) EXPECT_EQ(p.content->testAttribute(Qt::WA_SetFont), p.had_font);
  EXPECT_EQ(probe->font().pointSizeF(), 10);
}

TEST_F(PaletteTextSize, a_palette_made_while_large_opens_large_and_medium_restores_it) {
  WexoUITextSizePref::shared().setSize(WexoUITextSize::large);
  auto* content = new QWidget();
  auto* label = new QLabel("Fill", content);
  const double inherited = size_of(label->font());
  std::unique_ptr<WexoPalettePanel> panel(makePalettePanel("Late", content));
  EXPECT_NEAR(size_of(label->font()), inherited * 15.0 / 13.0, 0.05);
  WexoUITextSizePref::shared().setSize(WexoUITextSize::medium);
  EXPECT_FALSE(content->testAttribute(Qt::WA_SetFont));
  EXPECT_EQ(size_of(label->font()), inherited);
  // A palette gone leaves the preference telling only the others.
  panel.reset();
  WexoUITextSizePref::shared().setSize(WexoUITextSize::small);
}

}  // namespace
}  // namespace brenlow
