/*
 * Builds the controls that edit one shared gradient model and keeps them in step with it and with
 * the document selection. A control writes to the model or to `sync_`, which schedules live
 * applies; `armLiveApply()` then sets a timer for the due time and asks for a refresh. Model
 * notices also ask for a refresh, and `refresh()` copies the model back into the widgets with
 * their signals blocked, so showing a value never counts as an edit. Selection notices take a
 * separate path through `readSelection()`. Colour pickers, file panels and worker threads can
 * finish after the view is gone, so their callbacks hold a `QPointer` and test it first.
 */
#include "Brenlow/palettes/gradient/WexoGradientPaletteView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/XColors.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/gradients/WexoGradientLibraryFiles.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/gradient/WexoAlphaChecker.h"
#include "Brenlow/palettes/gradient/WexoGradientBarView.h"
#include "Brenlow/palettes/gradient/WexoGradientKindFirstMouseView.h"
#include "Brenlow/palettes/gradient/WexoGradientMeshControls.h"
#include "Brenlow/palettes/gradient/WexoGradientPresetList.h"
#include "platform/main_queue.h"
#include "platform/thread_group.h"

namespace brenlow {

namespace {

// The mesh's corner colours blended across the strip: a corner-sized image
// scaled smoothly is the bilinear blend of each patch.
class MeshStrip : public QWidget {
 public:
  // Borrows the model, which must outlive the strip. The strip does not observe it: a repaint for
  // new colours comes from the view's `refresh()`, which calls `update()` while the kind is mesh.
  MeshStrip(const WexoGradientVM& vm, QWidget* parent) : QWidget(parent), vm_(vm) { setFixedHeight(22); }

 protected:
  // Paints in layers: checker, blended colours, then the border. The first two are clipped to the
  // rounded shape. The blend has no alpha channel, so the checker shows through only when the grid
  // is empty.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset centres the 1-pixel border on whole pixels: a strip 100 wide gets a
    // rect from 0.5 to 99.5.
    const QRectF rect(0.5, 0.5, width() - 1, height() - 1);
    QPainterPath shape;
    shape.addRoundedRect(rect, 3, 3);
    painter.setClipPath(shape);
    paintWexoAlphaChecker(painter, rect);
    const auto& grid = vm_.meshColors();
    if (!grid.empty() && !grid[0].empty()) {
      // One pixel per corner, so a grid of 2 rows and 3 columns makes an image 3 wide and 2 high.
      // The width comes from the first row alone.
      QImage corners(static_cast<int>(grid[0].size()), static_cast<int>(grid.size()), QImage::Format_RGB32);
      for (std::size_t r = 0; r < grid.size(); ++r) {
        for (std::size_t c = 0; c < grid[0].size(); ++c) {
          // A row shorter than the first is filled up with black, and cells beyond the first row's
          // length are left out, so the index never runs past a row.
          const WexoRgb rgb = rgbFromHex(c < grid[r].size() ? grid[r][c] : "#000000");
          corners.setPixelColor(static_cast<int>(c), static_cast<int>(r), QColor::fromRgbF(rgb.r, rgb.g, rgb.b));
        }
      }
      // The minimum of 2 in each direction keeps the target size non-empty even when the widget
      // has no width yet.
      const QImage blended =
          corners.scaled(std::max(2, width()), std::max(2, height()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      painter.drawImage(rect, blended);
    }
    // The border runs along the clip's own edge, so with clipping still on, the outer half of the
    // pen would be cut away.
    painter.setClipping(false);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(shape);
  }

 private:
  const WexoGradientVM& vm_;
};

struct KindRow {
  const char* label;
  const char* kind;
  const char* help;
};
// The position in this table is also the button id and the place in the button grid. The
// constructor and `refresh()` both loop over exactly five entries, so a change in length has to be
// made there too. The `kind` strings are compared with the model's and must match them exactly.
constexpr KindRow kKinds[] = {
    {"Linear", "linear", "Linear gradient: the ramp runs along the Angle axis."},
    {"Radial", "radial", "Radial gradient: the ramp runs outwards from a center."},
    {"Sweep", "sweep", "Sweep gradient: the ramp turns around the center, starting at Angle."},
    {"Conical", "conical", "Two-point conical gradient: the ramp runs between an inner and an outer circle."},
    {"Mesh", "mesh", "Mesh gradient: a grid of vertex colors blended across the object."},
};
// Indexed by the spread button's id, so the order must match the Pad, Reflect, Repeat labels in
// the constructor.
constexpr const char* kSpreads[] = {"pad", "reflect", "repeat"};

// This clock is handed to `sync_`, and `armLiveApply()` subtracts its reading from the due time,
// so both must use the same one. It is monotonic: a change of the system time cannot stretch or
// shorten a wait.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Drops opacity: the caller passes a stop's opacity on separately.
QColor colourOf(const std::string& hex) {
  const WexoRgb c = rgbFromHex(hex);
  return QColor::fromRgbF(c.r, c.g, c.b);
}

QToolButton* colourChip(QWidget* parent) {
  auto* chip = new QToolButton(parent);
  chip->setFixedSize(34, 20);
  chip->setAutoRaise(true);
  return chip;
}

// The hex text goes into the style sheet unchanged, so it must be in a form that Qt style sheets
// accept as a colour.
void paintChip(QToolButton* chip, const std::string& hex) {
  chip->setStyleSheet(QString("QToolButton { background: %1; border: 0.5px solid rgba(0,0,0,90); border-radius: 3px; }")
                          .arg(QString::fromStdString(hex)));
}

}  // namespace

// Builds the widgets, connects them, then registers the observers and fills in the first values.
// `refresh()` touches nearly every widget made here, so the observers and the first refresh have
// to come after all of them. `vm` is held by reference and must outlive the view. `window` may be
// null: the view is then built in full but disabled, with no selection source.
WexoGradientPaletteView::WexoGradientPaletteView(WexoPaletteManager& manager, WexoGradientVM& vm,
                                                 std::shared_ptr<WexoWindowSession> window, QWidget* parent)
    : QWidget(parent),
      manager_(manager),
      vm_(vm),
      window_(window),
      info_(window ? window->palettes().svg_info_panel_sui_vm() : nullptr),
      link_(window),
      sync_(vm, link_, steadySeconds),
      refresh_([this] { refresh(); }) {
  setObjectName("wexo.gradient");
  // The chosen kind, paint and spread read at a glance.
  setStyleSheet("QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); "
                "border-radius: 5px; }");
  // The same shared tool options that the Apply button and the stop colour picker pass along
  // explicitly.
  sync_.liveApplyOptions = &WexoToolOptionsModel::shared();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);

