/*
 * Edits a layer's effects as one sorted map from text keys to values. The constructor lays the
 * layer's values over a full set of defaults and derives the row list from the result. Setters
 * write the map and end in edited(), which sends a preview while that is on and then calls
 * changed. The row list and the "ord." keys describe the same order, so changes to the list are
 * followed by writeOrder(). Filters are numbered without gaps from 0 under "flt.<index>.", and
 * panel() describes the controls together with the keys they edit.
 */
#include "Brenlow/models/dialogs/WexoLayerStyleDialogView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <type_traits>
#include <variant>

#include "SkiaBridge/raster-facade/layer_commands.h"
#include "platform/numbers.h"
#include "raster-engine/document/layer_effect_fields.h"

namespace brenlow {

namespace {

using Section = WexoLayerStyleDialogView::Section;
using FxRow = WexoLayerStyleDialogView::FxRow;
using Effects = WexoLayerStyleDialogView::Effects;
using PanelRow = WexoLayerStyleDialogView::PanelRow;
using RowKind = WexoLayerStyleDialogView::RowKind;

// Caps the filters read into the row list and those addFilter() will create, so row indices run
// from 0 to 31.
constexpr std::int32_t kStyleFilterLimit = 32;
// Splits the order codes: below 100 a code names a section, from 100 on a filter. Code 102 is
// filter 2.
constexpr std::int32_t kFilterCodeBase = 100;
// Corner radius has an order code but no place in the movable rows; rowOrder() skips it and
// writeOrder() puts it last.
constexpr std::int32_t kCornerRadiusCode = 9;

// Text counts as 0, and a bool becomes 0 or 1, so the readers below accept whatever type a key
// holds.
double number_of(const skiabridge::WexoEffectValue& value) {
  return std::visit(
      [](const auto& x) -> double {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return 0;
        } else {
          return static_cast<double>(x);
        }
      },
      value);
}

// A number's integer view: truncated toward zero, within 64 bits.
std::int64_t integer_of(double v) {
  if (std::isnan(v)) return 0;
  // Casting a double beyond the 64-bit range is undefined. The cut sits a little below 2^63, about
  // 9.223e18, and larger values saturate.
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. NaN ends up as 0 through integer_of().
std::int64_t round_away(double v) { return integer_of(std::round(v)); }

// The closing dot keeps prefix searches apart: "flt.1." does not match "flt.10.on".
std::string filter_prefix(std::int32_t i) { return "flt." + std::to_string(i) + "."; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Clamped because the count comes from the layer's own data: -3 reads as 0 filters and 500 as 32.
std::int32_t filter_count(const Effects& fx) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(WexoLayerStyleDialogView::intOf(fx, "flt.n"), 0, kStyleFilterLimit));
}

std::int32_t order_code(const FxRow& row) {
  return row.isFilter() ? kFilterCodeBase + row.filter : WexoLayerStyleDialogView::facts(row.section).orderCode;
}

PanelRow choice(const char* label, const char* key, std::vector<std::string> options) {
  PanelRow r;
  r.kind = RowKind::choice;
  r.label = label;
  r.keys = {key};
  r.options = std::move(options);
  return r;
}

PanelRow number(const char* label, const char* key, double lo, double hi, const char* unit) {
  PanelRow r;
  r.kind = RowKind::number;
  r.label = label;
  r.keys = {key};
  r.lo = lo;
  r.hi = hi;
  r.unit = unit;
  return r;
}

PanelRow opacity(const char* key) {
  PanelRow r;
  r.kind = RowKind::opacity;
  r.label = "Opacity:";
  r.keys = {key};
  r.lo = 0;
  r.hi = 100;
  r.unit = "%";
  return r;
}

PanelRow angle(const char* label, const char* key) {
  PanelRow r;
  r.kind = RowKind::angle;
  r.label = label;
  r.keys = {key};
  r.lo = -180;
  r.hi = 180;
  r.unit = "°";
  return r;
}

// The keys are stored in the order red, green, blue.
PanelRow color(const char* label, const char* r_key, const char* g_key, const char* b_key) {
  PanelRow r;
  r.kind = RowKind::color;
  r.label = label;
  r.keys = {r_key, g_key, b_key};
  return r;
}

PanelRow note(const char* text) {
  PanelRow r;
  r.kind = RowKind::note;
  r.text = text;
  return r;
}

// Built once and shared by all dialogs, with one slot per section indexed by the enum value. A new
// section needs a larger vector as well as its own rows.
const std::vector<PanelRow>& section_panel(Section s) {
  static const std::vector<std::vector<PanelRow>> panels = [] {
    std::vector<std::vector<PanelRow>> p(10);
    p[static_cast<int>(Section::bevel)] = {
        choice("Style:", "be.style", {"Outer Bevel", "Inner Bevel", "Emboss"}),
        choice("Technique:", "be.technique", {"Smooth", "Chisel Hard", "Chisel Soft"}),
        number("Depth:", "be.depth", photodoc::kEffectMinDepth, photodoc::kEffectMaxDepth, "%"),
        choice("Direction:", "be.direction", {"Up", "Down"}),
        number("Size:", "be.size", 0, photodoc::kEffectMaxSize, "px"),
        number("Soften:", "be.soften", 0, photodoc::kEffectMaxSoften, "px"),
        angle("Angle:", "be.angle"),
        number("Altitude:", "be.altitude", 0, photodoc::kEffectMaxAltitude, "°"),
        color("Highlight:", "be.hi.r", "be.hi.g", "be.hi.b"),
        opacity("be.hi.opacity"),
        color("Shadow:", "be.sh.r", "be.sh.g", "be.sh.b"),
        opacity("be.sh.opacity"),
    };
    p[static_cast<int>(Section::stroke)] = {
        number("Size:", "st.size", 0, photodoc::kEffectMaxStrokeSize, "px"),
        choice("Position:", "st.position", {"Outside", "Inside", "Center"}),
        opacity("st.opacity"),
        color("Color:", "st.r", "st.g", "st.b"),
    };
    p[static_cast<int>(Section::innerShadow)] = {
        color("Color:", "is.r", "is.g", "is.b"),        opacity("is.opacity"),
        angle("Angle:", "is.angle"),
        number("Distance:", "is.distance", 0, photodoc::kEffectMaxSize, "px"),
        number("Choke:", "is.choke", 0, photodoc::kEffectMaxChoke, "%"),
        number("Size:", "is.size", 0, photodoc::kEffectMaxSize, "px"),
    };
    p[static_cast<int>(Section::innerGlow)] = {
        color("Color:", "ig.r", "ig.g", "ig.b"),   opacity("ig.opacity"),
        number("Choke:", "ig.choke", 0, photodoc::kEffectMaxChoke, "%"),
        number("Size:", "ig.size", 0, photodoc::kEffectMaxSize, "px"),
        choice("Source:", "ig.source", {"Edge", "Center"}),
    };
    PanelRow invert;
    invert.kind = RowKind::invert;
    invert.keys = {"sa.invert"};
    invert.text = "Invert";
    p[static_cast<int>(Section::satin)] = {
        color("Color:", "sa.r", "sa.g", "sa.b"),          opacity("sa.opacity"),
        angle("Angle:", "sa.angle"),
        number("Distance:", "sa.distance", 0, photodoc::kEffectMaxSize, "px"),
        number("Size:", "sa.size", 0, photodoc::kEffectMaxSize, "px"),
        invert,
    };
    p[static_cast<int>(Section::colorOverlay)] = {color("Color:", "co.r", "co.g", "co.b"), opacity("co.opacity")};
    p[static_cast<int>(Section::gradientOverlay)] = {
        color("Color 1:", "go.r1", "go.g1", "go.b1"),
        color("Color 2:", "go.r2", "go.g2", "go.b2"),
        opacity("go.opacity"),
        angle("Angle:", "go.angle"),
        note("Linear gradient, two colors (90° = Color 1 at the bottom)."),
    };
    p[static_cast<int>(Section::outerGlow)] = {
        color("Color:", "og.r", "og.g", "og.b"),
        opacity("og.opacity"),
        number("Size:", "og.size", 0, photodoc::kEffectMaxSize, "px"),
    };
    p[static_cast<int>(Section::dropShadow)] = {
        color("Color:", "ds.r", "ds.g", "ds.b"),     opacity("ds.opacity"),
        angle("Angle:", "ds.angle"),
        number("Distance:", "ds.distance", 0, photodoc::kEffectMaxSize, "px"),
        number("Size:", "ds.size", 0, photodoc::kEffectMaxSize, "px"),
    };
    // The upper end of 1 is replaced in panel(), because the real limit belongs to each dialog
    // while this table is shared. The radius must stay the first row, since panel() changes the
    // front one.
    p[static_cast<int>(Section::cornerRadius)] = {
        number("Radius:", "cr.radius", 0, 1, "px"),
        note("Rounds the layer's corners; shadows and strokes follow them."),
    };
    return p;
  }();
  return panels[static_cast<std::size_t>(s)];
}

}  // namespace

