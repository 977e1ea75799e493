/*
 * Lays out the two-line strip of text controls and keeps it in step with a character model and a
 * paragraph model that the row owns. User input goes from a widget's callback straight to a model,
 * or for bold and italic to the panel's delegate; the widgets are set from the models in sync().
 * Both models' observers ask the follower for a sync, and the follower is also given the callbacks
 * that find the panel and refresh the models. The models must exist before build(), because the
 * callbacks made there hold references into them, and the follower must exist before the observers
 * are added.
 */
#include "Brenlow/palettes/WexoControlTextRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/control_size.h"
#include "Brenlow/models/text/WexoCharacterPaletteVM.h"
#include "Brenlow/models/text/WexoParagraphPaletteVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoFontFamilyPicker.h"
#include "Brenlow/palettes/WexoTextPaletteFollower.h"
#include "Brenlow/palettes/options-bar/WexoOptionsRowView.h"
#include "Brenlow/palettes/text_palette_environment.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/numbers.h"

namespace brenlow {
namespace {

QFrame* text_row_divider(QWidget* parent) { return optionsRowDivider(parent, 40); }

// The glyph is the fallback for a symbol that gives no icon, so a button is never blank. A
// checkable button flips its own check on a click; the state that counts is the one sync() sets
// later from the models. With no focus policy, a click leaves keyboard focus where it was.
QToolButton* text_row_button(const char* symbol, const char* glyph, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setCheckable(true);
  const QIcon icon = system_symbol_icon(symbol);
  if (icon.isNull()) {
    button->setText(QString::fromUtf8(glyph));
  } else {
    button->setIcon(icon);
  }
  button->setFixedSize(22, 20);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// A line's leading symbol, with the line's help.
QLabel* text_row_symbol(const char* symbol, const char* help, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFixedWidth(14);
  label->setAlignment(Qt::AlignCenter);
  // There is no text fallback here, unlike the buttons: a missing symbol leaves an empty label.
  // Its fixed width still keeps the field after it in place.
  label->setPixmap(system_symbol_icon(symbol).pixmap(11, 11));
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setToolTip(QString::fromUtf8(help));
  return label;
}

// The font size of mini controls.
constexpr double kMiniFontSize = 9;

}  // namespace

// The order matters. The models come first since build() reads them at once, for the family list
// and the styles among others. The follower comes next, and its sync callback touches widgets that
// build() has made. The observers come after it because they dereference follower_.
WexoControlTextRow::WexoControlTextRow(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent),
      character_(std::make_unique<WexoCharacterPaletteVM>(textPaletteEnvironment(manager))),
      paragraph_(std::make_unique<WexoParagraphPaletteVM>(textPaletteEnvironment(manager))) {
  setObjectName("wexo.control.text");
  build();
  follower_ = std::make_unique<WexoTextPaletteFollower>(
      manager, [this] { return character_->panel(); },
      [this] {
        character_->refresh();
        paragraph_->refresh();
      },
      [this] { sync(); });
  character_observer_ = character_->add_observer([this] { follower_->syncSoon(); });
  paragraph_observer_ = paragraph_->add_observer([this] { follower_->syncSoon(); });
  // Made while a window is already active, no change of it would bind us.
  follower_->bindDocument();
}

// The observers capture this and use follower_, so they are taken off while the models and the
// follower are both still alive.
WexoControlTextRow::~WexoControlTextRow() {
  character_->remove_observer(character_observer_);
  paragraph_->remove_observer(paragraph_observer_);
}

void WexoControlTextRow::rebind() { follower_->bindDocument(); }

void WexoControlTextRow::build() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->setAlignment(Qt::AlignTop);
  utilities::CRPrefUIObj& pref = utilities::CRPrefUIObj::shared();
  // The field callbacks below capture these references, not the owning pointers. Replacing
  // character_ or paragraph_ after build() would leave the callbacks pointing at destroyed models.
  WexoCharacterPaletteVM& c = *character_;
  WexoParagraphPaletteVM& p = *paragraph_;
  const auto column = [] {
    auto* stack = new QVBoxLayout();
    stack->setSpacing(4);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return stack;
  };
  const auto line = [] {
    auto* items = new QHBoxLayout();
    items->setSpacing(3);
    return items;
  };

