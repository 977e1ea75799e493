/*
 * Keeps the state a derived panel needs between paint, press and edit. A paint pass draws the tab
 * band, stores its rectangles, then runs the panel's own body; presses are tested against those
 * stored rectangles, so none hits before the first paint. A press only asks through onSelectBand,
 * and the selection moves when setChannelTitles is called. makeEditor has to run before
 * endEditing.
 */
#include "Brenlow/views/adjust_channel_panel.h"

#include <QPainter>

#include <algorithm>

#include "Brenlow/views/adjust_inline_editor.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

AdjChannelPanelView::AdjChannelPanelView(QWidget* parent) : QWidget(parent) {}

void AdjChannelPanelView::makeEditor() {
  editor_ = new AdjInlineEditor(this);
  editor_->onEnded = [this] {
    // Runs after onCommit, so a commit handler can still read which field was edited.
    editField_ = -1;
    update();
  };
}

void AdjChannelPanelView::setChannelTitles(const std::vector<std::string>& titles, const std::vector<Argb>& tints,
                                           std::int64_t selected, bool enabled) {
  tabs_.setTitles(titles, tints, selected, enabled);
  update();
}

void AdjChannelPanelView::setCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  // compact_ is set first because metrics() reads it.
  tabs_.padX = metrics().padX;
  layoutChanged();
  update();
}

void AdjChannelPanelView::setChannelStripHidden(bool hidden) {
  if (hidden == stripHidden_) return;
  stripHidden_ = hidden;
  layoutChanged();
  update();
}

void AdjChannelPanelView::endEditing(bool commit) {
  // With no field open the editor's end returns without calling onEnded, so the index is cleared
  // here.
  if (!editor_->editing()) {
    editField_ = -1;
    return;
  }
  editor_->end(commit);
}

bool AdjChannelPanelView::pressChannelTab(double x, double y) {
  if (stripHidden_) return false;
  const std::optional<std::size_t> tab = channelTabAt(tabRects_, x, y);
  if (!tab) return false;
  // A disabled or already selected tab asks for nothing, yet the press still counts as used.
  if (tabs_.enabled && static_cast<std::int64_t>(*tab) != tabs_.selected && onSelectBand)
    onSelectBand(static_cast<std::int64_t>(*tab));
  return true;
}

void AdjChannelPanelView::paintPanel(const std::function<void(const Paint&)>& body) {
  const double W = std::max(1, width()), H = std::max(1, height());
  PanelSurface surface(W, H, widget_backing_scale(*this));
  if (!surface.ok()) return;
  cairo_t* cr = surface.cr();
  const PanelColours c = panel_colours(*this);
  const AdjPanelMetrics& m = metrics();
  const PanelFont semibold{m.font, PanelWeight::semibold, false}, regular{m.font, PanelWeight::regular, false};
  tabRects_ = paintChannelBand(tabs_, stripHidden_, cr, semibold, c, m, W);
  body({surface, cr, c, m, regular, W, H});
  QPainter painter(this);
  present_panel_surface(painter, surface, QRectF(0, 0, W, H));
}

}  // namespace brenlow
