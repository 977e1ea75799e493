/*
 * Lays out the Character palette as a fixed-width column of controls over one
 * WexoCharacterPaletteVM. An edit goes from a control straight to the view model. Changes come
 * back through the observers, which ask the follower for a sync, and syncNow() then writes the
 * view model's state into the controls. The column is built once in the constructor, except for
 * the variable-axis section, which is made again when the family or its axis tags change. Writes
 * that would relayout, repaint or disturb typing are made only when the shown value differs.
 */
#include "Brenlow/palettes/WexoCharacterPaletteView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <utility>

#include "Brenlow/palettes/WexoFontFamilyPicker.h"
#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/text/WexoFontRecents.h"
#include "Brenlow/models/text/font_list_entries.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoTextPaletteFollower.h"
#include "Brenlow/palettes/text_palette_environment.h"
#include "Brenlow/windowing/symbolic_icons.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// Stands for no limit in the number boxes: tracking and baseline shift pass it as both bounds.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Slack for comparing an axis value with its default: a difference of 0.0000005 still counts as
// the default, one of 0.001 does not.
constexpr double kAxisEpsilon = 1e-6;

// Where the icon theme has no icon for a symbol, the control shows this text.
struct SymbolGlyph {
  const char* symbol;
  const char* glyph;
};
constexpr SymbolGlyph kGlyphs[] = {
    {"bold", "B"},
    {"italic", "I"},
    {"underline", "U"},
    {"strikethrough", "S"},
    {"textformat.superscript", "X\u00b2"},
    {"textformat.subscript", "X\u2082"},
    {"characters.uppercase", "TT"},
    {"textformat.size", "T\u1d1b"},
    {"arrow.left.and.right.text.vertical", "\u2194"},
    {"arrow.left.and.right", "\u2194"},
    {"arrow.up.and.down", "\u2195"},
    {"chevron.down", "\u25be"},
    {"slider.horizontal.3", "\u2261"},
    {"arrow.counterclockwise", "\u21ba"},
};

// A symbol that is not in the table gives a question mark, so a control without an icon still
// shows something. The pointer is to a string literal and stays valid for the whole run.
const char* glyph_for(std::string_view symbol) {
  for (const SymbolGlyph& g : kGlyphs) {
    if (symbol == g.symbol) return g.glyph;
  }
  return "?";
}

// The icon is held to 14 by 14, which leaves a margin inside the 22 by 20 toggle buttons.
void show_symbol(QToolButton* button, std::string_view symbol) {
  const QIcon icon = system_symbol_icon(symbol);
  if (icon.isNull()) {
    button->setText(QString::fromUtf8(glyph_for(symbol)));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  } else {
    button->setIcon(icon);
    button->setIconSize(QSize(14, 14));
  }
}

// A symbol inked at every paint in the label's own colour: a picture taken
// once would keep the ink of the palette the label was made under.
class SymbolLabel : public QLabel {
 public:
  SymbolLabel(QIcon icon, QWidget* parent) : QLabel(parent), icon_(std::move(icon)) {}
  // The label holds neither text nor pixmap, so QLabel has nothing to measure. The icon's size is
  // given here instead, and as the minimum too, so a tight row does not squeeze it away.
  QSize sizeHint() const override { return QSize(14, 14); }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Takes the palette and role as they are at this paint, and has to stay in scope until the
    // icon has been drawn.
    const SymbolicInkScope ink(palette(), foregroundRole());
    QRect box(QPoint(0, 0), sizeHint());
    box.moveCenter(contentsRect().center());
    icon_.paint(&painter, box, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
  }

 private:
  QIcon icon_;
};

// Secondary labels and symbols are in the palette's hint colour, which reads
// on its backdrop and fades with the rest of the palette when it is disabled.
QLabel* symbol_label(std::string_view symbol, const char* tip, QWidget* parent) {
  const QIcon icon = system_symbol_icon(symbol);
  QLabel* label = icon.isNull() ? new QLabel(QString::fromUtf8(glyph_for(symbol)), parent) : new SymbolLabel(icon, parent);
  // Works for both kinds of label: the text label draws its glyph in this role, and SymbolLabel
  // passes the role on when it paints.
  label->setForegroundRole(QPalette::PlaceholderText);
  if (tip) label->setToolTip(QString::fromUtf8(tip));
  return label;
}

// Every label of the palette is in the palette's own font: one size, so the
// rows of the fixed-width column fit.
QLabel* secondary_label(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QFrame* vertical_divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFixedHeight(16);
  return line;
}