  auto* targetRow = new QHBoxLayout;
  targets_ = new QButtonGroup(this);
  for (const char* word : {"Fill", "Stroke"}) {
    auto* b = new QToolButton(this);
    b->setText(tr(word));
    b->setCheckable(true);
    targetRow->addWidget(b);
    targets_->addButton(b);
  }
  targets_->buttons()[0]->setChecked(true);
  targetRow->addStretch();
  column->addLayout(targetRow);
  // The target is told by creation order: index 0 is Fill and index 1 is Stroke. The current
  // selection goes along with it, since the two paints of one object can differ.
  connect(targets_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
    sync_.setTarget(targets_->buttons().indexOf(b) == 1 ? "stroke" : "fill", currentSelection());
  });

  auto* kindGrid = new QGridLayout;
  kindGrid->setSpacing(4);
  kinds_ = new QButtonGroup(this);
  // Three buttons to a row: Conical, at index 3, lands in row 1, column 0, and Mesh beside it in
  // column 1.
  for (int i = 0; i < 5; ++i) {
    auto* b = new QToolButton(this);
    b->setText(tr(kKinds[i].label));
    b->setToolTip(tr(kKinds[i].help));
    b->setCheckable(true);
    b->setObjectName(QString("wexo.gradient.kind.") + kKinds[i].kind);
    b->setMinimumHeight(20);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    kindGrid->addWidget(b, i / 3, i % 3);
    kinds_->addButton(b, i);
    auto* catcher = new WexoGradientKindFirstMouseView(b);
    catcher->setObjectName(QString("wexo.gradient.kind.catcher.") + kKinds[i].kind);
    // Forwards to the button's own `click()`, so a click taken by the catcher checks the button
    // and emits `idClicked` just like a direct one.
    catcher->onClick = [b] { b->click(); };
  }
  column->addLayout(kindGrid);
  // Clicking the kind already shown does nothing. Otherwise the model changes first, because the
  // branch below and the refresh both read the kind from it. A switch to mesh schedules no live
  // apply here; the other kinds do.
  connect(kinds_, &QButtonGroup::idClicked, this, [this](int id) {
    if (vm_.kind() == kKinds[id].kind) return;
    vm_.setKind(kKinds[id].kind);
    if (vm_.kind() == "mesh") {
      readSelection();
    } else {
      sync_.scheduleLiveApply();
    }
    armLiveApply();
  });

  rampBlock_ = new QWidget(this);
  auto* ramp = new QVBoxLayout(rampBlock_);
  ramp->setContentsMargins(0, 0, 0, 0);
  ramp->setSpacing(6);
  bar_ = new WexoGradientBarView(rampBlock_);
  ramp->addWidget(bar_);
  auto& gesture = bar_->gesture();
  // Marks the drag as active in the model until `onEnd` clears it. The selection is set before the
  // active index is published, so the index belongs to the pressed stop.
  gesture.callbacks.onPress = [this](const std::string& id) {
    vm_.select(id);
    vm_.stopDragActive = true;
    sync_.publishActiveStopIndex();
  };
  // Moves the stop in the model only. The live apply is scheduled once, in `onEnd`, not on each
  // step of the drag.
  gesture.callbacks.onMove = [this](const std::string& id, double t) { vm_.setStopOffset(id, t); };
  // The drag flag is cleared before the edit is scheduled. A press that neither moved nor removed
  // the stop ends here without counting as an edit.
  gesture.callbacks.onEnd = [this](const std::string& id, bool moved, bool removed) {
    vm_.stopDragActive = false;
    if (removed) vm_.removeStop(id);
    if (removed || moved) edited();
  };
  // Returns the new stop's id, by which the gesture's other callbacks name the stop they act on.
  gesture.callbacks.onAdd = [this](double t) -> std::optional<std::string> {
    const std::string id = vm_.addStop(t);
    edited();
    return id;
  };
  QPointer<WexoGradientPaletteView> self(this);
  // The zero timer opens the picker from the event loop, after the bar's own mouse handling has
  // returned. The id is captured by value because the stop may be gone by then.
  gesture.callbacks.onEditColor = [self](const std::string& id) {
    QTimer::singleShot(0, self, [self, id] {
      if (self) self->editStopColor(id);
    });
  };

