/*
 * Holds the stroke values shown for one window and moves them both ways between the controls and
 * the drawing. Incoming selection records arrive through follower_ and are copied by
 * syncFromSelection, while a raster window takes its values from the layer's stroke band. Outgoing
 * edits pass through send, send_marker or the posted marker scale call to the vector engine, or
 * through apply_band when raster_ is set. Dash text is normalized on the way in and composed from
 * six fields on the way out. While syncing_ is true, the setters that normally send change only
 * the local state.
 */
#include "Brenlow/models/window-controller/WexoStrokeFace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "Brenlow/models/controls/WexoStepperComboField.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "packages/utilities/units/WexoSetupUnits.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// Differences up to this size count as no change, so a weight of 2.00005 does not replace 2.
constexpr double kSame = 0.0001;

// The cast to unsigned char is needed because isspace is undefined for negative char values. Text
// made only of spaces comes back empty.
std::string trimmed(std::string text) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.back())) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && space(text[first])) ++first;
  return text.substr(first);
}

// One dash entry as a number: the C locale's syntax, a comma as the point.
std::optional<double> dash_number(std::string text) {
  // In a single field "2,5" therefore means 2.5, not two entries. Lists are split at their commas
  // before they get here.
  std::replace(text.begin(), text.end(), ',', '.');
  text = trimmed(std::move(text));
  double value = 0;
  if (!platform::parse_double(text, &value)) return std::nullopt;
  return value;
}

// The sign is not tested: -5 passes, while NaN and infinity fail. Callers that need positive
// entries check that themselves.
bool dash_in_range(double value) { return std::isfinite(value) && std::fabs(value) <= kStrokeDashLimit; }

int unit_of(const utilities::CRPrefUIObj& pref) {
  return static_cast<int>(utilities::unitIndex(pref.settings().units));
}

// Entries and step are both in the unit itself, not in points; strokeWeightPresets does the
// conversion.
struct WeightUnit {
  std::vector<double> entries;
  double step;
};

// The rows must stay in the order of the unit index, as unit_of picks one by position. An index
// outside 0 to 4 falls to the nearest row, so 7 uses row 4.
const WeightUnit& weight_unit(int index) {
  static const std::array<WeightUnit, 5> units = {{
      {{1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20}, 1},
      {{0.25 / 12, 0.5 / 12, 0.75 / 12, 1.0 / 12, 2.0 / 12, 3.0 / 12, 4.0 / 12, 5.0 / 12, 6.0 / 12, 8.0 / 12,
        10.0 / 12, 12.0 / 12, 16.0 / 12, 20.0 / 12},
       0.05},
      {{0.005, 0.01, 0.02, 0.03, 0.05, 0.08, 0.1, 0.15, 0.2, 0.25}, 0.01},
      {{0.1, 0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 5, 6, 8}, 0.1},
      {{0.01, 0.025, 0.05, 0.1, 0.15, 0.2, 0.3, 0.4, 0.5, 0.6, 0.8}, 0.01},
  }};
  return units[static_cast<std::size_t>(std::clamp(index, 0, 4))];
}

}  // namespace

bool strokeWeightIsWholeUnit(const utilities::CRPrefUIObj& pref) { return unit_of(pref) == 0; }

std::vector<double> strokeWeightPresets(const utilities::CRPrefUIObj& pref) {
  const int unit = unit_of(pref);
  // Entries are scaled to points here; with 72 points to a unit, an entry of 0.5 would become 36.
  const double per_unit = utilities::wexo_setup_unit(unit).points_per_unit;
  std::vector<double> presets;
  for (double entry : weight_unit(unit).entries) presets.push_back(entry * per_unit);
  return presets;
}

double strokeWeightStep(const utilities::CRPrefUIObj& pref) {
  return strokeWeightIsWholeUnit(pref) ? 1 : weight_unit(unit_of(pref)).step;
}

