/*
 * Builds the strip of transform, paint and stroke controls once and keeps them in step with a
 * WexoControlPaletteState that is replaced when another window is bound. Control callbacks look up
 * state_ when they run, so they reach the current state without being connected again. An edit
 * goes into a field of the state through a binding, and on to the window through one of the
 * state's operations. Observers on the state and on the shared text state lead back to refresh,
 * which reads the state into the widgets. A state must exist before build and refresh run.
 */
#include "Brenlow/palettes/WexoControlPaletteView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include <utility>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoStepperComboFieldWidget.h"
#include "Brenlow/controls/a11y_tag.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowView.h"
#include "Brenlow/doc-manager/WexoVectorTransformRoads.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/window-controller/WexoStrokeFace.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoControlTextRow.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/WexoStrokeIconToggle.h"
#include "Brenlow/palettes/WexoTransformReferencePicker.h"
#include "Brenlow/palettes/align_symbol_icon.h"
#include "Brenlow/palettes/options-bar/WexoOptionsRowView.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/user_defaults.h"

namespace brenlow {
namespace {

// The choice is saved under this key in the user defaults. Under another name the saved value
// would no longer be found and the default, on, would apply.
constexpr const char* kScaleStrokesKey = "wexo_scale_strokes";

QFrame* strip_divider(QWidget* parent) { return optionsRowDivider(parent, 40); }

// Looks for the symbol among the align icons first and falls back to the system symbols when that
// gives a null icon. Without a focus policy, a click on the button leaves the keyboard focus where
// it was.
QToolButton* strip_icon_button(const char* symbol, const QString& help, QSize size, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  const QIcon drawn = align_symbol_icon(symbol, 12);
  button->setIcon(drawn.isNull() ? system_symbol_icon(symbol) : drawn);
  button->setIconSize(QSize(12, 12));
  button->setFixedSize(size);
  button->setToolTip(help);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// The fixed width of 16 keeps the number boxes of stacked lines aligned, whatever the width of the
// symbol in front of them.
QLabel* strip_symbol_label(const char* symbol, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFixedWidth(16);
  label->setAlignment(Qt::AlignCenter);
  label->setPixmap(system_symbol_icon(symbol).pixmap(11, 11));
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// The comparison is exact, and a value other than "round" or "square", the empty string included,
// gives a flat cap.
Qt::PenCapStyle strip_cap_style(const std::string& value) {
  return value == "round" ? Qt::RoundCap : value == "square" ? Qt::SquareCap : Qt::FlatCap;
}

// Works like the cap mapping, with miter as the result for a value that is neither "round" nor
// "bevel".
Qt::PenJoinStyle strip_join_style(const std::string& value) {
  return value == "round" ? Qt::RoundJoin : value == "bevel" ? Qt::BevelJoin : Qt::MiterJoin;
}

// A fill square or a stroke ring of the selection's paint, struck through
// for no paint and marked "?" when the objects differ.
class StripSwatch : public QToolButton {
 public:
  // The colour comes from a callback that is asked again at each paint. The swatch stores no
  // colour, so update() is enough to show a change and there is no copy to keep in step.
  StripSwatch(bool ring, std::function<std::string()> hex, QWidget* parent)
      : QToolButton(parent), ring_(ring), hex_(std::move(hex)) {
    setFixedSize(22, 22);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const std::string hex = hex_();
    const bool none = paintIsNone(hex);
    const bool mixed = QString::fromStdString(hex).compare("mixed", Qt::CaseInsensitive) == 0;
    const WexoDisplayColor c = colorFromHex(hex);
    const QColor paint = none ? QColor(Qt::white) : QColor::fromRgbF(c.r, c.g, c.b, c.a);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 3, 3);
    // A ring starts as a white square and gets its paint only in the band outside the inner path.
    // The box is 21 wide and the inner path is inset by 4 on each side, which leaves a hole of 13.
    // For no paint the band is white too, so only the red line and the border show.
    p.fillPath(shape, ring_ ? QColor(Qt::white) : paint);
    if (ring_) {
      QPainterPath inner;
      inner.addRoundedRect(box.adjusted(4, 4, -4, -4), 1, 1);
      p.fillPath(shape.subtracted(inner), paint);
    }
    if (none) {
      p.setPen(QPen(QColor(220, 30, 30), 1.5));
      p.drawLine(box.bottomLeft() + QPointF(2, -2), box.topRight() + QPointF(-2, 2));
    }
    // Drawn last but for the border, so that the mark stays readable over the paint below it.
    if (mixed) {
      QFont font = p.font();
      font.setPixelSize(12);
      font.setBold(true);
      p.setFont(font);
      p.setPen(QColor::fromRgbF(0.35, 0.35, 0.35));
      p.drawText(box, Qt::AlignCenter, "?");
    }
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.4);
    p.setPen(QPen(border, 0.75));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
  }

 private:
  bool ring_;
  std::function<std::string()> hex_;
};

// The strip's horizontal scroller: as tall as its rows, as wide as they are
// up to the screen's width, with no scroll bars of its own.
class StripScroller : public QScrollArea {
 public:
  explicit StripScroller(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The margin of 24 is taken from the visible width, but the limit does not go below 600: a
    // width of 1440 gives 1416, and one of 500 gives 600. Without a known screen the limit is
    // 1416.
    const std::optional<WexoScreen> screen = wexo_main_screen();
    setMaximumWidth(screen ? std::max(600, static_cast<int>(screen->visible.width) - 24) : 1416);
  }
  // The width follows the rows until it meets the maximum, after which the strip scrolls. Before a
  // content widget is set, the hint is empty in width and 56 high, the minimum height that build
  // gives the content.
  QSize sizeHint() const override {
    const QSize rows = widget() ? widget()->sizeHint() : QSize(0, 56);
    return {std::min(rows.width(), maximumWidth()), rows.height()};
  }
  // A minimum width of 0 lets a layout make the strip narrower than its rows, while the height
  // stays that of the rows so none is cut off.
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  // Without scroll bars a plain mouse wheel is the only way along the strip.
  void wheelEvent(QWheelEvent* event) override {
    const QPoint delta = event->angleDelta();
    // Only a purely vertical turn is redirected, and only while there is nothing to scroll
    // vertically. Events with a horizontal part, as from a trackpad, keep their usual handling.
    if (verticalScrollBar()->maximum() == 0 && delta.x() == 0 && delta.y() != 0) {
      QScrollBar* bar = horizontalScrollBar();
      // A usual wheel notch is 120, so one notch moves the bar by three single steps. Turning the
      // wheel down gives a negative delta and moves the strip to the right.
      bar->setValue(bar->value() - delta.y() * bar->singleStep() / 40);
      event->accept();
      return;
    }
    QScrollArea::wheelEvent(event);
  }
};

// An empty paint string is shown as black. The swatches and the click handlers both go through
// here, so the picker opens on the colour that the swatch shows.
std::string strip_shown_hex(const std::string& hex) { return hex.empty() ? "#000000" : hex; }

bool strip_is_mixed(const std::string& hex) {
  return QString::fromStdString(hex).compare("mixed", Qt::CaseInsensitive) == 0;
}

// Collects the functions through which a state reaches its window and the palette panel. Those set
// before the null check work without a window; the rest are set only when there is one. They hold
// the session weakly, so a state does not keep a closed window alive, and each looks the session
// up again when it is called.
WexoControlStripWindow strip_window_of(const std::shared_ptr<WexoWindowSession>& doc, WexoPaletteManager* manager) {
  WexoControlStripWindow w;
  w.fitPanelToContent = [manager](double width) {
    // The pointer is compared with the existing manager before it is used, because this function
    // may be called after that manager is gone.
    if (!manager || WexoPaletteManager::existing() != manager) return;
    manager->fitPanelToContent("Control Palette", width);
    manager->scheduleRefit("Control Palette");
  };
  w.textEditing = [] { return sharedTextEditState().is_text_editing(); };
  // Scaling counts as on until a choice has been stored.
  w.loadScaleStrokes = [] { return platform::UserDefaults::shared().get_bool(kScaleStrokesKey, true); };
  w.storeScaleStrokes = [](bool on) { platform::UserDefaults::shared().set(kScaleStrokesKey, on); };
  if (!doc) return w;
  std::weak_ptr<WexoWindowSession> weak = doc;
  // Gives null both when the session is gone and when the window has no engine, so the functions
  // below need a single test. The shared pointer keeps the engine alive for the length of the
  // call.
  const auto engine = [weak]() -> std::shared_ptr<WexoSkiaEngine> {
    std::shared_ptr<WexoWindowSession> d = weak.lock();
    return d ? d->vector().skia_engine() : nullptr;
  };
  w.rulerOrigin = [weak] {
    std::shared_ptr<WexoWindowSession> d = weak.lock();
    if (!d) return WexoControlStripWindow::Point{};
    const WexoWindowView::RulerOrigin o = d->view().ruler_origin();
    return WexoControlStripWindow::Point{o.x, o.y};
  };
  // Returns no value when the session is gone, the same as when the window's settings hold no
  // stroke width.
  w.shapeStrokeWidth = [weak]() -> std::optional<double> {
    std::shared_ptr<WexoWindowSession> d = weak.lock();
    return d ? d->view().settings().stroke_width_shape : std::nullopt;
  };
  w.hasNativeEngine = [engine] { return engine() != nullptr; };
  w.setSelectionDimension = [engine](const std::string& name, double value) {
    if (auto e = engine()) e->js_set_selection_dimension_a(name, value);
  };
  w.setSelectionSize = [engine](double width, double height) {
    if (auto e = engine()) e->js_set_selection_size_a(width, height);
  };
  w.setAnchorXY = [engine](double x, double y) {
    // The engine existing is not enough here: its path-editing hook may be unset, and calling an
    // empty std::function throws.
    if (auto e = engine(); e && e->pathEditSetAnchorXY) e->pathEditSetAnchorXY(x, y);
  };
  w.anchorInfo = [engine](std::function<void(std::optional<WexoControlStripWindow::AnchorInfo>)> reply) {
    std::shared_ptr<WexoSkiaEngine> e = engine();
    // The reply is called on this path too, with a default AnchorInfo, so a caller that waits for
    // an answer gets one. Both paths reply before this function returns.
    if (!e || !e->pathEditAnchorInfo) {
      reply(WexoControlStripWindow::AnchorInfo{});
      return;
    }
    const WexoSkiaEngine::AnchorInfo info = e->pathEditAnchorInfo();
    reply(WexoControlStripWindow::AnchorInfo{info.count, info.x, info.y});
  };
  return w;
}

}  // namespace

// The order matters. The state comes first, on the spare model, because the bindings created in
// build read through state_, and refresh needs both the state and the widgets.
WexoControlPaletteView::WexoControlPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(&manager) {
  setObjectName("wexo.control.vector");
  make_state(nullptr);
  build(manager);
  std::weak_ptr<bool> alive = alive_;
  // Text editing starts and ends outside the state, which asks for it through its textEditing
  // function. This observer is what makes the strip change rows at that moment.
  text_observer_ = sharedTextEditState().add_observer([this, alive] {
    if (alive.lock()) refresh_soon();
  });
  refresh();
}

// The application object and the shared text state are not owned by this view, so the filter and
// the observer registered there have to be taken back before the view goes.
WexoControlPaletteView::~WexoControlPaletteView() {
  *alive_ = false;
  if (tab_filter_) qApp->removeEventFilter(this);
  sharedTextEditState().remove_observer(text_observer_);
  if (state_) state_->remove_observer(state_observer_);
}

// Replaces the state with one for the given window, or for the spare model when there is no window
// or it has no model. The observer is taken off the old state before that state is destroyed. The
// caller refreshes afterwards, since nothing here updates the widgets.
void WexoControlPaletteView::make_state(const std::shared_ptr<WexoWindowSession>& doc) {
  if (state_) state_->remove_observer(state_observer_);
  std::shared_ptr<SVGInfoPanelVM> vm = doc ? doc->palettes().svg_info_panel_sui_vm() : nullptr;
  // The spare model lives for the process; nothing can be sent from it.
  if (!vm) vm = std::shared_ptr<SVGInfoPanelVM>(&fallbackInfoPanelVM(), [](SVGInfoPanelVM*) {});
  state_ = std::make_unique<WexoControlPaletteState>(std::move(vm), strip_window_of(doc, manager_));
  std::weak_ptr<bool> alive = alive_;
  state_observer_ = state_->add_observer([this, alive] {
    if (alive.lock()) refresh_soon();
  });
  // A fresh state knows no widths; the rows keep theirs.
  measure_rows();
  // A visible strip gets no new show event when its window changes, so the new state is told here.
  // A hidden strip leaves this to showEvent.
  if (isVisible()) state_->appeared();
}

void WexoControlPaletteView::measure_rows() {
  // The constructor makes its first state before build has created the rows.
  if (!geometry_row_ || !appearance_row_) return;
  // A hidden row (the text face shows) keeps its last width.
  if (geometry_row_->isVisible())
    state_->measureRow(WexoControlPaletteState::MeasuredRow::geometry, geometry_row_->width());
  if (appearance_row_->isVisible())
    state_->measureRow(WexoControlPaletteState::MeasuredRow::appearance, appearance_row_->width());
}

void WexoControlPaletteView::bind(const std::shared_ptr<WexoWindowSession>& doc) {
  // The flag tells a first call from a repeated one. Before the first call doc_ is empty and would
  // compare equal to a null window, so the pointer test alone would take that call for a repeat.
  if (bound_ && doc_.lock() == doc) return;
  bound_ = true;
  // This is set before the refresh below, which reads doc_ to decide whether the Rotate and
  // Reflect buttons are enabled.
  doc_ = doc;
  make_state(doc);
  refresh();
}

// Places both faces of the strip in one scrolled row: the shape rows with their divider, and the
// text row, which starts hidden. refresh shows one of the two by the state's text mode.
void WexoControlPaletteView::build(WexoPaletteManager& manager) {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroller = new StripScroller(this);
  scroller->setObjectName("wexo.control.vector.scroller");
  content_ = new QWidget(scroller);
  content_->setObjectName("wexo.control.vector.content");
  // With the margins of 6 above and below, 44 is left for the rows, enough for the dividers of
  // height 40.
  content_->setMinimumHeight(56);
  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(10);
  geometry_row_ = build_transform_row();
  appearance_row_ = build_appearance_row();
  shape_rows_ = {geometry_row_, strip_divider(content_), appearance_row_};
  for (QWidget* w : shape_rows_) row->addWidget(w);
  // Resizes of the two rows come to eventFilter, which passes the new widths to the state. These
  // filters stay on while the strip is hidden, unlike the one for Tab.
  geometry_row_->installEventFilter(this);
  appearance_row_->installEventFilter(this);
  text_row_ = new WexoControlTextRow(manager, content_);
  // The text row gets a paint group of its own, as a widget can have only one parent. The prefix
  // keeps its object names apart from those of the appearance row.
  text_row_->placePaintGroup(build_paint_group(text_row_, "wexo.control.text."));
  text_row_->hide();
  row->addWidget(text_row_);
  row->addStretch(1);
  scroller->setWidget(content_);
  // This has to follow setWidget, which turns background filling on for the widget it is given.
  content_->setAutoFillBackground(false);
  outer->addWidget(scroller);
}

QWidget* WexoControlPaletteView::build_transform_row() {
  auto* box = new QWidget(content_);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);