  stopRow_ = new QWidget(rampBlock_);
  auto* stopLayout = new QHBoxLayout(stopRow_);
  stopLayout->setContentsMargins(0, 0, 0, 0);
  stopLayout->setSpacing(10);
  // Stacks a control above its small caption. The layout reparents the control to the returned
  // box, so the box is what goes into the row.
  auto captioned = [this](QWidget* w, const QString& caption) {
    auto* box = new QWidget(stopRow_);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);
    v->addWidget(w, 0, Qt::AlignHCenter);
    auto* label = new QLabel(caption, box);
    QFont f = label->font();
    f.setPointSizeF(10);
    label->setFont(f);
    v->addWidget(label, 0, Qt::AlignHCenter);
    return box;
  };
  stopColor_ = colourChip(stopRow_);
  connect(stopColor_, &QToolButton::clicked, this, [this] {
    if (vm_.selected()) editStopColor(*vm_.selected());
  });
  stopPosition_ = new QSpinBox(stopRow_);
  stopPosition_->setRange(0, 100);
  stopAlpha_ = new QSpinBox(stopRow_);
  stopAlpha_->setRange(0, 100);
  stopLayout->addWidget(captioned(stopColor_, tr("Color")));
  stopLayout->addWidget(captioned(stopPosition_, tr("Pos %")));
  stopLayout->addWidget(captioned(stopAlpha_, tr("Alpha %")));
  stopLayout->addStretch();
  ramp->addWidget(stopRow_);
  // Reached only by a change from the user, because `refresh()` blocks the signal when it sets the
  // value. Percent becomes a fraction: 37 is stored as 0.37. With no stop selected the change is
  // ignored.
  connect(stopPosition_, &QSpinBox::valueChanged, this, [this](int v) {
    if (auto i = vm_.selectedStopIndex()) {
      vm_.setStopOffset(vm_.stops()[*i].id, v / 100.0);
      edited();
    }
  });
  // Opacity is set together with the colour, so the stop's present colour is passed back
  // unchanged.
  connect(stopAlpha_, &QSpinBox::valueChanged, this, [this](int v) {
    if (auto i = vm_.selectedStopIndex()) {
      vm_.setStopColor(vm_.stops()[*i].id, vm_.stops()[*i].color, v / 100.0);
      edited();
    }
  });

  auto* commands = new QHBoxLayout;
  commands->setSpacing(6);
  previous_ = new QToolButton(this);
  previous_->setText("\u2039");
  previous_->setToolTip(tr("Select the previous stop"));
  previous_->setAccessibleName(tr("Previous stop"));
  stopCount_ = new QLabel(this);
  next_ = new QToolButton(this);
  next_->setText("\u203A");
  next_->setToolTip(tr("Select the next stop"));
  next_->setAccessibleName(tr("Next stop"));
  auto* add = new QToolButton(this);
  add->setText("+");
  add->setToolTip(tr("Add a stop halfway to the next one (or double-click the bar)"));
  add->setAccessibleName(tr("Add stop"));
  deleteStop_ = new QToolButton(this);
  deleteStop_->setText("\u2212");
  deleteStop_->setAccessibleName(tr("Delete stop"));
  for (QToolButton* b : {previous_, next_, add, deleteStop_}) b->setAutoRaise(true);
  commands->addWidget(previous_);
  commands->addWidget(stopCount_);
  commands->addWidget(next_);
  commands->addStretch();
  commands->addWidget(add);
  commands->addWidget(deleteStop_);
  ramp->addLayout(commands);
  // Stepping moves the selection and changes no gradient data, so unlike adding and deleting it
  // arms no live apply.
  connect(previous_, &QToolButton::clicked, this, [this] { sync_.stepSelectedStop(-1); });
  connect(next_, &QToolButton::clicked, this, [this] { sync_.stepSelectedStop(1); });
  connect(add, &QToolButton::clicked, this, [this] {
    sync_.addStopHalfway();
    armLiveApply();
  });
  connect(deleteStop_, &QToolButton::clicked, this, [this] {
    sync_.deleteSelectedStop();
    armLiveApply();
  });

  presets_ = new WexoGradientPresetList(WexoGradientPresetStore::shared(), rampBlock_);
  // A preset that `applyPreset` reports as not applied arms nothing.
  presets_->onApply = [this](const WexoGradientPreset& p) {
    if (sync_.applyPreset(p)) armLiveApply();
  };
  ramp->addWidget(presets_);
  column->addWidget(rampBlock_);

  meshBlock_ = new QWidget(this);
  auto* mesh = new QVBoxLayout(meshBlock_);
  mesh->setContentsMargins(0, 0, 0, 0);
  mesh->setSpacing(6);
  meshStrip_ = new MeshStrip(vm_, meshBlock_);
  mesh->addWidget(meshStrip_);
  meshControls_ = new WexoGradientMeshControls(meshBlock_);
  mesh->addWidget(meshControls_);
  column->addWidget(meshBlock_);
  // The model must be resized first: `reapplyMeshIfPresent()` builds what it writes from the
  // model's grid.
  meshControls_->onSizeStepped = [this](int rows, int cols) {
    vm_.setMeshSize(rows, cols);
    reapplyMeshIfPresent();
  };
  meshControls_->onCornerClicked = [this](int row, int col) { editMeshCorner(row, col); };

  auto* values = new QGridLayout;
  values->setHorizontalSpacing(6);
  angleRow_ = buildValueRow(values, 0, tr("Angle"), 0, 360, "\u00B0", &angleSlider_, &angleField_);
  // Widens the 0 to 360 range set by `buildValueRow()` for the field alone. A typed -90 or 450 is
  // thus accepted and goes through `wexoNormalizedGradientAngle` in `setAngle`; the slider keeps
  // its 0 to 360.
  angleField_->setRange(-3600, 3600);
  angleSlider_->setObjectName("wexo.gradient.angle");
  angleField_->setObjectName("wexo.gradient.angle.field");
  const char* conicalLabels[] = {"Inner", "Outer", "Focus"};
  // Outer starts at 1, so these controls cannot ask for an outer circle of zero radius. The arrays
  // run in the order Inner, Outer, Focus, which is also the argument order of `setConical`.
  const double conicalLo[] = {0, 1, 0}, conicalHi[] = {200, 200, 100};
  const char* conicalHelp[] = {"Inner circle radius, % of the object. 0 = a plain radial.",
                               "Outer circle radius, % of the object \u2014 where the ramp ends.",
                               "How far the inner circle is offset from the center, % of the object. Angle sets "
                               "the direction."};
  for (int i = 0; i < 3; ++i) {
    conicalRows_[i] = buildValueRow(values, i + 1, tr(conicalLabels[i]), conicalLo[i], conicalHi[i], "%",
                                    &conicalSliders_[i], &conicalFields_[i]);
    conicalSliders_[i]->setToolTip(tr(conicalHelp[i]));
  }
  column->addLayout(values);
  // Shared by the slider, which reports every change, and the field, which reports only when
  // editing finishes, so half-typed numbers do not reach the model.
  auto setAngle = [this](int v) {
    vm_.setAngle(wexoNormalizedGradientAngle(v));
    sync_.geometryDidChange();
    armLiveApply();
  };
  connect(angleSlider_, &QSlider::valueChanged, this, setAngle);
  connect(angleField_, &QSpinBox::editingFinished, this, [this, setAngle] { setAngle(angleField_->value()); });
  for (int i = 0; i < 3; ++i) {
    // Always sends all three values, read from the fields and not from the sliders. With Inner 20,
    // Outer 80 and Focus 0 the model gets (20, 80, 0), whichever row changed.
    auto setConical = [this] {
      vm_.setConical(conicalFields_[0]->value(), conicalFields_[1]->value(), conicalFields_[2]->value());
      sync_.geometryDidChange();
      armLiveApply();
    };
    // The field takes the slider's value before `setConical` runs; otherwise the model would get
    // the number from before the move.
    connect(conicalSliders_[i], &QSlider::valueChanged, this, [this, i, setConical](int v) {
      const QSignalBlocker block(conicalFields_[i]);
      conicalFields_[i]->setValue(v);
      setConical();
    });
    connect(conicalFields_[i], &QSpinBox::editingFinished, this, setConical);
  }
  // Tells `sync_` when a slider is held and when it is let go. Releasing arms the timer again, so
  // a live apply that is due at that point gets its timeout.
  for (QSlider* s : {angleSlider_, conicalSliders_[0], conicalSliders_[1], conicalSliders_[2]}) {
    connect(s, &QSlider::sliderPressed, this, [this] { sync_.sliderEditingChanged(true); });
    connect(s, &QSlider::sliderReleased, this, [this] {
      sync_.sliderEditingChanged(false);
      armLiveApply();
    });
  }

  spreadRow_ = new QWidget(this);
  auto* spread = new QHBoxLayout(spreadRow_);
  spread->setContentsMargins(0, 0, 0, 0);
  auto* spreadLabel = new QLabel(tr("Spread"), spreadRow_);
  spreadLabel->setFixedWidth(46);
  spread->addWidget(spreadLabel);
  spreads_ = new QButtonGroup(this);
  const char* spreadLabels[] = {"Pad", "Reflect", "Repeat"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QToolButton(spreadRow_);
    b->setText(tr(spreadLabels[i]));
    b->setCheckable(true);
    spread->addWidget(b);
    spreads_->addButton(b, i);
  }
  spread->addStretch();
  column->addWidget(spreadRow_);
  // The button id indexes `kSpreads`. Choosing the current spread again schedules nothing.
  connect(spreads_, &QButtonGroup::idClicked, this, [this](int id) {
    if (vm_.spreadMethod() == kSpreads[id]) return;
    vm_.setSpreadMethod(kSpreads[id]);
    sync_.scheduleLiveApply();
    armLiveApply();
  });
  note_ = new QLabel(this);
  note_->setWordWrap(true);
  QFont small = note_->font();
  small.setPointSizeF(10);
  note_->setFont(small);
  column->addWidget(note_);

  auto* applyRow = new QHBoxLayout;
  applyRow->addStretch();
  apply_ = new QPushButton(tr("Apply"), this);
  apply_->setObjectName("wexo.gradient.apply");
  applyRow->addWidget(apply_);
  column->addLayout(applyRow);
  column->addStretch();
  // Applies at once, without the live timer. The refresh then brings the button's own state up to
  // date.
  connect(apply_, &QPushButton::clicked, this, [this] {
    sync_.applyToSelection(&WexoToolOptionsModel::shared());
    refresh_.request();
  });

  // Single shot, restarted by `armLiveApply()`: starting it again replaces the pending timeout, so
  // at most one is waiting. After each run it is armed again in case `sync_` still reports a due
  // time.
  liveTimer_ = new QTimer(this);
  liveTimer_->setSingleShot(true);
  connect(liveTimer_, &QTimer::timeout, this, [this] {
    sync_.runDueLiveApply();
    armLiveApply();
  });

  vmObserver_ = vm_.add_observer([this] { refresh_.request(); });
  // The notice is handled on the next turn of the event loop, after the info panel has finished
  // notifying. The view is the timer's context object, so a pending call is dropped if the view is
  // destroyed first.
  if (info_) {
    infoObserver_ = info_->add_observer([this] { QTimer::singleShot(0, this, [this] { readSelection(); }); });
  }
  setEnabled(window != nullptr);
  setFixedWidth(248);
  // Fills the widgets from the model even when there is no selection; `readSelection()` then
  // brings in the object selected before this view existed.
  refresh();
  readSelection();
}

