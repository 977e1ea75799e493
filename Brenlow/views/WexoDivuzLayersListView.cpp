/*
 * Lays out, paints and hit-tests layer rows, and turns mouse input into delegate calls.
 * rectsForRow is the single source of row geometry: painting, hit testing and the rename field
 * read the same rectangles, so a layout change reaches them together. A press stores what it hit,
 * and the drag and release handlers work from that stored state, so they depend on the press
 * coming first. New rows or a new model queue stale thumbnails; the refill callback then fills
 * cache_ through regenerate and repaints that row. Delegate calls can lead back into setRowData,
 * so ids and copies, not row references, are carried across them.
 */
#include "Brenlow/views/WexoDivuzLayersListView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "Brenlow/views/list_row_glyphs.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

namespace {

// Written only by applyRowSizeClass, after it has normalised the value, so it stays within 0 to 2
// and can index kRowMetrics.
std::int64_t g_rowSizeClass = 1;

// The vertical offsets centre each glyph on middle, which is half the height. In the second entry
// middle is 26 for a height of 52, so the 14-point chevron starts at 19, the 12-point link at 20,
// the 16-point lock at 18 and the 22-point fx badge at 15. Changing a height means recomputing all
// five.
constexpr LayersRowMetrics kRowMetrics[] = {
    {34, 34, 28, 10, 11, 9, 6, 17},
    {52, 54, 44, 19, 20, 18, 15, 26},
    {64, 66, 54, 25, 26, 24, 21, 32},
};

const PanelFont kNameFont{12, PanelWeight::regular, false};
const PanelFont kActiveNameFont{12, PanelWeight::semibold, false};
// The Background layer's name.
const PanelFont kItalicNameFont{12, PanelWeight::regular, true};

// Accepts one to six hex digits with an optional leading '#', and writes *colour only on success.
// "#FF8000" gives 0xFFFF8000, fully opaque.
bool parseLabelHex(const std::string& text, Argb* colour) {
  std::string_view hex = text;
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.empty()) return false;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  // The end check rejects trailing characters such as the G in "12G". The length limit keeps a
  // seventh or eighth digit from reaching the alpha byte.
  if (ec != std::errc() || end != hex.data() + hex.size() || hex.size() > 6) return false;
  *colour = 0xFF000000u | value;
  return true;
}

// The row's own commands edit the layer: a text field is the only child.
class RenameField : public QLineEdit {
 public:
  RenameField(QWidget* parent, std::function<void(bool)> end) : QLineEdit(parent), end_(std::move(end)) {}

 protected:
  // Return and Escape end the edit here and are not passed to QLineEdit. The call to end_ hides
  // this field and schedules its deletion, so nothing may follow it but the return.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      end_(true);
      return;
    }
    if (event->key() == Qt::Key_Escape) {
      end_(false);
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
  // Losing the focus commits. Hiding the field after Escape can also land here, but endRename has
  // cleared renameField_ by then and returns at once, so the cancel stands.
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    end_(true);
  }

 private:
  std::function<void(bool)> end_;
};


}  // namespace

