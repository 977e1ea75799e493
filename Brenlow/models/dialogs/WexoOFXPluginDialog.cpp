/*
 * Runs the parameter panel of one OpenFX plug-in at a time. Choosing a plug-in clears the old
 * state, opens a session in the background and fills params_ and baseline_ from its answer. Edits
 * pass through setComponent() into values_, where a missing entry means the parameter's default.
 * Choices and switches also go to the live session, which may send back a changed parameter list.
 * Edits then restart a delayed preview, a draft followed by a viewport pass. Background answers
 * return through host_.main and are dropped when the dialog is gone or another plug-in is
 * selected.
 */
#include "Brenlow/models/dialogs/WexoOFXPluginDialog.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kPreviewKey = "WexoOFXPreviewEnabled";
// The plug-in's identifier is appended, so each plug-in keeps its own set of folded sections.
constexpr const char* kCollapsedPrefix = "WexoOFXCollapsedGroups.";
// Joins group names into section keys. The keys are stored in the defaults and sent in the
// parameter dictionary, so another separator would no longer match folded sections already saved.
constexpr const char* kPathJoin = " \u25B8 ";

// std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
double round_half_away(double value) { return std::round(value); }

// Trims and lowers a label so that comparisons ignore case and outer blanks; blanks inside it
// stay.
std::string normalised(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string out = text.substr(begin, end - begin);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool is_choice(const std::string& type) { return type == "OfxParamTypeChoice" || type == "OfxParamTypeStrChoice"; }

// A missing component reads as the number 0, so callers can compare lists of different lengths
// without checking the index.
WexoOFXValue component(const WexoOFXValueList& list, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                                      : WexoOFXValue::num(0);
}

nlohmann::json to_json(const WexoOFXValueList& list) {
  nlohmann::json out = nlohmann::json::array();
  for (const WexoOFXValue& value : list) {
    if (value.isText()) out.push_back(value.text);
    else out.push_back(value.number);
  }
  return out;
}

std::string values_text(const nlohmann::json& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    // For the log line only: a value that is neither text nor number is written as 0.
    out += values[i].is_string() ? "\"" + values[i].get<std::string>() + "\""
                                 : platform::format_shortest(values[i].is_number() ? values[i].get<double>() : 0.0);
  }
  return out + "]";
}

std::string whole(double value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

// One entry can serve all components: a list holding just 0 gives 0 for index 2 as well. A
// missing, empty, infinite or NaN limit counts as no limit.
std::optional<double> limit(const std::optional<std::vector<double>>& list, int index) {
  if (!list || list->empty()) return std::nullopt;
  const double value = static_cast<std::size_t>(index) < list->size() ? (*list)[static_cast<std::size_t>(index)]
                                                                       : (*list)[0];
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// The dialog has to be owned by a shared_ptr, because its delayed work goes through
// weak_from_this(). Without such an owner the weak pointer is empty, and session answers and
// previews would be dropped.
std::shared_ptr<WexoOFXPluginDialog> WexoOFXPluginDialog::create(Config config, Host host,
                                                                 platform::UserDefaults& defaults) {
  return std::make_shared<WexoOFXPluginDialog>(std::move(config), std::move(host), defaults);
}

WexoOFXPluginDialog::WexoOFXPluginDialog(Config config, Host host, platform::UserDefaults& defaults)
    : config_(std::move(config)), host_(std::move(host)), defaults_(defaults) {
  previewOn_ = previewEnabledDefault(defaults_);
  // Without the host's schedulers a task runs at once on the calling thread, so loading and edits
  // complete before their methods return.
  if (!host_.main) host_.main = [](std::function<void()> task) { task(); };
  if (!host_.background) host_.background = [](std::function<void()> task) { task(); };
}

WexoOFXPluginDialog::~WexoOFXPluginDialog() { *alive_ = false; }

// ---- Pure rules ----

int WexoOFXPluginDialog::componentCount(const std::string& type) {
  // Types not named here, such as strings, choices and Booleans, count as one component.
  if (type == "OfxParamTypeDouble2D" || type == "OfxParamTypeInteger2D") return 2;
  if (type == "OfxParamTypeDouble3D" || type == "OfxParamTypeInteger3D" || type == "OfxParamTypeRGB") return 3;
  if (type == "OfxParamTypeRGBA") return 4;
  return 1;
}

bool WexoOFXPluginDialog::isIntegerType(const std::string& type) {
  return type == "OfxParamTypeInteger" || type == "OfxParamTypeInteger2D" || type == "OfxParamTypeInteger3D";
}

// Edits of these types go to the live session at once, since its answer can change the other rows.
// Edits of other types leave the panel in the dictionary of a preview or of OK.
bool WexoOFXPluginDialog::isLiveEditType(const std::string& type) {
  static const std::set<std::string> live = {"OfxParamTypeChoice", "OfxParamTypeStrChoice", "OfxParamTypeBoolean"};
  return live.count(type) != 0;
}

// Turns the plug-in's JSON defaults into panel values. Booleans become 1 or 0, and an element of
// another kind becomes 0 rather than being skipped, so later components keep their places. Short
// lists are padded: an RGBA default of 1, 0.5 becomes 1, 0.5, 0, 0.
WexoOFXValueList WexoOFXPluginDialog::defaultValues(const Param& param) {
  WexoOFXValueList out;
  if (param.defaultValues.is_array()) {
    for (const auto& element : param.defaultValues) {
      if (element.is_number()) out.push_back(WexoOFXValue::num(element.get<double>()));
      else if (element.is_boolean()) out.push_back(WexoOFXValue::num(element.get<bool>() ? 1 : 0));
      else if (element.is_string()) out.push_back(WexoOFXValue::str(element.get<std::string>()));
      else out.push_back(WexoOFXValue::num(0));
    }
  }
  while (out.size() < static_cast<std::size_t>(componentCount(param.type))) out.push_back(WexoOFXValue::num(0));
  return out;
}

bool WexoOFXPluginDialog::valuesMatch(const WexoOFXValue& a, const WexoOFXValue& b, bool integer) {
  if (a.isText() || b.isText()) return a.isText() && b.isText() && a.text == b.text;
  if (integer) return round_half_away(a.number) == round_half_away(b.number);
  if (a.number == b.number) return true;
  const double scale = std::max(std::fabs(a.number), std::fabs(b.number));
  return std::fabs(a.number - b.number) <= std::max(scale * 1e-6, 1e-9);
}

std::vector<WexoOFXPluginDialog::Param> WexoOFXPluginDialog::visibleParamsOf(const std::vector<Param>& params) {
  static const std::set<std::string> hidden = {"OfxParamTypeGroup", "OfxParamTypePage", "OfxParamTypePushButton",
                                               "OfxParamTypeParametric"};
  std::vector<Param> out;
  for (const Param& param : params)
    if (!param.secret && !hidden.count(param.type)) out.push_back(param);
  return out;
}

// Cuts the list into runs of parameters with the same group path, keeping their order. Groups
// "Light", "" and "Key" give the key "Light ▸ Key" and the title "Key". A path that comes back
// after another one opens a second section with the same key, so key-based state such as bypass
// and mix covers both.
std::vector<WexoOFXPluginDialog::ParamSection> WexoOFXPluginDialog::sectionsOf(const std::vector<Param>& visible) {
  std::vector<ParamSection> out;
  for (const Param& param : visible) {
    std::vector<std::string> path;
    for (const std::string& group : param.groups)
      if (!group.empty()) path.push_back(group);
    std::string key;
    for (std::size_t i = 0; i < path.size(); ++i) key += (i ? kPathJoin : "") + path[i];
    if (out.empty() || out.back().key != key) {
      ParamSection section;
      section.id = static_cast<int>(out.size());
      section.title = path.empty() ? std::string() : path.back();
      section.key = key;
      out.push_back(std::move(section));
    }
    out.back().params.push_back(param);
  }
  return out;
}

// Gives the part of a switch's label before its last word: "Glow Enabled" yields "Glow". A label
// of just "Enabled" yields nothing, because no name is left to pair it with.
std::optional<std::string> WexoOFXPluginDialog::enableBaseName(const std::string& label) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : label) {
    if (c == ' ') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  if (pieces.size() < 2) return std::nullopt;
  const std::string last = normalised(pieces.back());
  if (last != "enabled" && last != "enable" && last != "on") return std::nullopt;
  std::string base;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) base += (i ? " " : "") + pieces[i];
  if (normalised(base).empty()) return std::nullopt;
  return base;
}

