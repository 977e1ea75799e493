/*
 * Keeps the gradient palette's view model and the document's selection in step, in both
 * directions. Selection changes load the document's gradient into the view model; local edits go
 * back as a delayed apply, or as previews while a slider is dragged or a stop colour picked. Time
 * stamps hold off reloads after an edit, and a syncing flag stops a load from being sent back as
 * an edit. Raster windows take another path: edits only update the tool options, and drawing waits
 * for an explicit apply.
 */
#include "Brenlow/models/gradients/WexoGradientPaletteSync.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/controls/colour_values.h"
#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/palettes/selected_gradient_stop.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

using nlohmann::json;

// NaN and both infinities give 0, so positive infinity does not become 1.
double unitOf(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// Turns a fraction into a percentage with one decimal, capped at 200: 0.3337 becomes 334
// thousandths, then 33.4.
double conicalFromFraction(double f) {
  if (!std::isfinite(f)) return 0;
  return std::clamp(std::round(f * 1000) / 10, 0.0, 200.0);
}

bool hasAngle(const std::string& kind) { return kind == "linear" || kind == "sweep" || kind == "conical"; }

// Position in offset order, which can differ from the order the view model stores. None when there
// is no id or it is not in the list.
std::optional<std::size_t> rankOf(const std::vector<WexoGradientStop>& sorted, const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (sorted[i].id == *id) return i;
  }
  return std::nullopt;
}

}  // namespace

// Empty when nothing is selected, the same value selectionDidChange uses for a missing selection,
// so the two count as unchanged.
std::string WexoGradientSelection::key() const {
  if (!hasSelection) return {};
  return std::to_string(multiselected) + "|" + id + "|" + tagName;
}

// A target other than "stroke" means fill. The conical values are percentages in the view model
// and fractions here: an inner radius of 50 is sent as 0.5, and an outer radius of 0 is raised to
// 1 percent and sent as 0.01.
json wexoGradientEnginePayload(const WexoGradientVM& vm, std::string_view target) {
  json stops = json::array();
  for (const auto& s : vm.sortedStops()) stops.push_back({{"offset", s.offset}, {"color", s.color}, {"opacity", s.opacity}});
  json payload = {{"target", target == "stroke" ? "stroke" : "fill"},
                  {"type", vm.kind()},
                  {"stops", std::move(stops)},
                  {"spreadMethod", vm.spreadMethod()}};
  if (hasAngle(vm.kind())) payload["angle"] = wexoNormalizedGradientAngle(vm.angle());
  if (vm.kind() == "conical") {
    payload["startRadius"] = vm.conicalInner() / 100;
    payload["endRadius"] = std::max(vm.conicalOuter(), 1.0) / 100;
    payload["focusOffset"] = vm.conicalFocus() / 100;
  }
  return payload;
}

json wexoMeshEnginePayload(const WexoGradientVM& vm, std::string_view target) {
  json colors = json::array();
  for (const auto& row : vm.meshColors()) {
    json line = json::array();
    for (const auto& c : row) line.push_back({{"color", c}, {"opacity", 1}});
    colors.push_back(std::move(line));
  }
  return {{"target", target == "stroke" ? "stroke" : "fill"},
          {"rows", vm.meshRows()},
          {"cols", vm.meshCols()},
          {"colors", std::move(colors)}};
}

// Stores the view model's values as they are: unlike the engine payload, the outer radius has no
// minimum, the angle is not normalized, and it is kept for every kind but radial.
WexoGradientPayload wexoGradientPresetPayload(const WexoGradientVM& vm) {
  WexoGradientPayload p;
  p.type = vm.kind();
  for (const auto& s : vm.sortedStops()) p.stops.push_back({s.offset, s.color, s.opacity});
  if (vm.kind() == "conical") {
    p.coords = std::map<std::string, double>{
        {"r0", vm.conicalInner() / 100}, {"r", vm.conicalOuter() / 100}, {"focus", vm.conicalFocus() / 100}};
  }
  if (vm.kind() != "radial") p.angle = vm.angle();
  return p;
}