  // Family over style.
  auto* family_column = column();
  // At this point the model may have no panel yet. The picker then starts without a bridge, and a
  // later sync() gives it one.
  family_ = new WexoFontFamilyPicker(family_config(), this);
  family_->setObjectName("wexo.control.text.family");
  family_column->addWidget(new WexoTextPopUpChrome(family_, 120, 16, 20, this));
  style_ = new WexoFontStylePopUp(style_config(), this);
  style_->setObjectName("wexo.control.text.style");
  family_column->addWidget(new WexoTextPopUpChrome(style_, 120, 16, 20, this));
  row->addLayout(family_column);

  // The numeric fields; each a box whose commit is the models' own.
  const auto box = [&](const char* id, const char* unit, double min, double max, int width,
                       std::function<double()> get, std::function<void(double)> set,
                       std::function<void(double)> commit) {
    // The set callback writes a value into the model while commit carries the edit out; the
    // callers below pass both. The range is the box's own, so a limit the model needs as well has
    // to be kept in the commit.
    WexoNumberBox::Config config;
    config.value = {std::move(get), std::move(set)};
    config.unit = unit;
    config.minValue = min;
    config.maxValue = max;
    config.mixedText = "";
    config.boxWidth = width;
    config.onCommit = std::move(commit);
    auto* widget = new WexoNumberBoxWidget(std::move(config), pref, this);
    widget->setObjectName(id);
    // sync() refreshes the boxes through this list, so a field made here needs no further wiring
    // to follow the models.
    boxes_.push_back(widget);
    return widget;
  };
  // Makes a narrow button that opens its menu on a plain press. The menu comes back through the
  // reference, empty, for the caller to fill; the button owns it.
  const auto presets_button = [&](const char* id, const char* tip, QMenu*& menu) {
    auto* button = new QToolButton(this);
    button->setObjectName(id);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setFixedWidth(16);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    menu = new QMenu(button);
    button->setMenu(menu);
    return button;
  };
  const double limit = WexoCharacterPaletteVM::kPointsLimit;

  // Size with its presets over the baseline shift.
  auto* size_column = column();
  auto* size_line = line();
  size_line->addWidget(text_row_symbol("textformat.size", "Font size", this));
  size_ = box("wexo.control.text.size", "pt", 6, 288, 60, [&c] { return double(c.fontSize); },
              [&c](double v) { c.setFontSizeValue(v); }, [&c](double v) { c.commitSize(v); });
  {
    // Size is the one box here with a stepper, so it is added to a copy of the finished
    // configuration rather than passed through box(). Steps go to the model as relative amounts,
    // not as a new size worked out from the box.
    WexoNumberBox::Config config = size_->model().config();
    config.showsStepper = true;
    config.onRelativeStep = [&c](double step) { return c.stepSize(step); };
    size_->model().reconfigure(std::move(config));
  }
  size_line->addWidget(size_);
  QMenu* size_menu = nullptr;
  size_line->addWidget(presets_button("wexo.control.text.sizePresets", "Pick a preset size", size_menu));
  for (int n : WexoCharacterPaletteVM::presetSizes())
    size_menu->addAction(QString::number(n) + " pt", this, [this, n] { character_->choosePresetSize(n); });
  size_column->addLayout(size_line);
  auto* baseline_line = line();
  auto* aa = new QLabel("Aa", this);
  QFont semibold = aa->font();
  semibold.setWeight(QFont::DemiBold);
  aa->setFont(semibold);
  set_design_font_size(aa, 10);
  // This is the width text_row_symbol gives its labels, so the baseline box lines up under the
  // size box.
  aa->setFixedWidth(14);
  aa->setForegroundRole(QPalette::PlaceholderText);
  aa->setToolTip("Baseline shift");
  aa->setAccessibleName("Baseline shift");
  baseline_line->addWidget(aa);
  baseline_ = box("wexo.control.text.baseline", "pt", -limit, limit, 60, [&c] { return c.attrs.baseline; },
                  [&c](double v) { c.setBaselineValue(v); }, [&c](double v) { c.commitBaseline(v); });
  baseline_->setToolTip("Baseline shift");
  baseline_->setAccessibleName("Baseline shift");
  baseline_line->addWidget(baseline_);
  size_column->addLayout(baseline_line);
  row->addLayout(size_column);
  row->addWidget(text_row_divider(this));