std::optional<WexoOFXPluginDialog::Param> WexoOFXPluginDialog::enableTarget(const std::string& base,
                                                                           const std::vector<Param>& params,
                                                                           const std::set<std::string>& claimed) {
  const std::string k = normalised(base);
  if (k.empty()) return std::nullopt;
  std::vector<const Param*> candidates;
  for (const Param& param : params)
    if (param.type != "OfxParamTypeBoolean" && !claimed.count(param.name)) candidates.push_back(&param);
  // Equal labels are tried over all candidates before prefixes, so "Glow" prefers a row "Glow" to
  // an earlier "Glow Radius". The added space keeps it from matching "Glowing".
  for (const Param* param : candidates)
    if (normalised(param->label) == k) return *param;
  for (const Param* param : candidates)
    if (normalised(param->label).rfind(k + " ", 0) == 0) return *param;
  return std::nullopt;
}

std::optional<WexoOFXPluginDialog::Param> WexoOFXPluginDialog::groupToggle(const std::string& title,
                                                                          const std::vector<Param>& params) {
  if (title.empty()) return std::nullopt;
  const std::string k = normalised(title);
  // In a section titled "Glow", a Boolean labelled "On", "Enable" or "Glow Enabled" is the switch
  // of the whole section. The first one in parameter order wins.
  const std::string words[] = {"enabled", "enable", "on", k + " enabled", k + " enable", k + " on"};
  for (const Param& param : params) {
    if (param.type != "OfxParamTypeBoolean") continue;
    const std::string label = normalised(param.label);
    if (label.empty()) continue;
    for (const std::string& word : words)
      if (label == word) return param;
  }
  return std::nullopt;
}

