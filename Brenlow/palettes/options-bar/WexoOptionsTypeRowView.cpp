/*
 * Builds the options bar's type row and keeps it in step with the text being edited. The widgets
 * work on state_, which reaches the active document through target_; an edit goes to the state
 * first, and show_state then pushes the state back into the widgets. Changes from elsewhere arrive
 * as a new shared selection tick, on which sync has the state read the text before it is shown.
 * Work that runs later, on the main queue or from the colour picker, holds a weak pointer to
 * alive_ and does nothing once the row is gone.
 */
#include "Brenlow/palettes/options-bar/WexoOptionsTypeRowView.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <utility>

#include "Brenlow/controls/WexoFontStylePopUp.h"
#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/control_size.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowDocument.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoTypeTextRoad.h"
#include "Brenlow/doc-manager/XColors.h"
#include "Brenlow/models/controls/WexoOptionsTypeRow.h"
#include "Brenlow/models/controls/paint_preview_plan.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoFontFamilyPicker.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/options-bar/WexoOptionsRowView.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

namespace TypeRow = WexoOptionsTypeRow;

QString type_row_text(const std::string& text) { return QString::fromStdString(text); }

// The text colour swatch: the fill, white with the no-paint stripe for
// none, a "?" over it when the fill is mixed or no colour.
class TypeColorSwatch : public QAbstractButton {
 public:
  explicit TypeColorSwatch(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(22, 22);
    // A click leaves the keyboard focus where it is, for instance on the text being typed.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
  }
  void show_swatch(TypeRow::Swatch swatch) {
    swatch_ = std::move(swatch);
    // The swatch paints itself, so this description is how assistive tools learn which colour it
    // shows.
    setAccessibleDescription(swatch_.showMixed ? QStringLiteral("mixed") : type_row_text(swatch_.hex));
    update();
  }
  const TypeRow::Swatch& swatch() const { return swatch_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the outline inside the widget: at 22 pixels the box runs from 0.5
    // to 21.5, and a 0.75 wide pen on that edge reaches only from 0.125 to 21.875.
    const QRectF box(0.5, 0.5, width() - 1.0, height() - 1.0);
    QPainterPath plate;
    plate.addRoundedRect(box, 3, 3);
    QColor fill(Qt::white);
    if (!swatch_.none && swatch_.valid) fill = QColor(type_row_text(swatch_.hex));
    // Text that QColor cannot parse gives an invalid colour, which falls back to white like the
    // none case.
    p.fillPath(plate, fill.isValid() ? fill : QColor(Qt::white));
    if (swatch_.none) {
      const WexoNoneStripeLine line = noneStripeLine(box.width(), box.height(), 2);
      QPen red(QColor(255, 0, 0), 1.5);
      p.setPen(red);
      // The line is worked out from the box's size alone, so the box's corner, 0.5 on each axis,
      // is added to both ends.
      p.drawLine(QPointF(box.x() + line.from.x, box.y() + line.from.y), QPointF(box.x() + line.to.x, box.y() + line.to.y));
    }
    if (swatch_.showMixed) {
      QFont bold = font();
      bold.setBold(true);
      bold.setPixelSize(12);
      p.setFont(bold);
      p.setPen(QColor::fromRgbF(0.35f, 0.35f, 0.35f));
      p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
    }
    // The outline goes last so that it lies over the edge of the fill and the ends of the stripe.
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.4f);
    QPen outline(edge, 0.75, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawPath(plate);
  }

 private:
  TypeRow::Swatch swatch_ = TypeRow::swatch("", false);
};

// An alignment button: its symbol on a tinted plate while chosen.
class TypeAlignButton : public QAbstractButton {
 public:
  // `glyph`: what the button shows where the icon theme has no symbol.
  TypeAlignButton(const char* symbol, const char* glyph, QWidget* parent)
      : QAbstractButton(parent), icon_(system_symbol_icon(symbol)), glyph_(QString::fromUtf8(glyph)) {
    setFixedSize(20, 20);
    setFocusPolicy(Qt::NoFocus);
  }
  // The button is not checkable and a click leaves chosen_ alone. show_state sets it from the
  // state, so the plate shows the alignment the text has and not merely the button last pressed.
  void set_chosen(bool on) {
    chosen_ = on;
    setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
    update();
  }
  bool chosen() const { return chosen_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    if (chosen_) {
      QColor plate = accent;
      plate.setAlphaF(0.2f);
      QPainterPath path;
      path.addRoundedRect(QRectF(rect()), 4, 4);
      p.fillPath(path, plate);
    }
    // Centres a 12 pixel symbol in the 20 pixel button: (20 - 12) / 2 = 4 on each side.
    const QRect glyph(4, 4, 12, 12);
    icon_.paint(&p, glyph, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled,
                chosen_ ? QIcon::On : QIcon::Off);
    // A null icon paints nothing, so the text glyph takes its place, in the accent colour while
    // chosen.
    if (icon_.isNull()) {
      p.setPen(chosen_ ? accent : palette().color(QPalette::PlaceholderText));
      QFont small = font();
      small.setPixelSize(10);
      p.setFont(small);
      p.drawText(rect(), Qt::AlignCenter, glyph_);
    }
  }

