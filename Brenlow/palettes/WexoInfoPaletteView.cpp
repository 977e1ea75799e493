/*
 * Shows the active window's read-outs as rows of labels. Changes in the manager, the preferences
 * or the model only request a refresh through `refresh_soon_`. `refresh()` then binds to the
 * active session, takes a read-out and compares its shape with the last one: a new shape remakes
 * the labels, the same shape only changes their texts. The labels in `values_` and the rows of the
 * read-out must keep the same order, because they are paired by index.
 */
#include "Brenlow/palettes/WexoInfoPaletteView.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowRaster.h"
#include "Brenlow/doc-manager/WexoWindowPalettes.h"
#include "Brenlow/doc-manager/WexoWindowView.h"
#include "Brenlow/models/palettes/WexoMeasureVM.h"
#include "Brenlow/models/palettes/palette_fallback_models.h"
#include "Brenlow/models/settings/ruler_units.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {
namespace {

// Gives the model functions to call instead of values, so each read-out sees the present state.
// They hold the session weakly: the palette doesn't keep a closed window alive, and each function
// returns an empty result once the session is gone. Without a session only the two unit functions
// are set.
WexoInfoPaletteModel::Window info_window_of(const std::shared_ptr<WexoWindowSession>& doc) {
  WexoInfoPaletteModel::Window w;
  w.documentUnit = [] { return utilities::CRPrefUIObj::shared().settings().units; };
  w.rulerUnit = [] { return current_ruler_unit(); };
  if (!doc) return w;
  std::weak_ptr<WexoWindowSession> weak = doc;
  w.rulerOrigin = [weak] {
    std::shared_ptr<WexoWindowSession> d = weak.lock();
    if (!d) return WexoInfoPaletteModel::Window::Point{};
    const WexoWindowView::RulerOrigin o = d->view().ruler_origin();
    return WexoInfoPaletteModel::Window::Point{o.x, o.y};
  };
  w.raster = [weak]() -> std::optional<WexoInfoPaletteModel::Window::Raster> {
    std::shared_ptr<WexoWindowSession> d = weak.lock();
    // No raster model gives `nullopt`, while a raster model without a document gives a `Raster`
    // whose `hasDocument` is false and whose other fields keep their defaults.
    if (!d || !d->raster().divuz_model()) return std::nullopt;
    const skiabridge::RasterSession& m = *d->raster().divuz_model();
    WexoInfoPaletteModel::Window::Raster r;
    r.hasDocument = m.hasDocument();
    if (!r.hasDocument) return r;
    r.dpi = m.dpi();
    r.cols = m.cols();
    r.rows = m.rows();
    r.mode = m.mode();
    r.hasSelection = m.selection().hasSelection();
    if (r.hasSelection) {
      const skiabridge::WexoDivuzRect bounds = m.selection().selectionBounds();
      r.selectionWidth = bounds.width;
      r.selectionHeight = bounds.height;
    }
    return r;
  };
  w.sample = [weak](std::int64_t x, std::int64_t y) {
    std::shared_ptr<WexoWindowSession> d = weak.lock();
    // The same conditions are tested again, since sampling is a separate call and can't rely on an
    // earlier `raster()` result.
    if (!d || !d->raster().divuz_model() || !d->raster().divuz_model()->hasDocument())
      return skiabridge::WexoDivuzSample{};
    return d->raster().divuz_model()->sampling().sampleColorAt(x, y);
  };
  return w;
}

// Values use the fixed-pitch system font and a fixed width, so changing digits don't move the
// columns.
QLabel* info_label(const std::string& text, bool value, int width, QWidget* parent) {
  auto* label = new QLabel(QString::fromStdString(text), parent);
  QFont font = value ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : label->font();
  font.setPointSizeF(11);
  label->setFont(font);
  label->setFixedWidth(width);
  label->setAlignment((value ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
  if (!value) label->setForegroundRole(QPalette::PlaceholderText);
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

QFrame* info_divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

// What the rows are, without their values: the same shape keeps its labels.
std::string shape_of(const WexoInfoReadout& r) {
  // Values are left out and the separators keep columns and blocks apart. A raster read-out with
  // one colour column of R and G and nothing else gives "raster|R,G,;||||". The result is never
  // empty, so a cleared `shape_` always differs from it.
  std::string shape = r.raster ? "raster|" : "vector|";
  const auto add = [&](const std::vector<WexoInfoColumn>& columns) {
    for (const WexoInfoColumn& column : columns) {
      for (const WexoInfoRow& row : column) shape += row.label + ",";
      shape += ";";
    }
    shape += "|";
  };
  add(r.colour);
  add(r.position);
  shape += r.angle ? "angle|" : "|";
  add(r.measure);
  return shape;
}

}  // namespace

WexoInfoPaletteRoot::WexoInfoPaletteRoot(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName("wexo.info");
  setFixedWidth(210);
  setFocusPolicy(Qt::NoFocus);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(12, 8, 12, 8);
  // Observers test this weak pointer before touching `this`; it can't be locked once `alive_` has
  // been destroyed with the widget.
  std::weak_ptr<bool> alive = alive_;
  manager_observer_ = manager_.add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
  pref_observer_ = utilities::CRPrefUIObj::shared().add_observer([this, alive](const utilities::CRSettings&) {
    if (alive.lock()) refresh_soon_.request();
  });
  // The first refresh must run here, because it creates the model that `model()` dereferences.
  refresh();
}

WexoInfoPaletteRoot::~WexoInfoPaletteRoot() {
  *alive_ = false;
  // The reference may outlive the manager, so its address is compared with the existing one before
  // it is used.
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
  utilities::CRPrefUIObj::shared().remove_observer(pref_observer_);
  if (model_) model_->remove_observer(model_observer_);
}

void WexoInfoPaletteRoot::bind(const std::shared_ptr<WexoWindowSession>& doc) {
  // `bound_` tells the first call from a later one: without it, a start with no window would match
  // the empty `doc_` and return before a model was made.
  if (bound_ && doc_.lock() == doc) return;
  bound_ = true;
  doc_ = doc;
  // The observer is removed while the old model still exists, since the next assignment destroys
  // it.
  if (model_) model_->remove_observer(model_observer_);
  std::shared_ptr<SVGInfoPanelVM> vm = doc ? doc->palettes().svg_info_panel_sui_vm() : nullptr;
  std::shared_ptr<WexoMeasureVM> measure = doc ? doc->palettes().svg_measure_vm() : nullptr;
  // The spare models live for the process and hold nothing.
  if (!vm) vm = std::shared_ptr<SVGInfoPanelVM>(&fallbackInfoPanelVM(), [](SVGInfoPanelVM*) {});
  // The deleter does nothing because the pointer doesn't own the spare model.
  if (!measure) measure = std::shared_ptr<WexoMeasureVM>(&fallbackMeasureVM(), [](WexoMeasureVM*) {});
  model_ = std::make_unique<WexoInfoPaletteModel>(std::move(vm), std::move(measure), info_window_of(doc));
  std::weak_ptr<bool> alive = alive_;
  model_observer_ = model_->add_observer([this, alive] {
    if (alive.lock()) refresh_soon_.request();
  });
  // A new session always gets new labels, even when its rows have the same shape.
  shape_.clear();
}

void WexoInfoPaletteRoot::refresh() {
  // This call does the work of any refresh still waiting, so that one is dropped.
  refresh_soon_.cancel();
  std::shared_ptr<WexoWindowSession> doc = window_session(manager_.activeDoc());
  bind(doc);
  setEnabled(doc != nullptr);
  const WexoInfoReadout readout = model_->readout();
  const std::string shape = shape_of(readout);
  if (shape != shape_) {
    shape_ = shape;
    rebuild(readout);
  }
  // Rows are gathered in the order in which `rebuild()` makes the labels: colour, position, angle,
  // measure. Colour is gathered for vector windows too, though `rebuild()` makes no colour labels
  // there, so a vector read-out must have no colour rows or the values would shift.
  std::vector<const WexoInfoRow*> rows;
  const auto gather = [&](const std::vector<WexoInfoColumn>& columns) {
    for (const WexoInfoColumn& column : columns)
      for (const WexoInfoRow& row : column) rows.push_back(&row);
  };
  gather(readout.colour);
  gather(readout.position);
  if (readout.angle) rows.push_back(&*readout.angle);
  gather(readout.measure);
  rows_.clear();
  // Both sizes bound the loop, so a mismatch can't index past either list.
  for (std::size_t i = 0; i < rows.size() && i < values_.size(); ++i) {
    const QString text = QString::fromStdString(rows[i]->value);
    if (values_[i]->text() != text) values_[i]->setText(text);
    rows_.push_back(rows[i]->label + " " + rows[i]->value);
  }
}

void WexoInfoPaletteRoot::rebuild(const WexoInfoReadout& r) {
  // Deleting the body deletes its labels, so the pointers in `values_` are dropped straight after.
  delete body_;
  values_.clear();
  body_ = new QWidget(this);
  auto* blocks = new QVBoxLayout(body_);
  blocks->setContentsMargins(0, 0, 0, 0);
  blocks->setSpacing(6);
  // Two colour columns need 2 × (26 + 4 + 50) + 16 = 176, which fits the 186 left of the fixed
  // width of 210 after margins of 12 on each side. Wider cells or a third column would not fit.
  const auto columns_block = [&](const std::vector<WexoInfoColumn>& columns, int label_width, int value_width,
                                 int row_spacing) {
    auto* line = new QHBoxLayout();
    line->setSpacing(16);
    for (const WexoInfoColumn& column : columns) {
      auto* grid = new QGridLayout();
      grid->setHorizontalSpacing(4);
      grid->setVerticalSpacing(row_spacing);
      for (std::size_t i = 0; i < column.size(); ++i) {
        grid->addWidget(info_label(column[i].label, false, label_width, body_), static_cast<int>(i), 0);
        QLabel* value = info_label(column[i].value, true, value_width, body_);
        values_.push_back(value);
        grid->addWidget(value, static_cast<int>(i), 1);
      }
      line->addLayout(grid);
      line->setAlignment(grid, Qt::AlignTop);
    }
    line->addStretch(1);
    blocks->addLayout(line);
  };
  if (r.raster) {
    columns_block(r.colour, 26, 50, 3);
    blocks->addWidget(info_divider(body_));
    columns_block(r.position, 18, 56, 3);
  } else {
    columns_block(r.position, 18, 56, 4);
  }
  // The single angle row is wrapped as one column, so its label joins `values_` in the proper
  // place, between position and measure.
  if (r.angle) columns_block({{*r.angle}}, 18, 56, 4);
  if (!r.measure.empty()) {
    blocks->addWidget(info_divider(body_));
    columns_block(r.measure, 18, 56, 4);
  }
  column_->addWidget(body_);
  column_->addStretch(0);
}

// Returns a copy of the texts from the last refresh; a refresh still waiting isn't included.
std::vector<std::string> WexoInfoPaletteRoot::shownRows() const { return rows_; }

}  // namespace brenlow