std::vector<WexoOFXPluginDialog::PanelItem> WexoOFXPluginDialog::panelItems(const std::vector<Param>& params,
                                                                           const std::optional<Param>& excluding) {
  // Works on a copy without the excluded parameter, which is how a section's own switch is kept
  // from getting a row as well.
  std::vector<Param> working;
  for (const Param& param : params)
    if (!excluding || param.name != excluding->name) working.push_back(param);
  std::map<std::string, Param> toggles;
  std::set<std::string> claimed, hidden;
  // Pairing is finished before any row is built, so a switch listed after its target is still
  // hidden. A claimed target is not offered again, which leaves one switch to a row.
  for (const Param& param : working) {
    if (param.type != "OfxParamTypeBoolean") continue;
    const auto base = enableBaseName(param.label);
    if (!base) continue;
    const auto target = enableTarget(*base, working, claimed);
    if (!target) continue;
    toggles.emplace(target->name, param);
    claimed.insert(target->name);
    hidden.insert(param.name);
  }
  std::vector<PanelItem> out;
  std::vector<Param> run;
  auto push = [&out](PanelItem::Kind kind, std::vector<Param> items, std::optional<Param> toggle) {
    PanelItem item;
    item.id = static_cast<int>(out.size());
    item.kind = kind;
    item.params = std::move(items);
    item.toggle = std::move(toggle);
    out.push_back(std::move(item));
  };
  for (const Param& param : working) {
    if (hidden.count(param.name)) continue;
    // Neighbouring choices gather in `run` and become one popups item. Another kind of row closes
    // the run first, so the plug-in's order is kept, and the last run is closed after the loop.
    if (is_choice(param.type)) {
      run.push_back(param);
      continue;
    }
    if (!run.empty()) {
      push(PanelItem::Kind::popups, std::move(run), std::nullopt);
      // The vector was just moved from; clear() gives it a known empty state before it is filled
      // again.
      run.clear();
    }
    if (param.type == "OfxParamTypeBoolean") {
      push(PanelItem::Kind::check, {param}, std::nullopt);
    } else if (param.type == "OfxParamTypeRGB" || param.type == "OfxParamTypeRGBA") {
      push(PanelItem::Kind::color, {param}, std::nullopt);
    } else if (param.type == "OfxParamTypeString" || param.type == "OfxParamTypeCustom") {
      push(PanelItem::Kind::text, {param}, std::nullopt);
    } else {
      // Types not handled above become numeric rows, the one kind that is given its paired switch.
      auto found = toggles.find(param.name);
      push(PanelItem::Kind::numeric, {param}, found == toggles.end() ? std::nullopt : std::optional<Param>(found->second));
    }
  }
  if (!run.empty()) push(PanelItem::Kind::popups, std::move(run), std::nullopt);
  // A switch paired with a row that cannot carry it stays a row of its own,
  // so it is never lost from the panel.
  for (const auto& [target, toggle] : toggles) {
    // For example "Tint Enabled" paired with a colour row "Tint": the switch was hidden by the
    // pairing, but a colour item has no toggle, so a check row is added at the end.
    bool carried = false;
    for (const PanelItem& item : out)
      if (item.kind == PanelItem::Kind::numeric && item.params[0].name == target) carried = true;
    if (!carried) push(PanelItem::Kind::check, {toggle}, std::nullopt);
  }
  return out;
}

std::string WexoOFXPluginDialog::componentLabel(const Param& param, int index) {
  // A 2D parameter "Center" gives "Center X" and "Center Y"; a single component keeps the plain
  // label.
  if (componentCount(param.type) < 2) return param.label;
  static const char* suffixes[] = {"X", "Y", "Z", "W"};
  return param.label + " " + (index < 4 ? std::string(suffixes[index]) : std::to_string(index));
}

std::optional<std::pair<double, double>> WexoOFXPluginDialog::sliderRange(const Param& param, int index) {
  const auto lo = limit(param.minValues, index), hi = limit(param.maxValues, index);
  // A slider needs two finite limits in ascending order, less than 1,000,000 apart. Limits of 0
  // and 1,000,000 give none.
  if (!lo || !hi || !(*lo < *hi) || !(*hi - *lo < 1000000)) return std::nullopt;
  return std::make_pair(*lo, *hi);
}

// Missing limits become -1,000,000 and 1,000,000. The range is kept at least 1 wide: limits of 0
// and 0.5 give 0 to 1.
std::pair<double, double> WexoOFXPluginDialog::fieldRange(const Param& param, int index) {
  const double lo = limit(param.minValues, index).value_or(-1000000);
  double hi = limit(param.maxValues, index).value_or(1000000);
  if (!(hi > lo + 1)) hi = lo + 1;
  return {lo, hi};
}

double WexoOFXPluginDialog::sliderStep(const Param& param, int index) {
  if (isIntegerType(param.type)) return 1;
  const auto range = sliderRange(param, index);
  // Divides the range into 500 steps, so 0 to 10 moves by 0.02. Zero means there is no slider
  // range.
  return range ? (range->second - range->first) / 500 : 0;
}

// Builds the same line as WexoOFXMessageList::caption, so a change of wording belongs in both.
std::string WexoOFXPluginDialog::messageDetail(const WexoOFXMessage& message) {
  std::vector<std::string> parts;
  if (message.persistent) parts.push_back("stays until the plug-in clears it");
  if (!message.messageId.empty()) parts.push_back("id: " + message.messageId);
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "  \u00B7  " : "") + parts[i];
  return out;
}

bool WexoOFXPluginDialog::previewEnabledDefault(const platform::UserDefaults& defaults) {
  const nlohmann::json stored = defaults.get_json(kPreviewKey);
  // A missing or non-Boolean entry counts as on.
  return stored.is_boolean() ? stored.get<bool>() : true;
}

std::set<std::string> WexoOFXPluginDialog::loadCollapsedGroups(const platform::UserDefaults& defaults,
                                                              const std::string& pluginId) {
  if (pluginId.empty()) return {};
  const nlohmann::json stored = defaults.get_json(kCollapsedPrefix + pluginId);
  if (!stored.is_array()) return {};
  std::set<std::string> out;
  for (const auto& element : stored) {
    // One element that is not a string discards the whole stored list, and the sections then start
    // unfolded.
    if (!element.is_string()) return {};
    out.insert(element.get<std::string>());
  }
  return out;
}

void WexoOFXPluginDialog::saveCollapsedGroups(platform::UserDefaults& defaults, const std::set<std::string>& groups,
                                              const std::string& pluginId) {
  if (pluginId.empty()) return;
  nlohmann::json list = nlohmann::json::array();
  for (const std::string& key : groups) list.push_back(key);  // a std::set is already in ascending order
  defaults.set(kCollapsedPrefix + pluginId, list);
}

// ---- State ----

void WexoOFXPluginDialog::setEditingKey(std::optional<std::string> key) {
  if (editingKey_ == key) return;
  editingKey_ = std::move(key);
  notify(true);
}

// Clears the key later, through host_.main, and only if it is still this one. When another field
// has begun editing before the task runs, editingKey_ already names that field and is left alone.
void WexoOFXPluginDialog::endEditing(const std::string& key) {
  std::weak_ptr<WexoOFXPluginDialog> weak = weak_from_this();
  host_.main([weak, key] {
    auto self = weak.lock();
    if (self && self->editingKey_ == key) self->setEditingKey(std::nullopt);
  });
}

bool WexoOFXPluginDialog::isModified() const { return differsFromBaseline(visibleParams()); }