// There are three outcomes: a list for dashes, an empty string for solid, and nullopt for text
// that cannot be read. Callers must keep the last two apart, because solid switches dashes off
// while nullopt should leave the state alone.
std::optional<std::string> normalizedDashArray(const std::string& text) {
  const std::string whole = trimmed(text);
  if (whole.empty()) return std::string();
  // Names are matched before any splitting, since "- -" would otherwise be cut at its space and
  // fail to parse as numbers. It gives "5,5" here.
  for (const auto& [name, list] : WexoStrokeFace::namedDashStyles()) {
    if (whole == name) return list;
  }
  std::string lower = whole;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "none") return std::string();
  std::vector<double> numbers;
  bool any_piece = false;
  std::size_t start = 0;
  while (start <= whole.size()) {
    // Commas and spaces both separate, and the empty pieces between neighbouring separators are
    // skipped. "5, 3" is cut into "5", "" and "3" and yields two numbers.
    const std::size_t end = whole.find_first_of(", ", start);
    const std::string piece = whole.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!piece.empty()) {
      any_piece = true;
      const std::optional<double> value = dash_number(piece);
      // One unreadable piece rejects the whole text, so "5,x" gives nullopt rather than a
      // shortened pattern.
      if (!value) return std::nullopt;
      // Entries no renderer could draw are dropped rather than written.
      if (dash_in_range(*value)) numbers.push_back(*value);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Text holding only separators, such as ",", carries no entry and counts as unreadable, not as
  // solid.
  if (!any_piece) return std::nullopt;
  // A pattern needs at least one positive entry to show dashes: "0,0" becomes solid, while "0,4"
  // stays a list. Text whose numbers were all out of range also ends up solid here.
  if (std::none_of(numbers.begin(), numbers.end(), [](double v) { return v > 0; })) return std::string();
  std::string list;
  for (double value : numbers) list += (list.empty() ? "" : ",") + strokeNumberText(value);
  return list;
}

// Fields that are blank, unreadable, zero, negative or out of range are skipped and the rest close
// up: "5", "", "2,5", "0" gives "5,2.5". If no field survives, the result is the same empty string
// that setDashed sends for a solid stroke.
std::string composedDashList(const std::array<std::string, 6>& fields) {
  std::string list;
  for (const std::string& field : fields) {
    const std::optional<double> value = dash_number(field);
    if (!value || !(*value > 0) || !dash_in_range(*value)) continue;
    list += (list.empty() ? "" : ",") + strokeNumberText(*value);
  }
  return list;
}

const std::vector<WexoStrokeFace::Option>& WexoStrokeFace::capOptions() {
  static const std::vector<Option> options = {
      {"butt", "Butt Cap"}, {"round", "Round Cap"}, {"square", "Projecting Cap"}};
  return options;
}

const std::vector<WexoStrokeFace::Option>& WexoStrokeFace::joinOptions() {
  static const std::vector<Option> options = {
      {"miter", "Miter Join"}, {"round", "Round Join"}, {"bevel", "Bevel Join"}};
  return options;
}

const std::vector<WexoStrokeFace::Option>& WexoStrokeFace::alignOptions() {
  static const std::vector<Option> options = {{"center", "Align Stroke to Center"},
                                              {"inside", "Align Stroke to Inside"},
                                              {"outside", "Align Stroke to Outside"}};
  return options;
}

const std::vector<WexoStrokeFace::Option>& WexoStrokeFace::markerOptions() {
  static const std::vector<Option> options = {{"none", "None"}, {"arrow", "Arrow"}, {"circle", "Circle"}};
  return options;
}

// normalizedDashArray returns these lists as they stand, so each must already be in its output
// form: numbers joined by commas, or empty for solid.
const std::vector<std::pair<std::string, std::string>>& WexoStrokeFace::namedDashStyles() {
  static const std::vector<std::pair<std::string, std::string>> styles = {
      {"\u2014", ""}, {"...", "2,2"}, {"- -", "5,5"}, {"-\u00b7-", "5,2,2,2"}, {"-\u00b7\u00b7-", "5,2,2,2,2,2"}};
  return styles;
}