  reference_ = new WexoTransformReferencePicker(box, "wexo.refpoint");
  reference_->setToolTip("Reference point: the point of the selection's box that X and Y name");
  reference_->onSelect = [this](std::int64_t index) { state_->setReferenceIndex(static_cast<int>(index)); };
  row->addWidget(reference_);

  utilities::CRPrefUIObj& pref = utilities::CRPrefUIObj::shared();
  // The fields of this row share one binding, and each has its own tabField. The state can thus
  // name one field as the Tab focus, or none.
  const WexoBinding<std::optional<WexoControlTabField>> tab{
      [this] { return state_->tabFocus; }, [this](std::optional<WexoControlTabField> f) { state_->tabFocus = f; }};
  // One line of the table below. The member pointers let one loop build the fields: value names
  // the number in the state that is shown, and commit the operation that applies it.
  struct Field {
    const char* label;
    double WexoControlPaletteState::*value;
    double min;
    WexoControlTabField tab;
    const char* id;
    const char* ax;
    void (WexoControlPaletteState::*commit)(double);
  };
  const double limit = WexoControlPaletteState::kLengthLimit;
  // X and Y may be negative, as a position can lie on either side of the origin, while W and H
  // start at 0. The order counts, because the loop below takes the entries in pairs.
  const Field fields[] = {
      {"X:", &WexoControlPaletteState::xCoord, -limit, WexoControlTabField::x, "wexo.xywh.x", "X",
       &WexoControlPaletteState::commitX},
      {"Y:", &WexoControlPaletteState::yCoord, -limit, WexoControlTabField::y, "wexo.xywh.y", "Y",
       &WexoControlPaletteState::commitY},
      {"W:", &WexoControlPaletteState::wWidth, 0, WexoControlTabField::w, "wexo.xywh.w", "W",
       &WexoControlPaletteState::commitWidth},
      {"H:", &WexoControlPaletteState::hHeight, 0, WexoControlTabField::h, "wexo.xywh.h", "H",
       &WexoControlPaletteState::commitHeight},
  };
  std::vector<QVBoxLayout*> stacks;
  for (int pair = 0; pair < 2; ++pair) {
    auto* stack = new QVBoxLayout();
    stack->setSpacing(4);
    // The first pass takes entries 0 and 1, the X and Y stack, and the second takes 2 and 3, the W
    // and H stack.
    for (int i = pair * 2; i < pair * 2 + 2; ++i) {
      const Field& f = fields[i];
      WexoPaletteField::Config config;
      config.label = f.label;
      config.unit = "pt";
      // The member pointers are captured by value because the table is gone once this function
      // returns. state_ is read at call time, so a field follows the state after a bind.
      config.value = {[this, m = f.value] { return (*state_).*m; }, [this, m = f.value](double v) { (*state_).*m = v; }};
      config.minValue = f.min;
      config.maxValue = limit;
      config.isLength = config.isFineLength = true;
      config.tabFocus = tab;
      config.tabField = f.tab;
      config.axID = f.id;
      config.axLabel = f.ax;
      config.boxWidth = 64;
      config.onCommit = [this, c = f.commit](double v) { ((*state_).*c)(v); };
      auto* widget = new WexoPaletteFieldWidget(config, pref, box);
      position_fields_.push_back(widget);
      stack->addWidget(widget);
    }
    stacks.push_back(stack);
  }
  row->addLayout(stacks[0]);
  row->addWidget(strip_divider(box));
  auto* size_row = new QHBoxLayout();
  size_row->setSpacing(4);
  size_row->addLayout(stacks[1]);
  lock_ = strip_icon_button("link.badge.plus", "Lock aspect ratio", QSize(20, 20), box);
  lock_->setObjectName("wexo.xywh.lock");
  lock_->setCheckable(true);
  // The checked look that Qt sets on the click is provisional; refresh sets it again from the
  // state's lockAspect.
  QObject::connect(lock_, &QToolButton::clicked, this, [this] { state_->toggleLockAspect(); });
  size_row->addWidget(lock_);
  row->addLayout(size_row);
  row->addWidget(strip_divider(box));