 private:
  QIcon icon_;
  QString glyph_;
  bool chosen_ = false;
};

}  // namespace

WexoOptionsTypeRowView::WexoOptionsTypeRowView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName("wexo.opt.type");
  WexoPaletteManager* m = &manager_;
  // The session is looked up on each call, so the row follows whichever document is active then,
  // not the one that was active when the row was made.
  target_ = std::make_unique<WexoTypeTextRoad>([m] { return window_session(m->activeDoc()); });
  // alive_ is the only lasting owner of the flag, so lock() fails once the row has been destroyed.
  std::weak_ptr<bool> alive = alive_;
  // Built on target_, which must therefore exist first. The header declares state_ after target_,
  // so it is also destroyed first.
  state_ = std::make_unique<WexoOptionsTypeRowState>(
      *target_, [](const std::string& family) { return WexoFontStyleCatalog::members(family); },
      [alive](std::function<void()> step) {
        // Steps the state wants run later go through the main queue and are dropped if the row,
        // which owns the state, has gone by then.
        platform::main_queue_post([alive, step = std::move(step)] {
          if (alive.lock()) step();
        });
      });
  build();
  // Starting from the present tick means that only later changes count as news.
  last_tick_ = sharedTextEditState().text_sel_tick();
  tick_observer_ = sharedTextEditState().add_observer([this, alive] {
    // Told before the value changes: read after it did.
    platform::main_queue_post([this, alive] {
      if (!alive.lock()) return;
      const long long tick = sharedTextEditState().text_sel_tick();
      // Several notices can be queued before the first one runs. If the tick goes from 5 to 7 with
      // two posts waiting, the first sees 7 and syncs, and the second finds 7 already recorded and
      // stops.
      if (tick == last_tick_) return;
      last_tick_ = tick;
      // Before the first show the tick is only recorded, as showEvent will do the reading.
      if (appeared_) sync();
    });
  });
}

// The shared state does not belong to the row and its observer holds this, so the observer has to
// be removed before the row goes.
WexoOptionsTypeRowView::~WexoOptionsTypeRowView() {
  *alive_ = false;
  sharedTextEditState().remove_observer(tick_observer_);
}

// Names of the fonts in the active document's SVG font collection, which show_state passes to the
// state's family list. Empty without a document or its info panel model.
std::vector<std::string> WexoOptionsTypeRowView::collection() const {
  std::vector<std::string> names;
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  if (!doc || !doc->palettes().svg_info_panel_sui_vm()) return names;
  for (const SVGFont& font : doc->palettes().svg_info_panel_sui_vm()->svg_font_collection().fonts)
    names.push_back(font.font_name);
  return names;
}

