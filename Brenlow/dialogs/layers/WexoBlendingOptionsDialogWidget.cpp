/*
 * Lays out a fixed-width column of blending controls and ties them to a shared model through small
 * lambdas. Sliders, the mode popup and the bars get a getter and a setter, while the text fields
 * hand over their text once editing ends. In the other direction refresh() copies model values
 * into the controls, both at the end of construction and when the model calls its changed
 * callback. The constructor has to create the controls before it installs that callback, because
 * refresh() dereferences them unchecked.
 */
#include "Brenlow/dialogs/layers/WexoBlendingOptionsDialogWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoBlendIfSliderWidget.h"
#include "Brenlow/controls/WexoBlendModePopupWidget.h"
#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/dialogs/image/image_dialog_parts.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"

namespace brenlow {

namespace {

QLabel* heading(const QString& text, QWidget* parent) { return secondaryLabel(text, 11, true, parent); }

// A section: heading, then its rows, in a rounded box.
QVBoxLayout* section(const QString& title, QVBoxLayout* column, QWidget* parent) {
  auto* content = new QWidget(parent);
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(9);
  rows->addWidget(heading(title, content));
  // The box goes into the column at once, but the returned layout stays open: callers append their
  // rows under the heading afterwards.
  column->addWidget(sectionBox(content, 12));
  return rows;
}

// The 96-pixel label column makes the controls of different rows start at the same x. The layout
// is returned without a parent, so the caller has to add it to another layout, which then takes
// ownership.
QHBoxLayout* row(const QString& label, QWidget* parent) {
  auto* line = new QHBoxLayout();
  line->setSpacing(8);
  line->addWidget(rowLabel(label, 96, parent));
  return line;
}

}  // namespace

WexoBlendingOptionsDialogWidget::WexoBlendingOptionsDialogWidget(std::shared_ptr<WexoBlendingOptionsDialog> model,
                                                                 QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  // The parameter has been moved from, so the model is reached through model_ from here on. The
  // lambdas below capture this raw pointer, which stays valid while the widget lives because
  // model_ holds a share of the model.
  WexoBlendingOptionsDialog* m = model_.get();
  setFixedWidth(460);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  QLabel* title = semiboldLabel(QString::fromStdString("Blending Options: " + m->layerName), this);
  column->addWidget(title);

  // A percent row: slider, field and "%".
  const auto percent_row = [this](QVBoxLayout* rows, const QString& label, std::function<double()> get,
                                  std::function<void(double)> set, std::function<void(const std::string&)> typed,
                                  WexoSliderWidget** slider_out, QLineEdit** field_out) {
    QHBoxLayout* line = row(label, this);
    WexoSlider::Config slider;
    slider.value = {get, set};
    slider.lower = 0;
    slider.upper = 100;
    slider.step = 1;
    slider.updatesBindingDuringDrag = true;
    slider.showsTicks = true;
    *slider_out = new WexoSliderWidget(slider, this);
    (*slider_out)->setFixedWidth(190);
    line->addWidget(*slider_out);
    *field_out = new QLineEdit(this);
    (*field_out)->setFixedWidth(40);
    (*field_out)->setAlignment(Qt::AlignRight);
    QLineEdit* field = *field_out;
    // editingFinished fires on Return or on loss of focus, so half-typed numbers do not reach the
    // model. The refresh() afterwards rewrites the field from the model, which replaces whatever
    // was typed with the value the model now holds.
    connect(field, &QLineEdit::editingFinished, this, [this, field, typed] {
      typed(field->text().toStdString());
      refresh();
    });
    line->addWidget(field);
    line->addWidget(new QLabel("%", this));
    line->addStretch(1);
    rows->addLayout(line);
  };

  QVBoxLayout* general = section("General Blending", column, this);
  QHBoxLayout* mode_line = row("Blend Mode:", this);
  WexoBlendModePopup::Config mode;
  mode.selection = {[m] { return m->blendKey(); }, [m](std::string key) { m->setBlendKey(std::move(key)); }};
  mode.isGroup = m->isGroup;
  mode.photoshopModes = true;
  mode.width = 150;
  mode.size = WexoControlSize::small;
  mode_ = new WexoBlendModePopupWidget(mode, this);
  mode_line->addWidget(mode_);
  mode_line->addStretch(1);
  general->addLayout(mode_line);
  percent_row(
      general, "Opacity:", [m] { return m->opacity(); }, [m](double v) { m->setOpacity(v); },
      [m](const std::string& t) { m->setOpacityText(t); }, &opacity_slider_, &opacity_);

  QVBoxLayout* advanced = section("Advanced Blending", column, this);
  percent_row(
      advanced, "Fill Opacity:", [m] { return m->fillOpacity(); }, [m](double v) { m->setFillOpacity(v); },
      [m](const std::string& t) { m->setFillOpacityText(t); }, &fill_slider_, &fill_);
  // The remaining advanced switches do not act yet: shown, not offered.
  QHBoxLayout* channels = row("Channels:", this);
  channels->setSpacing(14);
  // Spelling out the first std::pair fixes the element type, so the entries after it can be plain
  // braces. The flags are read once here; refresh() does not touch these boxes.
  for (auto [name, flag] : {std::pair{"R", &m->chanR}, {"G", &m->chanG}, {"B", &m->chanB}}) {
    auto* box = new QCheckBox(name, this);
    box->setChecked(*flag);
    box->setEnabled(false);
    channels->addWidget(box);
  }
  channels->addStretch(1);
  advanced->addLayout(channels);
  QHBoxLayout* knockout = row("Knockout:", this);
  auto* knockout_box = new QComboBox(this);
  knockout_box->setFixedWidth(110);
  for (const std::string& choice : WexoBlendingOptionsDialog::knockoutChoices())
    knockout_box->addItem(QString::fromStdString(choice));
  knockout_box->setEnabled(false);
  knockout->addWidget(knockout_box);
  knockout->addStretch(1);
  advanced->addLayout(knockout);
  auto* switches = new QVBoxLayout();
  switches->setContentsMargins(4, 0, 0, 0);
  switches->setSpacing(5);
  for (auto [name, flag] : {std::pair{"Blend Interior Effects as Group", &m->blendInteriorAsGroup},
                            {"Blend Clipped Layers as Group", &m->blendClippedAsGroup},
                            {"Transparency Shapes Layer", &m->transparencyShapesLayer},
                            {"Layer Mask Hides Effects", &m->layerMaskHidesEffects},
                            {"Vector Mask Hides Effects", &m->vectorMaskHidesEffects}}) {
    auto* box = new QCheckBox(name, this);
    box->setChecked(*flag);
    box->setEnabled(false);
    switches->addWidget(box);
  }
  advanced->addLayout(switches);

  QVBoxLayout* blend_if = section("Blend If", column, this);
  QHBoxLayout* channel_line = row("Blend If:", this);
  channel_ = new QComboBox(this);
  channel_->setFixedWidth(90);
  for (const std::string& channel : WexoBlendingOptionsDialog::blendIfChannels())
    channel_->addItem(QString::fromStdString(channel));
  // activated is emitted for a user's choice and not for setCurrentText(), so refresh() can set
  // this combo without writing back to the model.
  connect(channel_, &QComboBox::activated, this,
          [this, m](int index) { m->setBlendIfChannel(channel_->itemText(index).toStdString()); });
  channel_line->addWidget(channel_);
  channel_line->addStretch(1);
  blend_if->addLayout(channel_line);
  // Builds one captioned bar. The bar object is stored through the out pointer in a member, while
  // the slider widget receives the bar's shared view; refresh() later updates that same view
  // through the member, so both bars must exist before it first runs.
  const auto bar_group = [this, blend_if](const QString& label, WexoBinding<WexoBlendIfValues> values,
                                          std::unique_ptr<WexoBlendIfSkiaBar>* bar) {
    auto* group = new QVBoxLayout();
    group->setSpacing(3);
    auto* caption = new QHBoxLayout();
    // The two stretches share the free width, which puts the label at the left, "0" in between and
    // "255" at the right end.
    caption->addWidget(secondaryLabel(label, 11, false, this));
    caption->addStretch(1);
    caption->addWidget(secondaryLabel("0", 10, false, this));
    caption->addStretch(1);
    caption->addWidget(secondaryLabel("255", 10, false, this));
    group->addLayout(caption);
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    line->addSpacing(4);
    *bar = std::make_unique<WexoBlendIfSkiaBar>(std::move(values));
    line->addWidget(new WexoBlendIfSliderWidget((*bar)->sharedView(), this), 1);
    line->addSpacing(4);
    group->addLayout(line);
    blend_if->addLayout(group);
  };
  bar_group("This Layer:", {[m] { return m->thisLayer(); }, [m](WexoBlendIfValues v) { m->setThisLayer(v); }},
            &this_bar_);
  bar_group("Underlying Layer:",
            {[m] { return m->underlying(); }, [m](WexoBlendIfValues v) { m->setUnderlying(v); }}, &under_bar_);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton("Cancel", this);
  dialogButtonStyle(cancel, 68);
  connect(cancel, &QPushButton::clicked, this, [m] { m->cancel(); });
  auto* ok = new QPushButton("OK", this);
  dialogDefaultButtonStyle(ok, 68);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [m] { m->commit(); });
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  column->addLayout(buttons);