  // Two lines of four toggles; the names carry the toggle's index.
  using T = WexoCharacterToggle;
  // This table sets only the places on screen. Everything else about a toggle goes by its enum
  // value, which is also its index in toggles() and toggles_.
  const T lines[2][4] = {{T::bold, T::allCaps, T::superscript, T::underline},
                         {T::italic, T::smallCaps, T::subscript, T::strike}};
  // The slots are filled by enum value, out of order, so the vector gets its full size first.
  // sync() dereferences each slot, so a toggle added to toggles() must also be given a place in
  // the table above.
  toggles_.assign(WexoCharacterPaletteVM::toggles().size(), nullptr);
  auto* toggle_column = column();
  for (const auto& toggles_line : lines) {
    auto* items = line();
    for (T toggle : toggles_line) {
      // Ordered by enum value, not by place on the strip. An index past the eight entries shows a
      // question mark if its symbol has no icon.
      static const char* const glyphs[] = {"B", "I", "U", "S", "x\u00b2", "x\u2082", "TT", "Tt"};
      const auto index = static_cast<std::size_t>(toggle);
      const WexoCharacterToggleSpec& spec = WexoCharacterPaletteVM::toggles()[index];
      QToolButton* button =
          text_row_button(spec.symbol, index < 8 ? glyphs[index] : "?", QString::fromUtf8(spec.title), this);
      // Bold and italic carry no tool tip, and sync() skips them to keep it so. Their titles
      // remain as accessible names.
      if (toggle == T::bold || toggle == T::italic) button->setToolTip(QString());
      button->setObjectName(QString("wexo.control.text.toggle.%1").arg(index));
      QObject::connect(button, &QToolButton::clicked, this, [this, toggle] {
        if (toggle == T::bold || toggle == T::italic) {
          clickBoldOrItalic(toggle == T::bold);
        } else {
          character_->clickToggle(toggle);
        }
      });
      toggles_[index] = button;
      items->addWidget(button);
    }
    toggle_column->addLayout(items);
  }
  row->addLayout(toggle_column);
  row->addWidget(text_row_divider(this));