  auto* turn = new QVBoxLayout();
  turn->setSpacing(4);
  // Adds a line with a symbol and a number box to the turn column, and returns the box so that the
  // caller can keep it for refresh and the Tab cycle.
  const auto number_row = [&](const char* symbol, WexoNumberBox::Config config) {
    auto* line = new QHBoxLayout();
    line->setSpacing(4);
    line->addWidget(strip_symbol_label(symbol, box));
    auto* field = new WexoNumberBoxWidget(std::move(config), pref, box);
    line->addWidget(field);
    turn->addLayout(line);
    return field;
  };
  WexoNumberBox::Config scale;
  scale.value = {[this] { return state_->scalePct; }, [this](double v) { state_->scalePct = v; }};
  scale.unit = "%";
  // The smallest scale is 1 percent, so the field cannot ask for a selection of size zero or a
  // mirrored one.
  scale.minValue = 1;
  scale.maxValue = limit;
  scale.tabFocus = tab;
  scale.tabField = WexoControlTabField::scale;
  scale.boxWidth = 54;
  scale.onCommit = [this](double v) { state_->commitScale(v); };
  scale_ = number_row("arrow.up.left.and.arrow.down.right", std::move(scale));
  scale_->setObjectName("wexo.control.scale");
  WexoNumberBox::Config rotation;
  rotation.value = {[this] { return state_->angle; }, [this](double v) { state_->angle = v; }};
  rotation.unit = "\u00b0";
  // A full turn is allowed in both directions; the sign gives the direction of the rotation.
  rotation.minValue = -360;
  rotation.maxValue = 360;
  rotation.tabFocus = tab;
  rotation.tabField = WexoControlTabField::rotate;
  rotation.axID = "wexo.control.angle";
  rotation.axLabel = "Rotation angle";
  rotation.boxWidth = 54;
  rotation.onCommit = [this](double v) { state_->commitAngle(v); };
  rotation_ = number_row("arrow.clockwise", std::move(rotation));
  row->addLayout(turn);