void WexoOptionsTypeRowView::build() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  // Everything that needs a text to edit sits in this one widget, so show_state can disable and
  // dim it in two calls. The Character button is added to the outer row instead and stays usable.
  targets_ = new QWidget(this);
  dim_ = new QGraphicsOpacityEffect(targets_);
  targets_->setGraphicsEffect(dim_);
  auto* items = new QHBoxLayout(targets_);
  items->setContentsMargins(0, 0, 0, 0);
  items->setSpacing(10);
  // The bindings keep this raw pointer. It stays good because state_ is set once, in the
  // constructor, before build runs; replacing state_ later would leave them dangling.
  WexoOptionsTypeRowState* s = state_.get();

  auto* faces = new QHBoxLayout();
  faces->setSpacing(6);
  // A starting configuration only: show_state, at the end of build, replaces it with one that has
  // the families, the sample text and the commit callback.
  WexoFontFamilyPicker::Config picker;
  picker.selection = {[s] { return s->family; }, [s](std::string family) { s->family = std::move(family); }};
  picker.controlSize = WexoControlSize::small;
  picker.titleFontSize = 11;
  family_ = new WexoFontFamilyPicker(std::move(picker), targets_);
  family_->setObjectName("wexo.opt.type.family");
  family_->setFixedWidth(150);
  family_->setToolTip("Font family");
  family_->setAccessibleName("Font family");
  faces->addWidget(family_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  WexoFontStylePopUp::Config style;
  // A picked style goes to styleChanged instead of being written into styleID, and then the whole
  // row is shown again.
  style.selection = {[s] { return s->styleID; }, [this, s](std::string id) {
                       s->styleChanged(id);
                       show_state();
                     }};
  style_ = new WexoFontStylePopUp(std::move(style), targets_);
  style_->setObjectName("wexo.opt.type.style");
  style_->setFixedWidth(104);
  style_->setToolTip("Font style");
  style_->setAccessibleName("Font style");
  faces->addWidget(style_, 0, Qt::AlignVCenter);
  items->addLayout(faces);
  items->addWidget(optionsRowDivider(targets_), 0, Qt::AlignVCenter);

  auto* sizes = new QHBoxLayout();
  sizes->setSpacing(3);
  auto* symbol = new QLabel(targets_);
  symbol->setFixedWidth(14);
  symbol->setAlignment(Qt::AlignCenter);
  symbol->setPixmap(system_symbol_icon("textformat.size").pixmap(11, 11));
  symbol->setForegroundRole(QPalette::PlaceholderText);
  symbol->setToolTip("Font size");
  sizes->addWidget(symbol);
  WexoNumberBox::Config box;
  // The binding writes only the state's size field. A committed number takes a second path,
  // through onCommit to commitSize.
  box.value = {[s] { return s->size; }, [s](double v) { s->size = v; }};
  box.unit = "pt";
  box.minValue = TypeRow::kMinSize;
  box.maxValue = TypeRow::kMaxSize;
  box.axID = "wexo.opt.type.size";
  box.axLabel = "Font size";
  box.mixedText = "";
  box.showsStepper = true;
  box.boxWidth = 60;
  box.onCommit = [s](double v) { s->commitSize(v); };
  size_ = new WexoNumberBoxWidget(std::move(box), utilities::CRPrefUIObj::shared(), targets_);
  size_->setObjectName("wexo.opt.type.size");
  // Only a click puts the focus in the size field; tabbing passes it by.
  size_->textField()->setFocusPolicy(Qt::ClickFocus);
  sizes->addWidget(size_);
  auto* presets = new QToolButton(targets_);
  presets->setObjectName("wexo.opt.type.sizePresets");
  presets->setAutoRaise(true);
  presets->setPopupMode(QToolButton::InstantPopup);
  presets->setFixedWidth(16);
  presets->setToolTip("Pick a preset size");
  presets->setFocusPolicy(Qt::NoFocus);
  auto* menu = new QMenu(presets);
  for (int n : TypeRow::kPresetSizes) {
    // The preset reaches the state without passing through the size box, so show_state has to
    // refresh the box.
    menu->addAction(QString::number(n) + " pt", this, [this, n] {
      state_->pickPresetSize(n);
      show_state();
    });
  }
  presets->setMenu(menu);
  sizes->addWidget(presets);
  items->addLayout(sizes);
  items->addWidget(optionsRowDivider(targets_), 0, Qt::AlignVCenter);

  auto* swatch = new TypeColorSwatch(targets_);
  swatch->setObjectName("wexo.opt.type.color");
  swatch->setToolTip("Text color");
  swatch->setAccessibleName("Text color");
  QObject::connect(swatch, &QAbstractButton::clicked, this, [this] { pick_color(); });
  swatch_ = swatch;
  items->addWidget(swatch, 0, Qt::AlignVCenter);
  items->addWidget(optionsRowDivider(targets_), 0, Qt::AlignVCenter);

  // Symbols, glyphs, aligns_ and TypeRow::kAlignments are matched by index, so a change of order
  // in one must be made in the others.
  static constexpr const char* kSymbols[] = {"text.alignleft", "text.aligncenter", "text.alignright"};
  static constexpr const char* kGlyphs[] = {"\u2261L", "\u2261C", "\u2261R"};
  auto* aligns = new QHBoxLayout();
  aligns->setSpacing(3);
  for (std::size_t i = 0; i < aligns_.size(); ++i) {
    const TypeRow::Alignment& entry = TypeRow::kAlignments[i];
    auto* button = new TypeAlignButton(kSymbols[i], kGlyphs[i], targets_);
    button->setObjectName(QStringLiteral("wexo.opt.type.align.") + entry.code);
    button->setToolTip(entry.tip);
    button->setAccessibleName(entry.tip);
    const std::string code = entry.code;
    QObject::connect(button, &QAbstractButton::clicked, this, [this, code] {
      state_->applyAlignment(code);
      show_state();
    });
    aligns_[i] = button;
    aligns->addWidget(button);
  }
  items->addLayout(aligns);
  row->addWidget(targets_, 0, Qt::AlignVCenter);
  row->addWidget(optionsRowDivider(this), 0, Qt::AlignVCenter);

  character_ = new QPushButton(QStringLiteral("Character\u2026"), this);
  character_->setObjectName("wexo.opt.type.character");
  character_->setAutoDefault(false);
  apply_control_size(character_, WexoControlSize::small);
  QObject::connect(character_, &QPushButton::clicked, this, [this] {
    std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
    // The window is looked up at the click, and is null when there is no active document or it has
    // no current_vc().
    manager_.showPalette("Character",
                         doc && doc->document().current_vc() ? doc->document().current_vc()->window() : nullptr);
  });
  row->addWidget(character_, 0, Qt::AlignVCenter);
  show_state();
}