// ---- Catalogues ----

const std::vector<WexoLayerStyleDialogView::SectionFacts>& WexoLayerStyleDialogView::sections() {
  // The position of a line gives the default row order and must match the enum, as facts() indexes
  // by it. The last column is the code saved in "ord." keys and is unrelated to the position: Drop
  // Shadow stands ninth here but has code 0.
  static const std::vector<SectionFacts> table = {
      {Section::bevel, "Bevel & Emboss", "be.on", 5},
      {Section::stroke, "Stroke", "st.on", 2},
      {Section::innerShadow, "Inner Shadow", "is.on", 3},
      {Section::innerGlow, "Inner Glow", "ig.on", 4},
      {Section::satin, "Satin", "sa.on", 6},
      {Section::colorOverlay, "Color Overlay", "co.on", 7},
      {Section::gradientOverlay, "Gradient Overlay", "go.on", 8},
      {Section::outerGlow, "Outer Glow", "og.on", 1},
      {Section::dropShadow, "Drop Shadow", "ds.on", 0},
      {Section::cornerRadius, "Corner Radius", "cr.on", kCornerRadiusCode},
  };
  return table;
}

const WexoLayerStyleDialogView::SectionFacts& WexoLayerStyleDialogView::facts(Section section) {
  return sections()[static_cast<std::size_t>(section)];
}