const std::vector<double>& WexoStrokeFace::rasterWeightPresets() {
  static const std::vector<double> presets = {1, 2, 3, 4, 6, 8, 10, 16, 24, 32, 48, 64};
  return presets;
}

WexoStrokeFace::WexoStrokeFace(std::shared_ptr<SVGInfoPanelVM> vm,
                               std::optional<std::weak_ptr<WexoLayerStyleCommands>> raster,
                               std::optional<WexoDivuzStrokeFx> fx, utilities::CRPrefUIObj& pref)
    : vm_(std::move(vm)), raster_(std::move(raster)), fx_(std::move(fx)), pref_(pref) {
  // A given band sets the first values. A vector face with no selection starts from the preferred
  // weight, and one with a selection is left to its record.
  if (fx_) {
    syncFromDivuzStroke(*fx_);
  } else if (!raster_ && (!vm_ || !vm_->svg_panel() || !vm_->svg_panel()->has_selection)) {
    resetWeightToDefault();
  }
  // The callback uses this, so the follower is created only once the starting state is in place.
  // It is given vm_ because the parameter has been moved from.
  follower_.emplace(vm_, [this](const std::optional<SVGSelectedPanel>& panel) { syncFromSelection(panel); });
}

WexoStrokeFace::~WexoStrokeFace() {
  // The follower goes first so that no selection record can reach an object that is being torn
  // down.
  follower_.reset();
  *alive_ = false;
}

void WexoStrokeFace::clear_syncing_later() {
  // The posted task may outlive this object. It touches syncing_ only if the token can still be
  // locked, which fails once alive_ has been destroyed.
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive] {
    if (alive.lock()) syncing_ = false;
  });
}

template <class F>
void WexoStrokeFace::send(F&& call) const {
  // Edits are dropped here on the raster face, without a view model, or when the engine is gone.
  // The call runs before send returns, so callers can capture locals by reference.
  if (raster_ || !vm_) return;
  if (std::shared_ptr<SVGInfoPanelVMProtocol> engine = vm_->svg_info_delegatex.lock()) call(*engine);
}

void WexoStrokeFace::send_marker(const std::string& position, const std::string& id) const {
  if (raster_ || !vm_) return;
  // Markers need the concrete engine type. A missing engine and one of another type both give an
  // empty pointer and end the call on the next line.
  std::weak_ptr<WexoSkiaEngine> engine = std::dynamic_pointer_cast<WexoSkiaEngine>(vm_->svg_info_delegatex.lock());
  if (engine.expired()) return;
  // Fire and forget, as the panel's other requirements are.
  platform::main_queue_post([engine, position, id] {
    if (auto live = engine.lock()) live->js_set_marker_a(position, id);
  });
}

void WexoStrokeFace::send_dashes() const {
  const std::string list = composedDashList(dashes_);
  send([&](SVGInfoPanelVMProtocol& engine) { engine.change_stroke_style(list); });
}

// Callers fill in just one argument, commitWeight the size and clickAlign the position, and leave
// the other as nullopt.
void WexoStrokeFace::apply_band(std::optional<double> size, std::optional<std::string> position) const {
  if (!raster_) return;
  if (std::shared_ptr<WexoLayerStyleCommands> commands = raster_->lock()) commands->applyStrokeEffect(size, position);
}

// A mixed join keeps the miter field enabled, because some of the selected objects may have miter
// joins.
bool WexoStrokeFace::miterEnabled() const { return !raster_ && (join_ == "miter" || join_ == "mixed"); }

bool WexoStrokeFace::markerScaleEnabled() const { return !(marker_start_ == "none" && marker_end_ == "none"); }

