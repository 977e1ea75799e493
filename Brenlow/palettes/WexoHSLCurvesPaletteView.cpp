/*
 * Builds the controls of the HSL Curves palette once and wires them to the shared
 * `WexoHSLCurvesVM`, which holds the curves, the mode, the selected point and the target. Edits go
 * one way: a click or a Return calls the model, and no handler here changes the other widgets
 * itself. `rebuild()` is the way back, copying the model's state into titles, chips, fields and
 * buttons. The quick-add buttons are the exception to the fixed widgets, being remade when the
 * mode changes. Hiding the palette ends the preview.
 */
#include "Brenlow/palettes/WexoHSLCurvesPaletteView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/doc-manager/WexoHSLCurvesVM.h"
#include "Brenlow/palettes/WexoHSLCurveBody.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

// The icon theme may lack the icon, so the glyph stands in as text and the button is never blank.
// A null `name` leaves the button without an object name.
QToolButton* icon_button(QWidget* parent, const char* icon, const char* glyph, const QString& tip, const char* name) {
  auto* button = new QToolButton(parent);
  const QIcon themed = freedesktop_icon(icon);
  if (themed.isNull()) button->setText(QString::fromUtf8(glyph));
  else button->setIcon(themed);
  button->setAutoRaise(true);
  button->setToolTip(tip);
  if (name) button->setObjectName(name);
  return button;
}

// The fixed width keeps the bottom row from shifting as the numbers change length.
QLineEdit* point_field(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setFixedWidth(52);
  field->setAlignment(Qt::AlignRight);
  field->setObjectName(name);
  QFont font = field->font();
  font.setPointSizeF(11);
  field->setFont(font);
  return field;
}

// `x` is a position along the curve's input axis as a fraction from 0 to 1, handed unchanged to
// `addQuickPoint()`.
struct QuickPoint {
  double x;
  QColor colour;
  const char* tip;
};

// In hue modes the six colours stand a sixth of the circle apart: yellow is at 60 of 360 degrees,
// so 1/6, and blue at 240, so 2/3. Modes outside the two cases get an empty list, which leaves the
// quick row empty.
std::vector<QuickPoint> quick_points(WexoHSLCurveMode mode) {
  if (isHueMode(mode)) {
    return {{0, Qt::red, "Add a point at this hue"},          {1.0 / 6, Qt::yellow, "Add a point at this hue"},
            {1.0 / 3, Qt::green, "Add a point at this hue"},  {0.5, Qt::cyan, "Add a point at this hue"},
            {2.0 / 3, Qt::blue, "Add a point at this hue"},
            {5.0 / 6, QColor::fromRgbF(0.85f, 0.2f, 0.85f), "Add a point at this hue"}};
  }
  // Black and white sit just inside the ends of the axis, at 0.02 and 0.98, not on 0 and 1.
  if (mode == WexoHSLCurveMode::lumVsSat) return {{0.02, Qt::black, "Add a point at black"}, {0.98, Qt::white, "Add a point at white"}};
  return {};
}

}  // namespace