std::optional<Section> WexoLayerStyleDialogView::sectionFromRawValue(std::string_view raw) {
  for (const SectionFacts& f : sections())
    if (raw == f.rawValue) return f.section;
  return std::nullopt;
}

std::vector<WexoLayerStyleDialogView::FilterSpec> WexoLayerStyleDialogView::readFilterCatalog(
    const std::vector<skiabridge::WexoFilterEffectEntry>& entries) {
  std::vector<FilterSpec> out;
  for (const skiabridge::WexoFilterEffectEntry& e : entries) {
    // Entries without an id or title are left out, as are parameters without a key, because the
    // key becomes part of the name under which the value is stored.
    if (e.id.empty() || e.title.empty()) continue;
    FilterSpec spec{e.ps, e.id, e.title, {}};
    for (const skiabridge::WexoFilterEffectParam& p : e.params) {
      if (p.key.empty()) continue;
      FilterSpec::Param param;
      param.key = p.key;
      param.label = p.label.empty() ? p.key : p.label;
      // A slider needs its lower end first.
      param.min = std::min(p.min, p.max);
      param.max = std::max(p.min, p.max);
      param.def = p.def;
      // A zero or negative step becomes 1. Left alone, it would count as below 1 in panel() and
      // turn the row into a decimal field.
      param.step = p.step > 0 ? p.step : 1;
      param.unit = p.unit;
      param.isAngle = p.angle;
      spec.params.push_back(std::move(param));
    }
    out.push_back(std::move(spec));
  }
  return out;
}

const std::vector<WexoLayerStyleDialogView::FilterSpec>& WexoLayerStyleDialogView::filterCatalog() {
  static const std::vector<FilterSpec> list = readFilterCatalog(skiabridge::LayerCommands::filterEffectCatalog());
  return list;
}

// Filters without parameters are not offered for adding, but they stay in filterCatalog(), so a
// layer that already carries one still gets its title and panel.
const std::vector<WexoLayerStyleDialogView::FilterSpec>& WexoLayerStyleDialogView::addableFilters() {
  static const std::vector<FilterSpec> list = [] {
    std::vector<FilterSpec> out;
    for (const FilterSpec& spec : filterCatalog())
      if (!spec.params.empty()) out.push_back(spec);
    return out;
  }();
  return list;
}

