/*
 * Builds one set of controls for the selected effect's filter, chosen by parameter kind, and does
 * so once, in the constructor. Controls write to the model, and each parameter adds a function to
 * refreshers_ that reads the model's value back; refresh() runs them all. Both directions find the
 * effect through index(), by id, so an editor goes on working when its effect moves in the chain
 * and does nothing to the model once the effect is deleted.
 */
#include "Brenlow/dialogs/WexoFilterGalleryParamEditorWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Brenlow/dialogs/kit/WexoStdNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/dialogs/kit/WexoStdSliderWidget.h"
#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/models/dialogs/WexoFilterGalleryParamEditor.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/filters_job.h"

namespace brenlow {

namespace {

constexpr int kLabelWidth = 92;
constexpr int kTextPointSize = 9;

QLabel* secondary_label(const QString& text, QWidget* parent, bool semibold = false) {
  QLabel* label = secondaryLabel(text, kTextPointSize, semibold, parent);
  label->setWordWrap(true);
  return label;
}

// The label column is 92 points, or as wide as the longest label in this
// font, so no label is cut.
int label_width(const photodoc::filters::FilterSpec& spec, const QFontMetrics& metrics) {
  // The 2 added is slack beside the text: a longest label measuring 110 gives 112, while one
  // measuring 80 gives 82 and the column stays at 92.
  int width = kLabelWidth;
  for (const auto& param : spec.params)
    width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(param.label + ":")) + 2);
  return width;
}

// One fixed width for the labels makes the controls beside them start at the same x.
QLabel* row_label(const std::string& text, int width, QWidget* parent) {
  auto* label = new QLabel(QString::fromStdString(text + ":"), parent);
  label->setFixedWidth(width);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

}  // namespace