// Both observers capture this view and must go before it does. The model therefore still has to be
// alive here, which is why the palette root deletes its pages in its own destructor, before its
// model member is destroyed.
WexoGradientPaletteView::~WexoGradientPaletteView() {
  vm_.remove_observer(vmObserver_);
  if (info_) info_->remove_observer(infoObserver_);
}

// Makes one labelled row with a slider and a number field over the same range, and hands both back
// through the out pointers. It connects nothing: keeping the two in step is left to the caller and
// `refresh()`. The returned row widget lets `refresh()` hide the whole line at once. The limits
// are cut to whole numbers.
QWidget* WexoGradientPaletteView::buildValueRow(QGridLayout* grid, int row, const QString& label, double lo, double hi,
                                                const char* unit, QSlider** slider, QSpinBox** field) {
  auto* rowWidget = new QWidget(this);
  auto* h = new QHBoxLayout(rowWidget);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(6);
  auto* name = new QLabel(label, rowWidget);
  name->setFixedWidth(46);
  *slider = new QSlider(Qt::Horizontal, rowWidget);
  (*slider)->setRange(static_cast<int>(lo), static_cast<int>(hi));
  (*slider)->setFocusPolicy(Qt::NoFocus);
  *field = new QSpinBox(rowWidget);
  (*field)->setRange(static_cast<int>(lo), static_cast<int>(hi));
  (*field)->setFixedWidth(52);
  (*field)->setAlignment(Qt::AlignRight);
  (*field)->setButtonSymbols(QAbstractSpinBox::NoButtons);
  auto* sign = new QLabel(QString::fromUtf8(unit), rowWidget);
  h->addWidget(name);
  h->addWidget(*slider, 1);
  h->addWidget(*field);
  h->addWidget(sign);
  grid->addWidget(rowWidget, row, 0);
  return rowWidget;
}