WexoDivuzLayersListView::WexoDivuzLayersListView(QWidget* parent)
    : QWidget(parent),
      refill_([this](std::uint64_t layer) { return rowNeedsWork(layer); },
              [this](std::uint64_t layer) {
                regenerate(layer);
                invalidateRow(layer);
              }) {
  // paintRow fills a background only for active and selected rows, so the other rows need the
  // widget's background to be painted behind them.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setFocusPolicy(Qt::ClickFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

WexoDivuzLayersListView::~WexoDivuzLayersListView() = default;

std::int64_t WexoDivuzLayersListView::rowSizeClass() { return g_rowSizeClass; }

// The range check comes before the table lookup, so an odd value from a caller cannot index
// outside kRowMetrics.
LayersRowMetrics WexoDivuzLayersListView::metricsForSizeClass(std::int64_t sizeClass) {
  if (sizeClass < 0 || sizeClass > 2) sizeClass = 1;
  return kRowMetrics[sizeClass];
}

double WexoDivuzLayersListView::rowHeight() const { return metricsForSizeClass(g_rowSizeClass).height; }

double WexoDivuzLayersListView::contentHeight() const { return static_cast<double>(rows_.size()) * rowHeight(); }

double WexoDivuzLayersListView::backingScale() const { return widget_backing_scale(*this); }

// rows_ must be replaced first, because the thumbnail pass and the new height are both computed
// from it. Pointers and references into the old rows end here.
void WexoDivuzLayersListView::setRowData(std::vector<WexoDivuzLayersRowData> rows) {
  rows_ = std::move(rows);
  reconcileThumbnails();
  resizeToContent();
  refill_.arm();
  update();
}

// Normalising comes before the comparison, so 7 counts as 1 and changes nothing when 1 is already
// in force.
void WexoDivuzLayersListView::applyRowSizeClass(std::int64_t sizeClass) {
  if (sizeClass < 0 || sizeClass > 2) sizeClass = 1;
  if (sizeClass == g_rowSizeClass) return;
  g_rowSizeClass = sizeClass;
  // Cached pictures were requested at the old thumbnail size. With the cache empty, each row that
  // shows a picture needs work, so rows are queued without asking rowNeedsWork.
  cache_.clear();
  refill_.clear();
  for (const auto& row : rows_) {
    if ((!row.isGroup && !row.isAdjustment) || row.hasMask) refill_.enqueue(row.layerId);
  }
  // The field was placed for the old row height, so the edit is dropped rather than moved.
  endRename(false);
  resizeToContent();
  refill_.arm();
  update();
}

void WexoDivuzLayersListView::resizeToContent() {
  int height = static_cast<int>(std::ceil(contentHeight()));
  if (this->height() != height) resize(width(), height);
}

// The result points into rows_ and lasts only until the next setRowData. If an id occurs twice,
// the first row wins.
const WexoDivuzLayersRowData* WexoDivuzLayersListView::rowForLayer(std::uint64_t layer) const {
  for (const auto& row : rows_) {
    if (row.layerId == layer) return &row;
  }
  return nullptr;
}

std::int64_t WexoDivuzLayersListView::indexOfLayer(std::uint64_t layer) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].layerId == layer) return static_cast<std::int64_t>(i);
  }
  return -1;
}

// Looks up without inserting, so painting can ask for a row that has no entry yet and get null.
const ThumbEntry* WexoDivuzLayersListView::thumbEntry(std::uint64_t layer) const {
  auto found = cache_.find(layer);
  return found == cache_.end() ? nullptr : &found->second;
}

// Walks x from left to right, adding each optional part, then lays out the lock and fx badge from
// the right edge; the name gets what remains. In size class 1 a masked layer at depth 1 has its
// thumbnail at 42 to 96, link at 97 to 109, mask at 110 to 164 and name from 169. In a 300-point
// list the name is 105 wide, or 79 with the fx badge. Parts the row lacks keep the default
// rectangle.
RowRects WexoDivuzLayersListView::rectsForRow(const WexoDivuzLayersRowData& row, std::int64_t index) const {
  LayersRowMetrics m = metricsForSizeClass(g_rowSizeClass);
  double h = m.height, y = static_cast<double>(index) * h, W = width();
  double ty = y + (h - m.thumbHeight) / 2;
  RowRects r;
  r.rowRect = {0, y, W, h};
  r.eyeRect = {6, y + (h - 18) / 2, 18, 18};
  double x = 30 + 12 * static_cast<double>(row.depth);
  if (row.isGroup) {
    r.disclosureRect = {x, y + m.chevronY, 14, 14};
    x += 14;
  }
  if (row.clipToBelow) {
    r.clipMarkRect = {x + 2, y + m.middle - 6, 12, 12};
    x += 14;
  }
  r.thumbRect = {x, ty, m.thumbWidth, m.thumbHeight};
  x += m.thumbWidth;
  if (row.hasMask) {
    r.linkRect = {x + 1, y + m.linkY, 12, 12};
    r.maskRect = {x + 14, ty, m.thumbWidth, m.thumbHeight};
    x += 14 + m.thumbWidth;
  }
  r.lockRect = {W - 22, y + m.lockY, 16, 16};
  double R = W - 26;
  if (row.hasBlendingOptions) {
    r.fxRect = {R - 22, y + m.fxY, 22, 22};
    R -= 26;
  }
  // A deep indent in a narrow list can push x past R, so the width is held at 0 instead of going
  // negative.
  r.nameRect = {x + 5, y, std::max(R - (x + 5), 0.0), h};
  return r;
}

// Measures in the regular face whatever face paintRow picks, so the clickable width of a name does
// not change when its row becomes active.
double WexoDivuzLayersListView::nameAdvance(const WexoDivuzLayersRowData& row) const {
  return measure_text_width(kNameFont, row.name);
}