std::string WexoStrokeFace::weightToolTip() const {
  if (raster_) return "Width of the Layer Style \u25b8 Stroke band on the active layer, in pixels. 0 removes it.";
  if (weight_mixed_)
    return "Mixed \u2014 the selected objects have different stroke weights. Type one to give them all the same.";
  return "Stroke weight, applied to every selected object.";
}

std::string WexoStrokeFace::alignToolTip() const {
  if (raster_)
    return "Where the Layer Style \u25b8 Stroke band sits on the layer's shape: centred on its edge, entirely inside, "
           "or entirely outside.";
  if (align_closed_)
    return "Where the stroke sits relative to the path: centered on it, entirely inside, or entirely outside. Exported "
           "files keep a standard centered stroke \u2014 other apps have no stroke alignment.";
  return "Stroke alignment needs a closed shape \u2014 an open path has no inside.";
}

std::string WexoStrokeFace::markerScaleToolTip() const {
  if (marker_scale_mixed_)
    return "Mixed \u2014 the selected objects use different marker sizes. Type one to give them all the same.";
  return "Size of the Start/End markers, as a percentage of the default (which is proportional to the stroke weight).";
}

std::string WexoStrokeFace::rasterNote() const {
  if (fx_)
    return "Weight and Align stroke the layer \u201c" + fx_->layerName +
           "\u201d \u2014 the band follows its shape (a shape layer's path). Cap, join, miter, dashes and arrowheads "
           "are vector only.";
  return "Weight and Align stroke the active layer \u2014 the band follows its shape. Cap, join, miter, dashes and "
         "arrowheads are vector only.";
}

// This changes and announces the state only; commitWeight does the sending. The miter limit,
// marker scale and dash field setters are split from their commit methods in the same way.
void WexoStrokeFace::setWeight(double value) {
  if (value == weight_) return;
  will_change();
  weight_ = value;
}

void WexoStrokeFace::setMiterLimit(double value) {
  if (value == miter_limit_) return;
  will_change();
  miter_limit_ = value;
}

void WexoStrokeFace::setMarkerScale(double value) {
  if (value == marker_scale_) return;
  will_change();
  marker_scale_ = value;
}

void WexoStrokeFace::setDash(std::size_t index, std::string text) {
  // An index past the six fields is ignored, and so is unchanged text.
  if (index >= dashes_.size() || dashes_[index] == text) return;
  will_change();
  dashes_[index] = std::move(text);
}

void WexoStrokeFace::setDashed(bool on) {
  if (on == dashed_) return;
  will_change();
  dashed_ = on;
  // During a sync the flag is copied but nothing is sent, and the default pattern below is not
  // filled in.
  if (syncing_) return;
  // Switching off leaves the fields as they are, so switching on again brings back the same
  // pattern.
  if (!on) {
    send([](SVGInfoPanelVMProtocol& engine) { engine.change_stroke_style(""); });
    return;
  }
  // With all six fields empty the composed list would be empty, which means solid. Filling in 8
  // and 4 makes the switch send "8,4".
  if (std::all_of(dashes_.begin(), dashes_.end(), [](const std::string& field) { return field.empty(); })) {
    dashes_[0] = "8";
    dashes_[1] = "4";
  }
  send_dashes();
}

void WexoStrokeFace::setMarkerStart(const std::string& id) {
  if (id == marker_start_) return;
  will_change();
  marker_start_ = id;
  // Without this test, copying a selection record would send its own marker back to the engine.
  if (!syncing_) send_marker("start", id);
}

void WexoStrokeFace::setMarkerEnd(const std::string& id) {
  if (id == marker_end_) return;
  will_change();
  marker_end_ = id;
  if (!syncing_) send_marker("end", id);
}

void WexoStrokeFace::setNonScaling(bool on) {
  if (on == non_scaling_) return;
  will_change();
  non_scaling_ = on;
  if (!syncing_) send([on](SVGInfoPanelVMProtocol& engine) { engine.set_nonscaling_stroke(on); });
}

