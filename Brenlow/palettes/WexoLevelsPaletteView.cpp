/*
 * Builds the Levels controls once in the constructor and refills them from the shared
 * `WexoLevelsVM` each time rebuild() runs. Edits travel the other way: strip drags, Return in a
 * field, the channel pop-up and the footer buttons call the model directly, and the view stores no
 * level of its own. What the user sees after an edit is therefore what the model answers at the
 * next rebuild(). The strips' callbacks name the handle by `LevelsControlField`, the same key the
 * handles and the text fields are wired with.
 */
#include "Brenlow/palettes/WexoLevelsPaletteView.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

#include "Brenlow/controls/WexoChannelPopupWidget.h"
#include "Brenlow/doc-manager/WexoLevelsVM.h"
#include "Brenlow/views/WexoLevelsSkiaStrip.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

// The object name is also the lookup key for field(), so each name must stay unique within the
// palette.
QLineEdit* level_field(QWidget* parent, int width, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setFixedWidth(width);
  field->setAlignment(Qt::AlignCenter);
  field->setObjectName(name);
  QFont font = field->font();
  font.setPointSizeF(11);
  field->setFont(font);
  return field;
}

// A field with the keyboard focus keeps its text, so a rebuild halfway through typing "128" cannot
// replace the "12" already there. The model's value appears at the first rebuild after the focus
// has left.
void set_unless_editing(QLineEdit* field, const std::string& text) {
  if (!field->hasFocus()) field->setText(QString::fromStdString(text));
}

}  // namespace

// The lambda ignores the window session, so every document window gets the same shared model.
WexoLevelsPaletteView::WexoLevelsPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : WexoRasterPaletteHost(manager, [](WexoWindowSession*) { return sharedModel(WexoLevelsVM::shared()); }, parent) {
  WexoLevelsVM& vm = WexoLevelsVM::shared();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  // Holds all the controls, so that rebuild() can grey out the palette with one setEnabled() call.
  body_ = new QWidget(this);
  outer->addWidget(body_);
  outer->addStretch(1);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* headerRow = new QHBoxLayout();
  headerRow->setSpacing(6);
  // Two pages in one place: a plain heading for a single channel and the pop-up for several.
  // rebuild() chooses between them.
  header_ = new QStackedWidget(body_);
  heading_ = new QLabel(header_);
  QFont semibold = heading_->font();
  semibold.setPointSizeF(12);
  semibold.setWeight(QFont::DemiBold);
  heading_->setFont(semibold);
  WexoChannelPopup::Config config;
  // The pop-up reads and writes the band index through the model, so there is no second copy here
  // to fall out of step.
  config.selectionIndex = {[] { return static_cast<int>(WexoLevelsVM::shared().selectedIndex()); },
                           [](int i) { WexoLevelsVM::shared().selectBand(i); }};
  config.classicFontSize = 13;
  popup_ = new WexoChannelPopupWidget(config, header_);
  popup_->setObjectName("wexo.levels.channel");
  header_->addWidget(heading_);
  header_->addWidget(popup_);
  headerRow->addWidget(header_);
  headerRow->addStretch(1);
  auto* autoButton = new QPushButton("Auto", body_);
  autoButton->setEnabled(false);
  autoButton->setToolTip("Not implemented in the historical Levels dialog");
  headerRow->addWidget(autoButton);
  column->addLayout(headerRow);

  input_ = new WexoLevelsSkiaStrip(false, 90, 12, 10, body_);
  input_->setFixedHeight(104);
  input_->setObjectName("wexo.levels.input");
  // `update` is the strip's callback and hides QWidget::update(), which is why rebuild() has to
  // qualify the repaint calls. The modifiers are queried from the window system at each change, so
  // pressing or releasing Alt in the middle of a drag takes effect with the next value.
  input_->update = [](LevelsControlField field, std::int32_t value) {
    const bool alt = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
    WexoLevelsVM::shared().dragChanged(field, value, alt);
  };
  input_->onEnded = [] { WexoLevelsVM::shared().dragEnded(); };
  column->addWidget(input_);

  auto* inputs = new QHBoxLayout();
  inputs->setContentsMargins(2, 0, 2, 0);
  black_ = level_field(body_, 40, "wexo.levels.black");
  gamma_ = level_field(body_, 44, "wexo.levels.gamma");
  white_ = level_field(body_, 40, "wexo.levels.white");
  inputs->addWidget(black_);
  inputs->addStretch(1);
  inputs->addWidget(gamma_);
  inputs->addStretch(1);
  inputs->addWidget(white_);
  column->addLayout(inputs);

  auto* outputs = new QHBoxLayout();
  outputs->setSpacing(6);
  outputs->setContentsMargins(0, 4, 0, 0);
  auto* caption = new QLabel("Output Levels:", body_);
  QFont small = caption->font();
  small.setPointSizeF(11);
  caption->setFont(small);
  caption->setForegroundRole(QPalette::PlaceholderText);
  low_ = level_field(body_, 40, "wexo.levels.low");
  high_ = level_field(body_, 40, "wexo.levels.high");
  outputs->addWidget(caption);
  outputs->addWidget(low_);
  outputs->addWidget(high_);
  outputs->addStretch(1);
  column->addLayout(outputs);

  output_ = new WexoLevelsSkiaStrip(true, 10, 12, 10, body_);
  output_->setFixedHeight(24);
  output_->setObjectName("wexo.levels.output");
  // The output ramp passes no Alt state to the model.
  output_->update = [](LevelsControlField field, std::int32_t value) { WexoLevelsVM::shared().dragChanged(field, value); };
  // Copies the callback, so the input strip's `onEnded` has to be assigned before this line.
  output_->onEnded = input_->onEnded;
  column->addWidget(output_);

  auto* divider = new QFrame(body_);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);

  auto* footer = new QHBoxLayout();
  footer->setSpacing(6);
  target_ = new QLabel(body_);
  QFont tiny = target_->font();
  tiny.setPointSizeF(10);
  target_->setFont(tiny);
  target_->setForegroundRole(QPalette::PlaceholderText);
  target_->setMinimumWidth(40);
  // With the Ignored policy a long layer name cannot widen the palette; the label takes the width
  // that is left and rebuild() shortens the text to fit.
  target_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  footer->addWidget(target_, 1);
  newLayer_ = new QToolButton(body_);
  const QIcon icon = freedesktop_icon("contrast");
  // Without a theme icon the button shows a half-filled circle as text instead of staying blank.
  if (icon.isNull()) newLayer_->setText(QString::fromUtf8("\u25D0"));
  else newLayer_->setIcon(icon);
  newLayer_->setAutoRaise(true);
  newLayer_->setToolTip("New Levels adjustment layer with the current values (non-destructive)");
  newLayer_->setObjectName("wexo.levels.newlayer");
  newLayer_->setAccessibleName("New Levels Layer");
  footer->addWidget(newLayer_);
  reset_ = new QPushButton("Reset", body_);
  reset_->setToolTip("Back to the identity levels");
  reset_->setObjectName("wexo.levels.reset");
  footer->addWidget(reset_);
  column->addLayout(footer);

  QObject::connect(newLayer_, &QToolButton::clicked, this, [&vm] { vm.newLayer(); });
  QObject::connect(reset_, &QPushButton::clicked, this, [&vm] { vm.reset(); });
  // Return is what commits a field. Text left behind without Return is overwritten by the next
  // rebuild(). Gamma is connected apart from these four because it has its own commit method in
  // the model.
  const struct {
    QLineEdit* field;
    LevelsControlField which;
  } levels[] = {{black_, LevelsControlField::black},
                {white_, LevelsControlField::white},
                {low_, LevelsControlField::low},
                {high_, LevelsControlField::high}};
  for (const auto& l : levels) {
    QLineEdit* field = l.field;
    const LevelsControlField which = l.which;
    QObject::connect(field, &QLineEdit::returnPressed, this, [field, which] {
      WexoLevelsVM::shared().commitLevelText(which, field->text().toStdString());
    });
  }
  QObject::connect(gamma_, &QLineEdit::returnPressed, this,
                   [this] { WexoLevelsVM::shared().commitGammaText(gamma_->text().toStdString()); });
  setMinimumSize(260, 250);
}