QFrame* horizontal_divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  return line;
}

// A row starts without an owner; the caller's addLayout() gives it one. Zero margins leave the
// outer spacing to the column.
QHBoxLayout* row_layout(int spacing) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  return row;
}

// The shared starting point of the number boxes. Callers change the returned config before they
// make the widget from it, as the size box does when it drops the fixed width of 50.
WexoNumberBox::Config box_config(WexoBinding<double> value, std::string unit, double lo, double hi) {
  WexoNumberBox::Config config;
  config.value = std::move(value);
  config.unit = std::move(unit);
  config.minValue = lo;
  config.maxValue = hi;
  config.boxWidth = 50;
  return config;
}

// The toggles' look: a tinted plate when on or mixed, and the tooltip. The
// symbol is in the button text colour, white on the tinted plate when on.
void show_toggle(QToolButton* button, const WexoCharacterToggleSpec& spec, WexoCharacterPaletteVM::ToggleState state) {
  // Mixed wins over on: a toggle with both flags set gets the grey plate, the bar and the normal
  // ink, while on alone gets the blue plate and the highlighted ink without a bar.
  const char* plate = state.mixed ? "rgba(128,128,128,0.22)" : state.on ? "rgba(48,120,255,0.25)" : "transparent";
  const char* ink = state.on && !state.mixed ? "color: palette(highlighted-text);" : "";
  const char* bar = state.mixed ? "border-bottom: 1.5px solid palette(button-text);" : "";
  // A style sheet set again, even the same, repolishes and repaints the
  // button: each show of the palette syncs, most often with nothing new.
  const QString style =
      QString("QToolButton { background: %1; %2 border-radius: 4px; border: none; %3 }").arg(plate, ink, bar);
  if (button->styleSheet() != style) button->setStyleSheet(style);
  const QString tip = QString::fromUtf8(spec.title) + (state.mixed ? QString::fromUtf8(" \u2014 mixed") : QString());
  if (button->toolTip() != tip) button->setToolTip(tip);
  // The flags are kept on the button as they came, so on can read true here while the look shows
  // mixed.
  button->setProperty("wexoOn", state.on);
  button->setProperty("wexoMixed", state.mixed);
}

}  // namespace

// One line of the variable-axis section. The widgets belong to axes_section_ and are only pointed
// to here, so the rows have to be dropped whenever that section is deleted.
struct WexoCharacterPaletteView::AxisRow {
  std::string tag;
  // The axis's default as it was when the row was built. sync_axes() compares the current value
  // with it to decide whether the row's reset button is enabled.
  double fallback = 0;
  WexoSliderWidget* slider = nullptr;
  QLabel* value = nullptr;
  QToolButton* reset = nullptr;
};

// The order matters. The view model comes first because build() binds the controls to it, and the
// controls come before the follower, whose callback writes into them. The observers are added
// last, since they use follower_ as soon as a change is announced.
WexoCharacterPaletteView::WexoCharacterPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), vm_(std::make_unique<WexoCharacterPaletteVM>(textPaletteEnvironment(manager))) {
  setObjectName("WexoCharacterPalette");
  build();
  follower_ = std::make_unique<WexoTextPaletteFollower>(
      manager, [this] { return vm_->panel(); }, [this] { vm_->refresh(); }, [this] { syncNow(); });
  vm_observer_ = vm_->add_observer([this] { follower_->syncSoon(); });
  recents_observer_ = WexoFontRecents::shared().add_observer([this] { follower_->syncSoon(); });
}

// Both observers capture this. The recent fonts are shared and not owned by the palette, so
// without the removal a later change there would call into a destroyed object.
WexoCharacterPaletteView::~WexoCharacterPaletteView() {
  vm_->remove_observer(vm_observer_);
  WexoFontRecents::shared().remove_observer(recents_observer_);
}

// The enum value is the index. build() files the buttons under the same cast, so this holds for
// the toggles that WexoCharacterPaletteVM::toggles() lists.
QToolButton* WexoCharacterPaletteView::toggleButton(WexoCharacterToggle toggle) const {
  return toggles_[static_cast<std::size_t>(toggle)];
}