// The host's model callback ignores its window session, since one model serves every window.
// Widgets are made here without state; titles, enabled states and visibility come from
// `rebuild()`.
WexoHSLCurvesPaletteView::WexoHSLCurvesPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : WexoRasterPaletteHost(manager, [](WexoWindowSession*) { return sharedModel(WexoHSLCurvesVM::shared()); }, parent) {
  WexoHSLCurvesVM& vm = WexoHSLCurvesVM::shared();
  // The shared model keeps this callback, and a palette view made later replaces it. It refers to
  // the manager and not to this view, so it needs the manager alive when it is called.
  vm.hidePalette = [&manager] { manager.hidePalette("HSL Curves"); };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout();
  header->setContentsMargins(8, 6, 8, 6);
  header->setSpacing(6);
  title_ = new QLabel(this);
  QFont semibold = title_->font();
  semibold.setPointSizeF(12);
  semibold.setWeight(QFont::DemiBold);
  title_->setFont(semibold);
  header->addWidget(title_);
  header->addStretch(1);
  // Chips are stored in the order of `hslCurveModes()`, and `rebuild()` checks the chip whose
  // index equals the mode's numeric value. That list must therefore stay in enumerator order,
  // counting from 0.
  for (const WexoHSLCurveModeInfo& info : hslCurveModes()) {
    auto* chip = new QToolButton(this);
    chip->setText(QString::fromUtf8(info.chip.data(), static_cast<int>(info.chip.size())));
    QFont font = chip->font();
    font.setPointSizeF(9);
    font.setWeight(QFont::DemiBold);
    chip->setFont(font);
    chip->setFixedSize(24, 16);
    chip->setCheckable(true);
    chip->setAutoRaise(true);
    chip->setToolTip(QString::fromUtf8(info.title.data(), static_cast<int>(info.title.size())));
    chip->setObjectName(QString("wexo.hslcurves.mode.%1").arg(static_cast<int>(info.mode)));
    // The handler captures its own copy of the mode, so it doesn't depend on the loop's `info`.
    const WexoHSLCurveMode mode = info.mode;
    QObject::connect(chip, &QToolButton::clicked, this, [mode] { WexoHSLCurvesVM::shared().setMode(mode); });
    chips_.push_back(chip);
    header->addWidget(chip);
  }
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::VLine);
  divider->setFixedHeight(14);
  header->addWidget(divider);
  // The tooltip is left empty because it names the current curve, which `rebuild()` fills in.
  reset_ = icon_button(this, "edit-undo", "\u21BA", "", "wexo.hslcurves.reset");
  QObject::connect(reset_, &QToolButton::clicked, this, [&vm] { vm.resetCurrentCurve(); });
  header->addWidget(reset_);
  auto* more = icon_button(this, "view-more", "\u2026", "", nullptr);
  // `setMenu()` doesn't take ownership, so the button is made the menu's parent and deletes it.
  auto* menu = new QMenu(more);
  QObject::connect(menu->addAction("Reset All Curves"), &QAction::triggered, this, [&vm] { vm.resetAllCurves(); });
  more->setMenu(menu);
  more->setPopupMode(QToolButton::InstantPopup);
  header->addWidget(more);
  column->addLayout(header);

  auto* bodyRow = new QHBoxLayout();
  bodyRow->setContentsMargins(8, 0, 8, 0);
  body_ = new WexoHSLCurveBody(this);
  bodyRow->addWidget(body_);
  column->addLayout(bodyRow);

  auto* bottom = new QHBoxLayout();
  bottom->setContentsMargins(8, 6, 8, 6);
  bottom->setSpacing(6);
  auto* picker = icon_button(this, "color-picker", "\u2316", "Pick from the image (not available yet)", nullptr);
  picker->setEnabled(false);
  bottom->addWidget(picker);
  // An empty holder for the quick-add buttons; keeping them under one parent lets `rebuild()` find
  // and replace them without touching the rest of the row.
  quick_ = new QWidget(this);
  auto* quickRow = new QHBoxLayout(quick_);
  quickRow->setContentsMargins(0, 0, 0, 0);
  quickRow->setSpacing(2);
  bottom->addWidget(quick_);
  bottom->addStretch(1);
  inputTitle_ = new QLabel(this);
  outputTitle_ = new QLabel(this);
  for (QLabel* label : {inputTitle_, outputTitle_}) {
    QFont font = label->font();
    font.setPointSizeF(10);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
  }
  input_ = point_field(this, "wexo.hslcurves.input");
  output_ = point_field(this, "wexo.hslcurves.output");
  // Only Return commits a field. Text typed and then left is not sent to the model, and the next
  // `rebuild()` after the focus has gone writes the model's value over it.
  QObject::connect(input_, &QLineEdit::returnPressed, this, [this] { WexoHSLCurvesVM::shared().commitInput(input_->text().toStdString()); });
  QObject::connect(output_, &QLineEdit::returnPressed, this, [this] { WexoHSLCurvesVM::shared().commitOutput(output_->text().toStdString()); });
  bottom->addWidget(inputTitle_);
  bottom->addWidget(input_);
  bottom->addWidget(outputTitle_);
  bottom->addWidget(output_);
  delete_ = icon_button(this, "list-remove", "\u2296", "Delete the selected point", nullptr);
  QObject::connect(delete_, &QToolButton::clicked, this, [&vm] { vm.deleteSelectedPoint(); });
  bottom->addWidget(delete_);
  newLayer_ = icon_button(this, "contrast", "\u25D0", "New HSL Curves adjustment layer with the current curves (non-destructive)",
                          "wexo.hslcurves.newlayer");
  newLayer_->setAccessibleName("New HSL Curves Layer");
  // `rebuild()` shows this button for a pixel target only. The kind is tested again at the click
  // because the target may have changed since the last rebuild.
  QObject::connect(newLayer_, &QToolButton::clicked, this, [&vm] {
    if (vm.target().kind == WexoHSLCurvesVM::Target::Kind::pixel) vm.createLayer();
  });
  bottom->addWidget(newLayer_);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setToolTip("Discard the pending curves and close the palette");
  cancel_->setObjectName("wexo.hslcurves.cancel");
  QObject::connect(cancel_, &QPushButton::clicked, this, [&vm] { vm.cancel(); });
  apply_ = new QPushButton("Apply", this);
  apply_->setObjectName("wexo.hslcurves.apply");
  apply_->setDefault(true);
  QObject::connect(apply_, &QPushButton::clicked, this, [&vm] { vm.apply(); });
  resetLayer_ = new QPushButton("Reset", this);
  resetLayer_->setToolTip("Back to the neutral curves \u2014 one \"HSL Curves Layer\" step");
  resetLayer_->setObjectName("wexo.hslcurves.cancel");
  QObject::connect(resetLayer_, &QPushButton::clicked, this, [&vm] { vm.resetAllCurves(); });
  for (QPushButton* b : {cancel_, apply_, resetLayer_}) {
    QFont font = b->font();
    font.setPointSizeF(11);
    b->setFont(font);
    bottom->addWidget(b);
  }
  column->addLayout(bottom);
  column->addStretch(1);
  setMinimumSize(460, 250);
}

