/*
 * Builds the stroke settings controls once, then keeps them in step with a WexoStrokeFace. User
 * input goes from a control's callback straight to the face; changes in the face or the
 * preferences ask for a deferred refresh, which reads every value back from the face. The vector
 * and raster views share one layout: refresh() sets the weight field up for either and dims the
 * rows that raster cannot use. Handlers listen to signals that only user actions send, so a
 * refresh does not write its own values back.
 */
#include "Brenlow/palettes/WexoStrokeSettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoStepperComboFieldWidget.h"
#include "Brenlow/controls/control_size.h"
#include "Brenlow/palettes/WexoDashField.h"
#include "Brenlow/palettes/WexoStrokeIconToggle.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

constexpr double kDimmed = 0.5;

// Captions are read as UTF-8 because one of them holds an arrow character.
QLabel* caption(const char* text, int size, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  set_design_font_size(label, size);
  return label;
}

void set_secondary(QLabel* label, bool secondary) {
  label->setForegroundRole(secondary ? QPalette::PlaceholderText : QPalette::WindowText);
}

// Disabled controls draw at half opacity. An undimmed widget keeps no
// effect: effects inside another effect's widget do not paint.
void dim(QWidget* widget, bool dimmed) {
  widget->setEnabled(!dimmed);
  if (!dimmed) {
    // Setting null also deletes the old effect, as the widget owns it.
    if (widget->graphicsEffect()) widget->setGraphicsEffect(nullptr);
    return;
  }
  // Each refresh calls this again, so an effect already in place is kept instead of being
  // replaced.
  if (!qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(kDimmed);
    widget->setGraphicsEffect(effect);
  }
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

// An id other than "round" or "square" gives the flat cap, so an unknown value still draws.
Qt::PenCapStyle pen_cap(const std::string& id) {
  return id == "round" ? Qt::RoundCap : id == "square" ? Qt::SquareCap : Qt::FlatCap;
}

// As with caps, an unknown id falls back, here to the miter join.
Qt::PenJoinStyle pen_join(const std::string& id) {
  return id == "round" ? Qt::RoundJoin : id == "bevel" ? Qt::BevelJoin : Qt::MiterJoin;
}

// Builds one toggle per option and appends them to out in the same order, which select_in relies
// on. The toggles start unselected and a click only reports the option's id; the highlight follows
// when refresh() reads the face.
QWidget* icon_group(QWidget* parent, const std::vector<WexoStrokeFace::Option>& options,
                    const std::function<WexoStrokeIconToggle::Icon(const std::string&)>& icon_of,
                    const std::function<void(const std::string&)>& click, std::vector<WexoStrokeIconToggle*>& out) {
  auto* group = new QWidget(parent);
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  for (const WexoStrokeFace::Option& option : options) {
    auto* toggle = new WexoStrokeIconToggle(false, option.label, icon_of(option.id), group);
    toggle->setObjectName(QString::fromStdString("wexo.stroke." + option.id));
    // The handler and the id are captured by value because the connection outlives both this call
    // and the loop variable.
    QObject::connect(toggle, &QAbstractButton::clicked, group, [click, id = option.id] { click(id); });
    row->addWidget(toggle);
    out.push_back(toggle);
  }
  return group;
}

// Toggles and options are matched by index, so options must be the list the toggles were built
// from; a shorter one would be read past its end. An id that matches no option leaves every toggle
// unselected.
void select_in(const std::vector<WexoStrokeIconToggle*>& toggles, const std::vector<WexoStrokeFace::Option>& options,
               const std::string& id) {
  for (std::size_t i = 0; i < toggles.size(); ++i) toggles[i]->setSelected(options[i].id == id);
}

// The label is shown and the id is kept as item data. The activated handlers read that data, and
// refresh() searches it to find the item to show.
QComboBox* marker_picker(QWidget* parent) {
  auto* picker = new QComboBox(parent);
  picker->setFixedWidth(130);
  for (const WexoStrokeFace::Option& option : WexoStrokeFace::markerOptions())
    picker->addItem(QString::fromStdString(option.label), QString::fromStdString(option.id));
  return picker;
}

}  // namespace

