/*
 * Builds four wheel columns over a bar with Preview, a note and Apply, and keeps them in step with
 * a shared model. Input goes to the model first; the model's observer then requests a deferred
 * refresh and restarts the scope timer, so the widgets show the model's state and not the click's.
 * A change of the active document rebinds the model while the palette is visible, and showing the
 * palette binds again, which catches changes made while it was hidden. Both observers capture the
 * view, so the destructor has to take them off.
 */
#include "Brenlow/palettes/color_wheels_palette.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brenlow/dialogs/adjust/WexoWhiteBalanceDialogWidget.h"
#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/models/palettes/WexoColorWheelsVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/color_wheels_face.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// Null when the active document has no window session; bindActiveDocument() then binds the model
// to no document.
std::shared_ptr<skiabridge::RasterSession> raster_of(WexoPaletteManager& manager) {
  std::shared_ptr<WexoWindowSession> doc = window_session(manager.activeDoc());
  return doc ? doc->raster().divuz_model() : nullptr;
}

// Hands the new face back through `face` and returns the column, which owns it as its Qt parent.
// `index` must be valid for kWheelTitles, and `vm` must outlive the column because the reset
// handler keeps a reference to it.
QWidget* wheel_column(WexoColorWheelsVM& vm, int index, WexoColorWheelFace** face, QWidget* parent) {
  auto* column = new QWidget(parent);
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(4, 4, 4, 4);
  stack->setSpacing(4);
  auto* header = new QHBoxLayout();
  header->setContentsMargins(6, 2, 6, 0);
  header->setSpacing(2);
  auto* glyph = new QLabel(QString::fromUtf8(index == 2 ? "\u2600" : "\u25d0"), column);
  // As wide as the reset button at the other end, so the two equal stretches keep the title in the
  // middle.
  glyph->setFixedWidth(22);
  glyph->setStyleSheet("color: rgb(140,140,140);");
  auto* title = new QLabel(WexoColorWheelsVM::kWheelTitles[index], column);
  QFont font = title->font();
  font.setPointSize(13);
  font.setWeight(QFont::Medium);
  title->setFont(font);
  auto* reset = new QToolButton(column);
  const QIcon icon = freedesktop_icon("edit-undo");
  if (icon.isNull()) {
    reset->setText(QString::fromUtf8("\u21ba"));
  } else {
    reset->setIcon(icon);
  }
  reset->setAutoRaise(true);
  reset->setFixedWidth(22);
  reset->setToolTip("Reset this wheel");
  reset->setObjectName(QString("wexo.colorwheels.resetwheel.%1").arg(index));
  // With the column as context, the connection ends when the column is destroyed.
  QObject::connect(reset, &QToolButton::clicked, column, [&vm, index] { vm.resetWheel(index); });
  header->addWidget(glyph);
  header->addStretch(1);
  header->addWidget(title);
  header->addStretch(1);
  header->addWidget(reset);
  stack->addLayout(header);
  *face = new WexoColorWheelFace(vm, index, column);
  stack->addWidget(*face, 0, Qt::AlignHCenter);
  return column;
}

}  // namespace