// Empty when there is no window or the info panel has nothing to show. That differs from a value
// whose `hasSelection` is false, where a panel exists but no object is selected.
std::optional<WexoGradientSelection> WexoGradientPaletteView::currentSelection() const {
  if (!info_ || !info_->svg_panel()) return std::nullopt;
  const SVGSelectedPanel& panel = *info_->svg_panel();
  WexoGradientSelection s;
  s.hasSelection = panel.has_selection;
  s.multiselected = static_cast<int>(panel.multiselected);
  s.id = panel.elementId().value_or("");
  // Falls back from the tag name to the node name, and to empty text when neither is known.
  s.tagName = panel.tagName.value_or(panel.nodeName.value_or(""));
  return s;
}

// Passes the selection to `sync_` only when it is a different one. Without the check, each colour
// change reported by the info panel would be treated as a newly selected object.
void WexoGradientPaletteView::readSelection() {
  const auto selection = currentSelection();
  const std::string key = selection ? selection->key() : std::string();
  // Colour and metric notices of the same selection are not a new selection.
  if (key == lastSelectionKey_ && sync_.selection().has_value() == selection.has_value()) return;
  lastSelectionKey_ = key;
  sync_.selectionDidChange(selection);
  refresh_.request();
}

// Turns the due time from `sync_` into a timer wait, and asks for a refresh whether or not
// anything is due. Call it after the step that schedules, since it reads the due time at once.
void WexoGradientPaletteView::armLiveApply() {
  if (auto due = sync_.liveApplyDue()) {
    // A due time already past gives a wait of 0. Rounding up keeps the timer from being set short:
    // 12.3 ms becomes 13, where 12 could fire before the apply is due.
    const double wait = std::max(0.0, *due - steadySeconds());
    liveTimer_->start(static_cast<int>(std::ceil(wait * 1000)));
  }
  refresh_.request();
}

// The common end of a stop edit. Scheduling comes first, because `armLiveApply()` reads the due
// time it sets. The active index is published again since adding, moving or removing a stop can
// change which position is selected.
void WexoGradientPaletteView::edited() {
  sync_.scheduleLiveApply();
  sync_.publishActiveStopIndex();
  armLiveApply();
}

// Opens the window's colour picker on a stop. It does nothing if `sync_` has no starting colour
// for the id or the window has closed. While the picker is open each colour goes through
// `stopPickerApply`; closing it reports to `stopPickerDone` whether the choice was accepted.
void WexoGradientPaletteView::editStopColor(const std::string& id) {
  auto window = window_.lock();
  const auto initial = sync_.beginStopColor(id);
  if (!initial || !window) return;
  QPointer<WexoGradientPaletteView> self(this);
  WexoColorPickRequest request;
  request.initial = *initial;
  request.title = "Gradient Stop";
  request.apply = [self](const std::string& hex) {
    if (self) self->sync_.stopPickerApply(hex);
  };
  request.done = [self](bool ok) {
    if (!self) return;
    self->sync_.stopPickerDone(ok, &WexoToolOptionsModel::shared());
    self->refresh_.request();
  };
  window->tools().color_picker().present(std::move(request));
}