// The pointer leads into the static catalogue and stays valid for the rest of the run. An unknown
// number gives null, which callers must check.
const WexoLayerStyleDialogView::FilterSpec* WexoLayerStyleDialogView::catalogEntry(std::int32_t ps) {
  for (const FilterSpec& spec : filterCatalog())
    if (spec.ps == ps) return &spec;
  return nullptr;
}

const Effects& WexoLayerStyleDialogView::defaultEffects() {
  // A fresh layer's style in the dialog's number types: switches as bool,
  // bytes and choices as int32, sizes and angles as double; no filter effects.
  static const Effects fx = [] {
    Effects d;
    for (const auto& entry : skiabridge::layer_effects_dictionary({})) {
      const auto& key = entry.first;
      if (key.starts_with("flt.")) continue;
      std::visit(
          [&d, &key](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // bool has to be tested before the last branch. It is an integral type and would
            // otherwise be stored as an int32 instead of a switch.
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>)
              d[key] = v;
            else if constexpr (std::is_floating_point_v<T>)
              d[key] = static_cast<double>(v);
            else
              d[key] = static_cast<std::int32_t>(v);
          },
          entry.second);
    }
    return d;
  }();
  return fx;
}

// Takes the saved order first, then appends the sections it left out in table order, then the
// left-out filters. With two filters and saved codes 2, 101, 0 the list starts Stroke, filter 1,
// Drop Shadow, goes on with the other sections and ends with filter 0.
std::vector<FxRow> WexoLayerStyleDialogView::rowOrder(const Effects& fx) {
  const std::int32_t filters = filter_count(fx);
  std::vector<FxRow> rows;
  const auto take = [&rows](const FxRow& row) {
    // A code saved twice keeps its first place, so a row cannot appear twice.
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
  };
  const std::int64_t n = intOf(fx, "ord.n");
  // The bound of 1 << 20 stops a huge "ord.n" from keeping the loop running. A zero or negative
  // count skips it.
  for (std::int64_t j = 0; j < n && j < (1 << 20); ++j) {
    const std::string key = "ord." + std::to_string(j);
    // A gap in the numbering is passed over, not read as a code.
    if (fx.find(key) == fx.end()) continue;
    const std::int64_t code = intOf(fx, key);
    if (code >= kFilterCodeBase) {
      // Codes for filters that do not exist are dropped: with two filters, 101 is taken and 102 is
      // not.
      if (code - kFilterCodeBase < filters) take(FxRow::filterAt(static_cast<std::int32_t>(code - kFilterCodeBase)));
      continue;
    }
    for (const SectionFacts& f : sections()) {
      if (f.section != Section::cornerRadius && f.orderCode == code) take(FxRow::style(f.section));
    }
  }
  for (const SectionFacts& f : sections())
    if (f.section != Section::cornerRadius) take(FxRow::style(f.section));
  for (std::int32_t i = 0; i < filters; ++i) take(FxRow::filterAt(i));
  return rows;
}

// Gives at least 1, so the radius range from 0 up is not empty: 12.4 gives 12, while 0.3, NaN and
// infinity give 1.
double WexoLayerStyleDialogView::cornerRadiusLimit(double bound) {
  const double rounded = std::isfinite(bound) ? std::round(bound) : 1;
  return std::max(1.0, rounded);
}

// The fallback applies just to an absent key. A key holding text is present and reads as false.
bool WexoLayerStyleDialogView::boolOf(const Effects& fx, const std::string& key, bool missing) {
  auto it = fx.find(key);
  return it == fx.end() ? missing : number_of(it->second) != 0;
}

std::int64_t WexoLayerStyleDialogView::intOf(const Effects& fx, const std::string& key, std::int64_t missing) {
  auto it = fx.find(key);
  return it == fx.end() ? missing : integer_of(number_of(it->second));
}

double WexoLayerStyleDialogView::doubleOf(const Effects& fx, const std::string& key, double missing) {
  auto it = fx.find(key);
  return it == fx.end() ? missing : number_of(it->second);
}

// ---- The dialog ----