  // Tracking and leading with their presets, then the scales.
  auto* spacing = column();
  auto* tracking_line = line();
  tracking_line->addWidget(text_row_symbol("arrow.left.and.right.text.vertical", "Tracking", this));
  tracking_ = box("wexo.control.text.tracking", "", -1000, 10000, 50,
                  [&c] { return static_cast<double>(c.attrs.tracking); }, [&c](double v) { c.setTrackingValue(v); },
                  [&c](double v) { c.commitTracking(v); });
  tracking_line->addWidget(tracking_);
  QMenu* tracking_menu = nullptr;
  tracking_line->addWidget(presets_button("wexo.control.text.trackingPresets", "Tracking presets", tracking_menu));
  for (int n : WexoCharacterPaletteVM::trackingPresets())
    tracking_menu->addAction(QString::number(n), this, [this, n] { character_->chooseTracking(n); });
  spacing->addLayout(tracking_line);
  auto* leading_line = line();
  leading_line->addWidget(text_row_symbol("arrow.up.and.down", "Leading", this));
  // A leading entry is never below 0.1 pt; a preset goes as it is.
  leading_ = box("wexo.control.text.leading", "pt", 0.1, 1440, 50,
                 [&c] { return c.attrs.leadingAuto ? c.attrs.leadingComputed : c.attrs.leading; },
                 [&c](double v) {
                   // Turning automatic leading off here makes the getter return the new value.
                   // With a computed leading of 14 and an entry of 18, the getter would otherwise
                   // go on returning 14.
                   c.attrs.leading = v;
                   c.attrs.leadingAuto = false;
                 },
                 [&c](double v) { c.setLeading(std::max(v, 0.1)); });
  leading_line->addWidget(leading_);
  QMenu* leading_menu = nullptr;
  leading_line->addWidget(
      presets_button("wexo.control.text.leadingPresets", "Leading \u2014 auto or a preset", leading_menu));
  // The size and tracking presets are fixed lists filled in once, but these are asked of the model
  // itself, so the menu is made again at each opening. Without the clear, every opening would add
  // the entries once more.
  QObject::connect(leading_menu, &QMenu::aboutToShow, this, [this, leading_menu] {
    leading_menu->clear();
    leading_menu->addAction("Auto", this, [this] { character_->setLeadingAuto(); });
    leading_menu->addSeparator();
    for (double value : character_->leadingPresets()) {
      leading_menu->addAction(QString::fromStdString(platform::format_fixed(value, 1) + " pt"), this,
                              [this, value] { character_->setLeading(value); });
    }
  });
  spacing->addLayout(leading_line);
  row->addLayout(spacing);
  auto* scales = column();
  for (const auto& [key, symbol, tip] : {std::tuple{"hscale", "arrow.left.and.right", "Horizontal scale"},
                                         std::tuple{"vscale", "arrow.up.and.down", "Vertical scale"}}) {
    auto* items = line();
    items->addWidget(text_row_symbol(symbol, tip, this));
    // The callbacks outlive this pass of the loop, so they hold their own copy of the key. It
    // tells the shared getter, setter and commit which of the two scales they serve.
    const std::string k = key;
    WexoNumberBoxWidget* field =
        box((std::string("wexo.control.text.") + key).c_str(), "%", 1, 10000, 50,
            [&c, k] { return static_cast<double>(k == "hscale" ? c.attrs.hscale : c.attrs.vscale); },
            [&c, k](double v) { c.setScaleValue(k, v); }, [&c, k](double v) { c.commitScale(k, v); });
    field->setToolTip(tip);
    field->setAccessibleName(tip);
    items->addWidget(field);
    scales->addLayout(items);
  }
  row->addLayout(scales);
  row->addWidget(text_row_divider(this));

  // The window's paint group goes here (placePaintGroup).
  paint_slot_ = new QHBoxLayout();
  paint_slot_->setContentsMargins(0, 0, 0, 0);
  row->addLayout(paint_slot_);
  // Hidden until a paint group is placed; otherwise two dividers would stand side by side with
  // nothing between them.
  paint_divider_ = text_row_divider(this);
  paint_divider_->hide();
  row->addWidget(paint_divider_);

  // Alignments: four over three.
  auto* align_column = column();
  const std::vector<WexoParagraphPaletteVM::AlignEntry>& entries = WexoParagraphPaletteVM::aligns();
  // With seven entries the passes cover 0 to 3 and 4 to 6. With four or fewer, first_line equals
  // the size and the second line stays empty.
  const std::size_t first_line = std::min<std::size_t>(4, entries.size());
  for (std::size_t from : {std::size_t{0}, first_line}) {
    auto* items = line();
    const std::size_t to = from == 0 ? first_line : entries.size();
    for (std::size_t i = from; i < to; ++i) {
      const WexoParagraphPaletteVM::AlignEntry& entry = entries[i];
      QToolButton* button = text_row_button(entry.symbol, entry.glyph, QString::fromUtf8(entry.tip), this);
      button->setObjectName(QString("wexo.control.text.align.") + entry.code);
      const std::string code = entry.code;
      QObject::connect(button, &QToolButton::clicked, this, [this, code] { paragraph_->setAlign(code); });
      // Pushed in the order of aligns(), since sync() pairs each button with the entry at the same
      // index.
      aligns_.push_back(button);
      items->addWidget(button);
    }
    // Takes up the spare width, so the shorter second line stays flush left under the first.
    items->addStretch(1);
    align_column->addLayout(items);
  }
  row->addLayout(align_column);
  row->addWidget(text_row_divider(this));

