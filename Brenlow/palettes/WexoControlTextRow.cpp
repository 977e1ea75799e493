#include "Brenlow/palettes/WexoControlTextRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/models/text/WexoCharacterPaletteVM.h"
#include "Brenlow/models/text/WexoParagraphPaletteVM.h"
#include "Brenlow/palettes/WexoFontFamilyPicker.h"
#include "Brenlow/palettes/WexoTextPaletteFollower.h"
#include "Brenlow/palettes/text_palette_environment.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {
namespace {

QFrame* text_row_divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Plain);
  line->setFixedHeight(40);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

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

}  // namespace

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
}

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
  WexoCharacterPaletteVM& c = *character_;
  WexoParagraphPaletteVM& p = *paragraph_;

  // Family, size and the character toggles.
  auto* first = new QVBoxLayout();
  first->setSpacing(4);
  WexoFontFamilyPicker::Config picker;
  picker.families = c.familyList();
  picker.selection = {[&c] { return c.selectedFamily; }, [&c](std::string family) { c.selectedFamily = family; }};
  picker.onCommit = [&c](const std::string& family, bool must_apply) { c.commitFamily(family, must_apply); };
  family_ = new WexoFontFamilyPicker(picker, this);
  family_->setObjectName("wexo.control.text.family");
  family_->setFixedWidth(150);
  first->addWidget(family_);
  auto* toggles = new QHBoxLayout();
  toggles->setSpacing(2);
  for (const WexoCharacterToggleSpec& spec : WexoCharacterPaletteVM::toggles()) {
    static const char* const glyphs[] = {"B", "I", "U", "S", "x\u00b2", "x\u2082", "TT", "Tt"};
    const auto index = static_cast<std::size_t>(spec.toggle);
    QToolButton* button =
        text_row_button(spec.symbol, index < 8 ? glyphs[index] : "?", QString::fromUtf8(spec.title), this);
    button->setObjectName(QString("wexo.control.text.toggle.%1").arg(index));
    const WexoCharacterToggle toggle = spec.toggle;
    QObject::connect(button, &QToolButton::clicked, this, [this, toggle] { character_->clickToggle(toggle); });
    toggles_.push_back(button);
    toggles->addWidget(button);
  }
  first->addLayout(toggles);
  row->addLayout(first);
  row->addWidget(text_row_divider(this));

  // The numeric character fields, then the paragraph ones; each a box
  // whose commit is the models' own.
  const auto box = [&](const char* id, const char* unit, double min, double max, bool length,
                       std::function<double()> get, std::function<void(double)> set,
                       std::function<void(double)> commit) {
    WexoNumberBox::Config config;
    config.value = {std::move(get), std::move(set)};
    config.unit = unit;
    config.minValue = min;
    config.maxValue = max;
    config.isLength = length;
    config.fractional = length;
    config.axID = id;
    config.boxWidth = 60;
    config.onCommit = std::move(commit);
    auto* widget = new WexoNumberBoxWidget(std::move(config), pref, this);
    widget->setObjectName(id);
    boxes_.push_back(widget);
    return widget;
  };
  const double limit = WexoCharacterPaletteVM::kPointsLimit;
  auto* sizes = new QVBoxLayout();
  sizes->setSpacing(4);
  sizes->addWidget(box("wexo.control.text.size", "pt", 1, 1296, false, [&c] { return c.attrs.size; },
                       [&c](double v) { c.setFontSizeValue(v); }, [&c](double v) { c.commitSize(v); }));
  // A leading preset or entry is never below 0.1 pt.
  sizes->addWidget(box("wexo.control.text.leading", "pt", 0.1, limit, true,
                       [&c] { return c.attrs.leadingAuto ? c.attrs.leadingComputed : c.attrs.leading; },
                       [&c](double v) {
                         c.attrs.leading = v;
                         c.attrs.leadingAuto = false;
                       },
                       [&c](double v) { c.setLeading(v); }));
  row->addLayout(sizes);
  auto* spacing = new QVBoxLayout();
  spacing->setSpacing(4);
  spacing->addWidget(box("wexo.control.text.tracking", "", -1000, 10000, false,
                         [&c] { return static_cast<double>(c.attrs.tracking); },
                         [&c](double v) { c.setTrackingValue(v); }, [&c](double v) { c.commitTracking(v); }));
  spacing->addWidget(box("wexo.control.text.baseline", "pt", -limit, limit, true, [&c] { return c.attrs.baseline; },
                         [&c](double v) { c.setBaselineValue(v); }, [&c](double v) { c.commitBaseline(v); }));
  row->addLayout(spacing);
  auto* scales = new QVBoxLayout();
  scales->setSpacing(4);
  scales->addWidget(box("wexo.control.text.hscale", "%", 1, 1000, false,
                        [&c] { return static_cast<double>(c.attrs.hscale); },
                        [&c](double v) { c.setScaleValue("hscale", v); }, [&c](double v) { c.commitScale("hscale", v); }));
  scales->addWidget(box("wexo.control.text.vscale", "%", 1, 1000, false,
                        [&c] { return static_cast<double>(c.attrs.vscale); },
                        [&c](double v) { c.setScaleValue("vscale", v); }, [&c](double v) { c.commitScale("vscale", v); }));
  row->addLayout(scales);
  row->addWidget(text_row_divider(this));

  auto* aligns = new QHBoxLayout();
  aligns->setSpacing(2);
  for (const WexoParagraphPaletteVM::AlignEntry& entry : WexoParagraphPaletteVM::aligns()) {
    QToolButton* button = text_row_button(entry.symbol, entry.glyph, QString::fromUtf8(entry.tip), this);
    button->setObjectName(QString("wexo.control.text.align.") + entry.code);
    const std::string code = entry.code;
    QObject::connect(button, &QToolButton::clicked, this, [this, code] { paragraph_->setAlign(code); });
    aligns_.push_back(button);
    aligns->addWidget(button);
  }
  row->addLayout(aligns);
  row->addWidget(text_row_divider(this));

  auto* indents = new QVBoxLayout();
  indents->setSpacing(4);
  auto* spaces = new QVBoxLayout();
  spaces->setSpacing(4);
  for (const WexoParagraphPaletteVM::NumericItem& item : WexoParagraphPaletteVM::numericItems()) {
    const std::string key = item.key;
    if (key == "indentFirst") continue;
    WexoNumberBoxWidget* field =
        box((std::string("wexo.control.text.") + key).c_str(), "pt", item.minValue, item.maxValue, true,
            [&p, key] { return p.value(key); }, [&p, key](double v) { p.setValue(key, v); },
            [&p, key](double v) { p.send(key, v); });
    field->setToolTip(QString::fromUtf8(item.label));
    (key.rfind("indent", 0) == 0 ? indents : spaces)->addWidget(field);
  }
  row->addLayout(indents);
  row->addLayout(spaces);
  row->addStretch(1);
}

void WexoControlTextRow::sync() {
  follower_->syncDone();
  WexoCharacterPaletteVM& c = *character_;
  for (WexoNumberBoxWidget* b : boxes_) b->model().refresh();
  for (std::size_t i = 0; i < toggles_.size(); ++i) {
    const auto state = c.toggleState(WexoCharacterPaletteVM::toggles()[i].toggle);
    toggles_[i]->setChecked(state.on && !state.mixed);
  }
  for (std::size_t i = 0; i < aligns_.size(); ++i)
    aligns_[i]->setChecked(paragraph_->alignSelected(WexoParagraphPaletteVM::aligns()[i].code));
  WexoFontFamilyPicker::Config picker;
  picker.families = c.familyList();
  picker.selection = {[&c] { return c.selectedFamily; }, [&c](std::string family) { c.selectedFamily = family; }};
  picker.onCommit = [&c](const std::string& family, bool must_apply) { c.commitFamily(family, must_apply); };
  family_->reconfigure(std::move(picker));
}

}  // namespace brenlow