WexoLayerStyleDialogView::WexoLayerStyleDialogView(std::string layerName_, const Effects& layerFx, Section selection,
                                                   std::function<void(const Effects&)> onOK,
                                                   std::function<void()> onCancel, double maxCornerRadius_,
                                                   std::function<void(const Effects&)> onPreview,
                                                   std::function<void(bool, const Effects&)> onPreviewToggle)
    : layerName(std::move(layerName_)),
      maxCornerRadius(cornerRadiusLimit(maxCornerRadius_)),
      on_ok_(std::move(onOK)),
      on_cancel_(std::move(onCancel)),
      on_preview_(std::move(onPreview)),
      on_preview_toggle_(std::move(onPreviewToggle)),
      fx_(defaultEffects()),
      selection_(FxRow::style(selection)) {
  // The layer's values win over the defaults, and keys the defaults lack, such as those of
  // filters, are added. Rows must be derived after this merge.
  for (const auto& [key, value] : layerFx) fx_[key] = value;
  rows_ = rowOrder(fx_);
}

// The common end of edits to the effects. With preview off the map still changes; setPreviewOn()
// hands over the current state later.
void WexoLayerStyleDialogView::edited() {
  if (preview_on_ && on_preview_) on_preview_(fx_);
  if (changed) changed();
}

void WexoLayerStyleDialogView::setBool(const std::string& key, bool value) {
  fx_[key] = value;
  edited();
}

void WexoLayerStyleDialogView::setInt(const std::string& key, std::int64_t value) {
  // Integers are kept as int32 in this map, so larger values saturate at its ends instead of
  // wrapping.
  fx_[key] = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                                 std::numeric_limits<std::int32_t>::max()));
  edited();
}

void WexoLayerStyleDialogView::setDouble(const std::string& key, double value) {
  fx_[key] = value;
  edited();
}

// Turns a stored byte into whole percent: 128 is 50.2 and shows as 50. A missing key counts as
// fully opaque, values of 255 and above as 100, and negative ones as 0.
std::int64_t WexoLayerStyleDialogView::percentValue(const std::string& key) const {
  if (fx_.find(key) == fx_.end()) return 100;
  const std::int64_t v = intValue(key);
  if (v >= 255) return 100;
  return round_away(static_cast<double>(std::max<std::int64_t>(v, 0)) * 100.0 / 255.0);
}

// Rounds to a whole percent before converting to a byte: 50 gives 127.5, stored as 128, which
// percentValue() reads back as 50. The byte is off by half a step at most, about 0.2 percent, so
// each whole percent survives the round trip.
void WexoLayerStyleDialogView::setPercent(const std::string& key, double percent) {
  const double p = static_cast<double>(std::clamp<std::int64_t>(round_away(percent), 0, 100));
  setInt(key, round_away(p * 255.0 / 100.0));
}

WexoLayerStyleDialogView::Rgb WexoLayerStyleDialogView::colorValue(const std::string& r, const std::string& g,
                                                                   const std::string& b) const {
  const auto channel = [this](const std::string& key) {
    return static_cast<int>(std::clamp<std::int64_t>(intValue(key), 0, 255));
  };
  return {channel(r), channel(g), channel(b)};
}

// Takes channels as fractions from 0 to 1, so 0.5 is stored as 128; a non-finite channel becomes
// 0. The three keys are written directly and edited() runs once, so no preview shows a
// half-changed colour.
void WexoLayerStyleDialogView::setColor(const std::string& r, const std::string& g, const std::string& b, double red,
                                        double green, double blue) {
  const auto byte = [](double c) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(round_away((std::isfinite(c) ? c : 0) * 255.0), 0, 255));
  };
  fx_[r] = byte(red);
  fx_[g] = byte(green);
  fx_[b] = byte(blue);
  edited();
}

std::string WexoLayerStyleDialogView::integerText(double value) { return std::to_string(round_away(value)); }

std::string WexoLayerStyleDialogView::decimalText(double value) { return platform::format_fixed(value, 1); }