// Returns nothing, with a null row, above the first row, below the last and in an empty list.
// Elsewhere outRow is set even when no part is hit, and the result is then body.
LayersHit WexoDivuzLayersListView::hitAt(double x, double y, const WexoDivuzLayersRowData** outRow) const {
  if (outRow != nullptr) *outRow = nullptr;
  double h = rowHeight();
  double fi = std::floor(y / h);
  if (rows_.empty() || fi < 0 || fi >= static_cast<double>(rows_.size())) return LayersHit::nothing;
  auto index = static_cast<std::int64_t>(fi);
  const WexoDivuzLayersRowData& row = rows_[static_cast<std::size_t>(index)];
  if (outRow != nullptr) *outRow = &row;
  RowRects r = rectsForRow(row, index);
  if (r.eyeRect.contains(x, y)) return LayersHit::eye;
  if (!r.disclosureRect.empty() && r.disclosureRect.contains(x, y)) return LayersHit::disclosure;
  if (r.lockRect.contains(x, y)) return LayersHit::lock;
  if (!r.fxRect.empty() && r.fxRect.contains(x, y)) return LayersHit::fxBadge;
  // A folder glyph is drawn in a group's thumbRect, but a press on it counts as body.
  if (!row.isGroup && r.thumbRect.contains(x, y)) return LayersHit::thumbnail;
  if (!r.maskRect.empty() && r.maskRect.contains(x, y)) return LayersHit::maskThumbnail;
  if (!r.linkRect.empty() && r.linkRect.contains(x, y)) return LayersHit::maskLink;
  // Only the text itself plus 6 points counts as the name. The empty space after it is body, so a
  // double click there opens the blending options instead of a rename.
  if (r.nameRect.contains(x, y) && x <= r.nameRect.x + nameAdvance(row) + 6) return LayersHit::name;
  return LayersHit::body;
}

void WexoDivuzLayersListView::setModel(std::weak_ptr<WexoListThumbnailModel> model) {
  // The comparison needs the old model_, so it comes before the assignment. For the same source
  // only the pointer is renewed and the pictures stay.
  if (is_other_thumbnail_source(model_, model)) {
    cache_.clear();
    refill_.clear();
    model_ = std::move(model);
    reconcileThumbnails();
    refill_.arm();
    update();
    return;
  }
  model_ = std::move(model);
}

// Drops entries of layers that are gone, then queues rows whose pictures are missing or out of
// date. The current entries of remaining layers are kept, so a refresh redraws only what changed.
void WexoDivuzLayersListView::reconcileThumbnails() {
  std::unordered_set<std::uint64_t> keys;
  for (const auto& row : rows_) keys.insert(row.layerId);
  std::erase_if(cache_, [&](const auto& entry) { return !keys.contains(entry.first); });
  for (const auto& row : rows_) {
    if (rowNeedsWork(row.layerId)) refill_.enqueue(row.layerId);
  }
}

// Creates an empty cache entry for a listed layer if there is none, which is why it is not const.
// A picture needs work when its epoch differs from the row's, or when it is null and no model has
// been asked yet. The tried flags stop a layer that yields no picture from being requested again
// until its contentEpoch changes.
bool WexoDivuzLayersListView::rowNeedsWork(std::uint64_t layer) {
  const WexoDivuzLayersRowData* row = rowForLayer(layer);
  if (row == nullptr) return false;
  ThumbEntry& entry = cache_[layer];
  bool pixels = !row->isGroup && !row->isAdjustment &&
                (entry.epoch != row->contentEpoch || (entry.image == nullptr && !entry.tried));
  bool mask = row->hasMask && (entry.maskEpoch != row->contentEpoch || (entry.maskImage == nullptr && !entry.maskTried));
  return pixels || mask;
}

void WexoDivuzLayersListView::regenerate(std::uint64_t layer) {
  const WexoDivuzLayersRowData* row = rowForLayer(layer);
  if (row == nullptr) return;
  std::shared_ptr<WexoListThumbnailModel> model = model_.lock();
  ThumbEntry& entry = cache_[layer];
  LayersRowMetrics m = metricsForSizeClass(g_rowSizeClass);
  double scale = backingScale();
  // Thumbnails are requested in device pixels: 54 by 44 points at scale 2 asks for 108 by 88.
  int maxW = static_cast<int>(std::lround(m.thumbWidth * scale));
  int maxH = static_cast<int>(std::lround(m.thumbHeight * scale));
  if (!row->isGroup && !row->isAdjustment) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> bytes;
    if (model) bytes = model->layerThumbnailRGBA(layer, maxW, maxH, &w, &h);
    entry.image = thumbImageFromRGBA(bytes, w, h);
    entry.epoch = row->contentEpoch;
    // Without a live model the flag stays false, so a null image still counts as work once a model
    // is there, even though the epoch already matches.
    entry.tried = model != nullptr;
  }
  if (row->hasMask) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> bytes;
    if (model) bytes = model->layerMaskThumbnailRGBA(layer, maxW, maxH, &w, &h);
    entry.maskImage = thumbImageFromRGBA(bytes, w, h);
    entry.maskEpoch = row->contentEpoch;
    entry.maskTried = model != nullptr;
  }
}