  auto* dialogs = new QVBoxLayout();
  dialogs->setSpacing(4);
  struct DialogButton {
    const char* symbol;
    const char* id;
    const char* kind;
    const char* tip;
  };
  for (const DialogButton& b :
       {DialogButton{"arrow.triangle.2.circlepath", "wexo.control.rotate", "rotate", "Rotate…"},
        DialogButton{"arrow.left.and.right.righttriangle.left.righttriangle.right", "wexo.control.reflect", "reflect",
                     "Reflect…"}}) {
    QToolButton* button = strip_icon_button(b.symbol, QString::fromUtf8(b.tip), QSize(22, 18), box);
    button->setObjectName(b.id);
    // refresh replaces the tooltip while nothing is selected and takes the usual text back from
    // here, so the description must keep holding it.
    button->setAccessibleDescription(QString::fromUtf8(b.tip));
    connect(button, &QToolButton::clicked, this, [this, kind = std::string(b.kind)] {
      // The window is looked up at the click, so the buttons act on the one bound at that time and
      // do nothing without one.
      if (std::shared_ptr<WexoWindowSession> doc = doc_.lock()) WexoVectorTransformRoads(*doc).open_transform_dialog(kind);
    });
    dialogs->addWidget(button, 0, Qt::AlignHCenter);
  }
  row->addLayout(dialogs);
  row->addWidget(strip_divider(box));