std::string wexoRasterToolStopsText(const WexoGradientVM& vm) {
  json stops = json::array();
  for (const auto& s : vm.sortedStops()) {
    stops.push_back({{"offset", unitOf(s.offset)}, {"color", normalizedColorHex(s.color)}, {"opacity", unitOf(s.opacity)}});
  }
  // The replace handler swaps invalid UTF-8 for a replacement character, where the default would
  // throw.
  return stops.dump(-1, ' ', false, json::error_handler_t::replace);
}

json wexoRasterStopRecords(const WexoGradientVM& vm) {
  json records = json::array();
  for (const auto& s : vm.sortedStops()) {
    const WexoRgb c = rgbFromHex(normalizedColorHex(s.color));
    // Scales 0 to 1 up to a byte. #FF8000 packs as 255, 128 and 0 into 16744448, red in the high
    // byte, and an opacity of 0.5 rounds to 128.
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(unitOf(v) * 255)); };
    const std::uint32_t rgb = channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
    records.push_back({{"offset", unitOf(s.offset)}, {"rgb", rgb}, {"alpha", std::lround(unitOf(s.opacity) * 255)}});
  }
  return records;
}

// Holds the view model and the link by reference, so both must outlive this object. Every delay
// and hold-off is measured on the clock passed in.
WexoGradientPaletteSync::WexoGradientPaletteSync(WexoGradientVM& vm, WexoGradientDocumentLink& link,
                                                 std::function<double()> now)
    : vm_(vm), link_(link), now_(std::move(now)) {}

// While the flag is set, edit notices are ignored, so values read from the document are not
// applied back to it. This covers only notices that arrive before the load returns.
template <class F>
void WexoGradientPaletteSync::loading(F&& load) {
  syncing_ = true;
  load();
  syncing_ = false;
}

void WexoGradientPaletteSync::setTarget(std::string target, const std::optional<WexoGradientSelection>& current) {
  target_ = target == "stroke" ? "stroke" : "fill";
  // Forgetting the key makes the same selection look new, so the other target's gradient loads
  // even during the hold-off.
  lastPanelKey_.clear();
  selectionDidChange(current);
}

void WexoGradientPaletteSync::selectionDidChange(const std::optional<WexoGradientSelection>& selection) {
  selection_ = selection;
  const std::string key = selection ? selection->key() : std::string();
  const bool unchanged = key == lastPanelKey_;
  lastPanelKey_ = key;
  // Just after a local edit, rereading the same selection could put the old gradient back over it.
  // A different selection loads at once, and the same one is reread when the hold-off has passed.
  if (unchanged && now_() < suppressAutoLoadUntil_) return;
  // A load now would replace the stops under the user's hand.
  if (vm_.stopDragActive || dragActive_ || pickingStopID_) return;
  if (!selection || !selection->hasSelection) return;
  if (!link_.hasWindow() || !link_.hasEngine()) return;
  // The kind shown in the palette, not what the selection contains, decides which read is tried.
  // When the read gives nothing, the palette keeps its values.
  if (vm_.kind() == "mesh") {
    if (auto mesh = link_.readMesh(target_)) loading([&] { vm_.loadMesh(*mesh); });
    return;
  }
  if (auto gradient = link_.readGradient(target_)) loading([&] { vm_.loadGradient(*gradient); });
}

void WexoGradientPaletteSync::noteLocalEdit() {
  if (syncing_) return;
  // Taking the later time means a hold-off already running is never shortened.
  suppressAutoLoadUntil_ = std::max(suppressAutoLoadUntil_, now_() + kHoldOff);
}

// Each call moves the due time back, so a run of quick edits ends in one apply. Meshes are left
// out; their corners are written by writeMeshCorner.
void WexoGradientPaletteSync::scheduleLiveApply() {
  noteLocalEdit();
  if (vm_.kind() == "mesh" || syncing_) return;
  if (!link_.hasWindow() || !link_.hasEngine()) return;
  // A raster window needs no selection, because its edits only set tool options.
  if (!link_.hasRasterDocument() && !(selection_ && selection_->hasSelection)) return;
  liveApplyDue_ = now_() + kLiveApplyDelay;
}