// Runs once, from the constructor. It sets up widgets, menus and connections but leaves most
// values unset, because syncNow() fills them in.
void WexoCharacterPaletteView::build() {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(12, 10, 12, 10);
  column_->setSpacing(7);
  // The widths below are fitted to this one: 300 less two margins of 12 leaves 276, which is
  // exactly the family picker's 158, the spacing of 6 and the style box's 112. Widening one of
  // them means narrowing another.
  setFixedWidth(300);
  // The bindings below capture this reference and not vm_, so the view model must not be replaced
  // once the column is built.
  WexoCharacterPaletteVM& vm = *vm_;

  // 1. Family and style.
  auto* family_row = row_layout(6);
  WexoFontFamilyPicker::Config picker;
  picker.families = vm.familyList();
  // The binding only stores the picked name; applying it is left to onCommit. This first config
  // has no preview text and no engine, which syncNow() supplies along with the same two callbacks.
  picker.selection = {[&vm] { return vm.selectedFamily; }, [&vm](std::string family) { vm.selectedFamily = family; }};
  picker.onCommit = [&vm](const std::string& family, bool mustApply) { vm.commitFamily(family, mustApply); };
  family_ = new WexoFontFamilyPicker(picker, this);
  family_->setFixedWidth(158);
  family_row->addWidget(family_);
  style_ = new QComboBox(this);
  style_->setFixedWidth(112);
  // activated is sent for the user's choice and not when the index is set from code, so a sync
  // does not come back as an edit. The item data is the style's psName.
  QObject::connect(style_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    vm_->selectStyle(style_->itemData(index).toString().toStdString());
  });
  family_row->addWidget(style_);
  family_row->addStretch();
  column_->addLayout(family_row);

  // 2. Size and leading.
  auto* size_row = row_layout(8);
  auto* size_group = row_layout(3);
  size_group->addWidget(symbol_label("textformat.size", nullptr, this));
  WexoNumberBox::Config size = box_config({[&vm] { return double(vm.fontSize); },
                                           [&vm](double v) { vm.setFontSizeValue(v); }},
                                          "", 6, 288);
  // Unlike the other boxes this one has no fixed width and shows a stepper. A step goes to the
  // view model, which works out the resulting size.
  size.boxWidth.reset();
  size.mixedText = "";
  size.showsStepper = true;
  size.onRelativeStep = [&vm](double step) { return vm.stepSize(step); };
  size.onCommit = [&vm](double v) { vm.commitSize(v); };
  size_ = new WexoNumberBoxWidget(size, this);
  size_group->addWidget(size_);
  size_group->addWidget(secondary_label("pt", this));
  auto* presets = new QToolButton(this);
  presets->setAutoRaise(true);
  presets->setPopupMode(QToolButton::InstantPopup);
  presets->setToolTip("Pick a preset size");
  presets->setFixedWidth(16);
  auto* preset_menu = new QMenu(presets);
  for (int n : WexoCharacterPaletteVM::presetSizes()) {
    preset_menu->addAction(QString::number(n) + " pt", this, [this, n] { vm_->choosePresetSize(n); });
  }
  presets->setMenu(preset_menu);
  size_group->addWidget(presets);
  size_row->addLayout(size_group);
  size_row->addWidget(vertical_divider(this));
  auto* leading_group = row_layout(3);
  leading_group->addWidget(symbol_label("arrow.up.and.down", "Leading", this));
  leading_ = new QLineEdit(this);
  leading_->setFixedWidth(54);
  leading_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The system's fixed-pitch font may come in another size, so it is given the palette's own point
  // size to match the labels beside it.
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSizeF(font().pointSizeF());
  leading_->setFont(mono);
  // Focus changes and the Escape, Up and Down keys are handled in eventFilter(), before the line
  // edit sees them.
  leading_->installEventFilter(this);
  // textEdited, unlike textChanged, is not sent by setText(), so text written by a sync is not
  // mistaken for typing.
  QObject::connect(leading_, &QLineEdit::textEdited, this,
                   [this](const QString& text) { vm_->setLeadingText(text.toStdString()); });
  QObject::connect(leading_, &QLineEdit::returnPressed, this, [this] { vm_->submitLeading(); });
  leading_group->addWidget(leading_);
  auto* leading_menu_button = new QToolButton(this);
  leading_menu_button->setAutoRaise(true);
  leading_menu_button->setPopupMode(QToolButton::InstantPopup);
  leading_menu_button->setStyleSheet("QToolButton::menu-indicator { image: none; }");
  show_symbol(leading_menu_button, "chevron.down");
  leading_menu_button->setFixedWidth(22);
  auto* leading_menu = new QMenu(leading_menu_button);
  // Filled at every opening, because these presets are asked of the view model and can differ from
  // one opening to the next. clear() deletes the old actions, and their connections go with them.
  QObject::connect(leading_menu, &QMenu::aboutToShow, this, [this, leading_menu] {
    leading_menu->clear();
    leading_menu->addAction("Auto", this, [this] { vm_->setLeadingAuto(); });
    leading_menu->addSeparator();
    for (double value : vm_->leadingPresets()) {
      // The label is rounded but the action is not: a preset of 14.44 reads 14.4 pt and still sets
      // 14.44.
      leading_menu->addAction(QString::fromStdString(platform::format_fixed(value, 1) + " pt"), this,
                              [this, value] { vm_->setLeading(value); });
    }
  });
  leading_menu_button->setMenu(leading_menu);
  leading_group->addWidget(leading_menu_button);
  leading_group->addWidget(secondary_label("pt", this));
  size_row->addLayout(leading_group);
  size_row->addStretch();
  column_->addLayout(size_row);

  // 3. Tracking and kerning.
  auto* tracking_row = row_layout(8);
  auto* tracking_group = row_layout(3);
  tracking_group->addWidget(symbol_label("arrow.left.and.right.text.vertical", "Tracking", this));
  WexoNumberBox::Config tracking = box_config({[&vm] { return double(vm.attrs.tracking); },
                                               [&vm](double v) { vm.setTrackingValue(v); }},
                                              "", -kInfinity, kInfinity);
  tracking.mixedText = "";
  tracking.onCommit = [&vm](double v) { vm.commitTracking(v); };
  tracking_ = new WexoNumberBoxWidget(tracking, this);
  tracking_group->addWidget(tracking_);
  auto* tracking_menu_button = new QToolButton(this);
  tracking_menu_button->setAutoRaise(true);
  tracking_menu_button->setPopupMode(QToolButton::InstantPopup);
  tracking_menu_button->setStyleSheet("QToolButton::menu-indicator { image: none; }");
  show_symbol(tracking_menu_button, "chevron.down");
  tracking_menu_button->setFixedWidth(22);
  auto* tracking_menu = new QMenu(tracking_menu_button);
  for (int n : WexoCharacterPaletteVM::trackingPresets()) {
    tracking_menu->addAction(QString::number(n), this, [this, n] { vm_->chooseTracking(n); });
  }
  tracking_menu_button->setMenu(tracking_menu);
  tracking_group->addWidget(tracking_menu_button);
  tracking_row->addLayout(tracking_group);
  tracking_row->addWidget(vertical_divider(this));
  auto* kerning_group = row_layout(3);
  kerning_group->addWidget(secondary_label("Kerning", this));
  kerning_ = new QComboBox(this);
  // The item data is the value handed to setKerning(). syncNow() picks the entry by position, so
  // Auto has to stay first and 0 second.
  kerning_->addItem("Auto", true);
  kerning_->addItem("0", false);
  kerning_->setFixedWidth(78);
  QObject::connect(kerning_, QOverload<int>::of(&QComboBox::activated), this,
                   [this](int index) { vm_->setKerning(kerning_->itemData(index).toBool()); });
  kerning_group->addWidget(kerning_);
  tracking_row->addLayout(kerning_group);
  tracking_row->addStretch();
  column_->addLayout(tracking_row);

  // 4. Scales.
  auto* scale_row = row_layout(8);
  // Horizontal comes first, so the divider added in that pass falls between the two boxes. The
  // flag and the key are captured by value because both end with the pass.
  for (bool vertical : {false, true}) {
    const std::string key = vertical ? "vscale" : "hscale";
    auto* group = row_layout(3);
    group->addWidget(symbol_label(vertical ? "arrow.up.and.down" : "arrow.left.and.right",
                                  vertical ? "Vertical scale" : "Horizontal scale", this));
    WexoNumberBox::Config scale = box_config(
        {[&vm, vertical] { return double(vertical ? vm.attrs.vscale : vm.attrs.hscale); },
         [&vm, key](double v) { vm.setScaleValue(key, v); }},
        "%", 1, 10000);
    scale.onCommit = [&vm, key](double v) { vm.commitScale(key, v); };
    auto* box = new WexoNumberBoxWidget(scale, this);
    (vertical ? vscale_ : hscale_) = box;
    group->addWidget(box);
    scale_row->addLayout(group);
    if (!vertical) scale_row->addWidget(vertical_divider(this));
  }
  scale_row->addStretch();
  column_->addLayout(scale_row);

  // 5. Baseline shift.
  auto* baseline_row = row_layout(3);
  baseline_row->addWidget(symbol_label("textformat.subscript", "Baseline shift", this));
  WexoNumberBox::Config baseline = box_config({[&vm] { return vm.attrs.baseline; },
                                               [&vm](double v) { vm.setBaselineValue(v); }},
                                              "pt", -kInfinity, kInfinity);
  baseline.mixedText = "";
  baseline.onCommit = [&vm](double v) { vm.commitBaseline(v); };
  baseline_ = new WexoNumberBoxWidget(baseline, this);
  baseline_row->addWidget(baseline_);
  baseline_row->addWidget(secondary_label("Baseline shift", this));
  baseline_row->addStretch();
  column_->addLayout(baseline_row);

  // 6. Style toggles.
  auto* toggle_row = row_layout(6);
  for (const WexoCharacterToggleSpec& spec : WexoCharacterPaletteVM::toggles()) {
    // A divider goes in front of these three, so the grouping depends on the order of toggles():
    // each has to come ahead of the other members of its group.
    if (spec.toggle == WexoCharacterToggle::underline || spec.toggle == WexoCharacterToggle::superscript ||
        spec.toggle == WexoCharacterToggle::allCaps) {
      toggle_row->addWidget(vertical_divider(this));
    }
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFixedSize(22, 20);
    show_symbol(button, spec.symbol);
    const WexoCharacterToggle toggle = spec.toggle;
    // The button is not checkable and keeps no state of its own. A click only tells the view
    // model, and the look follows when show_toggle() runs at the next sync.
    QObject::connect(button, &QToolButton::clicked, this, [this, toggle] { vm_->clickToggle(toggle); });
    toggles_[static_cast<std::size_t>(spec.toggle)] = button;
    toggle_row->addWidget(button);
  }
  toggle_row->addStretch();
  column_->addLayout(toggle_row);

  // 7. Middle Eastern options and ligatures.
  column_->addWidget(horizontal_divider(this));
  QLabel* heading = secondary_label("Middle Eastern", this);
  QFont semibold = heading->font();
  semibold.setWeight(QFont::DemiBold);
  heading->setFont(semibold);
  column_->addWidget(heading);
  auto* eastern_row = row_layout(8);
  auto* digits_group = row_layout(3);
  digits_group->addWidget(secondary_label("Digits", this));
  digits_ = new QComboBox(this);
  // The second strings are both what setDigits() receives and what syncNow() searches for, so they
  // must match the view model's values. The visible text can change freely.
  digits_->addItem(QString::fromUtf8("Default 0123"), "default");
  digits_->addItem(QString::fromUtf8("Hindi \u0660\u0661\u0662\u0663"), "hindi");
  digits_->addItem(QString::fromUtf8("Farsi \u06f0\u06f1\u06f2\u06f3"), "farsi");
  digits_->setFixedWidth(112);
  digits_->setToolTip(
      "Draw the digits of this text as Arabic-Indic (Hindi) or Extended Arabic-Indic (Farsi) glyphs. The characters "
      "in the document are not changed.");
  QObject::connect(digits_, QOverload<int>::of(&QComboBox::activated), this,
                   [this](int index) { vm_->setDigits(digits_->itemData(index).toString().toStdString()); });
  digits_group->addWidget(digits_);
  eastern_row->addLayout(digits_group);
  eastern_row->addWidget(vertical_divider(this));
  auto* direction_group = row_layout(0);
  for (bool rtl : {false, true}) {
    auto* segment = new QToolButton(this);
    segment->setText(rtl ? "RTL" : "LTR");
    segment->setCheckable(true);
    segment->setFixedWidth(44);
    segment->setToolTip(
        "Paragraph direction. Right-to-left shapes the text with an RTL base direction and sets it from the right.");
    QObject::connect(segment, &QToolButton::clicked, this, [this, rtl] { vm_->setDirectionRTL(rtl); });
    (rtl ? rtl_ : ltr_) = segment;
    direction_group->addWidget(segment);
  }
  eastern_row->addLayout(direction_group);
  eastern_row->addStretch();
  column_->addLayout(eastern_row);
  auto* ligature_row = row_layout(12);
  liga_ = new QCheckBox("Standard Ligatures", this);
  liga_->setToolTip(QString::fromUtf8("The OpenType `liga` feature (fi, fl, \u2026)."));
  dlig_ = new QCheckBox("Discretionary", this);
  dlig_->setToolTip(QString::fromUtf8(
      "The OpenType `dlig` feature \u2014 the decorative ligatures a face offers but does not apply by default."));
  for (QCheckBox* box : {liga_, dlig_}) ligature_row->addWidget(box);
  // setLigatures() takes both flags at once, so each box sends its own new state together with the
  // other flag as the view model has it.
  QObject::connect(liga_, &QCheckBox::clicked, this, [this](bool on) { vm_->setLigatures(on, vm_->attrs.dlig); });
  QObject::connect(dlig_, &QCheckBox::clicked, this, [this](bool on) { vm_->setLigatures(vm_->attrs.liga, on); });
  ligature_row->addStretch();
  column_->addLayout(ligature_row);
  // Has to remain the last item of the column, because rebuild_axes() inserts its section at
  // count() - 1.
  column_->addStretch();
}