// Collects what a preview or OK sends: edited values by parameter name, plus the mixes. A
// parameter without an entry in values_ is left out and so stands at its default. Bypassed
// sections are the exception and send their revert values.
nlohmann::json WexoOFXPluginDialog::parameterDictionary() const {
  nlohmann::json out = nlohmann::json::object();
  const std::vector<ParamSection> all = sections();
  std::map<std::string, WexoOFXValueList> overrides;
  for (const ParamSection& section : all) {
    if (!bypassedGroups_.count(section.key)) continue;
    // The edits themselves stay in values_, so ending the bypass brings them back.
    for (const Param& param : section.params) overrides.emplace(param.name, revertTarget(param));
  }
  for (const Param& param : params_) {
    // When two parameters share a name, the first one written is kept.
    if (out.contains(param.name)) continue;
    auto over = overrides.find(param.name);
    if (over != overrides.end()) {
      out[param.name] = to_json(over->second);
      continue;
    }
    auto edited = values_.find(param.name);
    if (edited != values_.end() && !edited->second.empty()) out[param.name] = to_json(edited->second);
  }
  // Mixes travel as shares of one: 40 is sent as 0.4. At 100 the entry is left out.
  if (mix_ < 100) out["wexo.mix"] = nlohmann::json::array({mix_ / 100});
  nlohmann::json mixes = nlohmann::json::array();
  for (const ParamSection& section : all) {
    if (section.title.empty()) continue;
    auto entry = sectionMix_.find(section.key);
    if (entry == sectionMix_.end() || !(entry->second < 100)) continue;
    const auto toggle = groupToggle(section.title, section.params);
    if (toggle) {
      const WexoOFXValueList current = currentValues(*toggle);
      // A section whose own switch is off sends no mix, and neither does a bypassed one. The 0.5
      // threshold is the one toggleOn() uses.
      if (current.empty() || current[0].isText() || current[0].number < 0.5) continue;
    }
    if (bypassedGroups_.count(section.key)) continue;
    nlohmann::json names = nlohmann::json::array();
    for (const Param& param : section.params) names.push_back(param.name);
    nlohmann::json item = {{"key", section.key}, {"mix", entry->second / 100}, {"params", names}};
    if (toggle) item["off"] = toggle->name;
    mixes.push_back(item);
    // Each mix goes out twice. A mix of 50 for the key "Glow" gives a list item with mix 0.5 and
    // the section's parameter names, and also "wexo.section_mix.Glow" holding 0.5.
    out["wexo.section_mix." + section.key] = nlohmann::json::array({entry->second / 100});
  }
  if (!mixes.empty()) out["wexo.section_mix"] = mixes;
  return out;
}

// Adds up fixed heights per row instead of measuring, so these numbers have to follow the widgets'
// real row sizes. The sum is kept between 160 and 560; the second value is the upper bound.
std::pair<double, double> WexoOFXPluginDialog::estimatedListHeight() const {
  double height = 0;
  for (const ParamSection& section : sections()) {
    if (section.id >= 1) height += 11;
    if (!section.title.empty()) {
      height += 26;
      // A folded section counts with its header alone.
      if (collapsedGroups_.count(section.key)) continue;
    }
    for (const PanelItem& item : panelItems(section.params, groupToggle(section.title, section.params))) {
      switch (item.kind) {
        case PanelItem::Kind::numeric: {
          const int n = componentCount(item.params[0].type);
          height += n == 2 ? 60 : n == 3 ? 88 : n == 4 ? 116 : 32;
          break;
        }
        case PanelItem::Kind::popups: {
          const std::size_t n = item.params.size();
          // Pop-ups stand two to a line: three of them take two lines, 2 * 36 + 4 = 76.
          height += n <= 1 ? 40 : static_cast<double>((n + 1) / 2) * 36 + 4;
          break;
        }
        case PanelItem::Kind::check: height += 22; break;
        case PanelItem::Kind::color:
        case PanelItem::Kind::text: height += 28; break;
      }
    }
  }
  return {std::clamp(height, 160.0, 560.0), 560.0};
}

// ---- Values ----

WexoOFXValueList WexoOFXPluginDialog::currentValues(const Param& param) const {
  auto found = values_.find(param.name);
  return found != values_.end() ? found->second : defaultValues(param);
}

// baseline_ keeps the defaults from when the session opened, and a refreshed list does not change
// it. Reverting therefore returns to those first values. A parameter that appeared later is not in
// it and uses its own default.
WexoOFXValueList WexoOFXPluginDialog::revertTarget(const Param& param) const {
  auto found = baseline_.find(param.name);
  return found != baseline_.end() ? found->second : defaultValues(param);
}

// The path for panel edits. It starts from a copy of the current values, so the first change of
// one component stores them all: an RGB default of 1, 1, 1 with blue set to 0 is saved as 1, 1, 0.
void WexoOFXPluginDialog::setComponent(const Param& param, int index, const WexoOFXValue& value) {
  if (index < 0) return;
  WexoOFXValueList list = currentValues(param);
  while (list.size() < static_cast<std::size_t>(index) + 1) list.push_back(WexoOFXValue::num(0));
  // An unchanged value stops here, before it can reach the session, lift a bypass or restart the
  // preview.
  if (list[static_cast<std::size_t>(index)] == value) return;
  list[static_cast<std::size_t>(index)] = value;
  values_[param.name] = std::move(list);
  // The value must already be in values_, because pushToLiveSession() reads it from there. The
  // section is re-enabled before schedulePreview(), whose snapshot then includes the switch.
  if (isLiveEditType(param.type)) pushToLiveSession(param);
  reenableSection(param);
  schedulePreview();
  notify(false);
}

bool WexoOFXPluginDialog::componentDiffers(const Param& param, int index) const {
  return !valuesMatch(component(currentValues(param), index), component(revertTarget(param), index),
                      isIntegerType(param.type));
}