// Calls before the due time do nothing, and the due time is cleared first, so one schedule leads
// to one apply.
void WexoGradientPaletteSync::runDueLiveApply() {
  if (!liveApplyDue_ || now_() < *liveApplyDue_) return;
  liveApplyDue_.reset();
  suppressAutoLoadUntil_ = std::max(suppressAutoLoadUntil_, now_() + kHoldOff);
  // In a raster window an edit only sets the tool's options; Apply draws.
  if (link_.hasWindow() && link_.hasRasterDocument()) {
    if (liveApplyOptions) writeRasterGradientOptions(*liveApplyOptions);
    return;
  }
  applyToSelection(liveApplyOptions);
}

// The options matter only in a raster window; without them nothing is drawn there. A vector window
// applies at once, without waiting for the live delay.
void WexoGradientPaletteSync::applyToSelection(WexoToolOptionsModel* options) {
  if (!link_.hasWindow()) return;
  noteLocalEdit();
  // A raster window takes the gradient into the tool's options and draws it;
  // it never falls through to the vector engine.
  if (link_.hasRasterDocument()) {
    if (options) applyToRasterDocument(*options);
    return;
  }
  if (!link_.hasEngine()) return;
  if (vm_.kind() == "mesh") {
    link_.applyMesh(wexoMeshEnginePayload(vm_, target_));
  } else {
    link_.setGradient(wexoGradientEnginePayload(vm_, target_));
  }
}

// A raster window needs neither engine nor selection but cannot take a mesh; a vector window needs
// both and takes any kind.
bool WexoGradientPaletteSync::canApply() const {
  if (!link_.hasWindow()) return false;
  if (link_.hasRasterDocument()) return vm_.kind() != "mesh";
  return link_.hasEngine() && selection_ && selection_->hasSelection;
}

bool WexoGradientPaletteSync::canPreview() const {
  return link_.hasWindow() && link_.hasEngine() && !link_.hasRasterDocument() && selection_ &&
         selection_->hasSelection;
}

void WexoGradientPaletteSync::sliderEditingChanged(bool began) {
  if (began) {
    dragActive_ = true;
    noteLocalEdit();
    // Drops an apply still waiting from before the drag, so it cannot land among the previews.
    liveApplyDue_.reset();
    return;
  }
  dragActive_ = false;
  noteLocalEdit();
  // True when at least one preview went out during this drag. Ending that preview with the final
  // payload then commits the edit; if the link declines, the normal delayed apply takes over.
  const bool sent = previewing_;
  previewing_ = false;
  lastPreview_ = 0;
  if (sent && link_.hasWindow() && link_.hasEngine()) {
    if (!link_.endPreview(wexoGradientEnginePayload(vm_, target_))) scheduleLiveApply();
    return;
  }
  scheduleLiveApply();
}

void WexoGradientPaletteSync::geometryDidChange() {
  if (!dragActive_) {
    scheduleLiveApply();
    return;
  }
  noteLocalEdit();
  if (syncing_ || vm_.kind() == "mesh" || !canPreview()) return;
  const double now = now_();
  // Changes that come too soon after the last preview are dropped, not queued. The final value
  // still arrives, because sliderEditingChanged sends the current payload when the drag ends. A
  // last time of 0 means none was sent yet, so the first change goes out at once.
  if (lastPreview_ != 0 && now - lastPreview_ < kPreviewInterval) return;
  lastPreview_ = now;
  previewing_ = true;
  link_.setPreview(wexoGradientEnginePayload(vm_, target_));
}

void WexoGradientPaletteSync::disappear() {
  if (!previewing_) return;
  dragActive_ = false;
  previewing_ = false;
  // Ending with no payload drops the preview instead of committing it.
  if (link_.hasWindow() && link_.hasEngine()) link_.endPreview(std::nullopt);
}

