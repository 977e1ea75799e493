/*
 * Holds the numbers and choices shown in a control strip and turns edits of them into commands.
 * Data comes in through the follower, which hands panels to syncFromPanel; that fills the fields
 * and may ask for the selected anchor, whose reply can replace X and Y. Edits go out through the
 * commit and choose methods, either to the delegate, held weakly by vm_, or to the window's
 * optional callbacks. Coordinates are shown relative to the ruler origin and the chosen reference
 * point, so reading and committing apply opposite offsets. Methods that alter shown fields call
 * changed() first.
 */
#include "Brenlow/models/controls/WexoControlPaletteState.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "platform/main_queue.h"

namespace brenlow {

const std::vector<WexoControlPaletteState::DashOption>& WexoControlPaletteState::dashOptions() {
  static const std::vector<DashOption> options = {
      {"Solid", ""}, {"Dashed", "8,4"}, {"Dotted", "2,4"}, {"Dash-dot", "8,4,2,4"}};
  return options;
}

const std::vector<WexoControlPaletteState::StrokeOption>& WexoControlPaletteState::capOptions() {
  static const std::vector<StrokeOption> options = {
      {"butt", "Butt Cap"}, {"round", "Round Cap"}, {"square", "Projecting Cap"}};
  return options;
}

const std::vector<WexoControlPaletteState::StrokeOption>& WexoControlPaletteState::joinOptions() {
  static const std::vector<StrokeOption> options = {
      {"miter", "Miter Join"}, {"round", "Round Join"}, {"bevel", "Bevel Join"}};
  return options;
}

const std::vector<std::vector<WexoControlPaletteState::AlignButton>>& WexoControlPaletteState::alignDistributeRows() {
  static const std::vector<std::vector<AlignButton>> rows = {
      {{"Align Left", "align.horizontal.left.fill", "l", false},
       {"Align Center", "align.horizontal.center.fill", "c", false},
       {"Align Right", "align.horizontal.right.fill", "r", false},
       {"Distribute Horizontal Centers", "distribute.horizontal.center", "hc", true}},
      {{"Align Top", "align.vertical.top.fill", "t", false},
       {"Align Middle", "align.vertical.center.fill", "m", false},
       {"Align Bottom", "align.vertical.bottom.fill", "b", false},
       {"Distribute Vertical Centers", "distribute.vertical.center", "vm", true}},
  };
  return rows;
}

// Reads the index row by row in a 3 by 3 grid: 5 is row 1, column 2, "Middle Right". Clamping
// keeps the array accesses in bounds for other values.
std::string WexoControlPaletteState::referenceCellLabel(int index) {
  static const char* const rows[] = {"Top", "Middle", "Bottom"};
  static const char* const columns[] = {"Left", "Center", "Right"};
  const int row = std::clamp(index / 3, 0, 2);
  const int column = std::clamp(index % 3, 0, 2);
  return std::string(rows[row]) + " " + columns[column] + " Reference Point";
}

std::string WexoControlPaletteState::referenceCellId(int index) {
  return "wexo.refpoint." + std::to_string(index / 3) + std::to_string(index % 3);
}

WexoControlTabField WexoControlPaletteState::nextTabField(WexoControlTabField field, bool backwards) {
  const int raw = static_cast<int>(field);
  return *wexo_control_tab_field(backwards ? (raw + 5) % 6 : (raw + 1) % 6);
}

std::int64_t WexoControlPaletteState::roundedWhole(double value) {
  if (!std::isfinite(value)) return 0;
  // Clamped before the cast, since converting a double outside the int64 range is undefined; 1e15
  // still holds whole numbers exactly.
  return static_cast<std::int64_t>(std::round(std::clamp(value, -1e15, 1e15)));
}

WexoControlPaletteState::WexoControlPaletteState(std::shared_ptr<SVGInfoPanelVM> vm, WexoControlStripWindow window)
    : vm_(std::move(vm)), window_(std::move(window)) {
  if (window_.loadScaleStrokes) scaleStrokes = window_.loadScaleStrokes();
  follower_.emplace(vm_, [this](const std::optional<SVGSelectedPanel>& panel) { syncFromPanel(panel); });
}

WexoControlPaletteState::~WexoControlPaletteState() {
  // The follower's closure holds a bare this, so it goes first, before the members it writes to.
  follower_.reset();
  *alive_ = false;
}

void WexoControlPaletteState::changed() { will_change(); }

bool WexoControlPaletteState::hasSelection() const {
  return vm_ && vm_->svg_panel() && vm_->svg_panel()->has_selection;
}

bool WexoControlPaletteState::textMode() const {
  if (vm_ && vm_->svg_panel() && vm_->svg_panel()->tagName == "text") return true;
  return window_.textEditing && window_.textEditing();
}

bool WexoControlPaletteState::enabled() const {
  return hasSelection() || (window_.textEditing && window_.textEditing());
}

bool WexoControlPaletteState::reducedAppearance() const {
  return vm_ && vm_->svg_panel() && vm_->svg_panel()->tagName == "edit_path";
}

std::string WexoControlPaletteState::dashLabel() const {
  for (const DashOption& option : dashOptions())
    if (dash == option.value) return option.label;
  return dashOptions().front().label;
}

std::string WexoControlPaletteState::strokeWeightToolTip() const {
  return strokeWeightMixed
             ? "Mixed \u2014 the selected objects have different stroke weights. Type one to give them all the same."
             : "Stroke weight, applied to every selected object.";
}

// The clamp keeps index % 3 and index / 3 within 0 to 2 for the offset arithmetic; without vm_ the
// top left point is used.
int WexoControlPaletteState::referenceIndex() const {
  return vm_ ? std::clamp(vm_->reference_anchor_index(), 0, 8) : 0;
}

WexoControlStripWindow::Point WexoControlPaletteState::origin() const {
  if (!window_.rulerOrigin) return {};
  WexoControlStripWindow::Point o = window_.rulerOrigin();
  if (!std::isfinite(o.x)) o.x = 0;
  if (!std::isfinite(o.y)) o.y = 0;
  return o;
}

bool WexoControlPaletteState::nativeEngine() const { return window_.hasNativeEngine && window_.hasNativeEngine(); }

std::optional<WexoControlPaletteState::Box> WexoControlPaletteState::selectionBox() const {
  if (!hasSelection()) return std::nullopt;
  const SVGSelectedPanel& p = *vm_->svg_panel();
  WexoRect r;
  if (p.multiselected >= 1 && p.svgMultiElementsFrame) {
    r = *p.svgMultiElementsFrame;
  } else if (!p.svgElementFrame) {
    r = p.selectionFrame();
  } else {
    r = *p.svgElementFrame;
  }
  return Box{r.x, r.y, r.width, r.height};
}

void WexoControlPaletteState::measureRow(MeasuredRow row, double width) {
  if (!std::isfinite(width) || width < 0) return;
  double& stored = row == MeasuredRow::geometry ? geometryRowWidth : appearanceRowWidth;
  // Compared with the last accepted width, so small steps add up: after 300, 300.4 is ignored, but
  // 300.6 is taken.
  if (std::fabs(width - stored) <= 0.5) return;
  const double before = contentWidth();
  stored = width;
  if (appeared_ && contentWidth() != before) reportContentWidth();
}

double WexoControlPaletteState::contentWidth() const {
  // 0 means that a row is not measured yet, and reportContentWidth skips it. Rows of 400 and 250
  // give 696.
  return geometryRowWidth > 1 && appearanceRowWidth > 1 ? geometryRowWidth + appearanceRowWidth + 46 : 0;
}

void WexoControlPaletteState::reportContentWidth() {
  const double width = contentWidth();
  if (width <= 1 || !window_.fitPanelToContent) return;
  window_.fitPanelToContent(width);
}

void WexoControlPaletteState::appeared() {
  appeared_ = true;
  reportContentWidth();
}

// Runs for panels from the follower and again from setReferenceIndex. With a selection it
// overwrites the shown fields from the panel; without one it puts defaults there, but leaves cap
// and join alone.
void WexoControlPaletteState::syncFromPanel(const std::optional<SVGSelectedPanel>& panel) {
  changed();
  if (panel && panel->has_selection) {
    // While set, chooseDash records a pattern without sending it, so a control echoing the synced
    // value does not restyle the artwork.
    syncing_ = true;
    const std::optional<Box> box = selectionBox();
    const Box b = box.value_or(Box{});
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    wWidth = finite(b.w);
    hHeight = finite(b.h);
    const WexoControlStripWindow::Point o = origin();
    const int i = referenceIndex();
    // The column adds 0, half or all of the width: with x 100, width 40, origin 10 and index 5
    // (column 2), X reads 130, the right edge.
    xCoord = finite(b.x) - o.x + wWidth * 0.5 * (i % 3);
    yCoord = finite(b.y) - o.y + hHeight * 0.5 * (i / 3);
    angle = finite(panel->angle.value_or(0));
    scalePct = 100;
    strokeWeight = finite(panel->strokeWidthValue());
    strokeWeightMixed = panel->stroke_width_mixed;
    opacity = panel->opacity && std::isfinite(*panel->opacity) ? *panel->opacity : 100;
    std::string style = panel->strokeStyle.value_or("");
    // Spaces go so that "8, 4" matches the option "8,4".
    style.erase(std::remove(style.begin(), style.end(), ' '), style.end());
    dash.clear();
    for (const DashOption& option : dashOptions())
      if (style == option.value) dash = option.value;
    if (panel->strokeLinecap) strokeCap = *panel->strokeLinecap;
    if (panel->strokeLinejoin) strokeJoin = *panel->strokeLinejoin;
    // Comes after the box coordinates are written, because a single selected anchor replaces X and
    // Y.
    readSelectedAnchor();
    std::weak_ptr<bool> alive = alive_;
    // Released in a later turn of the main queue, so control updates made before that turn still
    // find the flag set. The weak pointer covers a palette destroyed in the meantime.
    platform::main_queue_post([this, alive] {
      if (alive.lock()) syncing_ = false;
    });
    return;
  }
  xCoord = yCoord = wWidth = hHeight = angle = 0;
  scalePct = 100;
  const std::optional<double> shape = window_.shapeStrokeWidth ? window_.shapeStrokeWidth() : std::nullopt;
  strokeWeight = shape && std::isfinite(*shape) && *shape >= 0 ? *shape : 1.5;
  strokeWeightMixed = false;
  // Written here, not chosen: clearing the selection sends no dash.
  dash.clear();
  opacity = 100;
  anchorMode = false;
  // Outdates anchor requests still under way, whose replies would otherwise refill X and Y after
  // the reset.
  ++anchor_ticket_;
}

void WexoControlPaletteState::readSelectedAnchor() {
  // Each request takes a new number; a reply whose number is no longer current is dropped, so
  // replies arriving out of order cannot put back an older anchor.
  const std::uint64_t ticket = ++anchor_ticket_;
  if (!nativeEngine() || !window_.anchorInfo) {
    anchorMode = false;
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  window_.anchorInfo([this, alive, ticket](std::optional<WexoControlStripWindow::AnchorInfo> info) {
    // A later sync owns the fields now.
    if (!alive.lock() || ticket != anchor_ticket_) return;
    changed();
    // Several anchors, or none, have no single position, so X and Y keep the box values.
    if (info && info->count == 1 && std::isfinite(info->x) && std::isfinite(info->y)) {
      const WexoControlStripWindow::Point o = origin();
      anchorMode = true;
      xCoord = info->x - o.x;
      yCoord = info->y - o.y;
    } else {
      anchorMode = false;
    }
  });
}

void WexoControlPaletteState::setReferenceIndex(int index) {
  if (!vm_ || index < 0 || index > 8) return;
  vm_->reference_anchor_placed.set(true);
  vm_->reference_anchor_index.set(index);
  // X and Y name the new point of the same box at once.
  syncFromPanel(vm_->svg_panel());
}

void WexoControlPaletteState::sendAttribute(const std::string& name, double value) {
  if (!std::isfinite(value)) return;
  if (auto delegate = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) delegate->change_attribute(name, value, true);
}

void WexoControlPaletteState::anchorMove(double x, double y) {
  if (!nativeEngine() || !window_.setAnchorXY) return;
  // Shown coordinates are relative to the ruler origin; adding it back gives those setAnchorXY
  // takes.
  const WexoControlStripWindow::Point o = origin();
  window_.setAnchorXY(x + o.x, y + o.y);
}

void WexoControlPaletteState::commitX(double x) {
  if (!std::isfinite(x)) return;
  changed();
  xCoord = x;
  if (anchorMode) {
    anchorMove(x, yCoord);
    return;
  }
  // Inverts the offset of syncFromPanel: X 130 with origin 10, width 40 and column 2 sends 130 +
  // 10 - 40 = 100, the left edge.
  sendAttribute("x", x + origin().x - wWidth * 0.5 * (referenceIndex() % 3));
}

void WexoControlPaletteState::commitY(double y) {
  if (!std::isfinite(y)) return;
  changed();
  yCoord = y;
  if (anchorMode) {
    anchorMove(xCoord, y);
    return;
  }
  sendAttribute("y", y + origin().y - hHeight * 0.5 * (referenceIndex() / 3));
}

void WexoControlPaletteState::commitWidth(double w) {
  if (!std::isfinite(w)) return;
  changed();
  // The box is copied before anything is sent, so the ratio is that of the old shape. A width of
  // zero or less ignores the lock.
  const std::optional<Box> box = lockAspect && w > 0 ? selectionBox() : std::nullopt;
  if (box && box->w > 0 && box->h > 0) {
    if (nativeEngine() && window_.setSelectionDimension) {
      window_.setSelectionDimension("width", w);
    } else {
      sendAttribute("width", w);
    }
    wWidth = w;
    // A 40 by 20 box set to width 60 shows height 60 * (20 / 40) = 30.
    hHeight = w * (box->h / box->w);
    return;
  }
  sendAttribute("width", w);
  wWidth = w;
}

void WexoControlPaletteState::commitHeight(double h) {
  if (!std::isfinite(h)) return;
  changed();
  const std::optional<Box> box = lockAspect && h > 0 ? selectionBox() : std::nullopt;
  if (box && box->w > 0 && box->h > 0) {
    if (nativeEngine() && window_.setSelectionDimension) {
      window_.setSelectionDimension("height", h);
    } else {
      sendAttribute("height", h);
    }
    hHeight = h;
    wWidth = h * (box->w / box->h);
    return;
  }
  sendAttribute("height", h);
  hHeight = h;
}

void WexoControlPaletteState::commitScale(double percent) {
  changed();
  if (hasSelection() && std::isfinite(percent)) {
    // Works from the shown size, and both products are taken before sending, as a send could
    // change the fields: 150 on 40 by 20 gives 60 by 30.
    const double w = percent / 100 * wWidth;
    const double h = percent / 100 * hHeight;
    if (nativeEngine() && window_.setSelectionSize && w > 0 && h > 0) {
      window_.setSelectionSize(w, h);
    } else {
      sendAttribute("width", w);
      sendAttribute("height", h);
    }
    wWidth = w;
    hHeight = h;
  }
  // A one-shot resize: the field always reads 100 again.
  scalePct = 100;
}

void WexoControlPaletteState::commitAngle(double degrees) {
  auto delegate = vm_ ? vm_->svg_info_delegatex.lock() : nullptr;
  // Checked before changed(): without a delegate the field keeps its old angle, whereas commitX
  // shows the typed number regardless.
  if (!delegate || !std::isfinite(degrees)) return;
  changed();
  angle = degrees;
  // The delegate gets whole degrees while the field keeps the typed value: 12.4 stays shown and 12
  // is sent.
  delegate->change_angle(roundedWhole(std::clamp(degrees, -360.0, 360.0)));
}

void WexoControlPaletteState::toggleLockAspect() {
  changed();
  lockAspect = !lockAspect;
}

bool WexoControlPaletteState::handleTabKey(bool shift) {
  if (!tabFocus) return false;
  changed();
  tabFocus = nextTabField(*tabFocus, shift);
  return true;
}

void WexoControlPaletteState::commitAppearanceAttribute(const std::string& name, double value) {
  if (!std::isfinite(value)) return;
  changed();
  if (name == "stroke-width") {
    // The clamped value is both shown and sent: 600 becomes 500. One typed weight now applies to
    // the whole selection, so the mixed mark goes.
    strokeWeight = std::clamp(value, 0.0, 500.0);
    strokeWeightMixed = false;
    sendAttribute(name, strokeWeight);
  } else if (name == "opacity") {
    opacity = std::clamp(value, 0.0, 100.0);
    sendAttribute(name, opacity);
  }
}

void WexoControlPaletteState::chooseDash(const std::string& pattern) {
  if (pattern == dash) return;
  changed();
  dash = pattern;
  // The field is already updated; during a sync the pattern came from the artwork and is not sent
  // back.
  if (syncing_) return;
  if (auto delegate = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) delegate->change_stroke_style(pattern);
}

void WexoControlPaletteState::chooseCap(const std::string& value) {
  changed();
  strokeCap = value;
  if (auto delegate = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) delegate->set_stroke_attr("stroke-linecap", value);
}

void WexoControlPaletteState::chooseJoin(const std::string& value) {
  changed();
  strokeJoin = value;
  if (auto delegate = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) delegate->set_stroke_attr("stroke-linejoin", value);
}

void WexoControlPaletteState::setScaleStrokes(bool on) {
  if (on == scaleStrokes) return;
  changed();
  scaleStrokes = on;
  if (window_.storeScaleStrokes) window_.storeScaleStrokes(on);
  if (auto delegate = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) delegate->set_scale_strokes(on);
}

void WexoControlPaletteState::openPaintPicker(SVGPanelEnumColorType target, bool mixed, const std::string& hex) {
  if (!vm_) return;
  // Set before the mixed check, so the target becomes active even when no picker opens.
  vm_->set_active_paint(target);
  std::string seed = hex;
  if (mixed) {
    // Mixed paint has no single colour to start from; outside text editing the request ends here,
    // within it the picker starts at black.
    if (!(window_.textEditing && window_.textEditing())) return;
    seed = "#000000";
  }
  if (auto delegate = vm_->svg_info_delegatex.lock()) delegate->pick_color(seed, target);
}

// Changes no field here, so changed() is not called; alignSelection and distributeSelection work
// the same way.
void WexoControlPaletteState::swapFillAndStroke() {
  if (auto delegate = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) delegate->switch_paint();
}

void WexoControlPaletteState::alignSelection(const std::string& code) {
  if (auto delegate = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) delegate->align_element(code);
}

void WexoControlPaletteState::distributeSelection(const std::string& code) {
  if (auto delegate = vm_ ? vm_->svg_info_delegatex.lock() : nullptr) delegate->distribute(code);
}

}  // namespace brenlow
