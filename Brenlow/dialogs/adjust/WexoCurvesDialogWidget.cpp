/*
 * Lays out the Curves panel on a fixed-size canvas and keeps it in step with a shared dialog
 * model. Edits from the grid, number fields and buttons go into the model first; refresh() then
 * reads the model back and rewrites the controls, so the widgets hold no curve of their own. Undo
 * and redo keys take the same route. A new control therefore needs two halves: a callback that
 * changes the model, and a step in refresh() that shows the result.
 */
#include "Brenlow/dialogs/adjust/WexoAdjustDialogWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/dialogs/adjust/adjust_dialog_parts.h"
#include "Brenlow/dialogs/kit/WexoAdjustValidationText.h"
#include "Brenlow/dialogs/kit/WexoClassicColumnButton.h"
#include "Brenlow/dialogs/kit/WexoClassicDialogCanvas.h"
#include "Brenlow/dialogs/kit/WexoClassicGroupBoxFrame.h"
#include "Brenlow/dialogs/kit/WexoClassicNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/WexoClassicSegmentedControlWidget.h"
#include "Brenlow/dialogs/kit/WexoControlPresetBarWidget.h"
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"
#include "Brenlow/models/adjustments/WexoCurvesFile.h"
#include "Brenlow/views/WexoCurvesSkiaGridView.h"

namespace brenlow {

using namespace adjust_dialog_parts;

namespace {

// Joins the types with ";;", the separator Qt's file dialogs expect between filters, so each type
// becomes its own entry in the list.
QString file_filters() {
  QStringList filters;
  for (const std::string& type : WexoCurvesFile::contentTypes()) filters << QString::fromStdString(type);
  return filters.join(";;");
}

}  // namespace

// ---- Curves ----

WexoCurvesDialogWidget::~WexoCurvesDialogWidget() { endFieldEditingInside(this); }

WexoCurvesDialogWidget::WexoCurvesDialogWidget(std::shared_ptr<WexoCurvesDialog> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  // The callbacks below capture this raw pointer; model_ shares ownership, so it stays valid for
  // as long as the widget does.
  WexoCurvesDialog* m = model_.get();
  auto* canvas = new WexoClassicDialogCanvas(431.25, 407.75, this);
  fill(this, canvas);

  place_band_preset_bar(canvas, m, 41.25, [this, m](const WexoPresetValues& v) {
    m->applyPreset(v, true);
    refresh();
  });
  channel_ = place_band_popup(canvas, this, m, 41.25, 136, [this] { refresh(); });

  grid_ = new WexoCurvesSkiaGridView(canvas);
  grid_->setFixedSize(234, 254);
  grid_->setAccessibleName("Curves grid");
  grid_->setRampThickness(15);
  grid_->setRampGap(3.75);
  grid_->setClassicGrid(true);
  grid_->setOutputRampHidden(true);
  grid_->setKnotSide(5);
  grid_->setRulerTicksHidden(true);
  // Keeps grid coordinates within the 8-bit tone range before they reach the model: 300 becomes
  // 255 and -4 becomes 0.
  const auto clamp = [](std::int64_t v) { return std::clamp<std::int64_t>(v, 0, 255); };
  // The undo step is taken when an edit begins, not in onMove, so a drag made of many moves does
  // not push one step per move.
  grid_->onBeginEdit = [m] { m->pushUndo(); };
  // The grid speaks in signed indices where a negative one means no knot; the model uses an empty
  // optional. refresh() makes the opposite conversion with -1.
  grid_->onSelect = [this, m](std::int64_t knot) {
    m->select(knot < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(knot)));
    refresh();
  };
  // The model decides where the new knot lands, so its index is handed back to the grid, which
  // could not otherwise know which knot it has just made.
  grid_->onAdd = [this, m, clamp](std::int64_t input, std::int64_t output) {
    const std::int64_t index = m->addKnot(clamp(input), clamp(output));
    refresh();
    return index;
  };
  // Returns the model's index for the moved knot, which the grid should use from then on instead
  // of the one it passed. A negative knot is treated as knot 0 here, whereas onRemove ignores it.
  grid_->onMove = [this, m, clamp](std::int64_t knot, std::int64_t input, std::int64_t output) {
    const std::int64_t index = m->moveKnot(static_cast<std::size_t>(std::max<std::int64_t>(knot, 0)), clamp(input),
                                           clamp(output));
    refresh();
    return index;
  };
  grid_->onRemove = [this, m](std::int64_t knot) {
    if (knot >= 0) m->removeKnot(static_cast<std::size_t>(knot));
    refresh();
  };
  grid_->onPencil = [this, m](const std::vector<std::uint8_t>& table) {
    m->applyPencil(table);
    refresh();
  };
  canvas->place(grid_, 36, 78.75);