// Throws the section away and makes it again from the view model's current axes. Deleting it also
// deletes the widgets inside, so every pointer into it is cleared before anything else happens. A
// family without axes ends with a null section, which sync_axes() takes as nothing to update.
void WexoCharacterPaletteView::rebuild_axes() {
  delete axes_section_;
  axes_section_ = nullptr;
  axis_rows_.clear();
  axes_mixed_ = nullptr;
  axes_reset_ = nullptr;
  // Noted before the early return, so that a family without axes is remembered as well. Otherwise
  // sync_axes() would see a changed family and come back here at every sync.
  axes_family_ = vm_->selectedFamily;
  const std::vector<WexoCharacterPaletteVM::AxisEntry> entries = vm_->axisEntries();
  if (entries.empty()) return;
  axes_section_ = new QWidget(this);
  auto* section = new QVBoxLayout(axes_section_);
  section->setContentsMargins(0, 0, 0, 0);
  section->setSpacing(7);
  section->addWidget(horizontal_divider(axes_section_));
  auto* header = row_layout(4);
  header->addWidget(symbol_label("slider.horizontal.3", nullptr, axes_section_));
  header->addWidget(secondary_label("Variable", axes_section_));
  axes_mixed_ = secondary_label("\u2014 mixed", axes_section_);
  header->addWidget(axes_mixed_);
  header->addStretch();
  axes_reset_ = new QToolButton(axes_section_);
  axes_reset_->setText("Reset");
  axes_reset_->setAutoRaise(true);
  axes_reset_->setToolTip("Reset every axis to the font's own default");
  QObject::connect(axes_reset_, &QToolButton::clicked, this, [this] { vm_->resetAllAxes(); });
  header->addWidget(axes_reset_);
  section->addLayout(header);
  WexoCharacterPaletteVM& vm = *vm_;
  for (const WexoCharacterPaletteVM::AxisEntry& entry : entries) {
    auto row = std::make_unique<AxisRow>();
    row->tag = entry.tag;
    row->fallback = entry.axis.value;
    const double lo = entry.axis.range.empty() ? 0 : entry.axis.range.front();
    double hi = entry.axis.range.size() > 1 ? entry.axis.range[1] : lo;
    // Keeps the upper end above the lower one. An empty range becomes 0 to 0.001, a single value
    // of 5 becomes 5 to 5.001, and 100 to 900 stays as it is. Written with a negation, the test
    // also catches an upper bound that is not a number.
    if (!(hi > lo + 0.001)) hi = lo + 0.001;
    auto* line = row_layout(6);
    QLabel* name = secondary_label(entry.axis.name.c_str(), axes_section_);
    name->setFixedWidth(74);
    name->setToolTip(QString::fromStdString(entry.axis.name + " \u2014 " + entry.tag + " " +
                                            SVGFontCollection::formatAxisValue(lo) + "\u2026" +
                                            SVGFontCollection::formatAxisValue(hi)));
    line->addWidget(name);
    WexoSlider::Config slider;
    // The callbacks outlive the local list of entries, so they get copies of the tag and the
    // default.
    const std::string tag = entry.tag;
    const double fallback = entry.axis.value;
    slider.value = {[&vm, tag, fallback] { return vm.currentAxisValue(tag, fallback); },
                    [&vm, tag](double v) { vm.setAxisValue(tag, v); }};
    slider.lower = lo;
    slider.upper = hi;
    slider.step = entry.axis.step.value_or(1);
    slider.updatesBindingDuringDrag = true;
    slider.appkitDrag = true;
    slider.onEditingChanged = [&vm](bool editing) { vm.axisEditingChanged(editing); };
    row->slider = new WexoSliderWidget(slider, axes_section_);
    // Dragging an axis leaves the keyboard focus where it was.
    row->slider->setFocusPolicy(Qt::NoFocus);
    line->addWidget(row->slider, 1);
    row->value = new QLabel(axes_section_);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF());
    row->value->setFont(mono);
    row->value->setFixedWidth(40);
    row->value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(row->value);
    row->reset = new QToolButton(axes_section_);
    row->reset->setAutoRaise(true);
    show_symbol(row->reset, "arrow.counterclockwise");
    row->reset->setToolTip(QString::fromStdString("Reset " + entry.axis.name + " to " +
                                                  SVGFontCollection::formatAxisValue(entry.axis.value)));
    QObject::connect(row->reset, &QToolButton::clicked, this, [this, entry] { vm_->resetAxis(entry); });
    line->addWidget(row->reset);
    section->addLayout(line);
    axis_rows_.push_back(std::move(row));
  }
  // Above the closing stretch of the column.
  column_->insertWidget(column_->count() - 1, axes_section_);
}