bool WexoOFXPluginDialog::differsFromBaseline(const std::vector<Param>& params) const {
  for (const Param& param : params) {
    const WexoOFXValueList c = currentValues(param), b = revertTarget(param);
    const bool integer = isIntegerType(param.type);
    for (int i = 0; i < componentCount(param.type); ++i)
      if (!valuesMatch(component(c, i), component(b, i), integer)) return true;
  }
  return false;
}

void WexoOFXPluginDialog::revertComponent(const Param& param, int index, const std::optional<Param>& toggle) {
  const WexoOFXValueList target = revertTarget(param);
  if (index >= 0 && static_cast<std::size_t>(index) < target.size()) {
    // Reverting goes through the normal edit path. revertEpoch_ rises even when the value was
    // already at its target.
    setComponent(param, index, target[static_cast<std::size_t>(index)]);
    ++revertEpoch_;
  }
  // The switch paired with a row reverts along with its first component, not with the others.
  if (index == 0 && toggle) revertParam(*toggle);
  notify(false);
}

void WexoOFXPluginDialog::revertParam(const Param& param) {
  const WexoOFXValueList target = revertTarget(param);
  const int count = std::max(componentCount(param.type), 1);
  for (int i = 0; i < count; ++i) {
    if (static_cast<std::size_t>(i) >= target.size()) continue;
    setComponent(param, i, target[static_cast<std::size_t>(i)]);
    ++revertEpoch_;
  }
  notify(false);
}

void WexoOFXPluginDialog::revertSection(const std::string& key, const std::vector<Param>& params) {
  for (const Param& param : params) revertParam(param);
  // An edit made by the loop may already have lifted the bypass through reenableSection(). This
  // covers a section whose values were all at their targets, where no edit happened.
  if (bypassedGroups_.erase(key)) {
    schedulePreview();
    notify(true);
  }
}

double WexoOFXPluginDialog::componentNumber(const Param& param, int index) const {
  const WexoOFXValue value = component(currentValues(param), index);
  return value.isText() ? 0 : value.number;
}

void WexoOFXPluginDialog::setComponentNumber(const Param& param, int index, double value) {
  // Integer parameters are rounded before they are stored, so a slider value of 2.6 is kept as 3.
  setComponent(param, index, WexoOFXValue::num(isIntegerType(param.type) ? round_half_away(value) : value));
}

std::string WexoOFXPluginDialog::componentText(const Param& param, int index) const {
  return platform::format_fixed(componentNumber(param, index), isIntegerType(param.type) ? 0 : 2);
}

bool WexoOFXPluginDialog::toggleOn(const Param& param) const {
  const WexoOFXValueList list = currentValues(param);
  return !list.empty() && !list[0].isText() && list[0].number >= 0.5;
}

void WexoOFXPluginDialog::setToggle(const Param& param, bool on) { setComponent(param, 0, WexoOFXValue::num(on ? 1 : 0)); }

int WexoOFXPluginDialog::choiceIndex(const Param& param) const {
  const WexoOFXValueList list = currentValues(param);
  if (param.type == "OfxParamTypeStrChoice") {
    // A string choice stores its enum text, so the index is looked up by position in enumValues.
    // Text not found there shows as entry 0.
    const std::string text = !list.empty() && list[0].isText() ? list[0].text : std::string();
    auto found = std::find(param.enumValues.begin(), param.enumValues.end(), text);
    return found == param.enumValues.end() ? 0 : static_cast<int>(found - param.enumValues.begin());
  }
  if (list.empty() || list[0].isText() || !std::isfinite(list[0].number)) return 0;
  return static_cast<int>(round_half_away(list[0].number));
}

void WexoOFXPluginDialog::setChoiceIndex(const Param& param, int index) {
  if (param.type == "OfxParamTypeStrChoice") {
    const auto i = static_cast<std::size_t>(std::max(index, 0));
    std::string text;
    // The enum value at this index is stored if there is one, else the option's label, else empty
    // text.
    if (index >= 0 && i < param.enumValues.size()) text = param.enumValues[i];
    else if (index >= 0 && i < param.options.size()) text = param.options[i];
    setComponent(param, 0, WexoOFXValue::str(text));
    return;
  }
  setComponent(param, 0, WexoOFXValue::num(index));
}

std::string WexoOFXPluginDialog::textOf(const Param& param) const {
  const WexoOFXValueList list = currentValues(param);
  return !list.empty() && list[0].isText() ? list[0].text : std::string();
}

void WexoOFXPluginDialog::setText(const Param& param, const std::string& text) {
  setComponent(param, 0, WexoOFXValue::str(text));
}

std::array<double, 3> WexoOFXPluginDialog::colourShown(const Param& param) const {
  std::array<double, 3> out{};
  // Clamped for display only; a stored component of 1.4 shows as 1 and stays 1.4.
  for (int i = 0; i < 3; ++i) out[static_cast<std::size_t>(i)] = std::clamp(componentNumber(param, i), 0.0, 1.0);
  return out;
}

void WexoOFXPluginDialog::setColour(const Param& param, double red, double green, double blue) {
  // Each call restarts the preview and cancels the one before, so the snapshot that goes on to
  // render has all three components. A fourth component, the opacity, is left alone.
  setComponent(param, 0, WexoOFXValue::num(red));
  setComponent(param, 1, WexoOFXValue::num(green));
  setComponent(param, 2, WexoOFXValue::num(blue));
}

int WexoOFXPluginDialog::opacityShown(const Param& param) const {
  const WexoOFXValueList list = currentValues(param);
  // Without a fourth component the colour counts as opaque. Otherwise the value is limited to 0 to
  // 1 and shown in whole percent: 0.456 gives 46.
  if (list.size() < 4) return 100;
  if (list[3].isText() || list[3].number <= 0) return 0;
  return static_cast<int>(round_half_away(std::min(list[3].number, 1.0) * 100));
}