std::optional<std::int64_t> WexoLayerStyleDialogView::readInteger(std::string_view text) {
  text = trim_blanks(text);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A sign with nothing after it, a second sign and a decimal point all fail here, so "12.5" is
  // refused, not cut to 12.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // Read the magnitude as unsigned so that the most negative number fits.
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // The negative side reaches one further: 2^63 is allowed after a minus sign, but 2^63 - 1 is the
  // most without one.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (magnitude > limit) return std::nullopt;
  // The lowest value is returned directly, because its positive counterpart does not fit in a
  // signed 64-bit number and cannot be negated.
  if (negative) return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

std::optional<double> WexoLayerStyleDialogView::readDecimal(std::string_view text) {
  text = trim_blanks(text);
  // std::from_chars does not accept a leading plus sign, so it is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Sign, digits, an optional fraction and exponent; nothing else (no
  // "inf", "nan" or hexadecimal forms).
  std::size_t i = text.front() == '-' ? 1 : 0;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, while "." and "-" do not.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Well-formed text can still be out of range; "1e999" ends here without a value.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Brings whole degrees into the range above -180 up to and including 180. The remainder keeps the
// sign of its input, so both ends need a correction: 270 becomes -90, and -180 becomes 180.
double WexoLayerStyleDialogView::wrapAngle(std::int64_t degrees) {
  std::int64_t r = degrees % 360;
  if (r > 180) r -= 360;
  if (r <= -180) r += 360;
  return static_cast<double>(r);
}

// Unreadable text leaves the value alone and triggers neither preview nor changed. Readable text
// is clamped, so lo must not exceed hi; with a range of 0 to 100, "250" stores 100.
void WexoLayerStyleDialogView::editNumber(const std::string& key, std::string_view text, double lo, double hi) {
  if (std::optional<std::int64_t> n = readInteger(text)) setDouble(key, std::clamp(static_cast<double>(*n), lo, hi));
}

void WexoLayerStyleDialogView::editPercent(const std::string& key, std::string_view text) {
  if (std::optional<std::int64_t> n = readInteger(text))
    setPercent(key, static_cast<double>(std::clamp<std::int64_t>(*n, 0, 100)));
}

// Angles wrap where the other fields clamp: typing "450" stores 90.
void WexoLayerStyleDialogView::editAngle(const std::string& key, std::string_view text) {
  if (std::optional<std::int64_t> n = readInteger(text)) setDouble(key, wrapAngle(*n));
}

void WexoLayerStyleDialogView::editDecimal(const std::string& key, std::string_view text, double lo, double hi) {
  if (std::optional<double> v = readDecimal(text)) setDouble(key, std::clamp(*v, lo, hi));
}

// ---- Rows ----

std::string WexoLayerStyleDialogView::enableKey(const FxRow& row) const {
  return row.isFilter() ? filter_prefix(row.filter) + "on" : facts(row.section).enableKey;
}

std::string WexoLayerStyleDialogView::rowIdentifierSuffix(const FxRow& row) const {
  if (!row.isFilter()) return facts(row.section).rawValue;
  const std::int64_t ps = intValue(filter_prefix(row.filter) + "ps");
  // The catalogue title comes first. Without an entry, -1 is named Camera Raw and other numbers
  // get a general name; panel() splits its cases the same way.
  if (const FilterSpec* spec = catalogEntry(static_cast<std::int32_t>(ps))) return spec->title;
  return ps == -1 ? "Camera Raw" : "Filter";
}

std::string WexoLayerStyleDialogView::rowTitle(const FxRow& row) const { return rowIdentifierSuffix(row); }

void WexoLayerStyleDialogView::select(const FxRow& row) {
  // Selecting a row leaves the effects untouched, so it calls changed directly and sends no
  // preview.
  selection_ = row;
  if (changed) changed();
}

// destination is a gap in the list as it stood before the move. With rows A, B, C, D, moving
// offset 0 to destination 3 keeps B and C ahead of the gap and gives B, C, A, D. Moved rows keep
// their relative order, repeated offsets count once, and offsets past the end have no effect.
void WexoLayerStyleDialogView::moveRows(const std::vector<std::size_t>& offsets, std::size_t destination) {
  const std::set<std::size_t> moving(offsets.begin(), offsets.end());
  std::vector<FxRow> moved;
  std::vector<FxRow> kept;
  std::size_t insert_at = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (moving.count(i)) {
      moved.push_back(rows_[i]);
    } else {
      // Counts just the rows that stay, which corrects the insertion point for those removed ahead
      // of it.
      if (i < destination) ++insert_at;
      kept.push_back(rows_[i]);
    }
  }
  if (moved.empty()) return;
  kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(insert_at), moved.begin(), moved.end());
  rows_ = std::move(kept);
  writeOrder();
  edited();
}