// Updates the rows in place as long as the family and the tags, in their order, are unchanged.
// This matters during a drag: a rebuild at each new value would delete the slider under the
// pointer.
void WexoCharacterPaletteView::sync_axes() {
  std::vector<std::string> tags;
  for (const auto& entry : vm_->axisEntries()) tags.push_back(entry.tag);
  std::vector<std::string> shown;
  for (const auto& row : axis_rows_) shown.push_back(row->tag);
  // Another family with the same tags may have other ranges and defaults.
  if (tags != shown || vm_->selectedFamily != axes_family_ || (tags.empty() && axes_section_)) rebuild_axes();
  if (!axes_section_) return;
  axes_mixed_->setVisible(vm_->attrs.variationsMixed);
  axes_reset_->setEnabled(vm_->canResetAllAxes());
  for (const auto& row : axis_rows_) {
    const double value = vm_->currentAxisValue(row->tag, row->fallback);
    // With a default of 400, a value of 400 is shown in the hint colour with its reset greyed,
    // while 401 is shown in the normal text colour with reset enabled.
    const bool at_default = std::abs(value - row->fallback) < kAxisEpsilon;
    row->value->setText(QString::fromStdString(SVGFontCollection::formatAxisValue(value)));
    row->value->setForegroundRole(at_default ? QPalette::PlaceholderText : QPalette::WindowText);
    row->reset->setEnabled(!at_default);
    // The slider was given a binding to the view model and not a value, so it is only asked to
    // paint again.
    row->slider->update();
  }
}