// Opens the colour picker on one corner of the mesh. Row and column must not be negative;
// positions past the end of the grid are ignored.
void WexoGradientPaletteView::editMeshCorner(int row, int col) {
  auto window = window_.lock();
  if (!window) return;
  const auto& grid = vm_.meshColors();
  if (row >= static_cast<int>(grid.size()) || col >= static_cast<int>(grid[static_cast<std::size_t>(row)].size())) return;
  // A copy, not a reference: the live changes overwrite this cell while the picker is open, and
  // Cancel needs the colour from before them.
  const std::string old = grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  QPointer<WexoGradientPaletteView> self(this);
  // Each write of a corner is a step of its own: live changes show in the
  // grid and the strip, and OK writes the colour chosen once.
  auto chosen = std::make_shared<std::string>(old);
  // The steppers can shrink the grid while the picker is open, so the position is checked again on
  // each callback. This reads through `self`, so callers must test `self` first.
  auto inside = [self, row, col] {
    const auto& cells = self->vm_.meshColors();
    return row < static_cast<int>(cells.size()) && col < static_cast<int>(cells[static_cast<std::size_t>(row)].size());
  };
  WexoColorPickRequest request;
  request.initial = old;
  request.title = "Mesh Corner";
  request.apply = [self, row, col, chosen, inside](const std::string& hex) {
    if (!self || !inside()) return;
    *chosen = hex;
    self->vm_.setMeshColor(row, col, hex);
  };
  // OK writes the last colour picked, or the old one if none was picked, since `chosen` starts out
  // as `old`. Cancel only puts the old colour back in the model, because the live changes went no
  // further than that.
  request.done = [self, row, col, old, chosen, inside](bool ok) {
    if (!self || !inside()) return;
    if (ok) {
      self->sync_.writeMeshCorner(row, col, *chosen);
    } else {
      self->vm_.setMeshColor(row, col, old);
    }
  };
  window->tools().color_picker().present(std::move(request));
}

// Writes the resized mesh back only if the target paint already reads as a mesh, so stepping the
// rows or columns does not turn another kind of paint into one. Without a window or an engine only
// the model has changed.
void WexoGradientPaletteView::reapplyMeshIfPresent() {
  if (!link_.hasWindow() || !link_.hasEngine()) return;
  if (!link_.readMesh(sync_.target())) return;
  link_.applyMesh(wexoMeshEnginePayload(vm_, sync_.target()));
  sync_.noteLocalEdit();
}