void WexoOFXPluginDialog::setOpacity(const Param& param, double percent) {
  setComponent(param, 3, WexoOFXValue::num(percent <= 0 ? 0 : std::min(percent, 100.0) / 100));
}

// ---- Sections ----

double WexoOFXPluginDialog::sectionMix(const std::string& key) const {
  auto found = sectionMix_.find(key);
  return found == sectionMix_.end() ? 100 : found->second;
}

void WexoOFXPluginDialog::setSectionMix(const std::string& key, double percent) {
  const double value = std::clamp(round_half_away(percent), 0.0, 100.0);
  if (value == sectionMix(key)) return;
  // A full mix is stored as no entry, the value sectionMix() gives for an unknown key, so the map
  // holds only sections below 100.
  if (value == 100) sectionMix_.erase(key);
  else sectionMix_[key] = value;
  schedulePreview();
  notify(false);
}

void WexoOFXPluginDialog::setExpanded(const std::string& key, bool expanded) {
  if (expanded) collapsedGroups_.erase(key);
  else collapsedGroups_.insert(key);
  storeCollapsed();
  notify(true);
}

void WexoOFXPluginDialog::setAllGroups(bool expanded) {
  for (const ParamSection& section : sections()) {
    // A section without a title has no header to fold, so its key stays out of the stored set.
    if (section.title.empty()) continue;
    if (expanded) collapsedGroups_.erase(section.key);
    else collapsedGroups_.insert(section.key);
  }
  storeCollapsed();
  notify(true);
}

void WexoOFXPluginDialog::setBypassed(const std::string& key, bool bypassed) {
  // insert and erase report whether the set changed, so repeating the same state neither redraws
  // nor previews again.
  const bool changed_now = bypassed ? bypassedGroups_.insert(key).second : bypassedGroups_.erase(key) > 0;
  if (!changed_now) return;
  schedulePreview();
  notify(true);
}

// Without a selected plug-in the identifier is empty, and saveCollapsedGroups() then writes
// nothing.
void WexoOFXPluginDialog::storeCollapsed() { saveCollapsedGroups(defaults_, collapsedGroups_, selected_.value_or("")); }

// ---- Footer and mix ----

void WexoOFXPluginDialog::setPreviewOn(bool on) {
  // Set before schedulePreview(), which does nothing while this is off.
  previewOn_ = on;
  defaults_.set(kPreviewKey, on);
  if (on) {
    schedulePreview();
  } else {
    cancelPreview();
    if (config_.onResetPreview) config_.onResetPreview();
  }
  notify(false);
}

void WexoOFXPluginDialog::setMix(double value) {
  const double result = std::clamp(round_half_away(value), 0.0, 100.0);
  if (result == mix_) return;
  mix_ = result;
  schedulePreview();
  notify(false);
}

void WexoOFXPluginDialog::resetMix() {
  mix_ = 100;
  schedulePreview();
  notify(false);
}

void WexoOFXPluginDialog::apply() {
  if (!selected_) return;
  // Stops a waiting draft or viewport pass from starting after OK. The dictionary is built afresh,
  // so an edit still waiting for its preview is included.
  cancelPreview();
  if (config_.onApply) config_.onApply(*selected_, parameterDictionary());
}

void WexoOFXPluginDialog::cancelOrRevert() {
  cancelPreview();
  // With Alt held the button acts as Reset: the session is opened again, edits are dropped, and
  // the dialog stays open.
  if (optionHeld_) reloadParameters();
  else if (config_.onCancel) config_.onCancel();
}

void WexoOFXPluginDialog::revertAll() {
  mix_ = 100;
  sectionMix_.clear();
  for (const Param& param : visibleParams()) revertParam(param);
  bypassedGroups_.clear();
  // Needed even after the reverts: when just a mix or a bypass had changed, none of them altered a
  // value or started a preview.
  schedulePreview();
  notify(true);
}

// ---- Life ----

void WexoOFXPluginDialog::select(std::optional<std::string> identifier) {
  // Choosing the plug-in already selected keeps its edits, because reloadParameters() would clear
  // them.
  if (identifier == selected_) return;
  selected_ = std::move(identifier);
  reloadParameters();
}

void WexoOFXPluginDialog::loadPlugins(bool force) {
  scanning_ = true;
  if (!config_.lockedToPlugin && host_.menusScanStarting) host_.menusScanStarting();
  notify(true);
  std::weak_ptr<WexoOFXPluginDialog> weak = weak_from_this();
  // Background tasks get a copy of the host closures, so they do not read the dialog's members off
  // the main thread.
  Host host = host_;
  host_.background([weak, host, force] {
    std::optional<std::string> fingerprint;
    bool scanned = false;
    // Scans when forced, when no scan has run, or when the host cannot tell. Otherwise the host's
    // present list is used, and fingerprint stays empty.
    if (force || !host.scanHasRun || !host.scanHasRun()) {
      if (host.scan) fingerprint = host.scan();
      scanned = true;
    }
    auto list = host.plugins ? host.plugins() : std::vector<skiabridge::WexoOFXPlugin>{};
    host.main([weak, list = std::move(list), fingerprint, scanned]() mutable {
      auto self = weak.lock();
      if (!self) return;
      self->plugins_ = list;
      self->scanning_ = false;
      // A dialog locked to one plug-in reports the list only when it did the scan itself.
      if ((!self->config_.lockedToPlugin || scanned) && self->host_.adoptScan)
        self->host_.adoptScan(list, scanned ? fingerprint : std::nullopt);
      auto listed = [&](const std::optional<std::string>& id) {
        return id && std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.identifier == *id; });
      };
      std::optional<std::string> next;
      // A locked dialog takes its own plug-in or nothing. Otherwise the current selection comes
      // first, then the initial one; if the result is not in the new list, the first plug-in is
      // taken.
      if (self->config_.lockedToPlugin) {
        next = listed(self->config_.initialSelection) ? self->config_.initialSelection : std::nullopt;
      } else {
        next = self->selected_;
        if (!next && listed(self->config_.initialSelection)) next = self->config_.initialSelection;
        if (!listed(next)) next = list.empty() ? std::nullopt : std::optional<std::string>(list.front().identifier);
      }
      // Assigned directly, because select() returns early for an unchanged identifier and the
      // parameters would not be loaded again after a rescan.
      self->selected_ = next;
      self->reloadParameters();
    });
  });
}

