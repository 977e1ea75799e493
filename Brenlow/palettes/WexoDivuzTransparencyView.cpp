/*
 * Wires a blend pop-up, an opacity slider and a number field to one face object and keeps them
 * showing the active layer. Edits run from the controls through lambdas into the face. Changes
 * come back through two observers, on the layers model and on the face, which do no work of their
 * own but request a deferred refresh(). The destructor has to unhook both directions before the
 * members go.
 */
#include "Brenlow/palettes/WexoDivuzTransparencyView.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoBlendModePopupWidget.h"
#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/palettes/transparency_face_frame.h"

namespace brenlow {

WexoDivuzTransparencyView::WexoDivuzTransparencyView(std::shared_ptr<WexoDivuzLayersVM> vm, QWidget* parent)
    : QWidget(parent), face_(std::move(vm)) {
  setObjectName("wexo.transparency.raster");
  QVBoxLayout* column = transparency_face_column(*this);
  // The control lambdas capture this raw pointer to a member, so they are valid only while the
  // view's members exist.
  WexoDivuzTransparencyFace* face = &face_;

  auto* blend_row = new QHBoxLayout();
  blend_row->setSpacing(8);
  blend_caption_ = transparency_caption("Blend", this);
  blend_row->addWidget(blend_caption_);
  WexoBlendModePopup::Config mode;
  mode.selection = {[face] { return face->activeBlendKey(); }, [face](std::string key) { face->setActiveBlendKey(key); }};
  mode.photoshopModes = true;
  mode.width = 150;
  mode.onHighlight = [face](const std::optional<std::string>& key) { face->previewBlend(key); };
  mode.size = WexoControlSize::small;
  blend_ = new WexoBlendModePopupWidget(mode, this);
  blend_->setObjectName("wexo.transparency.blend");
  blend_row->addWidget(blend_);
  blend_row->addStretch(1);
  column->addLayout(blend_row);

  auto* opacity_row = new QHBoxLayout();
  opacity_row->setSpacing(8);
  opacity_caption_ = transparency_caption("Opacity", this);
  opacity_row->addWidget(opacity_caption_);
  WexoSlider::Config slider;
  slider.value = {[face] { return face->opacity(); }, [face](double v) { face->setOpacity(v); }};
  slider.lower = 0;
  slider.upper = 100;
  slider.step = 1;
  slider.onCommit = [face](double v) { face->commitOpacity(v); };
  // A drag leaves the opacity binding alone; the value reaches the face through commitOpacity.
  slider.updatesBindingDuringDrag = false;
  slider.showsTicks = true;
  slider_ = new WexoSliderWidget(slider, this);
  slider_->setObjectName("wexo.transparency.opacity.slider");
  slider_->setToolTip(QString::fromUtf8(WexoDivuzTransparencyFace::kSliderToolTip));
  opacity_row->addWidget(slider_, 1);
  WexoNumberBox::Config number;
  // The field shares the slider's binding, so both read the same opacity.
  number.value = slider.value;
  number.minValue = 0;
  number.maxValue = 100;
  number.axID = "wexo.transparency.opacity";
  number.onCommit = [face](double v) { face->commitOpacity(v); };
  field_ = new WexoNumberBoxWidget(number, this);
  field_->setObjectName("wexo.transparency.opacity");
  field_->setToolTip(QString::fromUtf8(WexoDivuzTransparencyFace::kFieldToolTip));
  field_->setFixedWidth(44);
  opacity_row->addWidget(field_);
  opacity_row->addWidget(transparency_percent_label(this));
  column->addLayout(opacity_row);

  knockout_ = new QCheckBox("Knockout Group", this);
  knockout_->setObjectName("wexo.transparency.knockout");
  knockout_->setChecked(false);
  knockout_->setEnabled(false);
  knockout_->setToolTip(QString::fromUtf8(WexoDivuzTransparencyFace::kKnockoutToolTip));
  column->addWidget(knockout_);

  dim_ = new QGraphicsOpacityEffect(this);
  dim_->setOpacity(1);
  setGraphicsEffect(dim_);

  // The observers hold a weak pointer: once the view's members are gone there is nothing to lock,
  // and the call does nothing.
  std::weak_ptr<bool> alive = alive_;
  auto soon = [this, alive] {
    if (alive.lock()) refresh_soon_.request();
  };
  // Without a model vm_observer_ stays 0, and the destructor makes the same test before removing
  // it.
  if (face_.vm()) vm_observer_ = face_.vm()->add_observer(soon);
  face_observer_ = face_.add_observer(soon);
  face_.syncOpacity();
  refresh();
}

WexoDivuzTransparencyView::~WexoDivuzTransparencyView() {
  *alive_ = false;
  // The pop-up outlives the face and reports while it goes.
  WexoBlendModePopup::Config mode = blend_->viewModel().config();
  // Members are destroyed before ~QWidget deletes the child widgets, so the callbacks that point
  // at face_ are emptied while it still exists.
  mode.selection = {};
  mode.onHighlight = nullptr;
  blend_->viewModel().reconfigure(mode);
  if (face_.vm()) face_.vm()->remove_observer(vm_observer_);
  face_.remove_observer(face_observer_);
}

void WexoDivuzTransparencyView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  face_.syncOpacity();
  refresh();
}

void WexoDivuzTransparencyView::refresh() {
  // This pass shows the current state, so a request still waiting is dropped.
  refresh_soon_.cancel();
  // Comes before the reads below, so that the row, the editable state and the help text are taken
  // after the face has followed the active row.
  face_.followActiveRow();
  const std::optional<WexoDivuzLayersVM::Row> active = face_.activeRow();
  const bool editable = face_.editable();
  setEnabled(editable);
  dim_->setOpacity(editable ? 1.0 : 0.5);
  const QString help = QString::fromStdString(face_.helpText());
  setToolTip(help);
  blend_caption_->setToolTip(help);
  opacity_caption_->setToolTip(help);
  // Starts from the current config and changes only the group flag, which keeps the bindings set
  // in the constructor. No active row counts as not a group.
  WexoBlendModePopup::Config mode = blend_->viewModel().config();
  mode.isGroup = active && active->kind == 2;
  blend_->reconfigure(mode);
  slider_->update();
  field_->model().refresh();
}

}  // namespace brenlow