// The preview belongs to the visible palette, so it ends however the palette gets hidden, not just
// through Cancel or Apply.
void WexoHSLCurvesPaletteView::hideEvent(QHideEvent* event) {
  WexoRasterPaletteHost::hideEvent(event);
  WexoHSLCurvesVM::shared().endPreview();
}

// Safe to repeat: it only reads the model and sets widgets, and setting a field's text here
// doesn't emit `returnPressed`, so nothing is committed back.
void WexoHSLCurvesPaletteView::rebuild() {
  WexoHSLCurvesVM& vm = WexoHSLCurvesVM::shared();
  using Kind = WexoHSLCurvesVM::Target::Kind;
  const WexoHSLCurveModeInfo& info = hslCurveModeInfo(vm.mode());
  title_->setText("Curves - " + QString::fromUtf8(info.title.data(), static_cast<int>(info.title.size())));
  for (std::size_t i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(static_cast<int>(i) == static_cast<int>(vm.mode()));
  reset_->setToolTip("Reset the " + QString::fromUtf8(info.title.data(), static_cast<int>(info.title.size())) + " curve");
  // `quickMode_` starts at -1, which differs from the first mode shown, so the first call fills
  // the row. Later calls in the same mode keep the buttons, so a refresh caused by clicking one
  // doesn't delete it.
  if (quickMode_ != static_cast<int>(vm.mode())) {
    quickMode_ = static_cast<int>(vm.mode());
    // `findChildren()` returns a separate list, so deleting while walking it is sound; a deleted
    // button also leaves the layout.
    for (QToolButton* old : quick_->findChildren<QToolButton*>()) delete old;
    for (const QuickPoint& q : quick_points(vm.mode())) {
      auto* b = new QToolButton(quick_);
      b->setAutoRaise(true);
      b->setFixedSize(14, 14);
      b->setToolTip(q.tip);
      b->setStyleSheet(QString("QToolButton { background: %1; border: 1px solid rgba(128,128,128,100); border-radius: 5px; }")
                           .arg(q.colour.name()));
      const double x = q.x;
      QObject::connect(b, &QToolButton::clicked, quick_, [x] { WexoHSLCurvesVM::shared().addQuickPoint(x); });
      quick_->layout()->addWidget(b);
    }
  }
  inputTitle_->setText(QString::fromUtf8(info.inputTitle.data(), static_cast<int>(info.inputTitle.size())));
  outputTitle_->setText(QString::fromUtf8(info.outputTitle.data(), static_cast<int>(info.outputTitle.size())));
  const std::string in = vm.inputText(), out = vm.outputText();
  // A field with the focus keeps what is being typed. An empty model text overrides that, since
  // the field is about to be disabled and must not keep an old number.
  if (!input_->hasFocus() || in.empty()) input_->setText(QString::fromStdString(in));
  if (!output_->hasFocus() || out.empty()) output_->setText(QString::fromStdString(out));
  input_->setEnabled(!in.empty());
  output_->setEnabled(!out.empty());
  delete_->setEnabled(vm.selected().has_value());
  const Kind kind = vm.target().kind;
  // A pixel target shows New Layer, Cancel and Apply; an adjustment target shows Reset alone; any
  // other kind shows Cancel and Apply.
  newLayer_->setVisible(kind == Kind::pixel);
  cancel_->setVisible(kind != Kind::adjustment);
  apply_->setVisible(kind != Kind::adjustment);
  resetLayer_->setVisible(kind == Kind::adjustment);
  // Neutral curves disable Apply even on a usable layer. The tooltip depends on `canApply()`
  // alone, so it gives the layer requirement only when that is what is missing.
  apply_->setEnabled(vm.canApply() && !vm.isIdentity());
  apply_->setToolTip(vm.canApply() ? "Apply the curves to the active layer (one History step)"
                                   : "HSL Curves needs an RGB document with an active pixel layer");
  body_->update();
}

}  // namespace brenlow
