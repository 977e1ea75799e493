/*
 * Shows blend mode, opacity and knockout for a vector selection and sends edits to a
 * WexoTransparencyFace, which the view owns. Edits go from a control to the face; the face's
 * notices ask for a deferred refresh, which copies its state back. A slider drag is bracketed by
 * sliderEditingChanged(true) and (false), and Escape can cancel it midway. The flags filling_ and
 * drag_cancelled_ keep knob movements that are not the user's edits from reaching the face.
 */
#include "Brenlow/palettes/WexoTransparencyView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/transparency_face_frame.h"

namespace brenlow {

WexoTransparencyView::WexoTransparencyView(std::shared_ptr<SVGInfoPanelVM> vm, QWidget* parent)
    : QWidget(parent), face_(std::make_unique<WexoTransparencyFace>(std::move(vm))) {
  setObjectName("wexo.transparency.vector");
  QVBoxLayout* column = transparency_face_column(*this);

  auto* blend_row = new QHBoxLayout();
  blend_row->setSpacing(8);
  blend_row->addWidget(transparency_caption("Blend", this));
  blend_ = new QComboBox(this);
  blend_->setObjectName("wexo.transparency.vector.blend");
  blend_->setToolTip(QString::fromUtf8(WexoTransparencyFace::kBlendToolTip));
  blend_row->addWidget(blend_, 1);
  column->addLayout(blend_row);

  auto* opacity_row = new QHBoxLayout();
  opacity_row->setSpacing(8);
  opacity_row->addWidget(transparency_caption("Opacity", this));
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("wexo.transparency.vector.opacity.slider");
  // QSlider holds whole numbers, so a position is the percentage times kSliderScale, which
  // valueChanged divides out again.
  slider_->setRange(0, 100 * kSliderScale);
  slider_->setPageStep(10 * kSliderScale);
  slider_->setFocusPolicy(Qt::NoFocus);
  opacity_row->addWidget(slider_, 1);
  WexoNumberBox::Config number;
  // The callbacks hold a plain pointer, so the face must live as long as the number box can call
  // them.
  WexoTransparencyFace* face = face_.get();
  number.value = {[face] { return face->opacity(); }, [face](double v) { face->setOpacity(v); }};
  number.minValue = 0;
  number.maxValue = 100;
  number.fractional = true;
  number.mixedText = WexoTransparencyFace::kMixedText;
  number.axID = "wexo.transparency.vector.opacity";
  // A typed value has its own commit call on the face, apart from the setOpacity used while
  // dragging.
  number.onCommit = [face](double v) { face->commitTypedOpacity(v); };
  field_ = new WexoNumberBoxWidget(number, this);
  field_->setObjectName("wexo.transparency.vector.opacity");
  field_->setFixedWidth(52);
  opacity_row->addWidget(field_);
  opacity_row->addWidget(transparency_percent_label(this));
  column->addLayout(opacity_row);

  knockout_ = new QCheckBox("Knockout Group", this);
  knockout_->setObjectName("wexo.transparency.vector.knockout");
  column->addWidget(knockout_);

  QObject::connect(blend_, &QComboBox::activated, this, [this](int index) {
    const QVariant value = blend_->itemData(index);
    if (value.isValid()) face_->setBlendMode(value.toString().toStdString());
  });
  // A new drag clears the cancel mark left by an earlier one and listens for Escape until the knob
  // is released.
  QObject::connect(slider_, &QSlider::sliderPressed, this, [this] {
    drag_cancelled_ = false;
    watchEscape(true);
    face_->sliderEditingChanged(true);
  });
  QObject::connect(slider_, &QSlider::sliderReleased, this, [this] {
    watchEscape(false);
    face_->sliderEditingChanged(false);
    // After a cancel the hand may have moved the knob further with those moves ignored, so the
    // refresh puts it back to the face's opacity.
    if (drag_cancelled_) refresh();
    drag_cancelled_ = false;
  });
  QObject::connect(slider_, &QSlider::valueChanged, this, [this](int position) {
    // Ignores changes made while refresh fills the controls, and the rest of a drag after Escape,
    // which would otherwise bring back the cancelled opacity.
    if (filling_ || drag_cancelled_) return;
    const double percent = static_cast<double>(position) / kSliderScale;
    if (slider_->isSliderDown()) {
      face_->setOpacity(percent);
      return;
    }
    // A jump of the knob by a click on the track.
    face_->sliderEditingChanged(true);
    // With no drag under way, the single change gets its own start and end, so the face sees it as
    // a complete edit.
    face_->setOpacity(percent);
    face_->sliderEditingChanged(false);
  });
  QObject::connect(knockout_, &QCheckBox::clicked, this, [this](bool on) { face_->setKnockout(on); });

  std::weak_ptr<bool> alive = alive_;
  face_observer_ = face_->add_observer([this, alive] {
    // The token check keeps a late notice from using a view that is gone. Asking for a refresh,
    // instead of doing it here, lets the face finish its change first.
    if (alive.lock()) refresh_soon_.request();
  });
  refresh();
}

WexoTransparencyView::~WexoTransparencyView() {
  watchEscape(false);
  *alive_ = false;
  face_->remove_observer(face_observer_);
}

void WexoTransparencyView::watchEscape(bool on) {
  // Repeated requests for the same state do nothing, so the destructor can turn the watch off
  // whether or not a drag is open.
  if (on == watching_escape_ || qApp == nullptr) return;
  watching_escape_ = on;
  if (on) {
    // The filter sits on the application because the slider takes no focus, so the key press may
    // be sent to some other widget.
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
}

bool WexoTransparencyView::eventFilter(QObject* watched, QEvent* event) {
  // Escape is taken only while the face is dragging; at other times it goes on to its usual
  // receiver.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      face_->dragging()) {
    drag_cancelled_ = true;
    face_->cancelDrag();
    // The knob moves back with its signals blocked, so the restored position is not sent to the
    // face as another edit.
    QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(std::lround(face_->opacity() * kSliderScale)));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void WexoTransparencyView::refresh() {
  // Drops a refresh still waiting, since this one already brings the controls up to date.
  refresh_soon_.cancel();
  filling_ = true;
  {
    QSignalBlocker quiet(blend_);
    const std::vector<WexoTransparencyFace::PickerItem> items = face_->pickerItems();
    // Compares count, values and labels first, and refills the list only on a difference, so an
    // ordinary opacity change leaves the items alone.
    bool same = blend_->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < blend_->count(); ++i) {
      same = blend_->itemData(i).toString().toStdString() == items[static_cast<std::size_t>(i)].value &&
             blend_->itemText(i).toStdString() == items[static_cast<std::size_t>(i)].label;
    }
    if (!same) {
      blend_->clear();
      for (const WexoTransparencyFace::PickerItem& item : items)
        blend_->addItem(QString::fromStdString(item.label), QString::fromStdString(item.value));
    }
    // A blend mode that is not among the items gives -1 from findData, which leaves the combo box
    // with no current item.
    blend_->setCurrentIndex(blend_->findData(QString::fromStdString(face_->blendMode())));
  }
  // The knob stays where the hand holds it.
  if (!slider_->isSliderDown()) {
    QSignalBlocker quiet(slider_);
    // Rounds to the nearest position instead of cutting off, so a fractional opacity lands on the
    // closest step.
    slider_->setValue(static_cast<int>(std::lround(face_->opacity() * kSliderScale)));
  }
  // Starts from the box's current configuration and changes only the mixed flag, so the limits and
  // callbacks from the constructor are kept. The refresh comes after, under the new flag.
  WexoNumberBox::Config number = field_->model().config();
  number.isMixed = face_->opacityMixed();
  field_->model().reconfigure(number);
  field_->model().refresh();
  field_->setToolTip(QString::fromStdString(face_->opacityToolTip()));
  {
    QSignalBlocker quiet(knockout_);
    knockout_->setChecked(face_->knockout());
  }
  knockout_->setEnabled(face_->knockoutApplies());
  knockout_->setToolTip(QString::fromStdString(face_->knockoutToolTip()));
  filling_ = false;
}

}  // namespace brenlow