// The face is made before build() runs because the controls' callbacks capture a pointer to it.
// Both observers hold only a weak reference to alive_, so they do not prolong its life.
WexoStrokeSettingsView::WexoStrokeSettingsView(std::shared_ptr<SVGInfoPanelVM> vm,
                                               std::optional<std::weak_ptr<WexoLayerStyleCommands>> raster,
                                               std::optional<WexoDivuzStrokeFx> fx, QWidget* parent)
    : QWidget(parent),
      face_(std::make_unique<WexoStrokeFace>(std::move(vm), std::move(raster), std::move(fx),
                                             utilities::CRPrefUIObj::shared())) {
  setObjectName(face_->isRaster() ? "wexo.stroke.raster" : "wexo.stroke.vector");
  build();
  std::weak_ptr<bool> alive = alive_;
  face_observer_ = face_->add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
  // The document unit changes the weight field's presets and steps.
  pref_observer_ = utilities::CRPrefUIObj::shared().add_observer([this, alive](const utilities::CRSettings&) {
    if (alive.lock()) refresh_soon_.request();
  });
  // build() leaves the controls without the face's values, so the first pass runs at once and does
  // not wait for a change.
  refresh();
}

WexoStrokeSettingsView::~WexoStrokeSettingsView() {
  *alive_ = false;
  // The child widgets outlive face_: members are destroyed first, and QWidget's destructor deletes
  // the children afterwards. The dash fields' commit callback points at the face, so they are
  // detached while it still exists.
  for (WexoDashField* field : dash_fields_) field->detach();
  face_->remove_observer(face_observer_);
  utilities::CRPrefUIObj::shared().remove_observer(pref_observer_);
}