void WexoOFXPluginDialog::reloadParameters() {
  // Comes first so that a preview of the old plug-in can no longer start while the state below is
  // emptied.
  cancelPreview();
  params_.clear();
  values_.clear();
  baseline_.clear();
  bypassedGroups_.clear();
  sectionMix_.clear();
  editingKey_.reset();
  if (selected_) {
    collapsedGroups_ = loadCollapsedGroups(defaults_, *selected_);
    if (config_.onResetPreview) config_.onResetPreview();
    // Holds back schedulePreview() until the session's rows have arrived.
    loadingParams_ = true;
    notify(true);
    loadSessionParams(*selected_);
    return;
  }
  collapsedGroups_.clear();
  loadingParams_ = false;
  if (config_.onResetPreview) config_.onResetPreview();
  Host host = host_;
  // With nothing selected, the old session is ended in the background rather than replaced.
  host_.background([host] {
    if (host.endSession) host.endSession();
  });
  refreshMessages();
  if (host_.refit) host_.refit();
  notify(true);
}

void WexoOFXPluginDialog::loadSessionParams(const std::string& identifier) {
  std::weak_ptr<WexoOFXPluginDialog> weak = weak_from_this();
  Host host = host_;
  host_.background([weak, host, identifier] {
    auto list = host.beginSession ? host.beginSession(identifier) : std::vector<Param>{};
    host.main([weak, identifier, list = std::move(list)]() mutable {
      auto self = weak.lock();
      // Another plug-in may have been chosen while this session opened; its late answer must not
      // fill the new panel.
      if (!self || self->selected_ != identifier) return;
      // Cleared before the schedulePreview() below, which returns at once while loading is set.
      self->loadingParams_ = false;
      self->params_ = std::move(list);
      self->baseline_.clear();
      for (const Param& param : self->params_) self->baseline_.emplace(param.name, defaultValues(param));
      self->refreshMessages();
      if (self->host_.refit) self->host_.refit();
      self->notify(true);
      self->schedulePreview();
    });
  });
}

void WexoOFXPluginDialog::pushToLiveSession(const Param& param) {
  if (!selected_) return;
  auto found = values_.find(param.name);
  // The whole component list is sent, not just the component that changed.
  sendEdit(param.name, to_json(found == values_.end() ? WexoOFXValueList{} : found->second), *selected_);
}

void WexoOFXPluginDialog::sendEdit(const std::string& name, const nlohmann::json& values,
                                   const std::string& identifier) {
  std::weak_ptr<WexoOFXPluginDialog> weak = weak_from_this();
  Host host = host_;
  host_.background([weak, host, name, values, identifier] {
    auto list = host.setParam ? host.setParam(name, values, identifier) : std::vector<Param>{};
    host.main([weak, name, values, identifier, list = std::move(list)]() mutable {
      auto self = weak.lock();
      if (!self || self->selected_ != identifier) return;
      self->log("panel " + identifier + ": " + name + " \u2190 " + values_text(values) + " \u2014 " +
                (list.empty() ? std::string("no live session, kept locally")
                              : std::to_string(list.size()) + " row(s) back from the live session"));
      // An empty answer means there is no live session to refresh from. The edit stays in values_
      // and params_ keeps its rows.
      if (list.empty()) return;
      self->adoptRefreshedParams(std::move(list));
      self->refreshMessages();
      self->notify(true);
    });
  });
}

void WexoOFXPluginDialog::adoptRefreshedParams(std::vector<Param> params) {
  params_ = std::move(params);
  // emplace fills in only parameters without a value, so earlier edits survive the refresh.
  // Afterwards the dictionary names each row except a pick dropped below.
  for (const Param& param : params_) values_.emplace(param.name, defaultValues(param));
  for (const Param& param : params_) {
    auto found = values_.find(param.name);
    if (found == values_.end() || found->second.empty()) continue;
    const WexoOFXValue& first = found->second[0];
    if (param.type == "OfxParamTypeChoice") {
      const double raw = first.isText() ? 0 : first.number;
      // A number that is not finite becomes -1, which the range test refuses.
      const long long i = std::isfinite(raw) ? static_cast<long long>(round_half_away(raw)) : -1;
      // If the list shrinks from five options to three, a pick of 4 is erased, and currentValues()
      // then reads the refreshed default.
      if (i < 0 || i >= static_cast<long long>(param.options.size())) {
        values_.erase(found);
        log("panel: the pick for " + param.name + " (index " + std::to_string(i) + ") is outside the " +
            "refreshed list of " + std::to_string(param.options.size()) + " option(s) \u2014 dropped back to the plug-in's own value");
      }
    } else if (param.type == "OfxParamTypeStrChoice") {
      const std::string s = first.isText() ? first.text : std::string();
      // String choices are checked by text, not position, so a pick survives when the list is
      // reordered.
      if (std::find(param.enumValues.begin(), param.enumValues.end(), s) == param.enumValues.end()) {
        values_.erase(found);
        log("panel: the pick for " + param.name + " (\u201C" + s + "\u201D) is not in the " + "refreshed list of " +
            std::to_string(param.enumValues.size()) + " value(s) \u2014 dropped back to the plug-in's own value");
      }
    }
  }
  // Picks may have been added or dropped above, so a preview waiting with the old dictionary is
  // replaced.
  schedulePreview();
}