// Copies the model into every control, and shows the rows that the current kind uses. Signals are
// blocked wherever setting a value would otherwise run an edit handler. It must not edit the
// gradient itself: a model change asks for another refresh.
void WexoGradientPaletteView::refresh() {
  const std::string& kind = vm_.kind();
  // The group is exclusive, so Qt ignores unchecking its checked button. The old button is
  // released when the new one is checked, whichever of the two comes first in the loop.
  for (int i = 0; i < 5; ++i) {
    const QSignalBlocker block(kinds_->button(i));
    kinds_->button(i)->setChecked(kind == kKinds[i].kind);
  }
  const bool mesh = kind == "mesh";
  rampBlock_->setVisible(!mesh);
  meshBlock_->setVisible(mesh);
  angleRow_->setVisible(kind == "linear" || kind == "sweep" || kind == "conical");
  for (QWidget* row : conicalRows_) row->setVisible(kind == "conical");
  spreadRow_->setVisible(!mesh);

  std::vector<WexoGradientBarView::Stop> stops;
  for (const auto& s : vm_.sortedStops()) stops.push_back({s.id, s.offset, colourOf(s.color), s.opacity});
  bar_->setStops(std::move(stops), vm_.selected());
  // This index is into `stops()`, the model's own order, and not into the sorted list used for the
  // bar and the counter.
  const auto index = vm_.selectedStopIndex();
  stopRow_->setVisible(index.has_value());
  if (index) {
    const auto& s = vm_.stops()[*index];
    paintChip(stopColor_, s.color);
    // Without the block, a stop at 0.374 would be shown as 37 and written back as 0.37, scheduling
    // an apply nobody asked for. A field with focus is left alone so that typing is not
    // overwritten.
    const QSignalBlocker a(stopPosition_), b(stopAlpha_);
    if (!stopPosition_->hasFocus()) stopPosition_->setValue(static_cast<int>(std::lround(s.offset * 100)));
    if (!stopAlpha_->hasFocus()) stopAlpha_->setValue(static_cast<int>(std::lround(s.opacity * 100)));
  }
  // Finds the selected stop's place from left to right: the second of three reads "Stop 2 of 3".
  // With nothing selected `rank` stays empty, so the label gives just the count and both step
  // buttons are off.
  const auto sorted = vm_.sortedStops();
  std::optional<std::size_t> rank;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (sorted[i].id == vm_.selected()) rank = i;
  }
  stopCount_->setText(rank ? tr("Stop %1 of %2").arg(*rank + 1).arg(sorted.size()) : tr("%1 stops").arg(sorted.size()));
  previous_->setEnabled(rank && *rank >= 1);
  next_->setEnabled(rank && *rank + 1 < sorted.size());
  // Deleting needs three stops or more, so that two remain.
  const bool deletable = vm_.stops().size() >= 3;
  deleteStop_->setEnabled(deletable);
  deleteStop_->setToolTip(deletable ? tr("Delete the selected stop")
                                    : tr("Delete stop \u2014 a gradient keeps at least 2 stops, add one first"));

  {
    // A model angle of 359.6 rounds to 360: the slider stands at its right end while the field
    // shows 0. The blocks keep these rounded values from being written back to the model.
    const QSignalBlocker a(angleSlider_), b(angleField_);
    angleSlider_->setValue(static_cast<int>(std::lround(vm_.angle())));
    if (!angleField_->hasFocus()) angleField_->setValue(static_cast<int>(std::lround(vm_.angle())) % 360);
  }
  const char* angleHelp = kind == "sweep"     ? "Sweep start angle: 0\u00B0 = right, 90\u00B0 = up (the ramp turns from there)"
                          : kind == "conical" ? "Direction the Focus pushes the inner circle: 0\u00B0 = right, 90\u00B0 = up"
                                              : "Gradient angle: 0\u00B0 = left\u2192right, 90\u00B0 = bottom\u2192top";
  angleSlider_->setToolTip(tr(angleHelp));
  // For a conical gradient the angle only gives the direction of the focus offset, so with a focus
  // of 0 it has nothing to turn.
  angleSlider_->setEnabled(!(kind == "conical" && vm_.conicalFocus() == 0));
  const double conical[] = {vm_.conicalInner(), vm_.conicalOuter(), vm_.conicalFocus()};
  for (int i = 0; i < 3; ++i) {
    const QSignalBlocker a(conicalSliders_[i]), b(conicalFields_[i]);
    conicalSliders_[i]->setValue(static_cast<int>(std::lround(conical[i])));
    if (!conicalFields_[i]->hasFocus()) conicalFields_[i]->setValue(static_cast<int>(std::lround(conical[i])));
  }
  for (int i = 0; i < 3; ++i) {
    const QSignalBlocker block(spreads_->button(i));
    spreads_->button(i)->setChecked(vm_.spreadMethod() == kSpreads[i]);
  }
  note_->setText(kind == "radial" ? tr("Tip: drag the center/radius/focal handles on the canvas with the Gradient tool.")
                 : kind == "sweep"
                     ? tr("Sweep is a Skia shader with no SVG equivalent: other viewers fall back to a linear ramp "
                          "with the same colors.")
                 : kind == "conical" ? tr("Conical saves as a radial with the same colors and focus \u2014 exact while "
                                          "Inner is 0, since SVG's radial has no inner radius.")
                                     : QString());
  // An empty note is hidden so that it takes no room in the column.
  note_->setVisible(!note_->text().isEmpty());

  // `show()` reports no step, so passing the model's size back to the steppers does not come round
  // again as a resize.
  if (mesh) {
    meshStrip_->update();
    meshControls_->show(vm_.meshRows(), vm_.meshCols(), vm_.meshColors());
  }
  const bool canApply = sync_.canApply();
  apply_->setEnabled(canApply);
  apply_->setToolTip(canApply ? QString() : tr("Select an object, or open a raster document, to apply the gradient."));
}

// Picks the leftmost stop when none is selected, so the stop row has something to edit, and
// publishes the index after that choice. The options menu is tried on each showing until one is
// found.
void WexoGradientPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!vm_.selected() && !vm_.stops().empty()) vm_.select(vm_.sortedStops().front().id);
  sync_.publishActiveStopIndex();
  fillOptionsMenu();
}

// `sync_` is told before the base class handles the event. `showEvent()` publishes the active stop
// again when the palette comes back.
void WexoGradientPaletteView::hideEvent(QHideEvent* event) {
  sync_.disappear();
  QWidget::hideEvent(event);
}

// Adds the gradient commands above whatever the enclosing menu already holds. `menuFilled_` is set
// only once a menu has been found, so an early call without one can be repeated, and a later call
// does not add the items twice.
void WexoGradientPaletteView::fillOptionsMenu() {
  if (menuFilled_) return;
  QMenu* menu = enclosingOptionsMenu(this);
  if (!menu) return;
  menuFilled_ = true;
  // With an empty menu this is null, and Qt's insert calls then append, so the items keep the same
  // order either way.
  QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().front();
  auto* addPreset = new QAction(tr("Add a Preset"), menu);
  auto* newGroup = new QAction(tr("New Gradient Group\u2026"), menu);
  auto* moveTo = new QMenu(tr("Move to Group"), menu);
  auto* importItem = new QAction(tr("Import Gradients\u2026"), menu);
  auto* exportItem = new QAction(tr("Export Gradients\u2026"), menu);
  QPointer<WexoGradientPaletteView> self(this);
  connect(addPreset, &QAction::triggered, this, [this] { addCurrentGradientAsPreset(); });
  connect(newGroup, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, [this] { presets_->newGroup({}); }); });
  connect(importItem, &QAction::triggered, this, [this] { importGradients(); });
  connect(exportItem, &QAction::triggered, this, [this] { exportGradients(); });
  // Enabled states, the export wording and the group list depend on the presets and the selection,
  // so they are worked out each time the menu opens.
  connect(menu, &QMenu::aboutToShow, this, [this, addPreset, moveTo, exportItem] {
    addPreset->setEnabled(vm_.kind() != "mesh");
    const bool selected = !presets_->selection().empty();
    moveTo->setEnabled(selected);
    exportItem->setText(selected ? tr("Export Selected Gradients\u2026") : tr("Export Gradients\u2026"));
    exportItem->setEnabled(!WexoGradientPresetStore::shared().presets().empty());
    // `clear()` deletes the actions the submenu owns, so the groups are listed afresh and not
    // added to the last list.
    moveTo->clear();
    const auto groups = WexoGradientPresetStore::shared().allGroups();
    for (const auto& g : groups) {
      moveTo->addAction(QString::fromStdString(g), this, [this, g] { presets_->moveSelection(g); });
    }
    if (!groups.empty()) moveTo->addSeparator();
    moveTo->addAction(tr("New Group\u2026"), this, [this] {
      // The selection is copied when the item is chosen, since the new group is made one
      // event-loop turn later, when the selection may have changed.
      const auto moving = presets_->selection();
      QTimer::singleShot(0, this, [this, moving] { presets_->newGroup(moving); });
    });
    moveTo->addAction(tr("None"), this, [this] { presets_->moveSelection(std::nullopt); });
  });
  menu->insertAction(first, addPreset);
  menu->insertSeparator(first);
  menu->insertAction(first, newGroup);
  menu->insertMenu(first, moveTo);
  menu->insertSeparator(first);
  menu->insertAction(first, importItem);
  menu->insertAction(first, exportItem);
  // The closing separator is needed only when older items follow.
  if (first) menu->insertSeparator(first);
}