void WexoStrokeSettingsView::build() {
  // The callbacks below capture this raw pointer. face_ is set once, in the constructor, and must
  // not be replaced later without building the controls again.
  WexoStrokeFace* face = face_.get();
  utilities::CRPrefUIObj& pref = face->pref();
  QFont body = font();
  body.setPixelSize(12);
  setFont(body);
  // The margins leave 220 for the rows. A marker row needs 192 of it: a 56 label, a gap of 6 and a
  // 130 picker.
  setFixedWidth(240);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);
  column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Only the raster view gets the note. In the vector view note_ is not set here, which is why
  // refresh() tests it.
  if (face->isRaster()) {
    auto* note = new QWidget(this);
    note->setObjectName("wexo.stroke.divuzNote");
    auto* stack = new QVBoxLayout(note);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    QLabel* title = caption("Layer Style \u25b8 Stroke", 10, note);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    stack->addWidget(title);
    note_ = caption("", 10, note);
    note_->setWordWrap(true);
    set_secondary(note_, true);
    stack->addWidget(note_);
    column->addWidget(note);
    column->addWidget(divider(this));
  }

  // Weight and cap.
  auto* weight_row = new QHBoxLayout();
  weight_row->setSpacing(4);
  weight_row->addWidget(caption("Weight:", 10, this));
  // Only the callbacks are set here. Unit, step, presets and limits depend on the kind of face and
  // on the document unit, so refresh() fills them in.
  WexoStepperComboField::Config weight;
  weight.value = {[face] { return face->weight(); }, [face](double v) { face->setWeight(v); }};
  weight.onCommit = [face](double v) { face->commitWeight(v); };
  weight_ = new WexoStepperComboFieldWidget(std::move(weight), pref, this);
  weight_->setObjectName("wexo.stroke.weight");
  weight_row->addWidget(weight_);
  weight_row->addStretch(1);
  weight_row->addSpacing(4);
  weight_row->addWidget(caption("Cap:", 10, this));
  cap_group_ = icon_group(
      this, WexoStrokeFace::capOptions(),
      [](const std::string& id) -> WexoStrokeIconToggle::Icon {
        WexoCapIconView icon{pen_cap(id)};
        // The icon is copied into the function, so the toggle holds its own drawing and needs
        // nothing from this call.
        return [icon](QPainter& p, QSizeF s, const QPalette& c) { icon.draw(p, s, c); };
      },
      [face](const std::string& id) { face->clickCap(id); }, caps_);
  weight_row->addWidget(cap_group_);
  column->addLayout(weight_row);

  // Miter limit and join.
  auto* miter_row = new QHBoxLayout();
  miter_row->setSpacing(4);
  miter_part_ = new QWidget(this);
  auto* miter_box = new QHBoxLayout(miter_part_);
  miter_box->setContentsMargins(0, 0, 0, 0);
  miter_box->setSpacing(4);
  miter_label_ = caption("Miter Limit:", 10, miter_part_);
  miter_box->addWidget(miter_label_);
  WexoStepperComboField::Config miter;
  // These limits are the same for every face, so they are set once; refresh() later changes only
  // the mixed flag.
  miter.value = {[face] { return face->miterLimit(); }, [face](double v) { face->setMiterLimit(v); }};
  miter.minValue = 1;
  miter.maxValue = 100;
  miter.fieldWidth = 34;
  miter.onCommit = [face](double v) { face->commitMiterLimit(v); };
  miter_ = new WexoStepperComboFieldWidget(std::move(miter), pref, miter_part_);
  miter_->setObjectName("wexo.stroke.miter");
  miter_box->addWidget(miter_);
  QLabel* times = caption("x", 10, miter_part_);
  set_secondary(times, true);
  miter_box->addWidget(times);
  miter_row->addWidget(miter_part_);
  miter_row->addStretch(1);
  miter_row->addSpacing(4);
  miter_row->addWidget(caption("Join:", 10, this));
  join_group_ = icon_group(
      this, WexoStrokeFace::joinOptions(),
      [](const std::string& id) -> WexoStrokeIconToggle::Icon {
        WexoJoinIconView icon{pen_join(id)};
        return [icon](QPainter& p, QSizeF s, const QPalette& c) { icon.draw(p, s, c); };
      },
      [face](const std::string& id) { face->clickJoin(id); }, joins_);
  miter_row->addWidget(join_group_);
  column->addLayout(miter_row);

  // Alignment.
  align_row_ = new QWidget(this);
  auto* align_box = new QHBoxLayout(align_row_);
  align_box->setContentsMargins(0, 0, 0, 0);
  align_box->setSpacing(4);
  align_label_ = caption("Align:", 10, align_row_);
  align_box->addWidget(align_label_);
  align_group_ = icon_group(
      align_row_, WexoStrokeFace::alignOptions(),
      [](const std::string& id) -> WexoStrokeIconToggle::Icon {
        WexoStrokeAlignIconView icon{id};
        return [icon](QPainter& p, QSizeF s, const QPalette& c) { icon.draw(p, s, c); };
      },
      [face](const std::string& id) { face->clickAlign(id); }, aligns_);
  align_box->addWidget(align_group_);
  align_box->addStretch(1);
  column->addWidget(align_row_);

  // The vector-only rows.
  vector_only_ = new QWidget(this);
  // A single container holds these rows so that refresh() can dim and disable them together.
  auto* rows = new QVBoxLayout(vector_only_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(8);
  auto* dashed_row = new QHBoxLayout();
  dashed_row->setSpacing(6);
  dashed_ = new QCheckBox("Dashed Line", vector_only_);
  dashed_->setObjectName("wexo.stroke.dashed");
  set_design_font_size(dashed_, 10);
  dashed_row->addWidget(dashed_);
  dashed_row->addWidget(divider(vector_only_), 1);
  rows->addLayout(dashed_row);
  dash_row_ = new QWidget(vector_only_);
  auto* dash_box = new QHBoxLayout(dash_row_);
  dash_box->setContentsMargins(0, 0, 0, 0);
  dash_box->setSpacing(4);
  for (std::size_t i = 0; i < dash_fields_.size(); ++i) {
    auto* cell = new QWidget(dash_row_);
    auto* stack = new QVBoxLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(1);
    auto* field = new WexoDashField([face] { face->commitDashField(); }, cell);
    field->setObjectName(QString("wexo.stroke.dash.%1").arg(i));
    // textEdited is sent for typing but not for setText, so the text that refresh() puts in does
    // not come back as an edit. Each keystroke reaches setDash, while the commit goes through the
    // field's own callback.
    QObject::connect(field, &QLineEdit::textEdited, cell,
                     [face, i](const QString& text) { face->setDash(i, text.toStdString()); });
    stack->addWidget(field, 0, Qt::AlignHCenter);
    // Even positions are dashes and odd ones gaps: fields 0, 1, 2 read dash, gap, dash.
    QLabel* under = caption(i % 2 == 0 ? "dash" : "gap", 8, cell);
    set_secondary(under, true);
    stack->addWidget(under, 0, Qt::AlignHCenter);
    dash_box->addWidget(cell);
    dash_fields_[i] = field;
  }
  dash_box->addStretch(1);
  rows->addWidget(dash_row_);
  non_scaling_ = new QCheckBox("Non-Scaling Stroke", vector_only_);
  non_scaling_->setObjectName("wexo.stroke.nonScaling");
  set_design_font_size(non_scaling_, 10);
  non_scaling_->setToolTip(QString::fromUtf8(WexoStrokeFace::kNonScalingToolTip));
  rows->addWidget(non_scaling_);
  auto* marker_divider = divider(vector_only_);
  rows->addSpacing(2);
  rows->addWidget(marker_divider);
  rows->addSpacing(2);
  const auto marker_row = [&](const char* name, QWidget* control) {
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    QLabel* label = caption(name, 12, vector_only_);
    // The same width as the Scale label below, so that the pickers and the scale field start at
    // one left edge.
    label->setFixedWidth(56);
    row->addWidget(label);
    row->addWidget(control);
    row->addStretch(1);
    rows->addLayout(row);
  };
  start_ = marker_picker(vector_only_);
  start_->setObjectName("wexo.stroke.markerStart");
  end_ = marker_picker(vector_only_);
  end_->setObjectName("wexo.stroke.markerEnd");
  marker_row("Start", start_);
  marker_row("End", end_);
  // The scale has a widget of its own so that it can be dimmed while the marker pickers stay
  // usable.
  scale_row_ = new QWidget(vector_only_);
  auto* scale_box = new QHBoxLayout(scale_row_);
  scale_box->setContentsMargins(0, 0, 0, 0);
  scale_box->setSpacing(6);
  QLabel* scale_label = caption("Scale", 12, scale_row_);
  scale_label->setFixedWidth(56);
  scale_box->addWidget(scale_label);
  WexoStepperComboField::Config scale;
  scale.value = {[face] { return face->markerScale(); }, [face](double v) { face->setMarkerScale(v); }};
  // The value is a percentage: steps of 10, from 10 to 1000.
  scale.step = 10;
  scale.minValue = 10;
  scale.maxValue = 1000;
  scale.fieldWidth = 52;
  scale.onCommit = [face](double v) { face->commitMarkerScale(v); };
  scale_ = new WexoStepperComboFieldWidget(std::move(scale), pref, scale_row_);
  scale_->setObjectName("wexo.stroke.markerScale");
  scale_box->addWidget(scale_);
  QLabel* percent = caption("%", 10, scale_row_);
  set_secondary(percent, true);
  scale_box->addWidget(percent);
  scale_box->addStretch(1);
  rows->addWidget(scale_row_);
  column->addWidget(vector_only_);

  // clicked, unlike toggled, is not sent by setChecked, so refresh() can set the box without
  // calling the face.
  QObject::connect(dashed_, &QCheckBox::clicked, this, [face](bool on) { face->setDashed(on); });
  QObject::connect(non_scaling_, &QCheckBox::clicked, this, [face](bool on) { face->setNonScaling(on); });
  // activated is sent only when the user picks an item, and also when the item picked is already
  // the current one.
  QObject::connect(start_, &QComboBox::activated, this,
                   [this, face](int index) { face->setMarkerStart(start_->itemData(index).toString().toStdString()); });
  QObject::connect(end_, &QComboBox::activated, this,
                   [this, face](int index) { face->setMarkerEnd(end_->itemData(index).toString().toStdString()); });
}