  model_->changed = [this] { refresh(); };
  // The percent fields were created empty; this first call gives them their text.
  refresh();
}

// The model is shared and may outlive the widget. Its callback captures this, so it has to be
// cleared or a later change would call into a destroyed object.
WexoBlendingOptionsDialogWidget::~WexoBlendingOptionsDialogWidget() { model_->changed = nullptr; }

// Copies model values into the controls without triggering their handlers: setText() does not emit
// editingFinished and setCurrentText() does not emit activated. The mode popup and the two sliders
// are just told to update, since they read through their own getters.
void WexoBlendingOptionsDialogWidget::refresh() {
  mode_->refresh();
  opacity_->setText(QString::fromStdString(WexoBlendingOptionsDialog::percentText(model_->opacity())));
  fill_->setText(QString::fromStdString(WexoBlendingOptionsDialog::percentText(model_->fillOpacity())));
  opacity_slider_->update();
  fill_slider_->update();
  // The combo is not editable, so a name missing from its list leaves the current choice
  // unchanged.
  channel_->setCurrentText(QString::fromStdString(model_->blendIfChannel()));
  // The bars keep their own view state, so the model's values have to be pushed into it; this line
  // and the next must pair the same layer's values and bar.
  WexoBlendIfSkiaBar::sync(model_->thisLayer(), this_bar_->view());
  WexoBlendIfSkiaBar::sync(model_->underlying(), under_bar_->view());
}

}  // namespace brenlow