void WexoDivuzLayersListView::invalidateRow(std::uint64_t layer) {
  std::int64_t index = indexOfLayer(layer);
  if (index < 0) return;
  double h = rowHeight();
  // The top is rounded down and the height gets one extra point, so a fractional row height would
  // still be covered.
  update(QRect(0, static_cast<int>(std::floor(index * h)), width(), static_cast<int>(std::ceil(h)) + 1));
}

void WexoDivuzLayersListView::paintRows(cairo_t* cr, const PanelRect& dirty, const PanelColours& colours) const {
  if (rows_.empty()) return;
  double h = rowHeight();
  auto first = static_cast<std::int64_t>(std::max(std::floor(dirty.y / h), 0.0));
  // Taking off 0.001 keeps a dirty area that ends exactly on a row boundary from including the
  // next row: with 52-point rows, 52 to 104 paints row 1 only. An area below the last row makes
  // last smaller than first, and nothing is painted.
  auto last = std::min(static_cast<std::int64_t>(rows_.size()) - 1,
                       static_cast<std::int64_t>(std::floor((dirty.bottom() - 0.001) / h)));
  PanelRect bounds{0, 0, static_cast<double>(width()), contentHeight()};
  for (std::int64_t i = first; i <= last; ++i) paintRow(cr, rows_[static_cast<std::size_t>(i)], i, colours, bounds);
}