  WexoClassicSegmentedControl::Config tools;
  tools.symbols = {"point.topleft.down.curvedto.point.bottomright.up", "pencil"};
  tools.names = {"Curve", "Pencil"};
  tools.tooltips = {"Curve: click adds a point, drag moves it, double-click or Ctrl-click removes it, drag it off "
                    "the grid to remove it",
                    "Pencil: draw the curve freehand (resampled into points on release)"};
  tools.segmentWidth = 29.5;
  tools.height = 27.5;
  tools.selection = 0;
  // Segment 1 is the pencil and any other value selects the curve tool, matching the order of the
  // symbols, names and tooltips above.
  tools.onSelect = [this, m](int segment) {
    m->setTool(segment == 1 ? WexoCurvesTool::pencil : WexoCurvesTool::curve);
    refresh();
  };
  tools_ = new WexoClassicSegmentedControlWidget(tools, canvas);
  canvas->place(tools_, 68.75, 334);

  // Used only while the constructor runs, so it may capture locals by reference. The commit
  // callback inside it lives on in the field and must take its captures by value.
  auto field = [&](const char* title, WexoCurvesDialog::Field which, double y) {
    QLabel* label = bold_label(title, 12, canvas);
    label->setFixedSize(62, 15);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    canvas->place(label, 144.375, y);
    WexoClassicNumberField::Config config;
    config.title = title;
    config.width = 40;
    config.height = 13.75;
    config.mode = WexoClassicNumberField::CommitMode::atEnd;
    config.commit = [this, m, which](const std::string& text) {
      m->commitNumberText(text, which);
      refresh();
    };
    auto* widget = new WexoClassicNumberFieldWidget(config, canvas);
    canvas->place(widget, 214.375, y);
    return widget;
  };
  input_ = field("Input:", WexoCurvesDialog::Field::input, 337.75);
  output_ = field("Output:", WexoCurvesDialog::Field::output, 354);

  auto button = [&](const char* title, bool isDefault, double y, std::function<void()> action) {
    auto* widget = new WexoClassicColumnButton(column_button_config(title, isDefault, std::move(action)), canvas);
    canvas->place(widget, 312.5, y);
    return widget;
  };
  ok_ = button("OK", true, 59, [this, m] {
    postStdDialogWillConfirm();
    m->confirm();
    refresh();
  });
  cancel_ = button("Cancel", false, 95.25, [this, m] {
    m->cancelOrReset();
    refresh();
  });
  // An empty path means the file dialog was cancelled; returning at once leaves the model and the
  // panel as they were.
  button("Load...", false, 136.5, [this, m] {
    const QString path = QFileDialog::getOpenFileName(this, "Load Curves", QString(), file_filters());
    if (path.isEmpty()) return;
    m->loadCurves(path.toStdString());
    refresh();
  });
  button("Save...", false, 167.75, [this, m] {
    const QString path = QFileDialog::getSaveFileName(this, "Save Curves", "Curves.acv", file_filters());
    if (path.isEmpty()) return;
    m->saveCurves(path.toStdString());
    refresh();
  });
  button("Smooth", false, 209, [this, m] {
    m->smoothCurve();
    refresh();
  });
  button("Auto", false, 250.25, [this, m] {
    m->autoCurve();
    refresh();
  });
  droppers_ = new WexoClassicSegmentedControlWidget(eyedropperConfig(), canvas);
  canvas->place(droppers_, 308.75, 295.25);
  m->setPickObserver([this] { refresh(); });

  preview_ = place_preview_box(canvas, this, m, 310, 346.5, [this] { refresh(); });
  message_ = new WexoAdjustValidationText(canvas);
  message_->setFixedWidth(267);
  canvas->place(message_, 25, 385.25);

