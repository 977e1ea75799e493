/*
 * Turns the control descriptions that options_row_controls gives for a row and tool into live
 * widgets, and keeps the two in step. show_row asks for the descriptions, compares their make-up
 * with what is on screen, and then either refreshes each widget in place or has build replace them
 * all. Values flow through bindings that read and write the shared options model directly, so a
 * refresh only has to make a widget read again. widgets_ and controls_ run parallel by index, and
 * the casts in update_control depend on that.
 */
#include "Brenlow/palettes/options-bar/WexoOptionsRowView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "Brenlow/controls/WexoBlendModePopupWidget.h"
#include "Brenlow/controls/WexoGradientRampChipWidget.h"
#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoOptCheck.h"
#include "Brenlow/controls/WexoOptNumber.h"
#include "Brenlow/controls/WexoOptPopup.h"
#include "Brenlow/controls/a11y_tag.h"
#include "Brenlow/controls/control_size.h"
#include "Brenlow/palettes/brush/WexoBrushWell.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

using Kind = WexoOptionsControlKind;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Plain text format keeps a label that happens to contain markup characters from being read as
// rich text.
QLabel* make_text(const WexoOptionsControl& control, double points, QWidget* parent) {
  auto* label = new QLabel(qt(control.label), parent);
  set_design_font_size(label, points);
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setTextFormat(Qt::PlainText);
  if (!control.axID.empty()) label->setObjectName(qt(control.axID));
  return label;
}

}  // namespace

QFrame* optionsRowDivider(QWidget* parent, int height) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Plain);
  line->setFixedHeight(height);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

WexoOptionsRowView::WexoOptionsRowView(WexoToolOptionsModel& opts, utilities::CRPrefUIObj& pref,
                                       std::function<void(WexoOptionsButtonAction)> act,
                                       std::function<QWidget*(QWidget* parent)> make_type_row, QWidget* parent)
    : QWidget(parent), opts_(opts), pref_(pref), act_(std::move(act)), make_type_row_(std::move(make_type_row)) {
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(10);
}

// Joins the parts of each control that fix its widget into one string, so two rows can be compared
// with ==. A control of kind value 3 with axID a, unit px and limits 1 and 100 adds 3:a:px:1:100;
// to it. The enabled state and the tip are left out because update_control can change them on a
// living widget.
std::string WexoOptionsRowView::make_up(const std::vector<WexoOptionsControl>& controls) {
  std::string out;
  for (const WexoOptionsControl& c : controls) {
    out += std::to_string(static_cast<int>(c.kind)) + ":" + c.axID + ":" + c.unit + ":" +
           platform::format_shortest(c.minValue) + ":" + platform::format_shortest(c.maxValue) + ";";
  }
  return out;
}

void WexoOptionsRowView::show_row(WexoOptionsBarRow row, wexo_tool tool) {
  row_ = row;
  tool_ = tool;
  std::vector<WexoOptionsControl> next = options_row_controls(row_, tool_, opts_);
  // With no widgets yet there is nothing to refresh, so the first call builds whatever the
  // comparison says. The comparison has to come before controls_ is overwritten on the next line.
  const bool same = !widgets_.empty() && make_up(next) == make_up(controls_);
  controls_ = std::move(next);
  if (!same) {
    build();
    return;
  }
  // Equal make-up means the same number of controls with the same kinds in the same order, so
  // index i names the matching widget.
  for (std::size_t i = 0; i < controls_.size(); ++i) update_control(widgets_[i], controls_[i]);
}

// Recomputes the controls for the remembered row and tool, so it can still end in a rebuild if the
// options now ask for different controls.
void WexoOptionsRowView::refresh() { show_row(row_, tool_); }

void WexoOptionsRowView::build() {
  for (QWidget* widget : widgets_) {
    layout_->removeWidget(widget);
    widget->hide();
    // Deletion waits for the event loop, so a control whose own signal led to this rebuild is not
    // destroyed while its handler is running. Until then it is still a child of the row, which is
    // why it is hidden and taken out of the layout first.
    widget->deleteLater();
  }
  widgets_.clear();
  for (const WexoOptionsControl& control : controls_) {
    QWidget* widget = make_control(control);
    layout_->addWidget(widget, 0, Qt::AlignVCenter);
    widgets_.push_back(widget);
    update_control(widget, control);
  }
  ++builds_;
}