// The value is sent even when it equals weight_. With a mixed selection and weight_ at 2, typing 2
// changes nothing in setWeight but still gives every selected object that weight.
void WexoStrokeFace::commitWeight(double value) {
  if (!std::isfinite(value)) return;
  setWeight(value);
  if (raster_) {
    apply_band(value, std::nullopt);
    return;
  }
  send([value](SVGInfoPanelVMProtocol& engine) { engine.change_attribute("stroke-width", value, true); });
}

// Clicking the current cap again still sends it, and only the change notice is skipped. Join and
// alignment clicks follow the same pattern.
void WexoStrokeFace::clickCap(const std::string& id) {
  if (id != cap_) {
    will_change();
    cap_ = id;
  }
  send([&](SVGInfoPanelVMProtocol& engine) { engine.set_stroke_attr("stroke-linecap", id); });
}

void WexoStrokeFace::clickJoin(const std::string& id) {
  if (id != join_) {
    will_change();
    join_ = id;
  }
  send([&](SVGInfoPanelVMProtocol& engine) { engine.set_stroke_attr("stroke-linejoin", id); });
}

void WexoStrokeFace::commitMiterLimit(double value) {
  if (!std::isfinite(value)) return;
  setMiterLimit(value);
  const std::string text = strokeNumberText(value);
  send([&](SVGInfoPanelVMProtocol& engine) { engine.set_stroke_attr("stroke-miterlimit", text); });
}

void WexoStrokeFace::clickAlign(const std::string& id) {
  if (id != align_) {
    will_change();
    align_ = id;
  }
  if (raster_) {
    apply_band(std::nullopt, id);
    return;
  }
  send([&](SVGInfoPanelVMProtocol& engine) { engine.set_stroke_align(id); });
}

void WexoStrokeFace::commitMarkerScale(double percent) {
  if (!std::isfinite(percent)) return;
  setMarkerScale(percent);
  // The raster face has no markers, so there the percentage stays in local state. Otherwise the
  // call is posted like send_marker's, holding the engine weakly.
  if (raster_ || !vm_) return;
  std::weak_ptr<WexoSkiaEngine> engine = std::dynamic_pointer_cast<WexoSkiaEngine>(vm_->svg_info_delegatex.lock());
  if (engine.expired()) return;
  platform::main_queue_post([engine, percent] {
    if (auto live = engine.lock()) live->js_set_marker_scale_a(percent);
  });
}

void WexoStrokeFace::commitDashField() {
  if (syncing_) return;
  send_dashes();
}

void WexoStrokeFace::setDivuzFx(std::optional<WexoDivuzStrokeFx> fx) {
  // An absent band keeps the last one, so the layer name in rasterNote and the values shown stay
  // as they were.
  if (!fx) return;
  fx_ = fx;
  syncFromDivuzStroke(*fx);
}

