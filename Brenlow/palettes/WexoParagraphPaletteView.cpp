/*
 * Builds the controls for alignment, indents, spacing and hyphenation and keeps them in step with
 * a view model that holds the text's attributes. An edit goes from a control straight into the
 * view model; changes there come back through an observer, which asks the follower for a sync, and
 * syncNow() then sets the controls from the model again. The controls have to exist before the
 * follower and the observer are set up, because a sync writes to them.
 */
#include "Brenlow/palettes/WexoParagraphPaletteView.h"

#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoTextPaletteFollower.h"
#include "Brenlow/palettes/text_palette_environment.h"
#include "Brenlow/windowing/system_symbol_icons.h"

namespace brenlow {

namespace {

// Used when the system has no icon for an item. A key not listed gets the last glyph, which is the
// one meant for the space after.
const char* item_glyph(std::string_view key) {
  if (key == "indentLeft") return "\u21e5";
  if (key == "indentRight") return "\u21e4";
  if (key == "indentFirst") return "\u21a6";
  if (key == "spaceBefore") return "\u2912";
  return "\u2913";
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  return line;
}

}  // namespace

WexoParagraphPaletteView::WexoParagraphPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), vm_(std::make_unique<WexoParagraphPaletteVM>(textPaletteEnvironment(manager))) {
  setObjectName("WexoParagraphPalette");
  build();
  // The follower calls back into this view and its model. It is declared after vm_, so on
  // destruction it goes first, while the model still exists.
  follower_ = std::make_unique<WexoTextPaletteFollower>(
      manager, [this] { return vm_->panel(); }, [this] { vm_->refresh(); }, [this] { syncNow(); });
  vm_observer_ = vm_->add_observer([this] { follower_->syncSoon(); });
}

// The observer captures this view and uses follower_, so it is taken off before the members are
// destroyed.
WexoParagraphPaletteView::~WexoParagraphPaletteView() { vm_->remove_observer(vm_observer_); }

void WexoParagraphPaletteView::build() {
  opacity_ = new QGraphicsOpacityEffect(this);
  setGraphicsEffect(opacity_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(8);
  setFixedWidth(250);

  auto* align_row = new QHBoxLayout;
  align_row->setSpacing(2);
  for (const WexoParagraphPaletteVM::AlignEntry& entry : WexoParagraphPaletteVM::aligns()) {
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFixedSize(24, 20);
    const QIcon icon = system_symbol_icon(entry.symbol);
    if (icon.isNull()) {
      button->setText(QString::fromUtf8(entry.glyph));
    } else {
      button->setIcon(icon);
      button->setIconSize(QSize(14, 14));
    }
    button->setToolTip(QString::fromUtf8(entry.tip));
    button->setObjectName(QString("align-") + entry.code);
    // Copied into the handler, which lives on after this loop.
    const std::string code = entry.code;
    QObject::connect(button, &QToolButton::clicked, this, [this, code] { vm_->setAlign(code); });
    aligns_.push_back(button);
    align_row->addWidget(button);
  }
  align_row->addStretch();
  column->addLayout(align_row);

  // The number boxes keep this reference in their callbacks, so vm_ must hold the same object for
  // as long as the boxes are in use.
  WexoParagraphPaletteVM& vm = *vm_;
  // The row being filled. Item 0 or 3 opens it and only item 1 or 4 puts it into the column, so
  // this layout depends on the order and number of the numeric items.
  QHBoxLayout* pair = nullptr;
  const auto& items = WexoParagraphPaletteVM::numericItems();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const WexoParagraphPaletteVM::NumericItem& item = items[i];
    if (i == 3) column->addWidget(divider(this));
    auto* cell = new QHBoxLayout;
    cell->setSpacing(4);
    auto* icon = new QLabel(this);
    const QIcon themed = system_symbol_icon(item.icon);
    if (themed.isNull()) {
      icon->setText(QString::fromUtf8(item_glyph(item.key)));
    } else {
      icon->setPixmap(themed.pixmap(14, 14));
    }
    icon->setFixedWidth(16);
    icon->setToolTip(item.label);
    icon->setAccessibleName(item.label);
    icon->setForegroundRole(QPalette::PlaceholderText);  // the hint colour reads on dark and light
    cell->addWidget(icon);
    const std::string key = item.key;
    WexoNumberBox::Config config;
    // The box's value is bound to value() and setValue(); a commit goes out separately through
    // send().
    config.value = {[&vm, key] { return vm.value(key); }, [&vm, key](double v) { vm.setValue(key, v); }};
    config.unit = "pt";
    config.minValue = item.minValue;
    config.maxValue = item.maxValue;
    config.boxWidth = 50;
    config.onCommit = [&vm, key](double v) { vm.send(key, v); };
    auto* box = new WexoNumberBoxWidget(config, this);
    box->setToolTip(item.label);
    box->setAccessibleName(item.label);
    boxes_.push_back(box);
    cell->addWidget(box);
    // Left and Right share a row, First-line stands alone, then the two spaces.
    if (i == 0 || i == 3) {
      pair = new QHBoxLayout;
      pair->setSpacing(12);
      pair->addLayout(cell);
    } else if (i == 1 || i == 4) {
      pair->addLayout(cell);
      pair->addStretch();
      column->addLayout(pair);
    } else {
      cell->addStretch();
      column->addLayout(cell);
    }
  }
  column->addWidget(divider(this));
  hyphenate_ = new QCheckBox("Hyphenate", this);
  QFont small = hyphenate_->font();
  small.setPointSizeF(11);
  hyphenate_->setFont(small);
  hyphenate_->setToolTip(
      "Break long words at the end of a line in a wrapped area text. Metric hyphenation (no dictionary): words of at "
      "least 5 letters, at least 2 letters on each side of the hyphen.");
  // Listens to clicked and not toggled: setChecked() in syncNow() emits toggled, which would send
  // the model's own value back to it as an edit.
  QObject::connect(hyphenate_, &QCheckBox::clicked, this, [this](bool on) { vm_->setHyphenate(on); });
  column->addWidget(hyphenate_);
  column->addStretch();
}

void WexoParagraphPaletteView::syncNow() {
  follower_->syncDone();
  const bool active = vm_->isActive();
  setEnabled(active);
  opacity_->setOpacity(active ? 1.0 : 0.5);
  const auto& entries = WexoParagraphPaletteVM::aligns();
  // Buttons and entries pair up by index, since build() made one button per entry in this order.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bool selected = vm_->alignSelected(entries[i].code);
    aligns_[i]->setProperty("wexoSelected", selected);
    aligns_[i]->setStyleSheet(selected ? "QToolButton { background: rgba(48,120,255,0.25); border-radius: 4px; }"
                                       : "QToolButton { background: transparent; border-radius: 4px; }");
  }
  for (WexoNumberBoxWidget* box : boxes_) box->model().refresh();
  hyphenate_->setChecked(vm_->attrs.hyphenate);
}

void WexoParagraphPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Bound first, so that the sync reads from the document that is active now.
  follower_->bindDocument();
  syncNow();
}

}  // namespace brenlow