// Copies the whole state of the face into the controls. It may run at any time, even while the
// user is typing, so it must not disturb a field whose value has not changed.
void WexoStrokeSettingsView::refresh() {
  // This pass reads everything, so a refresh still waiting would only repeat it.
  refresh_soon_.cancel();
  WexoStrokeFace& face = *face_;
  const utilities::CRPrefUIObj& pref = face.pref();
  const bool raster = face.isRaster();
  if (note_) note_->setText(QString::fromStdString(face.rasterNote()));

  // Starting from the current configuration keeps the value and commit callbacks set in build(); a
  // fresh Config would lose them.
  WexoStepperComboField::Config weight = weight_->model().config();
  weight.unit = raster ? "px" : "pt";
  // Raster weights are pixels with a fixed step of 1. Vector weights take their step and presets
  // from the preferences, which is why a preference change asks for a refresh.
  weight.step = raster ? 1 : strokeWeightStep(pref);
  weight.presets = raster ? WexoStrokeFace::rasterWeightPresets() : strokeWeightPresets(pref);
  weight.minValue = 0;
  weight.maxValue = raster ? 250 : 500;
  // The length and whole-unit flags are for the vector face only; all three are off for raster
  // pixels.
  weight.isLength = !raster;
  weight.isFineLength = !raster;
  weight.isWholeUnit = !raster && strokeWeightIsWholeUnit(pref);
  weight.isMixed = face.weightMixed();
  weight_->model().reconfigure(std::move(weight));
  weight_->showModel();
  weight_->setToolTip(QString::fromStdString(face.weightToolTip()));

  // The highlight is set here, from the face, and not by the click itself, so a choice the face
  // did not take up is not shown as selected.
  select_in(caps_, WexoStrokeFace::capOptions(), face.cap());
  select_in(joins_, WexoStrokeFace::joinOptions(), face.join());
  select_in(aligns_, WexoStrokeFace::alignOptions(), face.align());
  // An empty string clears the tooltip in the vector view.
  const QString vector_only = raster ? QString::fromUtf8(WexoStrokeFace::kVectorOnlyToolTip) : QString();
  // Only the icon groups are dimmed, not their rows, because the weight field beside the caps
  // stays in use for raster.
  dim(cap_group_, raster);
  cap_group_->setToolTip(vector_only);
  dim(join_group_, raster);
  join_group_->setToolTip(vector_only);

  WexoStepperComboField::Config miter = miter_->model().config();
  miter.isMixed = face.miterMixed();
  miter_->model().reconfigure(std::move(miter));
  miter_->showModel();
  set_secondary(miter_label_, !face.miterEnabled());
  // The label only changes colour; the field itself is disabled and drawn at half opacity.
  dim(miter_, !face.miterEnabled());

  set_secondary(align_label_, !face.alignClosed());
  dim(align_group_, !face.alignClosed());
  // The tooltip belongs to the whole row, so it covers the caption as well as the icons.
  align_row_->setToolTip(QString::fromStdString(face.alignToolTip()));

  dim(vector_only_, raster);
  vector_only_->setToolTip(vector_only);
  {
    QSignalBlocker quiet(dashed_);
    dashed_->setChecked(face.dashed());
  }
  dash_row_->setVisible(face.dashed());
  for (std::size_t i = 0; i < dash_fields_.size(); ++i) {
    // The face must supply at least as many dashes as there are fields, since the index is not
    // checked.
    const QString text = QString::fromStdString(face.dashes()[i]);
    // setText moves the cursor to the end and clears the selection and the undo history, so a
    // field that already shows the right text is left alone.
    if (dash_fields_[i]->text() != text) dash_fields_[i]->setText(text);
  }
  {
    QSignalBlocker quiet(non_scaling_);
    non_scaling_->setChecked(face.nonScaling());
  }
  for (QComboBox* picker : {start_, end_}) {
    QSignalBlocker quiet(picker);
    const std::string& id = picker == start_ ? face.markerStart() : face.markerEnd();
    const int index = picker->findData(QString::fromStdString(id));
    // An id that is not in the list gives -1. The picker then keeps its current item, where
    // passing -1 on would leave it blank.
    if (index >= 0) picker->setCurrentIndex(index);
  }
  WexoStepperComboField::Config scale = scale_->model().config();
  scale.isMixed = face.markerScaleMixed();
  scale_->model().reconfigure(std::move(scale));
  scale_->showModel();
  // In a raster view the container already carries the opacity effect and disables this row with
  // it; a second effect in here would not paint.
  if (!raster) dim(scale_row_, !face.markerScaleEnabled());
  scale_row_->setToolTip(QString::fromStdString(face.markerScaleToolTip()));
}

}  // namespace brenlow