// Saves the list as "ord.0", "ord.1" and so on, with corner radius last and included in "ord.n".
// Nine sections and one filter give a count of 11. Existing keys are overwritten but none are
// erased, so a caller that shortens the list must clear them first.
void WexoLayerStyleDialogView::writeOrder() {
  std::vector<std::int32_t> codes;
  for (const FxRow& row : rows_) codes.push_back(order_code(row));
  codes.push_back(kCornerRadiusCode);
  fx_["ord.n"] = static_cast<std::int32_t>(codes.size());
  for (std::size_t j = 0; j < codes.size(); ++j) fx_["ord." + std::to_string(j)] = codes[j];
}

// ---- Filter effects ----

std::vector<std::string> WexoLayerStyleDialogView::filterKeys(std::int32_t index) const {
  // Relies on the map being sorted, which places all keys with one prefix next to each other.
  // Returning copies lets removeFilter() erase and rename entries while it goes through the
  // result.
  const std::string prefix = filter_prefix(index);
  std::vector<std::string> keys;
  for (auto it = fx_.lower_bound(prefix); it != fx_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
    keys.push_back(it->first);
  return keys;
}

void WexoLayerStyleDialogView::addFilter(const FilterSpec& entry) {
  const std::int64_t n = std::max<std::int64_t>(intValue("flt.n"), 0);
  if (n >= kStyleFilterLimit) return;
  // Numbering starts at 0, so the old count is the new filter's index.
  const auto i = static_cast<std::int32_t>(n);
  const std::string prefix = filter_prefix(i);
  fx_["flt.n"] = i + 1;
  fx_[prefix + "on"] = true;
  fx_[prefix + "ps"] = entry.ps;
  // panel() builds the same "v." keys from the catalogue, so both places must keep the same form.
  for (const FilterSpec::Param& p : entry.params) fx_[prefix + "v." + p.key] = p.def;
  rows_.push_back(FxRow::filterAt(i));
  // The row must be in the list by now, or the saved order would lack the new filter.
  writeOrder();
  selection_ = FxRow::filterAt(i);
  edited();
}

// Removes one filter and closes the gap in three places: the map keys, the row list and the
// selection. Indices outside the stored count change nothing.
void WexoLayerStyleDialogView::removeFilter(std::int32_t c) {
  if (fx_.find("flt.n") == fx_.end()) return;
  const std::int64_t n = intValue("flt.n");
  if (c < 0 || c >= n) return;
  for (const std::string& key : filterKeys(c)) fx_.erase(key);
  // Goes upward so that each filter moves into a slot just emptied. Removing 1 of 4 renames
  // "flt.2." to "flt.1." and then "flt.3." to "flt.2."; in the other order the inserts would meet
  // keys still in use.
  for (std::int64_t l = c + 1; l < n; ++l) {
    const auto from = static_cast<std::int32_t>(l);
    const std::string old_prefix = filter_prefix(from);
    const std::string new_prefix = filter_prefix(from - 1);
    for (const std::string& key : filterKeys(from)) {
      // Taking the node out allows its key to be changed in place, which a map does not permit for
      // an entry it still holds.
      auto node = fx_.extract(key);
      node.key() = new_prefix + key.substr(old_prefix.size());
      fx_.insert(std::move(node));
    }
  }
  fx_["flt.n"] = static_cast<std::int32_t>(n - 1);

  const auto at = std::find(rows_.begin(), rows_.end(), FxRow::filterAt(c));
  const bool listed = at != rows_.end();
  // For a filter missing from the list this is the list's size; the listed check below keeps it
  // from being used.
  const auto position = static_cast<std::size_t>(at - rows_.begin());
  std::vector<FxRow> next;
  for (const FxRow& row : rows_) {
    if (row == FxRow::filterAt(c)) continue;
    // Rows behind the removed filter are renumbered to match the renamed keys, but keep their
    // places.
    next.push_back(row.isFilter() && row.filter > c ? FxRow::filterAt(row.filter - 1) : row);
  }
  FxRow selected = selection_;
  if (selected.isFilter()) {
    if (selected.filter > c) {
      selected = FxRow::filterAt(selected.filter - 1);
    } else if (selected.filter == c) {
      if (!listed) {
        selected = FxRow::style(Section::dropShadow);
      } else if (!next.empty()) {
        // Selects the row that moved up into the freed place, or the last one if the removed row
        // was at the end: position 10 of 11 rows becomes 9.
        selected = next[std::min(position, next.size() - 1)];
      } else {
        selected = FxRow::style(Section::dropShadow);
      }
    }
  }
  // The new order is one entry shorter, so the old last "ord." key would otherwise remain in the
  // map handed to the callbacks.
  for (auto it = fx_.lower_bound("ord."); it != fx_.end() && it->first.compare(0, 4, "ord.") == 0;)
    it = fx_.erase(it);
  // The list has to be replaced before writeOrder(), which reads it.
  rows_ = std::move(next);
  selection_ = selected;
  writeOrder();
  edited();
}

void WexoLayerStyleDialogView::deleteSelectedFilter() {
  // Style sections cannot be removed, so a selected one is left as it is.
  if (selection_.isFilter()) removeFilter(selection_.filter);
}

// ---- Footer ----

void WexoLayerStyleDialogView::setPreviewOn(bool on) {
  // Setting the same state again calls neither callback.
  if (on == preview_on_) return;
  preview_on_ = on;
  // Passes the current effects along, because edits made while preview was off were not sent.
  if (on_preview_toggle_) on_preview_toggle_(on, fx_);
  if (changed) changed();
}

void WexoLayerStyleDialogView::ok() const {
  // Hands over the whole merged map, including defaults the layer did not hold itself.
  if (on_ok_) on_ok_(fx_);
}

void WexoLayerStyleDialogView::cancel() const {
  if (on_cancel_) on_cancel_();
}

// ---- Panels ----

std::vector<PanelRow> WexoLayerStyleDialogView::panel(const FxRow& row) const {
  if (!row.isFilter()) {
    // A copy, so that the radius limit below does not alter the shared table.
    std::vector<PanelRow> rows = section_panel(row.section);
    if (row.section == Section::cornerRadius) rows.front().hi = maxCornerRadius;
    return rows;
  }
  const std::string prefix = filter_prefix(row.filter);
  const std::int64_t ps = intValue(prefix + "ps");
  std::vector<PanelRow> rows;
  if (const FilterSpec* spec = catalogEntry(static_cast<std::int32_t>(ps))) {
    for (const FilterSpec::Param& p : spec->params) {
      PanelRow r;
      r.label = p.label + ":";
      // The key carries the filter's current index, so rows fetched before a removal can point at
      // another filter and must be fetched again.
      r.keys = {prefix + "v." + p.key};
      if (p.isAngle) {
        // Angle rows ignore the catalogue's range and use the one wrapAngle() produces.
        r.kind = RowKind::angle;
        r.lo = -180;
        r.hi = 180;
        r.unit = "°";
      } else {
        // The step decides the kind of field: 0.1 gives a decimal one, 1 a whole-number one.
        r.kind = p.step < 1 ? RowKind::decimal : RowKind::number;
        r.lo = p.min;
        r.hi = p.max;
        r.step = p.step;
        r.unit = p.unit;
      }
      rows.push_back(std::move(r));
    }
    if (spec->params.empty()) rows.push_back(note("No parameters — this filter has a fixed kernel."));
    rows.push_back(
        note("Non-destructive: the filter runs on the layer at draw time; uncheck its row to switch it off, or "
             "delete it with the minus button or its row context menu."));
  } else if (ps == -1) {
    PanelRow text;
    text.kind = RowKind::text;
    text.text = "Camera Raw develop, stored on this layer.";
    rows.push_back(text);
    rows.push_back(
        note("Its settings are edited in the Camera Raw window: Layers palette ▸ the “New Fill or Adjustment "
             "Layer” button ▸ Camera Raw…, which reopens this develop and updates it on Done."));
    rows.push_back(
        note("Non-destructive: no pixel of the layer is written. Uncheck the row to switch the develop off, or "
             "delete it with the minus button or its row context menu."));
  } else {
    rows.push_back(note("Unknown filter."));
  }
  return rows;
}

}  // namespace brenlow