// Lets an edit take effect inside a section that is bypassed or switched off, by lifting the
// bypass and turning on the section's own switch. It stops at the first section that holds the
// parameter.
void WexoOFXPluginDialog::reenableSection(const Param& edited) {
  for (const ParamSection& section : sections()) {
    const bool holds = std::any_of(section.params.begin(), section.params.end(),
                                   [&](const Param& p) { return p.name == edited.name; });
    if (!holds) continue;
    if (bypassedGroups_.erase(section.key)) {
      log("panel " + selectedOrMark() + ": section \u201C" + section.key + "\u201D " + "re-enabled by an edit of " +
          edited.name);
      notify(true);
    }
    const auto toggle = groupToggle(section.title, section.params);
    // An edit of the switch itself must not turn it on again, or it could not be switched off.
    if (!toggle || toggle->name == edited.name) return;
    if (toggleOn(*toggle)) return;
    // Written straight to values_ and pushed by hand. setComponent(), which called this method,
    // schedules the preview itself afterwards.
    values_[toggle->name] = {WexoOFXValue::num(1)};
    pushToLiveSession(*toggle);
    log("panel " + selectedOrMark() + ": " + toggle->name + " switched ON by an edit " + "of " + edited.name +
        " (section \u201C" + section.key + "\u201D)");
    return;
  }
}

void WexoOFXPluginDialog::refreshMessages() {
  messages_ = host_.messages ? host_.messages(selected_.value_or("")) : std::vector<WexoOFXMessage>{};
}

void WexoOFXPluginDialog::dialogDisappeared() {
  cancelPreview();
  if (config_.onResetPreview) config_.onResetPreview();
  Host host = host_;
  // The task holds the host closures and not the dialog, so the session is ended even if the
  // dialog is destroyed first.
  host_.background([host] {
    if (host.endSession) host.endSession();
  });
}

// ---- Preview ----

void WexoOFXPluginDialog::cancelPreview() {
  // Raising the generation disowns work in progress: a timer or a finished render that carries the
  // old number sees the difference and goes no further.
  ++previewGeneration_;
  previewTimer_.cancel();
  previewStage_ = 0;
}

std::string WexoOFXPluginDialog::sectionMixSummary() const {
  if (sectionMix_.empty()) return {};
  std::string out;
  for (const ParamSection& section : sections()) {
    if (section.title.empty()) continue;
    auto found = sectionMix_.find(section.key);
    if (found == sectionMix_.end() || !(found->second < 100)) continue;
    // Gives the log text, such as "Glow = 50 %", with sections joined by a bar.
    out += (out.empty() ? "" : " | ") + section.key + " = " + whole(found->second) + " %";
  }
  return out;
}

void WexoOFXPluginDialog::schedulePreview() {
  // Runs before the checks, so a waiting preview is dropped even when no new one may start.
  cancelPreview();
  if (!previewOn_ || !config_.onPreview || !selected_ || loadingParams_) return;
  const std::string identifier = *selected_;
  // The values are captured now, not when the timer fires. A later edit raises the generation and
  // takes its own snapshot.
  const nlohmann::json dictionary = parameterDictionary();
  std::string bypassed;
  for (const std::string& key : bypassedGroups_) bypassed += (bypassed.empty() ? "" : " | ") + key;
  const std::string summary = sectionMixSummary();
  // Read after cancelPreview() has raised it, so this number belongs to the new preview alone.
  const std::uint64_t generation = previewGeneration_;
  previewStage_ = 1;
  std::weak_ptr<WexoOFXPluginDialog> weak = weak_from_this();
  // Each edit restarts this wait, so quick changes such as a slider drag end in one draft instead
  // of one per step.
  previewTimer_ = platform::Timer::once(std::chrono::milliseconds(kDraftDelayMs), [weak, generation, identifier,
                                                                                   dictionary, bypassed, summary] {
    auto self = weak.lock();
    if (!self || self->previewGeneration_ != generation) return;
    std::string line = "panel " + identifier + ": preview with " + std::to_string(dictionary.size()) + " " +
                       "parameter(s) to the engine";
    if (!bypassed.empty()) line += ", bypassed section(s): " + bypassed;
    if (!summary.empty()) line += ", section mix: " + summary;
    self->log(line);
    self->runPreviewStage(generation, kDraft, identifier, dictionary);
  });
}

void WexoOFXPluginDialog::runPreviewStage(std::uint64_t generation, int quality, const std::string& identifier,
                                          const nlohmann::json& dictionary) {
  // Can exceed one, because a superseded render is not stopped and may overlap the next.
  ++renderingCount_;
  notify(false);
  std::weak_ptr<WexoOFXPluginDialog> weak = weak_from_this();
  auto done = [weak, generation, quality, identifier, dictionary] {
    auto self = weak.lock();
    if (!self) return;
    // Lowered before the generation test, since an outdated render has finished too and would
    // otherwise leave the count raised. `done` therefore has to be called exactly once per render,
    // and on the main thread, as it changes the dialog's state directly.
    --self->renderingCount_;
    self->notify(false);
    if (self->previewGeneration_ != generation) return;
    // The viewport pass is the last stage, so the preview is idle again. A finished draft goes on
    // to wait for that pass instead.
    if (quality == kViewport) {
      self->previewStage_ = 0;
      return;
    }
    self->previewStage_ = 2;
    // The viewport pass reuses the draft's dictionary, so both show the same values, and an edit
    // during the wait cancels it.
    self->previewTimer_ = platform::Timer::once(std::chrono::milliseconds(kViewportDelayMs),
                                                [weak, generation, identifier, dictionary] {
                                                  auto again = weak.lock();
                                                  if (!again || again->previewGeneration_ != generation) return;
                                                  again->runPreviewStage(generation, kViewport, identifier, dictionary);
                                                });
  };
  config_.onPreview(identifier, dictionary, quality, done);
}

void WexoOFXPluginDialog::log(const std::string& line) const {
  if (host_.log) host_.log(line);
}

void WexoOFXPluginDialog::notify(bool structure) const {
  if (changed) changed(structure);
}

}  // namespace brenlow