  auto* align = new QVBoxLayout();
  align->setSpacing(3);
  // The table in the state decides the buttons, their order and their lines. The distributes flag
  // of an entry selects the operation that gets its code.
  for (const auto& line_buttons : WexoControlPaletteState::alignDistributeRows()) {
    auto* line = new QHBoxLayout();
    line->setSpacing(3);
    for (const WexoControlPaletteState::AlignButton& b : line_buttons) {
      QToolButton* button = strip_icon_button(b.symbol, QString::fromUtf8(b.tooltip), QSize(20, 16), box);
      button->setObjectName(QString("wexo.control.align.") + b.code);
      const std::string code = b.code;
      const bool distributes = b.distributes;
      QObject::connect(button, &QToolButton::clicked, this, [this, code, distributes] {
        distributes ? state_->distributeSelection(code) : state_->alignSelection(code);
      });
      line->addWidget(button);
    }
    align->addLayout(line);
  }
  row->addLayout(align);
  return box;
}

// Builds the fill, stroke and swap buttons under the given parent. It runs once for the shape face
// and once for the text face, and both groups act on the same state, so a change made in one shows
// in the other.
QWidget* WexoControlPaletteView::build_paint_group(QWidget* parent, const QString& prefix) {
  auto* group = new QWidget(parent);
  auto* paint = new QHBoxLayout(group);
  paint->setContentsMargins(0, 0, 0, 0);
  paint->setSpacing(6);
  auto* fill = new StripSwatch(false, [this] { return strip_shown_hex(state_->vm()->fillHex()); }, group);
  fill->setObjectName(prefix + "fill");
  fill->setToolTip("Fill");
  auto* stroke = new StripSwatch(true, [this] { return strip_shown_hex(state_->vm()->strokeHex()); }, group);
  stroke->setObjectName(prefix + "stroke");
  stroke->setToolTip("Stroke");
  QToolButton* swap = strip_icon_button("arrow.2.squarepath", "Swap Fill and Stroke (Shift+X)", QSize(16, 22), group);
  swap->setObjectName(prefix + "swap");
  QObject::connect(fill, &QToolButton::clicked, this, [this] {
    const std::string hex = strip_shown_hex(state_->vm()->fillHex());
    // The mixed flag goes along with the string because "mixed" is not a colour the picker could
    // start from. An empty fill opens the picker on #000000 with the flag false.
    state_->openPaintPicker(SVGPanelEnumColorType::fill, strip_is_mixed(hex), hex);
  });
  QObject::connect(stroke, &QToolButton::clicked, this, [this] {
    const std::string hex = strip_shown_hex(state_->vm()->strokeHex());
    state_->openPaintPicker(SVGPanelEnumColorType::stroke, strip_is_mixed(hex), hex);
  });
  QObject::connect(swap, &QToolButton::clicked, this, [this] { state_->swapFillAndStroke(); });
  paint->addWidget(fill);
  paint->addWidget(stroke);
  paint->addWidget(swap);
  // The swatches of both groups end up in this list, which refresh uses to repaint them.
  swatches_.push_back(fill);
  swatches_.push_back(stroke);
  return group;
}