void WexoDivuzLayersListView::paintRow(cairo_t* cr, const WexoDivuzLayersRowData& row, std::int64_t index,
                                       const PanelColours& c, const PanelRect& bounds) const {
  LayersRowMetrics m = metricsForSizeClass(g_rowSizeClass);
  double h = m.height, y = static_cast<double>(index) * h, W = bounds.w;
  // Rows that are not effectively visible are drawn at half strength. at(colour, 255) then passes
  // alpha 127, the fraction of 127.5 being cut off. The eye and lock do not use this factor; they
  // dim by their own state.
  double v = row.effectivelyVisible ? 1 : 0.5;
  auto at = [v](Argb colour, double alpha) { return argb_with_alpha(colour, static_cast<unsigned>(alpha * v)); };
  RowRects r = rectsForRow(row, index);
  if (row.isActive) fill_rect(cr, r.rowRect, argb_with_alpha(c.accent, 0x30));
  else if (row.isSelected) fill_rect(cr, r.rowRect, argb_with_alpha(c.accent, 0x28));
  Argb eye = row.visible ? c.text : argb_with_alpha(c.text, (argb_alpha(c.text) + 1) / 2);
  drawEyeGlyph(cr, r.eyeRect, row.visible, eye);
  stroke_line(cr, 26.5, y + 10, 26.5, y + h - 10, 1, c.separator, false);
  if (row.isGroup) drawDisclosureChevron(cr, r.disclosureRect, !row.collapsed, at(c.secondary, 255));
  const ThumbEntry* entry = thumbEntry(row.layerId);
  std::shared_ptr<WexoListThumbnailModel> model = model_.lock();
  // The model's size is the tile's fallback, and is 0 by 0 when the model is gone.
  double docW = model ? static_cast<double>(model->cols()) : 0, docH = model ? static_cast<double>(model->rows()) : 0;
  if (row.isGroup) {
    drawFolderGlyph(cr, r.thumbRect, at(c.secondary, 255));
  } else if (row.isAdjustment) {
    cairo_save(cr);
    rounded_rect_path(cr, r.thumbRect, 4);
    set_source_argb(cr, argb_with_alpha(c.secondary, 0x38));
    cairo_fill(cr);
    cairo_restore(cr);
    drawAdjustmentKindGlyph(cr, r.thumbRect, row.adjustmentKind, at(c.text, 255));
    drawThumbFrame(cr, r.thumbRect, row.targetingPixels, c.accent);
  } else {
    ThumbTile tile;
    tile.image = entry != nullptr ? entry->image.get() : nullptr;
    tile.fallbackWidth = docW;
    tile.fallbackHeight = docH;
    tile.highlight = row.targetingPixels;
    tile.strokeColour = c.accent;
    tile.smartObject = row.isSmartObject;
    tile.linked = row.isLinked;
    tile.dim = v;
    drawThumbTile(cr, r.thumbRect, tile, entry != nullptr ? &entry->tile : nullptr);
  }
  // Drawn only while the mask is linked, but hitAt accepts the same rectangle for an unlinked mask
  // too, so a click on the empty gap still reaches toggleMaskLink.
  if (!r.maskRect.empty() && row.maskLinked) drawMaskLinkGlyph(cr, r.linkRect, at(c.text, 230));
  if (!r.maskRect.empty()) {
    ThumbTile tile;
    tile.image = entry != nullptr ? entry->maskImage.get() : nullptr;
    tile.fallbackWidth = docW;
    tile.fallbackHeight = docH;
    tile.mask = true;
    tile.enabled = row.maskEnabled;
    tile.highlight = row.targetingMask;
    tile.viewing = row.maskViewing;
    tile.strokeColour = c.accent;
    tile.dim = v;
    drawThumbTile(cr, r.maskRect, tile, entry != nullptr ? &entry->maskTile : nullptr);
  }
  Argb label = 0;
  // An empty or malformed label simply draws no bar. A valid one fills the 3 points just left of
  // the name.
  if (parseLabelHex(row.labelHex, &label)) {
    cairo_save(cr);
    rounded_rect_path(cr, {r.nameRect.x - 3, y + m.middle - 9, 3, 18}, 1);
    set_source_argb(cr, label);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // The name is left out while its row is being renamed, because the edit field stands in its
  // place. The clip cuts long names off before the fx badge and lock.
  if (row.layerId != renameLayer_ && r.nameRect.w > 4) {
    const PanelFont& font = row.isBackground ? kItalicNameFont : row.isActive ? kActiveNameFont : kNameFont;
    cairo_save(cr);
    cairo_rectangle(cr, r.nameRect.x, r.nameRect.y, r.nameRect.w, r.nameRect.h);
    cairo_clip(cr);
    draw_text(cr, font, row.name, r.nameRect.x, centred_baseline(font, y + m.middle), at(c.text, 255));
    cairo_restore(cr);
  }
  if (!r.clipMarkRect.empty()) drawClippingMarker(cr, r.clipMarkRect, at(c.secondary, 255));
  if (!r.fxRect.empty()) drawFxBadge(cr, r.fxRect, c.accent, static_cast<unsigned>(255 * v));
  drawLockGlyph(cr, r.lockRect, row.locked,
                row.locked ? c.text : argb_with_alpha(c.text, (argb_alpha(c.text) + 1) / 2));
  stroke_line(cr, 0, y + h - 0.5, W, y + h - 0.5, 0.75, argb_with_alpha(c.separator, 0x5A), false);
  // dropTargetLayer_ is 0 over the trash and over the dragged row itself, so no marker shows
  // there. A drop into a group frames the row right of the eye column; any other drop draws a line
  // along one edge.
  if (dragLayer_ != 0 && dropTargetLayer_ == row.layerId) {
    cairo_save(cr);
    set_source_argb(cr, c.accent);
    cairo_set_line_width(cr, 2);
    if (dropInside_) {
      rounded_rect_path(cr, {26, y + 2, W - 4 - 26, h - 4}, 4);
      cairo_stroke(cr);
    } else {
      // Centred one point inside the edge, the 2-point line stays within this row.
      double ly = dropBelow_ ? y + h - 1 : y + 1;
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_move_to(cr, 4, ly);
      cairo_line_to(cr, W - 4, ly);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }
}

// Handles a press in order: the clipping boundary, recording the hit, selection, then the action
// of the part that was hit. A pending rename is committed first, and since that calls the
// delegate, rows_ is read only afterwards.
void WexoDivuzLayersListView::mouseDownAt(const ListPointer& p) {
  endRename(true);
  double h = rowHeight();
  std::int64_t count = static_cast<std::int64_t>(rows_.size());
  if (p.option && !p.shift && !p.command && delegate_.toggleClippingForLayer) {
    // Finds the nearest row boundary and accepts 3 points either side. With 52-point rows, y 102
    // rounds to boundary 2 at 104, so rows 1 and 2 are compared and row 1 is toggled. The outer
    // edges of the list have no pair and are excluded.
    double d = std::round(p.y / h);
    if (d > 0 && d < static_cast<double>(count) && std::abs(p.y - d * h) <= 3) {
      const auto& upper = rows_[static_cast<std::size_t>(d) - 1];
      const auto& lower = rows_[static_cast<std::size_t>(d)];
      if (upper.parentId == lower.parentId && !upper.isBackground) {
        delegate_.toggleClippingForLayer(upper.layerId);
        return;
      }
    }
  }
  const WexoDivuzLayersRowData* hitRow = nullptr;
  LayersHit hit = hitAt(p.x, p.y, &hitRow);
  mouseDownX_ = p.x;
  mouseDownY_ = p.y;
  mouseDownLayer_ = hitRow != nullptr ? hitRow->layerId : 0;
  mouseDownHit_ = hit;
  dragLayer_ = 0;
  dropTargetLayer_ = 0;
  if (hitRow == nullptr) return;
  // Copies: a delegate call may replace the rows.
  WexoDivuzLayersRowData row = *hitRow;
  std::uint64_t id = row.layerId;
  // The eye, lock and disclosure act on their row without selecting it.
  if (hit != LayersHit::eye && hit != LayersHit::lock && hit != LayersHit::disclosure) {
    // Command on a thumbnail or mask is not an extended selection, because there it loads a
    // selection from the layer or mask.
    bool extended = ((p.command || p.shift) && (hit == LayersHit::body || hit == LayersHit::name)) ||
                    (p.shift && (hit == LayersHit::thumbnail || hit == LayersHit::maskThumbnail));
    if (extended && delegate_.selectLayerExtend) {
      delegate_.selectLayerExtend(id, p.shift, p.command);
      adjChipClickLayer_ = 0;
      return;
    }
    if (!row.isActive && delegate_.selectLayer) delegate_.selectLayer(id);
  }
  if (row.isSmartObject && p.clickCount == 2 && p.option && delegate_.openSmartObjectExternallyForLayer) {
    delegate_.openSmartObjectExternallyForLayer(id);
    return;
  }
  if (hit == LayersHit::thumbnail && row.isAdjustment) {
    if (p.command || !delegate_.editAdjustmentForLayer) {
      adjChipClickLayer_ = 0;
      thumbnailAction(row, p);
      return;
    }
    // An adjustment opens on a reported double click, or on a second press on the same layer
    // within the interval even if it is reported as single. The first press is remembered and
    // still acts as an ordinary thumbnail click.
    bool twice = p.clickCount > 1 ||
                 (adjChipClickLayer_ == id && p.time - adjChipClickTime_ <= list_double_click_interval());
    if (twice) {
      adjChipClickLayer_ = 0;
      delegate_.editAdjustmentForLayer(id);
      return;
    }
    adjChipClickLayer_ = id;
    adjChipClickTime_ = p.time;
    thumbnailAction(row, p);
    return;
  }
  adjChipClickLayer_ = 0;
  switch (hit) {
    case LayersHit::body:
      if (p.clickCount == 2 && delegate_.openBlendingOptionsForLayer) delegate_.openBlendingOptionsForLayer(id);
      break;
    case LayersHit::eye:
      // The pressed row decides the value for the whole sweep: pressing a visible row makes the
      // drag hide rows. That row is entered as done so the drag does not send it twice.
      eyeDragActive_ = true;
      eyeDragVisible_ = !row.visible;
      eyeDragDone_ = {id};
      if (delegate_.setVisible) delegate_.setVisible(eyeDragVisible_, id);
      break;
    case LayersHit::lock:
      if (delegate_.setLocked) delegate_.setLocked(!row.locked, id);
      break;
    case LayersHit::disclosure:
      if (delegate_.toggleCollapsed) delegate_.toggleCollapsed(id);
      break;
    case LayersHit::thumbnail:
      thumbnailAction(row, p);
      break;
    case LayersHit::maskThumbnail:
      if (p.command) {
        if (delegate_.loadSelectionFromMask) delegate_.loadSelectionFromMask(id);
      } else if (p.option) {
        if (delegate_.toggleMaskView) delegate_.toggleMaskView(id);
      } else if (delegate_.targetMask) {
        delegate_.targetMask(id);
      }
      break;
    case LayersHit::name:
      if (p.clickCount == 2 && !row.isBackground) {
        // Selecting the layer above may have replaced rows_, so the row is looked up again, and no
        // rename starts if it has gone.
        if (const WexoDivuzLayersRowData* current = rowForLayer(id)) beginRenameForRow(*current);
      }
      break;
    case LayersHit::maskLink:
      if (delegate_.toggleMaskLink) delegate_.toggleMaskLink(id);
      break;
    case LayersHit::fxBadge:
      if (delegate_.openLayerStyleForLayer) delegate_.openLayerStyleForLayer(id);
      break;
    case LayersHit::nothing:
      break;
  }
}

// Command takes precedence over a double click, and a plain single click targets the layer's
// pixels.
void WexoDivuzLayersListView::thumbnailAction(const WexoDivuzLayersRowData& row, const ListPointer& p) {
  if (p.command) {
    if (delegate_.loadSelectionFromLayer) delegate_.loadSelectionFromLayer(row.layerId);
  } else if (p.clickCount == 2) {
    if (delegate_.openEditorForLayer) delegate_.openEditorForLayer(row.layerId);
  } else if (delegate_.targetLayerPixels) {
    delegate_.targetLayerPixels(row.layerId);
  }
}

void WexoDivuzLayersListView::mouseDraggedAt(const ListPointer& p) {
  // Layer id 0 stands for none throughout the drag state, so a row with id 0 cannot be dragged.
  if (mouseDownLayer_ == 0 || mouseDownHit_ == LayersHit::lock || mouseDownHit_ == LayersHit::disclosure ||
      mouseDownHit_ == LayersHit::fxBadge) {
    return;
  }
  double h = rowHeight();
  if (mouseDownHit_ == LayersHit::eye) {
    // The sweep works only within the left 30 points, where the eyes are. Moving right pauses it,
    // and coming back continues it.
    if (!eyeDragActive_ || p.x >= 30) return;
    double fi = std::floor(p.y / h);
    if (fi < 0 || fi >= static_cast<double>(rows_.size())) return;
    const auto& row = rows_[static_cast<std::size_t>(fi)];
    // The row is marked done even if it already has the wanted state, so each row is considered
    // once per sweep.
    if (eyeDragDone_.insert(row.layerId).second && row.visible != eyeDragVisible_ && delegate_.setVisible) {
      delegate_.setVisible(eyeDragVisible_, row.layerId);
    }
    return;
  }
  if (dragLayer_ == 0) {
    // A press becomes a drag once it has moved 4 points along either axis; 3 across and 3 down is
    // still a click.
    if (std::abs(p.x - mouseDownX_) < 4 && std::abs(p.y - mouseDownY_) < 4) return;
    dragLayer_ = mouseDownLayer_;
  }
  PanelRect zone = delegate_.deleteDropZoneInWindow ? delegate_.deleteDropZoneInWindow() : PanelRect{};
  // The zone is given in window coordinates, so the pointer's window position is tested, not its
  // position in the list.
  bool over = !zone.empty() && zone.contains(p.windowX, p.windowY);
  // The hover callback runs only when the pointer enters or leaves the zone, not on every move.
  if (over != overTrash_) {
    overTrash_ = over;
    if (delegate_.hoverDeleteDropZone) delegate_.hoverDeleteDropZone(over);
  }
  if (overTrash_) {
    dropTargetLayer_ = 0;
    dropInside_ = false;
    update();
    return;
  }
  if (rows_.empty()) return;
  // Positions above or below the list are clamped to the first or last row, so dragging past an
  // end still has a target.
  auto index = static_cast<std::int64_t>(
      std::clamp(std::floor(p.y / h), 0.0, static_cast<double>(rows_.size()) - 1));
  const auto& target = rows_[static_cast<std::size_t>(index)];
  dropTargetLayer_ = target.layerId == dragLayer_ ? 0 : target.layerId;
  double offset = p.y - static_cast<double>(index) * h;
  // Only the middle band of a group takes a drop inside: with 52-point rows, offsets between 14.56
  // and 37.44. Nearer the edges the drop is beside the group.
  dropInside_ = target.isGroup && offset > 0.28 * h && offset < 0.72 * h;
  dropBelow_ = offset > h / 2;
  update();
}

void WexoDivuzLayersListView::mouseUpAt(const ListPointer&) {
  if (dragLayer_ != 0) {
    // Copied because the delegate calls below may replace the rows or end up changing the drag
    // state.
    std::uint64_t dragged = dragLayer_, target = dropTargetLayer_;
    if (overTrash_) {
      if (delegate_.dropOnDeleteZoneLayer) delegate_.dropOnDeleteZoneLayer(dragged);
    } else if (dropInside_ && target != 0 && target != dragged) {
      // An owner without reorderLayerIntoGroup gets the plain reorder onto the group instead.
      if (delegate_.reorderLayerIntoGroup) delegate_.reorderLayerIntoGroup(dragged, target);
      else if (delegate_.reorderLayerOntoLayer) delegate_.reorderLayerOntoLayer(dragged, target);
    } else if (target != 0 && target != dragged) {
      if (delegate_.reorderLayerOntoLayer) delegate_.reorderLayerOntoLayer(dragged, target);
    }
  }
  // Comes after the drop, so the owner is told that the hover has ended whether or not anything
  // was dropped.
  if (overTrash_) {
    overTrash_ = false;
    if (delegate_.hoverDeleteDropZone) delegate_.hoverDeleteDropZone(false);
  }
  dragLayer_ = 0;
  dropTargetLayer_ = 0;
  dropInside_ = false;
  mouseDownLayer_ = 0;
  mouseDownHit_ = LayersHit::nothing;
  eyeDragActive_ = false;
  eyeDragDone_.clear();
  update();
}

// Selects the row first unless it is already active or selected, so a menu opened on one of
// several selected layers keeps the selection. The id is copied because selecting may replace the
// rows.
QMenu* WexoDivuzLayersListView::menuAt(const ListPointer& p) {
  const WexoDivuzLayersRowData* row = nullptr;
  hitAt(p.x, p.y, &row);
  if (row == nullptr) return nullptr;
  std::uint64_t id = row->layerId;
  if (!row->isActive && !row->isSelected && delegate_.selectLayer) delegate_.selectLayer(id);
  return delegate_.contextMenuForLayer ? delegate_.contextMenuForLayer(id) : nullptr;
}

void WexoDivuzLayersListView::beginRenameForRow(const WexoDivuzLayersRowData& target) {
  // Taken before endRename, whose delegate calls may replace the rows and leave target dangling.
  // The row is then found again by id, and the rename is given up if it is gone.
  std::uint64_t layer = target.layerId;
  endRename(true);
  std::int64_t index = indexOfLayer(layer);
  if (index < 0) return;
  const WexoDivuzLayersRowData& row = rows_[static_cast<std::size_t>(index)];
  RowRects r = rectsForRow(row, index);
  double h = rowHeight();
  renameLayer_ = layer;
  renameField_ = new RenameField(this, [this](bool commit) { endRename(commit); });
  renameField_->setText(QString::fromStdString(row.name));
  // The field is 20 points high and centred in the row, at y 68 for row 1 of 52-point rows. It is
  // at least 60 wide, even when the name has less room.
  renameField_->setGeometry(static_cast<int>(r.nameRect.x), static_cast<int>(index * h + (h - 20) / 2),
                            static_cast<int>(std::max(r.nameRect.w, 60.0)), 20);
  renameField_->show();
  renameField_->setFocus();
  renameField_->selectAll();
  update();
}

// Does nothing when no edit is open, so callers need not check.
void WexoDivuzLayersListView::endRename(bool commit) {
  if (renameField_ == nullptr) return;
  std::string text = renameField_->text().toStdString();
  std::uint64_t layer = renameLayer_;
  QLineEdit* field = renameField_;
  // The members are cleared before hide, because hiding a focused field makes it lose focus and
  // call back here. Without this a cancelled edit would be committed.
  renameField_ = nullptr;
  renameLayer_ = 0;
  field->hide();
  // Deletion is deferred because this can run inside the field's own key or focus handler.
  field->deleteLater();
  if (commit) {
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    // Spaces and tabs are cut from both ends, so "  Sky " becomes "Sky". A blank name is not sent
    // and the layer keeps its old one.
    std::string trimmed = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    if (!trimmed.empty() && delegate_.renameLayer) delegate_.renameLayer(layer, trimmed);
  }
  if (delegate_.didEndInlineEditing) delegate_.didEndInlineEditing();
  update();
}

void WexoDivuzLayersListView::paintEvent(QPaintEvent* event) {
  paint_dirty_area(*this, *event, [this](cairo_t* cr, const PanelRect& dirty, const PanelColours& colours) {
    paintRows(cr, dirty, colours);
  });
}

void WexoDivuzLayersListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) mouseDownAt(list_pointer_from(*event, 1));
  else QWidget::mousePressEvent(event);
}

// Qt sends this event in place of the second press, so the single-click action has already run by
// the time a count of 2 arrives.
void WexoDivuzLayersListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) mouseDownAt(list_pointer_from(*event, 2));
  else QWidget::mouseDoubleClickEvent(event);
}

void WexoDivuzLayersListView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) mouseDraggedAt(list_pointer_from(*event, 1));
}

void WexoDivuzLayersListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) mouseUpAt(list_pointer_from(*event, 1));
}

void WexoDivuzLayersListView::contextMenuEvent(QContextMenuEvent* event) {
  ListPointer p;
  p.x = event->pos().x();
  p.y = event->pos().y();
  // popup returns at once, without waiting for a choice. Only the position is filled in above,
  // which is all menuAt reads.
  if (QMenu* menu = menuAt(p)) menu->popup(event->globalPos());
}

void WexoDivuzLayersListView::changeEvent(QEvent* event) {
  // Colours are handed in afresh on each paint, so a repaint is enough to pick up a new palette.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
  QWidget::changeEvent(event);
}

}  // namespace brenlow