// A mesh is not stored as a preset. The menu item is disabled for that kind as well; this check
// covers any other caller.
void WexoGradientPaletteView::addCurrentGradientAsPreset() {
  if (vm_.kind() == "mesh") return;
  WexoGradientPresetStore::shared().addPreset(wexoGradientPresetPayload(vm_), vm_.spreadMethod(), std::nullopt,
                                              std::nullopt);
}

// Lets the user choose a library file, reads it on a worker thread and adds the result to the
// preset store on the main thread. If the view is gone by then, the result is dropped and the
// store stays as it was.
void WexoGradientPaletteView::importGradients() {
  auto* panel = new QFileDialog(nullptr, tr("Choose a gradient library (.grd or .json) to add to the presets"));
  panel->setFileMode(QFileDialog::ExistingFile);
  panel->setNameFilters({tr("Gradient libraries (*.grd *.json)"), tr("All files (*)")});
  QPointer<WexoGradientPaletteView> self(this);
  manager_.runFilePanel(panel, nullptr, [self, panel](int result) {
    if (!self || result != QDialog::Accepted || panel->selectedFiles().isEmpty()) return;
    const std::filesystem::path file = panel->selectedFiles().front().toStdString();
    // Foreground and background colours for the reader, black and white unless the window is still
    // open to supply its fill and stroke. They are read here, on the main thread, and the worker
    // gets copies.
    WexoPresetRGB fg{0, 0, 0}, bg{255, 255, 255};
    if (auto window = self->window_.lock()) {
      const WexoRgb f = rgbFromHex(window->palettes().svg_info_panel_sui_vm()->fillHex());
      const std::string strokeHex = window->palettes().svg_info_panel_sui_vm()->strokeHex();
      // No stroke colour counts as white. These components run from 0 to 1, unlike the 0 to 255 of
      // the defaults above.
      const WexoRgb b = strokeHex.empty() ? WexoRgb{1, 1, 1} : rgbFromHex(strokeHex);
      fg = WexoPresetRGB::fromUnit(f.r, f.g, f.b);
      bg = WexoPresetRGB::fromUnit(b.r, b.g, b.b);
    }
    // Reading and parsing run off the main thread; the store takes the
    // presets back on it.
    platform::ThreadGroup::process().start([self, file, fg, bg] {
      // The shared pointer carries the result to the main thread without copying the presets, and
      // the callback there moves them out.
      auto import = std::make_shared<WexoGradientImport>(readGradientLibrary(file, fg, bg));
      platform::main_queue_post([self, import] {
        if (!self) return;
        const auto outcome = addImportedGradients(std::move(*import), WexoGradientPresetStore::shared());
        if (outcome.expandGroup) self->presets_->expand(*outcome.expandGroup);
        self->presets_->showStatus(outcome.status);
      });
    });
  });
}

// Exports the selected presets, or the whole store when nothing is selected. If that leaves none,
// it beeps and opens no panel.
void WexoGradientPaletteView::exportGradients() {
  auto presets = presets_->selectedPresets();
  if (presets_->selection().empty()) presets = WexoGradientPresetStore::shared().presets();
  if (presets.empty()) {
    QApplication::beep();
    return;
  }
  auto* panel = new QFileDialog(nullptr, tr("Export the gradient presets as a GRD gradient library (.grd) or as "
                                            "Korvi's own JSON"));
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setNameFilters({tr("Gradient libraries (*.grd *.json)")});
  panel->selectFile("Korvi Gradients.grd");
  QPointer<WexoGradientPaletteView> self(this);
  // The presets are captured by value, so the file holds the ones chosen when the panel was
  // opened, even if the list changes before it closes.
  manager_.runFilePanel(panel, nullptr, [self, panel, presets](int result) {
    if (!self || result != QDialog::Accepted || panel->selectedFiles().isEmpty()) return;
    self->presets_->showStatus(exportGradientPresets(presets, panel->selectedFiles().front().toStdString()));
  });
}

}  // namespace brenlow