WexoFilterGalleryParamEditorWidget::WexoFilterGalleryParamEditorWidget(std::shared_ptr<WexoFilterGalleryDialog> model,
                                                                       QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  std::optional<std::size_t> selected = model_->selectedIndex();
  const photodoc::filters::FilterSpec* spec =
      selected ? skiabridge::FiltersJob::filterSpec(model_->chain()[*selected].filterId) : nullptr;
  // No selection and a filter id without a spec end here alike. effectId_ and refreshers_ stay
  // empty, so a later refresh() does nothing.
  if (!spec) {
    column->addWidget(secondary_label(WexoFilterGalleryParamEditor::kNoSelectionText, this));
    return;
  }
  // Set before any control is made, because index() searches for this id, and before the return
  // for filters without parameters, so that such an editor is still tied to its effect.
  effectId_ = model_->chain()[*selected].id;
  filterId_ = spec->id;
  column->addWidget(secondary_label(QString::fromStdString(spec->label), this, true));
  if (spec->params.empty()) {
    column->addWidget(secondary_label(WexoFilterGalleryParamEditor::kNoParametersText, this));
    return;
  }

  const int labelWidth = label_width(*spec, fontMetrics());
  for (const WexoFilterGalleryParamRow& row : WexoFilterGalleryParamEditor::rows(*spec)) {
    // The handlers below keep a reference to the parameter that row.param points to, not to the
    // row, which is gone after the loop. That parameter must therefore outlive this widget.
    const photodoc::filters::FilterParam& param = *row.param;
    switch (row.control) {
      case WexoFilterGalleryParamRow::Control::checkBox: {
        auto* box = new QCheckBox(QString::fromStdString(param.label), this);
        QObject::connect(box, &QCheckBox::toggled, this, [this, &param](bool on) {
          if (auto i = index()) model_->setValue(param, *i, on ? 1 : 0);
        });
        refreshers_.push_back([this, box, &param] {
          // Without the blocker, setChecked() would emit toggled and write the value just read
          // straight back to the model.
          QSignalBlocker block(box);
          // Booleans are stored as numbers, written as 1 or 0; 0.5 is the dividing line when
          // reading.
          if (auto i = index()) box->setChecked(model_->currentValue(param, *i) >= 0.5);
        });
        column->addWidget(box);
        break;
      }
      case WexoFilterGalleryParamRow::Control::radioRows: {
        auto* group = new QVBoxLayout();
        group->setSpacing(4);
        group->addWidget(new QLabel(QString::fromStdString(param.label + ":"), this));
        std::vector<WexoStdRadioRow*> radios;
        for (std::size_t c = 0; c < param.choices.size(); ++c) {
          auto* radio = new WexoStdRadioRow(
              param.choices[c], false, true,
              [this, &param, c] {
                // The stored value is the choice's position, so the third choice is written as
                // 2.0.
                if (auto i = index()) model_->setValue(param, *i, static_cast<double>(c));
              },
              this);
          auto* inset = new QHBoxLayout();
          inset->setContentsMargins(12, 0, 0, 0);
          inset->addWidget(radio);
          inset->addStretch();
          group->addLayout(inset);
          radios.push_back(radio);
        }
        refreshers_.push_back([this, radios, &param] {
          auto i = index();
          if (!i) return;
          // Rounded to the nearest position, so 1.0 marks the second radio. The loop sets the
          // others to unselected; a value outside the choices leaves none marked.
          const long chosen = std::lround(model_->currentValue(param, *i));
          for (std::size_t c = 0; c < radios.size(); ++c) radios[c]->setSelected(static_cast<long>(c) == chosen);
        });
        column->addLayout(group);
        break;
      }
      case WexoFilterGalleryParamRow::Control::popUp: {
        auto* line = new QHBoxLayout();
        line->setSpacing(8);
        auto* popup = new QComboBox(this);
        popup->setAccessibleName(QString::fromStdString(param.label));
        for (const std::string& choice : param.choices) popup->addItem(QString::fromStdString(choice));
        // activated comes from the user's choice and not from setCurrentIndex(), so filling the
        // list and refreshing do not write to the model.
        QObject::connect(popup, &QComboBox::activated, this, [this, &param](int choice) {
          if (auto i = index()) model_->setValue(param, *i, choice);
        });
        refreshers_.push_back([this, popup, &param] {
          QSignalBlocker block(popup);
          if (auto i = index()) popup->setCurrentIndex(static_cast<int>(std::lround(model_->currentValue(param, *i))));
        });
        line->addWidget(row_label(param.label, labelWidth, this));
        line->addWidget(popup);
        line->addStretch();
        column->addLayout(line);
        break;
      }
      case WexoFilterGalleryParamRow::Control::number: {
        // Field and slider get copies of this one binding and so edit the same value. Reading
        // falls back to the parameter's default when the effect is gone; writing goes through
        // setCheckedValue(), unlike the other controls, which use setValue().
        WexoBinding<double> value{[this, &param] {
                                    auto i = index();
                                    return i ? model_->currentValue(param, *i) : param.def;
                                  },
                                  [this, &param](double x) {
                                    if (auto i = index()) model_->setCheckedValue(param, *i, x);
                                  }};
        auto* line = new QHBoxLayout();
        line->setSpacing(6);
        WexoStdNumberField::Config fieldConfig;
        fieldConfig.value = value;
        // The field has limits of its own, separate from the slider's below, so the range for
        // typing can differ from the range for dragging.
        fieldConfig.lower = row.fieldLower;
        fieldConfig.upper = row.fieldUpper;
        fieldConfig.decimals = row.decimals;
        fieldConfig.width = 54;
        fieldConfig.title = param.label;
        auto* field = new WexoStdNumberFieldWidget(fieldConfig, this);
        field->setAccessibleName(QString::fromStdString(param.label));
        auto* unit = new QLabel(QString::fromStdString(row.unit), this);
        unit->setMinimumWidth(18);
        WexoStdSlider::Config sliderConfig;
        sliderConfig.value = value;
        sliderConfig.lower = row.sliderLower;
        sliderConfig.upper = row.sliderUpper;
        sliderConfig.step = row.sliderStep;
        sliderConfig.width = 200;
        sliderConfig.flexibleWidth = true;
        auto* slider = new WexoStdSliderWidget(sliderConfig, this);
        // Both are refreshed together, so a value set with the slider also appears in the field,
        // and the other way round.
        refreshers_.push_back([field, slider] {
          field->boundValueChanged();
          slider->refresh();
        });
        line->addWidget(row_label(param.label, labelWidth, this));
        line->addWidget(field);
        line->addWidget(unit);
        line->addWidget(slider, 1);
        column->addLayout(line);
        break;
      }
    }
  }
  // The controls were made without their values, the radios all unselected; this first pass fills
  // them from the model.
  refresh();
}

// Looked up anew at each use because positions shift: after an effect moves from 2 to 0, a stored
// index would write to its neighbour. Empty when no effect has this id.
std::optional<std::size_t> WexoFilterGalleryParamEditorWidget::index() const {
  const auto& chain = model_->chain();
  for (std::size_t i = 0; i < chain.size(); ++i)
    if (chain[i].id == effectId_) return i;
  return std::nullopt;
}

void WexoFilterGalleryParamEditorWidget::refresh() {
  for (const auto& refresher : refreshers_) refresher();
}

}  // namespace brenlow