// Selects the stop and remembers its id and colour, which stopPickerDone restores on cancel. While
// the id is set, selectionDidChange loads nothing. Gives the starting colour, or none when no stop
// ends up selected.
std::optional<std::string> WexoGradientPaletteSync::beginStopColor(const std::string& id) {
  if (vm_.selected() != id) vm_.select(id);
  const auto index = vm_.selectedStopIndex();
  if (!index) return std::nullopt;
  const auto& stop = vm_.stops()[*index];
  pickingStopID_ = stop.id;
  pickingOriginalColor_ = stop.color;
  return stop.color;
}

void WexoGradientPaletteSync::stopPickerApply(const std::string& hex) {
  if (!pickingStopID_) return;
  for (const auto& s : vm_.stops()) {
    if (s.id != *pickingStopID_) continue;
    // The same colour again needs no new preview.
    if (s.color == hex) return;
    vm_.setStopColor(s.id, hex, s.opacity);
    // A live colour previews on the selection without a step of its own.
    if (canPreview()) link_.setPreview(wexoGradientEnginePayload(vm_, target_));
    return;
  }
}

void WexoGradientPaletteSync::stopPickerDone(bool accepted, WexoToolOptionsModel* options) {
  // Cleared before anything is sent, so a selection change during the commit no longer counts as
  // picking.
  const auto id = std::move(pickingStopID_);
  pickingStopID_.reset();
  // The picked colours may have scheduled an apply; it must not run after the commit or cancel
  // below.
  liveApplyDue_.reset();
  if (accepted) {
    suppressAutoLoadUntil_ = now_() + kHoldOff;
    if (canPreview()) {
      // Commits the previewed colour; a declined commit falls back to a plain apply.
      if (!link_.endPreview(wexoGradientEnginePayload(vm_, target_))) applyToSelection(options);
      return;
    }
    applyToSelection(options);
    return;
  }
  if (!id) return;
  for (const auto& s : vm_.stops()) {
    if (s.id == *id && s.color != pickingOriginalColor_) {
      // Restored as a load, so putting the old colour back is not taken for an edit and applied.
      loading([&] { vm_.setStopColor(s.id, pickingOriginalColor_, s.opacity); });
      break;
    }
  }
  if (canPreview()) link_.endPreview(std::nullopt);
}

// Moves along the stops in offset order and stops at the ends: from rank 2 of four stops, a step
// of 5 is clamped to rank 3. With no known selection it counts from rank 0. Nothing is applied,
// since only the selection changes.
void WexoGradientPaletteSync::stepSelectedStop(int by) {
  const auto sorted = vm_.sortedStops();
  if (sorted.empty()) return;
  const auto p = static_cast<long>(rankOf(sorted, vm_.selected()).value_or(0));
  const long q = std::clamp<long>(p + by, 0, static_cast<long>(sorted.size()) - 1);
  if (q == p) return;
  noteLocalEdit();
  vm_.select(sorted[static_cast<std::size_t>(q)].id);
  publishActiveStopIndex();
}

void WexoGradientPaletteSync::addStopHalfway() {
  const auto sorted = vm_.sortedStops();
  if (sorted.size() < 2) return;
  const auto p = rankOf(sorted, vm_.selected());
  // The last stop has no right neighbour, so the gap before it is used. With stops at 0, 0.4 and 1
  // and the last one selected, the new stop lands at 0.7.
  const std::size_t g = p ? std::min(*p, sorted.size() - 2) : 0;
  noteLocalEdit();
  vm_.addStop((sorted[g].offset + sorted[g + 1].offset) * 0.5);
  scheduleLiveApply();
  publishActiveStopIndex();
}

void WexoGradientPaletteSync::deleteSelectedStop() {
  if (!vm_.selected()) return;
  noteLocalEdit();
  const std::size_t before = vm_.stops().size();
  vm_.removeStop(*vm_.selected());
  // An unchanged count means the view model kept the stop, so there is nothing to apply.
  if (vm_.stops().size() != before) scheduleLiveApply();
  publishActiveStopIndex();
}

void WexoGradientPaletteSync::publishActiveStopIndex() const {
  // The published index is the rank in offset order, and 0 when no stop is selected.
  setSelectedGradientStopIndex(static_cast<std::int64_t>(rankOf(vm_.sortedStops(), vm_.selected()).value_or(0)));
}