  track_option_key(this, m, [this] { refresh(); });
  // Must stay last: refresh() uses the grid, channel list, fields, Cancel button, preview box and
  // message without null checks, so they all have to exist by now.
  refresh();
}

// Handled keys return without calling the base class, so the event stays accepted and goes no
// further. Other keys reach QWidget, which ignores them and lets the parent widget have them.
void WexoCurvesDialogWidget::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Undo)) {
    model_->undo();
    refresh();
    return;
  }
  if (event->matches(QKeySequence::Redo)) {
    model_->redo();
    refresh();
    return;
  }
  QWidget::keyPressEvent(event);
}

WexoClassicSegmentedControl::Config WexoCurvesDialogWidget::eyedropperConfig() {
  return point_eyedroppers(model_.get(), [this] { refresh(); });
}

// Redraws the whole panel from the model and is safe to repeat, since it reads the model and
// changes only widgets. Call it after any model change; nothing here updates a single control on
// its own.
void WexoCurvesDialogWidget::refresh() {
  if (droppers_) droppers_->update(eyedropperConfig());
  // The knots are split into two parallel lists in the same order, so position i in both is knot i
  // and agrees with the selected index passed below.
  const WexoCurve knots = model_->currentKnots();
  std::vector<std::int64_t> xs, ys;
  for (const WexoCurvePoint& k : knots) {
    xs.push_back(k.input);
    ys.push_back(k.output);
  }
  const WexoToneTable table = model_->table();
  const WexoToneTable before = model_->beforeTable();
  const std::vector<std::uint32_t> histogram = model_->histogram();
  const auto selected = model_->selectedKnot();
  // The tables and histogram are copied into the wider integer types the grid takes. No selection
  // is sent as -1, and the tool as 1 for pencil or 0 for curve.
  grid_->setKnots(xs, ys, std::vector<std::int64_t>(table.begin(), table.end()),
                  std::vector<std::int64_t>(before.begin(), before.end()),
                  std::vector<std::uint64_t>(histogram.begin(), histogram.end()),
                  selected ? static_cast<std::int64_t>(*selected) : -1,
                  model_->tool() == WexoCurvesTool::pencil ? 1 : 0);
  // Setting the index a combo box already has emits no change signal, so repeated refreshes are
  // quiet here.
  channel_->setCurrentIndex(static_cast<int>(model_->selectedBand().index));
  const std::optional<WexoCurvePoint> readout = model_->readoutPoint();
  // Builds a complete config each time, so the title, size and commit mode must match those given
  // in the constructor. With a readout input of 128 the field shows "128" and is enabled; with no
  // readout its text is empty and it is disabled.
  auto update_field = [&](WexoClassicNumberFieldWidget* widget, const char* title, WexoCurvesDialog::Field which,
                          std::optional<std::int64_t> level) {
    WexoClassicNumberField::Config config;
    config.title = title;
    config.width = 40;
    config.height = 13.75;
    config.mode = WexoClassicNumberField::CommitMode::atEnd;
    config.text = level ? std::to_string(*level) : std::string();
    config.externalEdit = static_cast<int>(level.value_or(0));
    WexoCurvesDialog* m = model_.get();
    config.commit = [this, m, which](const std::string& text) {
      m->commitNumberText(text, which);
      refresh();
    };
    widget->update(config);
    widget->setEnabled(readout.has_value());
  };
  update_field(input_, "Input:", WexoCurvesDialog::Field::input,
               readout ? std::optional<std::int64_t>(readout->input) : std::nullopt);
  update_field(output_, "Output:", WexoCurvesDialog::Field::output,
               readout ? std::optional<std::int64_t>(readout->output) : std::nullopt);
  WexoCurvesDialog* m = model_.get();
  // The button's caption follows the Option key, but its action is the same call either way; the
  // model settles whether that cancels or resets.
  cancel_->update(column_button_config(model_->optionHeld() ? "Reset" : "Cancel", false, [this, m] {
    m->cancelOrReset();
    refresh();
  }));
  preview_->setChecked(model_->previewEnabled());
  message_->setMessage(model_->validationMessage());
}

}  // namespace brenlow
