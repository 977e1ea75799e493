/*
 * Builds the form inside the brush popover and keeps it in step with the tool options it is given.
 * Each slider reads and writes the model through a pair of lambdas, so this widget holds no brush
 * values. A change made anywhere reaches the observer, which asks for a deferred refresh, and that
 * has the three sliders read the model again. The model must outlive the form, since the
 * destructor unregisters from it.
 */
#include "Brenlow/palettes/brush/WexoBrushPopoverContent.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brenlow/controls/WexoOptSliderWidget.h"
#include "Brenlow/controls/a11y_tag.h"
#include "Brenlow/controls/control_size.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "packages/utilities/settings/CRPrefUIObj.h"

namespace brenlow {

namespace {

constexpr const char* kBrushesPalette = "Brushes";

// The Brushes palette is built elsewhere; until it is registered the way to
// it stays disabled.
bool brushes_palette_available() {
  // With no palette manager the answer is no, which leaves the button disabled.
  WexoPaletteManager* manager = WexoPaletteManager::existing();
  return manager && manager->isSelfManaged(kBrushesPalette);
}

}  // namespace

WexoBrushPopoverContent::WexoBrushPopoverContent(WexoToolOptionsModel& opts, std::function<void()> close,
                                                 QWidget* parent)
    : QWidget(parent), opts_(opts), close_(std::move(close)) {
  setFixedWidth(kBrushPopoverContentWidth);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(12, 12, 12, 12);
  stack->setSpacing(8);

  auto* title = new QLabel(QStringLiteral("Brush"), this);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(12);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  stack->addWidget(title, 0, Qt::AlignLeft);

  utilities::CRPrefUIObj& pref = utilities::CRPrefUIObj::shared();
  // The slider lambdas capture the model and not this form, so they depend only on the model's
  // lifetime.
  WexoToolOptionsModel* model = &opts_;
  diameter_ = new WexoOptSliderWidget(
      "Diameter", {[model] { return model->brushDiameter(); }, [model](double v) { model->set_brushDiameter(v); }},
      "px", 1, 999, "wexo.opt.brush.diameter", pref, this);
  hardness_ = new WexoOptSliderWidget(
      "Hardness", {[model] { return model->brushHardness(); }, [model](double v) { model->set_brushHardness(v); }},
      "%", 0, 100, "wexo.opt.brush.hardness", pref, this);
  spacing_ = new WexoOptSliderWidget(
      "Spacing", {[model] { return model->brushSpacing(); }, [model](double v) { model->set_brushSpacing(v); }}, "%",
      1, 999, "wexo.opt.brush.spacing", pref, this);
  for (QWidget* row : {static_cast<QWidget*>(diameter_), static_cast<QWidget*>(hardness_),
                       static_cast<QWidget*>(spacing_)})
    stack->addWidget(row, 0, Qt::AlignLeft);

  auto* footer = new QHBoxLayout;
  footer->setSpacing(6);
  auto* note = new QLabel(QStringLiteral("Shared by every paint tool, like the Brushes palette."), this);
  QFont noteFont = note->font();
  noteFont.setPointSizeF(10);
  note->setFont(noteFont);
  note->setForegroundRole(QPalette::PlaceholderText);
  note->setWordWrap(true);
  footer->addWidget(note, 1, Qt::AlignVCenter);
  brushes_ = new QPushButton(QStringLiteral("Brushes…"), this);
  apply_control_size(brushes_, WexoControlSize::small);
  apply_a11y_tag(brushes_, {"wexo.opt.brush.brushespalette", "Brushes…", ""});
  // Asked once, while the form is built. A palette registered later shows up at the next opening,
  // because the host makes a new form each time.
  const bool available = brushes_palette_available();
  brushes_->setEnabled(available);
  brushes_->setToolTip(available
                           ? QStringLiteral("Open the Brushes palette (⌘5) — presets plus the same Diameter / Hardness / "
                                            "Spacing.")
                           : QStringLiteral("The Brushes palette is not available."));
  connect(brushes_, &QPushButton::clicked, this, [this] {
    // The callback can lead to this form being destroyed, and close_ with it, so a copy is run.
    // What follows the call uses no member for the same reason.
    const std::function<void()> close = close_;
    if (close) close();
    if (WexoPaletteManager* manager = WexoPaletteManager::existing()) manager->showPalette(kBrushesPalette);
  });
  footer->addWidget(brushes_, 0, Qt::AlignVCenter);
  stack->addLayout(footer);

  observer_ = opts_.add_observer([this] { refresh_soon_.request(); });
}

// The callback captures this form and reaches refresh_soon_, so it has to be unregistered before
// the members go.
WexoBrushPopoverContent::~WexoBrushPopoverContent() { opts_.remove_observer(observer_); }

void WexoBrushPopoverContent::refresh() {
  diameter_->refresh();
  hardness_->refresh();
  spacing_->refresh();
}

}  // namespace brenlow