// The number, check, popup and blendMode kinds need control.option to be set, as their bindings
// dereference it. The bindings hold a pointer to the model, which therefore has to outlive the
// widgets, and a copy of the option, since controls_ is replaced on the next show_row.
QWidget* WexoOptionsRowView::make_control(const WexoOptionsControl& control) {
  WexoToolOptionsModel* opts = &opts_;
  const std::optional<WexoToolOption> option = control.option;
  switch (control.kind) {
    case Kind::number: {
      WexoBinding<double> value{[opts, option] { return opts->number(*option); },
                                [opts, option](double v) { opts->set_number(*option, v); }};
      return new WexoOptNumber(control.label, std::move(value), control.unit, control.minValue, control.maxValue,
                               control.width, control.axID, pref_, this);
    }
    case Kind::check: {
      WexoBinding<bool> on{[opts, option] { return opts->flag(*option); },
                           [opts, option](bool v) { opts->set_flag(*option, v); }};
      return new WexoOptCheck(control.label, std::move(on), control.axID, this);
    }
    case Kind::popup: {
      WexoBinding<std::string> selection{[opts, option] { return opts->text(*option); },
                                         [opts, option](std::string v) { opts->set_text(*option, v); }};
      auto popup = std::make_shared<WexoOptPopup<std::string>>(std::move(selection), control.items);
      return new WexoOptPopupWidget(control.label, control.width, control.axID, popup, this);
    }
    case Kind::blendMode: {
      WexoBlendModePopup::Config config;
      config.selection = {[opts, option] { return opts->text(*option); },
                          [opts, option](std::string v) { opts->set_text(*option, v); }};
      config.width = control.width;
      config.size = WexoControlSize::small;
      config.unavailableKeys = control.unreadItems;
      config.unavailableTip = kPaintBlendUnreadTip;
      return new WexoBlendModePopupWidget(std::move(config), this);
    }
    case Kind::brushWell:
      return new WexoBrushWell(opts_, this);
    case Kind::divider:
      return optionsRowDivider(this);
    case Kind::caption:
    case Kind::hint:
    case Kind::empty:
      return make_text(control, 11, this);
    case Kind::helpLine:
      return make_text(control, 10, this);
    case Kind::gradientChip:
      return new WexoGradientRampChipWidget(control.chipSource, control.chipStops, this);
    case Kind::typeRow:
      // Without a maker the case leaves the switch and gets the blank widget at the end.
      if (make_type_row_) return make_type_row_(this);
      break;
    case Kind::button: {
      auto* button = new QPushButton(qt(control.label), this);
      apply_control_size(button, WexoControlSize::small);
      button->setObjectName(qt(control.axID));
      button->setAutoDefault(false);
      // Copied because the button stays in place when an in-place refresh replaces the control it
      // was made from.
      const WexoOptionsButtonAction action = control.action;
      QObject::connect(button, &QPushButton::clicked, this, [this, action] {
        if (act_) act_(action);
      });
      return button;
    }
  }
  // A blank widget rather than null keeps widgets_ parallel to controls_, and build and
  // update_control use the result without a null check.
  return new QWidget(this);
}

// Each cast relies on make_control having made that very class for the kind, so a change of class
// there must be made here too. The gradient chip is handed its source and stops again because it
// has no binding to read them through.
void WexoOptionsRowView::update_control(QWidget* widget, const WexoOptionsControl& control) {
  switch (control.kind) {
    case Kind::number:
      static_cast<WexoOptNumber*>(widget)->refresh();
      break;
    case Kind::check:
      static_cast<WexoOptCheck*>(widget)->refresh();
      break;
    case Kind::popup:
      static_cast<WexoOptPopupWidget*>(widget)->refresh();
      break;
    case Kind::blendMode:
      static_cast<WexoBlendModePopupWidget*>(widget)->refresh();
      break;
    case Kind::gradientChip:
      static_cast<WexoGradientRampChipWidget*>(widget)->reconfigure(control.chipSource, control.chipStops);
      break;
    case Kind::brushWell:
      static_cast<WexoBrushWell*>(widget)->refresh();
      break;
    default:
      break;
  }
  widget->setEnabled(control.enabled);
  // The chip and the blend-mode pop-up bring their own tips.
  if (!control.toolTip.empty()) {
    widget->setToolTip(qt(control.toolTip));
  } else if (control.kind != Kind::gradientChip && control.kind != Kind::blendMode) {
    // Removes a tip set by an earlier pass, since the widget is kept while its control's tip may
    // have become empty.
    widget->setToolTip({});
  }
}

}  // namespace brenlow