// May run any number of times, since its writes do not come back as edits: the combo boxes have
// their signals blocked, and the buttons and check boxes are connected to clicked, which
// setChecked() does not send.
void WexoCharacterPaletteView::syncNow() {
  follower_->syncDone();
  WexoCharacterPaletteVM& vm = *vm_;
  const bool active = vm.isActive();
  // Disabled, every control fades once, to the palette's disabled colours.
  setEnabled(active);

  std::shared_ptr<SVGInfoPanelVM> panel = vm.panel();
  const std::vector<std::string> families = vm.familyList();
  const std::string preview = vm.previewText();
  WexoFontFamilyPicker::Config picker;
  picker.families = families;
  picker.selection = {[&vm] { return vm.selectedFamily; }, [&vm](std::string family) { vm.selectedFamily = family; }};
  if (panel) {
    if (std::shared_ptr<SVGInfoPanelVMProtocol> delegate = panel->svg_info_delegatex.lock()) {
      // The cast gives null when the delegate is of another type, and the picker is then
      // configured without an engine.
      picker.bridge = std::dynamic_pointer_cast<WexoSkiaEngine>(delegate);
    }
  }
  picker.previewText = preview;
  picker.onCommit = [&vm](const std::string& family, bool mustApply) { vm.commitFamily(family, mustApply); };
  // The button is made again on every reconfiguration: only when it shows something new.
  const bool bridge_changed = picker.bridge.lock() != shown_bridge_.lock();
  if (families != shown_families_ || preview != shown_preview_ || vm.selectedFamily != shown_family_ ||
      bridge_changed) {
    // Each value shown is recorded together with the reconfiguration. Anything new that syncNow()
    // puts into the picker also needs a place in the test above, or a change to it alone would not
    // reach the button.
    shown_bridge_ = picker.bridge;
    family_->reconfigure(picker);
    shown_families_ = families;
    shown_preview_ = preview;
    shown_family_ = vm.selectedFamily;
  }

  {
    QSignalBlocker block(style_);
    // Refilling the list relays the palette out: only when its members changed.
    std::vector<std::pair<std::string, std::string>> styles;
    // Mixed styles put a blank entry ahead of the real ones: a family with Regular and Bold then
    // lists three entries.
    if (vm.styleMixed) styles.emplace_back();
    for (const WexoFontStyleCatalog::Member& m : vm.styleMembers) styles.emplace_back(m.style, m.psName);
    if (styles != shown_styles_ || style_->count() != static_cast<int>(styles.size())) {
      style_->clear();
      for (const auto& [style, ps] : styles) style_->addItem(QString::fromStdString(style), QString::fromStdString(ps));
      shown_styles_ = std::move(styles);
    }
    // findData() returns -1 for an id that is not in the list, and that index leaves the box with
    // nothing selected. The digits box below behaves the same way.
    style_->setCurrentIndex(style_->findData(QString::fromStdString(vm.selectedStyleID)));
  }

  // Starts from the box's present config and changes the mixed flag alone, so the limits and
  // callbacks from build() survive. The value is not passed, because the box has a binding for it.
  // The two scales are given false at every sync.
  const auto reconfigure_box = [](WexoNumberBoxWidget* box, bool mixed) {
    WexoNumberBox::Config config = box->model().config();
    config.isMixed = mixed;
    box->model().reconfigure(config);
  };
  reconfigure_box(size_, vm.attrs.sizeMixed);
  reconfigure_box(tracking_, vm.attrs.trackingMixed);
  reconfigure_box(hscale_, false);
  reconfigure_box(vscale_, false);
  reconfigure_box(baseline_, vm.attrs.baselineMixed);

  // setText() moves the cursor to the end and clears the undo history, so the field is left alone
  // while it already shows the view model's text, as it does during plain typing.
  if (leading_->text().toStdString() != vm.leadingText) leading_->setText(QString::fromStdString(vm.leadingText));
  if (const QString tip = QString::fromStdString(vm.leadingTip()); leading_->toolTip() != tip) leading_->setToolTip(tip);
  {
    QSignalBlocker block(kerning_);
    kerning_->setCurrentIndex(vm.attrs.kerningAuto ? 0 : 1);
  }
  for (const WexoCharacterToggleSpec& spec : WexoCharacterPaletteVM::toggles()) {
    show_toggle(toggleButton(spec.toggle), spec, vm.toggleState(spec.toggle));
  }
  {
    QSignalBlocker block(digits_);
    digits_->setCurrentIndex(digits_->findData(QString::fromStdString(vm.attrs.digits)));
  }
  // The two segments are in no button group. This pair of calls is what keeps exactly one of them
  // checked after a sync.
  ltr_->setChecked(!vm.directionIsRTL());
  rtl_->setChecked(vm.directionIsRTL());
  liga_->setChecked(vm.attrs.liga);
  dlig_->setChecked(vm.attrs.dlig);
  sync_axes();
}

