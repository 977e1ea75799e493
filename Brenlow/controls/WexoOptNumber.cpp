/*
 * Puts an optional caption and a number box in one row and leaves all editing to the box's model.
 * The value binding moves into the box's configuration, so the row itself holds no value. Its
 * refresh goes straight to that model. The caption helper also serves the pop-up and slider rows.
 */
#include "Brenlow/controls/WexoOptNumber.h"

#include <QHBoxLayout>
#include <QLabel>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/control_size.h"
#include "Brenlow/models/controls/options_bar_kit.h"

namespace brenlow {

QLabel* make_option_caption(const std::string& text, QWidget* parent) {
  auto* caption = new QLabel(QString::fromStdString(text), parent);
  set_design_font_size(caption, 11);
  caption->setForegroundRole(QPalette::PlaceholderText);
  return caption;
}

WexoOptNumber::WexoOptNumber(const std::string& label, WexoBinding<double> value, const std::string& unit,
                             double minValue, double maxValue, double width, const std::string& axID,
                             utilities::CRPrefUIObj& pref, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // An empty label adds no caption widget at all, so the box starts at the row's left edge.
  if (!label.empty()) row->addWidget(make_option_caption(label, this), 0, Qt::AlignVCenter);
  box_ = new WexoNumberBoxWidget(opt_number_box_config(label, std::move(value), unit, minValue, maxValue, width, axID),
                                 pref, this);
  row->addWidget(box_, 0, Qt::AlignVCenter);
}

void WexoOptNumber::refresh() { box_->model().refresh(); }

}  // namespace brenlow