void WexoStrokeFace::syncFromSelection(const std::optional<SVGSelectedPanel>& panel) {
  if (raster_) return;
  // Only the weight goes back to its default when nothing is selected; cap, join, dashes and the
  // rest keep their last values.
  if (!panel || !panel->has_selection) {
    resetWeightToDefault();
    return;
  }
  // One notice covers the whole record, as most fields below are assigned directly rather than
  // through setters.
  will_change();
  // This must be set before the setters below run, or setDashed, setNonScaling and the marker
  // setters would send the record back as edits.
  syncing_ = true;
  weight_mixed_ = panel->stroke_width_mixed;
  // For a mixed selection the last single weight stays in weight_, and the flag alone tells the
  // controls that it does not hold for all objects.
  if (!weight_mixed_) {
    const double width = panel->strokeWidthValue();
    if (std::isfinite(width) && std::fabs(width - weight_) > kSame) weight_ = width;
  }
  if (panel->strokeStyle) {
    // Unreadable dash text leaves both the switch and the fields untouched.
    if (std::optional<std::string> list = normalizedDashArray(*panel->strokeStyle)) {
      setDashed(!list->empty());
      // The comparison is by resulting list, not field by field. Fields "5", "", "3" already
      // compose to "5,3", so a record with that list does not close the gap the user left.
      if (*list != composedDashList(dashes_)) {
        std::array<std::string, 6> fields;
        std::size_t i = 0;
        std::size_t start = 0;
        // At most six entries are taken and any further ones are dropped. The array starts out
        // empty, so "5,5" fills two fields and clears the other four.
        while (i < fields.size() && start < list->size()) {
          const std::size_t end = list->find(',', start);
          std::string piece = list->substr(start, end == std::string::npos ? std::string::npos : end - start);
          if (!piece.empty()) fields[i++] = std::move(piece);
          if (end == std::string::npos) break;
          start = end + 1;
        }
        dashes_ = fields;
      }
    }
  }
  // Values missing from the record leave the earlier ones in place, here and in the optional
  // fields below.
  if (panel->strokeLinecap) cap_ = *panel->strokeLinecap;
  if (panel->strokeLinejoin) join_ = *panel->strokeLinejoin;
  miter_mixed_ = panel->stroke_miterlimit_mixed;
  if (panel->strokeMiterlimit && !miter_mixed_ && std::isfinite(*panel->strokeMiterlimit))
    miter_limit_ = *panel->strokeMiterlimit;
  if (panel->nonScalingStroke) setNonScaling(*panel->nonScalingStroke);
  if (panel->strokeAlign) align_ = *panel->strokeAlign;
  if (panel->strokeAlignClosed) align_closed_ = *panel->strokeAlignClosed;
  // "mixed" is not a marker id, so the last marker stays selected instead.
  if (panel->markerStart && *panel->markerStart != "mixed") setMarkerStart(*panel->markerStart);
  if (panel->markerEnd && *panel->markerEnd != "mixed") setMarkerEnd(*panel->markerEnd);
  marker_scale_mixed_ = panel->markerScaleMixed;
  if (panel->markerScale && !marker_scale_mixed_ && std::isfinite(*panel->markerScale) &&
      std::fabs(*panel->markerScale - marker_scale_) > kSame)
    marker_scale_ = *panel->markerScale;
  clear_syncing_later();
}

void WexoStrokeFace::resetWeightToDefault() {
  const std::optional<double> stored = pref_.settings().stroke_width_shape;
  // A stored weight of 0 is accepted; a missing, negative or non-finite one gives 1.5.
  const double fallback = stored && std::isfinite(*stored) && *stored >= 0 ? *stored : 1.5;
  // A set mixed flag has to be cleared even if the number already matches, so the early return
  // applies only when neither would change.
  if (!weight_mixed_ && std::fabs(fallback - weight_) <= kSame) return;
  will_change();
  weight_mixed_ = false;
  if (std::fabs(fallback - weight_) > kSame) weight_ = fallback;
}

void WexoStrokeFace::syncFromDivuzStroke(const WexoDivuzStrokeFx& fx) {
  will_change();
  syncing_ = true;
  weight_mixed_ = false;
  // A disabled band, or one with an unusable size, shows as weight 0, the same value that removes
  // the band when typed.
  const double width = fx.enabled && std::isfinite(fx.sizePx) ? fx.sizePx : 0;
  if (std::fabs(width - weight_) > kSame) weight_ = width;
  // Position 2 is center, 0 is outside, and any other value is taken as inside.
  align_ = fx.position == 2 ? "center" : fx.position != 0 ? "inside" : "outside";
  // A band follows the layer's shape, so the limit for open paths does not apply and the flag is
  // always true here.
  align_closed_ = true;
  clear_syncing_later();
}

}  // namespace brenlow