bool WexoGradientPaletteSync::applyPreset(const WexoGradientPreset& preset) {
  const WexoGradientPayload& payload = preset.payload;
  auto sorted = payload.stops;
  std::stable_sort(sorted.begin(), sorted.end(), gradientStopOrder);
  std::vector<WexoGradientStop> stops;
  for (const auto& s : sorted) {
    stops.push_back({platform::random_uuid_text(), unitOf(s.offset), normalizedColorHex(s.color),
                     unitOf(s.opacity.value_or(1))});
  }
  // Checked before the view model is touched, so a refused preset leaves the palette as it was.
  if (stops.size() < 2) return false;
  const std::string& type = payload.type;
  // Types not listed here, "mesh" among them, load as linear.
  vm_.setKind(type == "conical"                                ? "conical"
              : type == "radial" || type == "radialGradient" ? "radial"
              : type == "sweep"                              ? "sweep"
                                                             : "linear");
  if (type == "conical") {
    vm_.setConical(conicalFromFraction(gradientPayloadInnerRadius(payload)),
                   conicalFromFraction(gradientPayloadOuterRadius(payload)),
                   conicalFromFraction(gradientPayloadFocusOffset(payload)));
  }
  // Copied now, because the list is moved away on the next line.
  const std::string first = stops.front().id;
  vm_.replaceStops(std::move(stops));
  vm_.select(first);
  // A preset without an angle, or with a spread other than these three, leaves the palette's
  // current value in place.
  if (payload.angle) vm_.setAngle(wexoNormalizedGradientAngle(*payload.angle));
  if (preset.spread && (*preset.spread == "pad" || *preset.spread == "reflect" || *preset.spread == "repeat")) {
    vm_.setSpreadMethod(*preset.spread);
  }
  scheduleLiveApply();
  publishActiveStopIndex();
  return true;
}

// Each option is set only when it differs, so an unchanged gradient causes no option changes.
// Kinds other than radial are written as linear.
void WexoGradientPaletteSync::writeRasterGradientOptions(WexoToolOptionsModel& options) const {
  if (vm_.kind() == "mesh" || vm_.stops().size() < 2) return;
  const std::string text = wexoRasterToolStopsText(vm_);
  if (text != options.gradientStops()) options.set_gradientStops(text);
  const WexoGradientKind wanted = vm_.kind() == "radial" ? WexoGradientKind::radial : WexoGradientKind::linear;
  if (options.gradientType() != wanted) options.set_gradientType(wanted);
  if (options.gradientSource() != WexoGradientSource::palette) options.set_gradientSource(WexoGradientSource::palette);
}

bool WexoGradientPaletteSync::applyToRasterDocument(WexoToolOptionsModel& options) {
  writeRasterGradientOptions(options);
  if (vm_.kind() == "mesh" || !link_.hasRasterDocument()) return false;
  const json records = wexoRasterStopRecords(vm_);
  if (records.size() < 2) return false;
  // Percent to a byte: 40 becomes 102.
  const int opacity = static_cast<int>(std::lround(options.gradientOpacity() * 255 / 100));
  const int midpoint = static_cast<int>(std::trunc(options.gradientMidpoint()));
  std::string error;
  if (!link_.applyRasterGradient(records, vm_.kind() == "radial", vm_.angle(), opacity, options.gradientDither(),
                                 options.gradientReverse(), midpoint, options.gradientTransparency(), &error)) {
    link_.reportRasterRefusal(error);
  }
  link_.rasterDocumentDidChange();
  return true;
}

// Sends one corner straight away instead of scheduling it, and holds off reloads so the edit is
// not overwritten. The result is the link's own answer, or false when the palette is not on a mesh
// or has no window or engine.
bool WexoGradientPaletteSync::writeMeshCorner(int row, int col, const std::string& colour) {
  if (vm_.kind() != "mesh" || !link_.hasWindow() || !link_.hasEngine()) return false;
  noteLocalEdit();
  return link_.setMeshCorner(row, col, colour, target_);
}

}  // namespace brenlow