// Qt sends a show event every time the row is shown, but only the first one syncs. appeared_ is
// never cleared, so from then on the tick observer keeps the row current, even while it is hidden.
void WexoOptionsTypeRowView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (appeared_) return;
  appeared_ = true;
  sync();
}

// The order matters: show_state displays what the state holds, so the state must read the text
// first.
void WexoOptionsTypeRowView::sync() {
  state_->sync();
  show_state();
}

// Pushes the state into every control without syncing it first. The row's own edits end here, as
// they have already gone through the state.
void WexoOptionsTypeRowView::show_state() {
  WexoOptionsTypeRowState& s = *state_;
  const bool on = s.isTextTarget();
  targets_->setEnabled(on);
  dim_->setOpacity(on ? 1.0 : 0.5);

  // The whole configuration is made afresh each time because the families depend on the active
  // document and the preview on the edited text's sample.
  WexoFontFamilyPicker::Config picker;
  picker.families = s.familyList(collection());
  WexoOptionsTypeRowState* state = &s;
  picker.selection = {[state] { return state->family; },
                      [state](std::string family) { state->family = std::move(family); }};
  picker.previewText = s.tattrs.sampleText;
  picker.controlSize = WexoControlSize::small;
  picker.titleFontSize = 11;
  picker.onCommit = [this](const std::string& family, bool apply) {
    state_->commitFamily(family, apply);
    // The picker may still be on the stack: redraw after it returns.
    std::weak_ptr<bool> alive = alive_;
    platform::main_queue_post([this, alive] {
      if (alive.lock()) show_state();
    });
  };
  family_->reconfigure(std::move(picker));

  WexoFontStylePopUp::Config style;
  style.members = s.styleMembers;
  style.mixed = s.styleMixed;
  style.selection = {[state] { return state->styleID; }, [this, state](std::string id) {
                       state->styleChanged(id);
                       show_state();
                     }};
  style.controlSize = WexoControlSize::small;
  style.titleFontSize = 11;
  style_->reconfigure(std::move(style));

  WexoNumberBox::Config box = size_->model().config();
  // The box's configuration is replaced only when the mixed flag flips. Otherwise the refresh
  // below is enough, as it reads the size again through the binding.
  if (box.isMixed != s.tattrs.sizeMixed) {
    box.isMixed = s.tattrs.sizeMixed;
    size_->model().reconfigure(std::move(box));
  }
  size_->model().refresh();

  // The header knows the swatch and the alignment buttons only as QAbstractButton, because their
  // classes are local to this source. The casts hold because build is the one place that sets
  // these pointers.
  static_cast<TypeColorSwatch*>(swatch_)->show_swatch(TypeRow::swatch(s.tattrs.fill, s.tattrs.fillMixed));
  for (std::size_t i = 0; i < aligns_.size(); ++i) {
    static_cast<TypeAlignButton*>(aligns_[i])
        ->set_chosen(TypeRow::alignmentSelected(TypeRow::kAlignments[i].code, s.tattrs.align, s.tattrs.alignMixed));
  }
}

void WexoOptionsTypeRowView::applyColor(const std::string& hex) {
  state_->applyColor(hex);
  show_state();
}

// Opens the active document's colour picker on the swatch's initial colour, and does nothing
// without a document. The result comes through callbacks, so the row may be gone by the time done
// is called.
void WexoOptionsTypeRowView::pick_color() {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  if (!doc) return;
  const TypeRow::Swatch swatch = static_cast<TypeColorSwatch*>(swatch_)->swatch();
  WexoColorPickRequest request;
  request.title = "Text Color";
  request.initial = swatch.initial;
  // The picker tells every colour it shows; only the one kept is sent.
  auto last = std::make_shared<std::string>();
  request.apply = [last](const std::string& hex) { *last = hex; };
  std::weak_ptr<bool> alive = alive_;
  request.done = [this, alive, last](bool ok) {
    // If the picker reports #ff0000, then #00ff00, and ends with ok, only #00ff00 is applied.
    // Nothing is sent on a cancel, when no colour was ever reported, or when the row has gone.
    if (ok && !last->empty() && alive.lock()) applyColor(*last);
  };
  doc->tools().color_picker().present(std::move(request));
}

}  // namespace brenlow