QWidget* WexoControlPaletteView::build_appearance_row() {
  auto* box = new QWidget(content_);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  utilities::CRPrefUIObj& pref = utilities::CRPrefUIObj::shared();

  row->addWidget(build_paint_group(box, "wexo.control."));
  row->addWidget(strip_divider(box));

  auto* levels = new QVBoxLayout();
  levels->setSpacing(4);
  // The line is a widget and not a bare layout so that it can be hidden as a whole, symbol
  // included.
  weight_line_ = new QWidget(box);
  auto* weight_row = new QHBoxLayout(weight_line_);
  weight_row->setContentsMargins(0, 0, 0, 0);
  weight_row->setSpacing(4);
  weight_row->addWidget(strip_symbol_label("lineweight", weight_line_));
  WexoStepperComboField::Config weight;
  weight.value = {[this] { return state_->strokeWeight; }, [this](double v) { state_->strokeWeight = v; }};
  weight.unit = "pt";
  weight.isLength = weight.isFineLength = true;
  // Whole unit, step and presets are read from the preferences at this point. refresh later copies
  // this configuration and changes only isMixed, so these values stay as they were when the strip
  // was built.
  weight.isWholeUnit = strokeWeightIsWholeUnit(pref);
  weight.step = strokeWeightStep(pref);
  weight.presets = strokeWeightPresets(pref);
  weight.minValue = 0;
  weight.maxValue = 500;
  weight.fieldWidth = 36;
  weight.onCommit = [this](double v) { state_->commitAppearanceAttribute("stroke-width", v); };
  weight_ = new WexoStepperComboFieldWidget(std::move(weight), pref, weight_line_);
  weight_->setObjectName("wexo.control.strokeWeight");
  weight_row->addWidget(weight_);
  levels->addWidget(weight_line_);
  // Members of full_only_ are hidden while the state reports a reduced appearance. The paint
  // group, the opacity and Scale Strokes are not in the list and stay.
  full_only_.push_back(weight_line_);
  auto* opacity_row = new QHBoxLayout();
  opacity_row->setSpacing(4);
  opacity_row->addWidget(strip_symbol_label("circle.lefthalf.filled", box));
  WexoNumberBox::Config opacity;
  opacity.value = {[this] { return state_->opacity; }, [this](double v) { state_->opacity = v; }};
  opacity.unit = "%";
  opacity.minValue = 0;
  opacity.maxValue = 100;
  opacity.fractional = true;
  opacity.boxWidth = 54;
  // The number is passed on as a percentage: half opacity goes out as 50, not as 0.5.
  opacity.onCommit = [this](double v) { state_->commitAppearanceAttribute("opacity", v); };
  opacity_ = new WexoNumberBoxWidget(std::move(opacity), pref, box);
  opacity_->setObjectName("wexo.control.opacity");
  opacity_->setToolTip("Opacity");
  opacity_row->addWidget(opacity_);
  levels->addLayout(opacity_row);
  row->addLayout(levels);
  QFrame* second = strip_divider(box);
  row->addWidget(second);
  full_only_.push_back(second);

  auto* dash_column = new QVBoxLayout();
  dash_column->setSpacing(4);
  dash_ = new QComboBox(box);
  dash_->setObjectName("wexo.control.dash");
  dash_->setFixedWidth(92);
  dash_->setToolTip("Dash pattern");
  for (const auto& option : WexoControlPaletteState::dashOptions())
    dash_->addItem(QString::fromUtf8(option.label), QString::fromUtf8(option.value));
  // Qt emits activated for a choice by the user and not for setCurrentIndex, so refresh does not
  // set off a change of dash. The filling_ test guards the same thing for calls made during a
  // refresh.
  QObject::connect(dash_, &QComboBox::activated, this, [this](int index) {
    if (filling_) return;
    state_->chooseDash(dash_->itemData(index).toString().toStdString());
  });
  dash_column->addWidget(dash_);
  full_only_.push_back(dash_);
  scale_strokes_ = new QCheckBox("Scale Strokes", box);
  scale_strokes_->setToolTip(
      QString::fromUtf8("Scale Strokes & Effects \u2014 scale stroke weights and effects together with the object"));
  QObject::connect(scale_strokes_, &QCheckBox::clicked, this, [this](bool on) { state_->setScaleStrokes(on); });
  dash_column->addWidget(scale_strokes_);
  row->addLayout(dash_column);
  QFrame* third = strip_divider(box);
  row->addWidget(third);
  full_only_.push_back(third);

  auto* ends = new QWidget(box);
  auto* ends_column = new QVBoxLayout(ends);
  ends_column->setContentsMargins(0, 0, 0, 0);
  ends_column->setSpacing(4);
  // Fills one line with toggles for caps or joins and stores them by index. The order in the array
  // has to match the option list, because refresh compares both by the same index.
  const auto toggles = [&](const std::vector<WexoControlPaletteState::StrokeOption>& options, bool cap,
                           std::array<WexoStrokeIconToggle*, 3>& into) {
    auto* line = new QHBoxLayout();
    line->setSpacing(2);
    for (std::size_t i = 0; i < options.size() && i < into.size(); ++i) {
      const std::string value = options[i].value;
      WexoStrokeIconToggle::Icon icon;
      if (cap) {
        WexoCapIconView view{strip_cap_style(value)};
        // The view is captured by value, since the local one is gone by the time the toggle is
        // painted.
        icon = [view](QPainter& p, QSizeF s, const QPalette& c) { view.draw(p, s, c); };
      } else {
        WexoJoinIconView view{strip_join_style(value)};
        icon = [view](QPainter& p, QSizeF s, const QPalette& c) { view.draw(p, s, c); };
      }
      auto* toggle = new WexoStrokeIconToggle(false, options[i].tooltip, icon, ends);
      toggle->setObjectName(QString::fromStdString((cap ? "wexo.control.cap." : "wexo.control.join.") + value));
      QObject::connect(toggle, &QAbstractButton::clicked, this, [this, value, cap] {
        cap ? state_->chooseCap(value) : state_->chooseJoin(value);
      });
      into[i] = toggle;
      line->addWidget(toggle);
    }
    ends_column->addLayout(line);
  };
  toggles(WexoControlPaletteState::capOptions(), true, caps_);
  toggles(WexoControlPaletteState::joinOptions(), false, joins_);
  row->addWidget(ends);
  full_only_.push_back(ends);
  return box;
}