// Searches all descendants by object name, such as "wexo.levels.black"; null when no line edit has
// that name.
QLineEdit* WexoLevelsPaletteView::field(const char* name) const { return findChild<QLineEdit*>(name); }

// Pulls everything from the model and sends nothing back. It may run at any time, even during a
// drag or while a field is being edited.
void WexoLevelsPaletteView::rebuild() {
  WexoLevelsVM& vm = WexoLevelsVM::shared();
  using Kind = WexoLevelsVM::Target::Kind;
  const Kind kind = vm.target().kind;
  body_->setEnabled(kind != Kind::none);
  const std::vector<std::string>& titles = vm.channelTitles();
  // One channel leaves nothing to choose, so its title is shown as a heading, or "Gray" when the
  // model gives no titles.
  if (titles.size() < 2) {
    heading_->setText(QString::fromStdString(titles.empty() ? "Gray" : titles.front()));
    header_->setCurrentWidget(heading_);
  } else {
    WexoChannelPopup::Config config = popup_->viewModel().config();
    // The pop-up is reconfigured only when the titles differ. The refresh below runs every time,
    // since the selected band can change while the titles stay the same.
    if (config.titles != titles) {
      config.titles = titles;
      popup_->reconfigure(config);
    }
    popup_->refresh();
    header_->setCurrentWidget(popup_);
  }
  const WexoAdjLevelsBandValue band = vm.displayedBand();
  input_->setValues(vm.displayedHistogram());
  input_->setHandles({{LevelsControlField::black, band.blackLevel},
                      {LevelsControlField::gray, band.grayLevel},
                      {LevelsControlField::white, band.whiteLevel}});
  output_->setHandles({{LevelsControlField::low, band.lowLevel}, {LevelsControlField::high, band.highLevel}});
  // The model keeps gamma in hundredths: 145 is shown as "1.45" and 100 as "1.00".
  char gamma[32];
  std::snprintf(gamma, sizeof gamma, "%.2f", band.gamma / 100.0);
  set_unless_editing(black_, std::to_string(band.blackLevel));
  set_unless_editing(gamma_, gamma);
  set_unless_editing(white_, std::to_string(band.whiteLevel));
  set_unless_editing(low_, std::to_string(band.lowLevel));
  set_unless_editing(high_, std::to_string(band.highLevel));
  QString text;
  if (kind == Kind::none) text = "Requires a pixel layer or a Levels adjustment layer";
  else if (kind == Kind::pixel) text = QString::fromStdString(vm.targetLabel());
  else text = "Levels layer: " + QString::fromStdString(vm.targetLabel());
  // The middle is cut so that both ends of the label stay readable, and the tooltip keeps the
  // whole text. The floor of 40 matches the label's minimum width.
  target_->setText(fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(40, target_->width())));
  target_->setToolTip(text);
  // The button is offered for a pixel layer only; when the target is already a Levels layer, or
  // there is none, it is hidden.
  newLayer_->setVisible(kind == Kind::pixel);
  input_->QWidget::update();
  output_->QWidget::update();
}

}  // namespace brenlow