// syncNow() comes last so that it shows whatever the two calls before it have changed. It is
// called directly, so the controls are up to date before the palette is first painted.
void WexoCharacterPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  follower_->observePanel();
  vm_->onAppear();
  syncNow();
}

// Watches the leading field alone. Focus events are reported and then passed on, so the line edit
// still handles its cursor and selection. Returning true for a key keeps the line edit from acting
// on it as well.
bool WexoCharacterPaletteView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != leading_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn:
      vm_->leadingFocusChanged(true);
      break;
    case QEvent::FocusOut:
      vm_->leadingFocusChanged(false);
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // The revert has to come before clearFocus(), which sends a FocusOut back through this
      // filter: by then the view model and the field both hold the restored text.
      if (key->key() == Qt::Key_Escape) {
        vm_->revertLeading();
        leading_->setText(QString::fromStdString(vm_->leadingText));
        leading_->clearFocus();
        return true;
      }
      // Up steps by +1 and Down by -1, with Shift and Alt handed over as plain flags for the view
      // model to interpret. The field is written at once, without waiting for the next sync.
      if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        vm_->stepLeading(key->key() == Qt::Key_Up ? +1 : -1, key->modifiers().testFlag(Qt::ShiftModifier),
                         key->modifiers().testFlag(Qt::AltModifier));
        leading_->setText(QString::fromStdString(vm_->leadingText));
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace brenlow