// Brings the widgets in line with the state, and can be called directly or through the deferred
// request. Cancelling first drops a request still waiting, whose work this call does. filling_
// stays set until the end so that the dash handler ignores changes made here.
void WexoControlPaletteView::refresh() {
  refresh_soon_.cancel();
  WexoControlPaletteState& s = *state_;
  filling_ = true;
  content_->setEnabled(s.enabled());
  // The Transform dialog acts on a selection only.
  const std::shared_ptr<WexoWindowSession> doc = doc_.lock();
  // A window without a selection counts the same as no window: the buttons are disabled and the
  // tooltip gives the reason.
  const bool transformable = doc && WexoVectorTransformRoads(*doc).hasSelection();
  for (const char* id : {"wexo.control.rotate", "wexo.control.reflect"}) {
    if (auto* button = content_->findChild<QToolButton*>(id)) {
      button->setEnabled(transformable);
      button->setToolTip(transformable ? button->accessibleDescription()
                                       : QString::fromUtf8(WexoControlPaletteState::kTransformNeedsSelection));
    }
  }
  const bool text = s.textMode();
  for (QWidget* w : shape_rows_) w->setVisible(!text);
  text_row_->setVisible(text);
  reference_->setSelectedIndex(s.referenceIndex());
  // The number boxes hold no link that would tell them of a new state, so each model is asked to
  // read its binding again.
  for (WexoPaletteFieldWidget* field : position_fields_) field->box()->model().refresh();
  scale_->model().refresh();
  rotation_->model().refresh();
  opacity_->model().refresh();
  lock_->setIcon(system_symbol_icon(s.lockAspect ? "link" : "link.badge.plus"));
  lock_->setChecked(s.lockAspect);
  lock_->setToolTip(s.lockAspect ? "Unlock aspect ratio" : "Lock aspect ratio");
  lock_->setAccessibleDescription(s.lockAspect ? "on" : "off");

  // The whole configuration is copied, changed and given back, which keeps its binding and commit
  // function. showModel then brings the widget up to date.
  WexoStepperComboField::Config weight = weight_->model().config();
  weight.isMixed = s.strokeWeightMixed;
  weight_->model().reconfigure(std::move(weight));
  weight_->showModel();
  weight_->setToolTip(QString::fromUtf8(s.strokeWeightToolTip().c_str()));

  const bool reduced = s.reducedAppearance();
  for (QWidget* w : full_only_) w->setVisible(!reduced);
  const int dash_index = dash_->findData(QString::fromStdString(s.dash));
  // A dash value that is not in the list gives -1 and shows the first entry. Only the display
  // falls back; the state keeps its value.
  dash_->setCurrentIndex(dash_index < 0 ? 0 : dash_index);
  {
    const QSignalBlocker block(scale_strokes_);
    scale_strokes_->setChecked(s.scaleStrokes);
  }
  apply_a11y_tag(scale_strokes_, {"wexo.stroke.scaleStrokes", "Scale Strokes", s.scaleStrokes ? "on" : "off"});
  // The loop runs over the arrays and not the option lists, so both lists need at least as many
  // entries as there are toggles.
  for (std::size_t i = 0; i < caps_.size(); ++i) {
    caps_[i]->setSelected(WexoControlPaletteState::capOptions()[i].value == s.strokeCap);
    joins_[i]->setSelected(WexoControlPaletteState::joinOptions()[i].value == s.strokeJoin);
  }
  for (QToolButton* swatch : swatches_) swatch->update();
  filling_ = false;
}

void WexoControlPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Tab cycles over the six transform fields only while the strip shows.
  if (!tab_filter_) {
    // The filter sits on the application because the key press goes to the text field with the
    // focus, not to this widget. The flag pairs it with the removal in hideEvent or the
    // destructor.
    qApp->installEventFilter(this);
    tab_filter_ = true;
  }
  refresh();
  // The rows have to be visible for their widths to be taken, so this follows the refresh that
  // chooses them, and the state has the widths before it is told that the strip appeared.
  measure_rows();
  state_->appeared();
}

void WexoControlPaletteView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (tab_filter_) {
    qApp->removeEventFilter(this);
    tab_filter_ = false;
  }
}

// Serves two registrations: the rows, for their resizes, and the application, for Tab while the
// strip shows. The application sends events of other widgets as well, so whatever is not handled
// must return false or those widgets would lose it.
bool WexoControlPaletteView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && (watched == geometry_row_ || watched == appearance_row_)) {
    const auto row = watched == geometry_row_ ? WexoControlPaletteState::MeasuredRow::geometry
                                              : WexoControlPaletteState::MeasuredRow::appearance;
    // The width comes from the event. Returning false lets the row go on to handle its own resize.
    state_->measureRow(row, static_cast<QResizeEvent*>(event)->size().width());
    return false;
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
  // With no field of the strip holding the Tab focus, Tab keeps its normal meaning in the rest of
  // the application.
  if (!state_->tabFocus) return false;
  // Shift+Tab usually arrives as Backtab, but it can also come as Tab with the Shift modifier, so
  // both are accepted.
  const bool backwards = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
  // A copy is needed because clearing the focus below empties tabFocus. It is put back afterwards
  // so that handleTabKey counts from the field the user was in.
  const WexoControlTabField from = *state_->tabFocus;
  // The field losing focus commits first and gives up the Tab focus.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  state_->tabFocus = from;
  state_->handleTabKey(backwards);
  // handleTabKey only changes the state. This loop finds the box whose model now asks for the
  // focus and gives it the real keyboard focus.
  std::vector<WexoNumberBoxWidget*> boxes{scale_, rotation_};
  for (WexoPaletteFieldWidget* field : position_fields_) boxes.push_back(field->box());
  for (WexoNumberBoxWidget* box : boxes)
    if (box->model().tabFocusRequested()) box->textField()->setFocus(Qt::TabFocusReason);
  // The key is used up here; if it went on, Qt would move the focus a second time.
  return true;
}

}  // namespace brenlow