  // Left and right indents, then the spaces before and after.
  auto* indents = column();
  auto* spaces = column();
  for (const WexoParagraphPaletteVM::NumericItem& item : WexoParagraphPaletteVM::numericItems()) {
    const std::string key = item.key;
    // The strip has no field for this key. Of the rest, keys that begin with "indent" go to the
    // indents column and all others to the spaces column.
    if (key == "indentFirst") continue;
    auto* items = line();
    items->addWidget(text_row_symbol(item.icon, item.label, this));
    WexoNumberBoxWidget* field =
        box((std::string("wexo.control.text.") + key).c_str(), "pt", item.minValue, item.maxValue, 44,
            [&p, key] { return p.value(key); }, [&p, key](double v) { p.setValue(key, v); },
            [&p, key](double v) { p.send(key, v); });
    field->setToolTip(QString::fromUtf8(item.label));
    field->setAccessibleName(QString::fromUtf8(item.label));
    items->addWidget(field);
    (key.rfind("indent", 0) == 0 ? indents : spaces)->addLayout(items);
  }
  row->addLayout(indents);
  row->addLayout(spaces);
  row->addStretch(1);
}

// The delegate takes both traits in one call, so the clicked one is flipped and the other is sent
// as it reads now. A mixed trait reads as off: with bold mixed and italic on, a click on Bold
// sends true and true, which makes the whole selection bold and keeps it italic.
void WexoControlTextRow::clickBoldOrItalic(bool bold) {
  // Unlike the other toggles these go also while a read-out loads, and
  // change nothing here: the next read-out shows the result.
  const WexoTextAttrs& a = character_->attrs;
  const bool is_bold = a.bold && !a.boldMixed;
  const bool is_italic = a.italic && !a.italicMixed;
  const std::shared_ptr<SVGInfoPanelVM> panel = character_->panel();
  // With no panel, or with its delegate gone, the click sends nothing.
  if (!panel) return;
  if (std::shared_ptr<SVGInfoPanelVMProtocol> d = panel->svg_info_delegatex.lock())
    d->set_font_bold_italic(bold ? !is_bold : is_bold, bold ? is_italic : !is_italic);
}

// The row becomes the group's parent and so its owner. The fixed height matches the toggle lines
// beside it: two buttons of 20 with a spacing of 4 make 44.
void WexoControlTextRow::placePaintGroup(QWidget* group) {
  group->setParent(this);
  group->setFixedHeight(44);
  paint_slot_->addWidget(group);
  paint_divider_->show();
}

// Describes the picker from the model as it stands now, for both build() and sync(). Choosing a
// family only records it in the model; applying it is left to onCommit. The bridge stays empty
// when there is no panel, when its delegate is gone, or when the delegate is not an editor engine.
WexoFontFamilyPicker::Config WexoControlTextRow::family_config() const {
  WexoCharacterPaletteVM& c = *character_;
  WexoFontFamilyPicker::Config picker;
  picker.families = c.familyList();
  picker.selection = {[&c] { return c.selectedFamily; }, [&c](std::string family) { c.selectedFamily = family; }};
  picker.onCommit = [&c](const std::string& family, bool must_apply) { c.commitFamily(family, must_apply); };
  picker.previewText = c.previewText();
  // The live preview on the canvas needs the window's engine.
  if (const std::shared_ptr<SVGInfoPanelVM> vm = c.panel())
    picker.bridge = std::dynamic_pointer_cast<WexoEditorEngine>(vm->svg_info_delegatex.lock());
  picker.controlSize = WexoControlSize::mini;
  picker.titleFontSize = kMiniFontSize;
  picker.fixedHeight = 16;
  return picker;
}

WexoFontStylePopUp::Config WexoControlTextRow::style_config() const {
  WexoCharacterPaletteVM& c = *character_;
  WexoFontStylePopUp::Config config;
  config.members = c.styleMembers;
  config.mixed = c.styleMixed;
  // A style has no separate commit, unlike a family: setting the selection calls selectStyle at
  // once.
  config.selection = {[&c] { return c.selectedStyleID; }, [&c](std::string id) { c.selectStyle(id); }};
  config.controlSize = WexoControlSize::mini;
  config.titleFontSize = kMiniFontSize;
  config.fixedHeight = 16;
  return config;
}

// Brings the widgets into line with the models. The mixed states go in before the boxes are
// refreshed, so each box shows its value under the right state.
void WexoControlTextRow::sync() {
  follower_->syncDone();
  WexoCharacterPaletteVM& c = *character_;
  const auto mixed = [](WexoNumberBoxWidget* box, bool on, std::string text = {}) {
    WexoNumberBox::Config config = box->model().config();
    // Reconfigures only on a real change. The text is compared as well as the flag, because
    // automatic leading can go from "(14)" to "(17)" while the flag stays on.
    if (config.isMixed == on && config.mixedText == text) return;
    config.isMixed = on;
    config.mixedText = std::move(text);
    box->model().reconfigure(std::move(config));
  };
  mixed(size_, c.attrs.sizeMixed);
  mixed(baseline_, c.attrs.baselineMixed);
  mixed(tracking_, c.attrs.trackingMixed);
  // Automatic leading shows the computed value in parentheses.
  mixed(leading_, c.attrs.leadingAuto, "(" + platform::format_fixed(c.attrs.leadingComputed, 0) + ")");
  // Boxes skipped above, and those with no mixed state such as the scales and indents, may still
  // have new values, so the whole list is refreshed.
  for (WexoNumberBoxWidget* b : boxes_) b->model().refresh();
  for (std::size_t i = 0; i < toggles_.size(); ++i) {
    const WexoCharacterToggleSpec& spec = WexoCharacterPaletteVM::toggles()[i];
    const auto state = c.toggleState(spec.toggle);
    // A mixed toggle is shown unchecked, and apart from bold and italic its tool tip says that it
    // is mixed.
    toggles_[i]->setChecked(state.on && !state.mixed);
    if (spec.toggle == WexoCharacterToggle::bold || spec.toggle == WexoCharacterToggle::italic) continue;
    toggles_[i]->setToolTip(QString::fromUtf8(spec.title) + (state.mixed ? QString::fromUtf8(" \u2014 mixed") : ""));
  }
  for (std::size_t i = 0; i < aligns_.size(); ++i)
    aligns_[i]->setChecked(paragraph_->alignSelected(WexoParagraphPaletteVM::aligns()[i].code));
  WexoFontFamilyPicker::Config picker = family_config();
  // The picker's button is made again on each reconfiguration: only for news.
  if (picker.families != shown_families_ || c.selectedFamily != shown_family_ ||
      picker.bridge.lock() != shown_bridge_.lock()) {
    // These are recorded before the configuration is moved into the picker, as its families and
    // bridge cannot be relied on afterwards. The engine is held weakly, so this row does not keep
    // it alive, and an engine that has gone compares equal to none.
    shown_families_ = picker.families;
    shown_family_ = c.selectedFamily;
    shown_bridge_ = picker.bridge;
    family_->reconfigure(std::move(picker));
  }
  // The style pop-up is reconfigured on each sync without a comparison, so its members, mixed
  // state and selection follow the model every time.
  style_->reconfigure(style_config());
}

}  // namespace brenlow