WexoColorWheelsPaletteView::WexoColorWheelsPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager), vm_(WexoColorWheelsVM::shared()), refresh_soon_([this] { refresh(); }) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* wheels = new QHBoxLayout();
  wheels->setContentsMargins(8, 8, 8, 6);
  wheels->setSpacing(6);
  // Fills each entry of faces_ before the refresh() at the end of the constructor, which
  // dereferences them without a check.
  for (int i = 0; i < 4; ++i) wheels->addWidget(wheel_column(vm_, i, &faces_[static_cast<std::size_t>(i)], this));
  column->addLayout(wheels);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  divider->setStyleSheet("background: rgba(0,0,0,153);");
  column->addWidget(divider);
  auto* bottom = new QHBoxLayout();
  bottom->setContentsMargins(10, 6, 10, 6);
  bottom->setSpacing(8);
  preview_ = new QCheckBox("Preview", this);
  preview_->setToolTip("Show the grade live on the canvas");
  preview_->setObjectName("wexo.colorwheels.preview");
  note_ = new QLabel(this);
  QFont small = note_->font();
  small.setPointSize(10);
  note_->setFont(small);
  note_->setStyleSheet("color: rgb(140,140,140);");
  note_->setObjectName("wexo.colorwheels.note");
  apply_ = new QPushButton("Apply", this);
  apply_->setDefault(true);
  apply_->setToolTip("Commit one \"Color Wheels\" History step on the active layer");
  apply_->setObjectName("wexo.colorwheels.apply");
  bottom->addWidget(preview_);
  bottom->addWidget(note_);
  bottom->addStretch(1);
  bottom->addWidget(apply_);
  column->addLayout(bottom);
  QObject::connect(preview_, &QCheckBox::toggled, this, [this](bool on) { vm_.setPreviewEnabled(on); });
  QObject::connect(apply_, &QPushButton::clicked, this, [this] { vm_.apply(); });
  // The scope follows the picture a moment after the last change.
  scopeTimer_ = new QTimer(this);
  scopeTimer_->setSingleShot(true);
  scopeTimer_->setInterval(80);
  QObject::connect(scopeTimer_, &QTimer::timeout, this, [this] { refreshScope(); });
  // Each change restarts the 80 ms single shot, so the scope is computed once the changes pause:
  // changes at 0, 50 and 100 ms give one refreshScope() at about 180 ms.
  vm_observer_ = vm_.add_observer([this] {
    refresh_soon_.request();
    scopeTimer_->start();
  });

  // The posted block can run after the view is gone. The weak pointer no longer locks by then, and
  // it is tested before anything is read through `this`.
  std::weak_ptr<bool> alive = alive_;
  manager_observer_ = manager_.add_observer([this, alive] {
    // Told before the active document changes: bind after it did.
    platform::main_queue_post([this, alive] {
      if (alive.lock() && isVisible()) bindActiveDocument();
    });
  });
  setMinimumWidth(632);
  refresh();
}

WexoColorWheelsPaletteView::~WexoColorWheelsPaletteView() {
  *alive_ = false;
  // The model is shared and can outlive this view, so its observer, which captures `this`, must
  // not stay behind.
  vm_.remove_observer(vm_observer_);
  // The manager may already be gone at this point, so the reference is used only if the existing
  // manager is still the same one.
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
}

void WexoColorWheelsPaletteView::bindActiveDocument() {
  std::shared_ptr<skiabridge::RasterSession> model = raster_of(manager_);
  // The same raster model, or none both times, only needs its target looked up again; a different
  // one, including null, is a switch of document.
  if (vm_.bound() == model) {
    vm_.retarget();
  } else {
    vm_.switchDocument(model);
  }
  refresh();
  refreshScope();
}

// Without a bound document or a composite, the Global wheel gets a null image, which clears the
// scope it showed before.
void WexoColorWheelsPaletteView::refreshScope() {
  std::shared_ptr<skiabridge::RasterSession> model = vm_.bound();
  auto composite = model && model->hasDocument() ? model->tonal().scopeCompositeRGBA(1024) : std::nullopt;
  faces_[3]->setScope(composite ? compactVectorscopeImage(composite->rgba, composite->width, composite->height, 220)
                                : QImage());
}

void WexoColorWheelsPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  bindActiveDocument();
}

// The pending layer edit is written before the preview ends. The model stays bound; the next show
// runs bindActiveDocument() again.
void WexoColorWheelsPaletteView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (vm_.target().adjustment) vm_.flushLayerWrite();
  vm_.endPreview();
}

void WexoColorWheelsPaletteView::refresh() {
  // This call does the work of a refresh still waiting, so the waiting one is dropped.
  refresh_soon_.cancel();
  const bool live = vm_.isDivuz();
  for (WexoColorWheelFace* face : faces_) {
    face->setEnabled(live);
    face->update();
  }
  // setChecked() would otherwise emit toggled and send the model's own value back to it through
  // setPreviewEnabled().
  preview_->blockSignals(true);
  preview_->setChecked(vm_.previewEnabled());
  preview_->blockSignals(false);
  note_->setText(QString::fromStdString(vm_.statusNote()));
  note_->setVisible(!vm_.statusNote().empty());
  apply_->setEnabled(vm_.canApply() && !vm_.isIdentity());
  setEnabled(manager_.activeDoc() != nullptr);
}

}  // namespace brenlow
