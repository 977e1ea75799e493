/*
 * Implements the OpenFX property suite, the C functions through which plug-ins read and write the
 * host's property sets. Each set keeps a separate map per value type, from a name to a list, so
 * one name can hold lists of several types at once. Plug-in calls run through set_one and get_one,
 * while the host writes with the put functions, which skip their checks and tracing. A read of an
 * absent value succeeds with a zero value and is noted once as a lacking feature. Those notes are
 * kept per plug-in under trace_mutex, and TracePluginScope decides which plug-in they are charged
 * to.
 */
#include "SkiaBridge/wexoofx/property_set.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "SkiaBridge/wexoofx/trace.h"

namespace wexoofx {

namespace {

// Keys already reported, as built by first_report. Nothing here removes them, so a report is made
// once per process. Guarded by trace_mutex.
std::set<std::string> once_keys;
// For each plug-in identifier, pairs of feature text and the action it was first noted in, in the
// order of noting. Guarded by trace_mutex.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> missing;

// Writes one element, creating the name and lengthening the list as needed. Setting index 2 of a
// new name gives three elements, the first two zero, null or empty. `index` must not be negative,
// as the cast would turn it into a huge size.
template <typename Map, typename Value>
void store(Map& map, std::string_view name, int index, Value value) {
  auto found = map.find(name);
  if (found == map.end()) found = map.emplace(std::string(name), typename Map::mapped_type{}).first;
  auto& list = found->second;
  if (list.size() <= static_cast<size_t>(index)) list.resize(static_cast<size_t>(index) + 1);
  list[static_cast<size_t>(index)] = std::move(value);
}

bool checked_set(const char* label) {
  std::string_view l = label ? label : "";
  return l == "host" || l == "inArgs" || l == "outArgs";
}

// Notes a plug-in's write to a name that this set does not yet hold in the map of the same type.
// It must run before the value is stored, or the name would always be found. first_report is asked
// last because asking uses up the one report.
template <typename Map>
void unread_set_check(PropertySet* set, const Map& map, const char* name, const char* kind) {
  if (!trace_enabled || !checked_set(set->label) || map.count(std::string_view(name))) return;
  if (!first_report(set->label, name)) return;
  char line[600];
  std::snprintf(line, sizeof line, "prop SET    %-8s %s (%s) — a name this host does not read back", set->label,
                name, kind);
  trace(line);
  note_missing_feature(std::string("unread-set ") + set->label + "." + name);
}

// Traces and records a read that found nothing. first_report shares its keys with unread_set_check
// and ignores the type, so a name read as int and then as double in the same set is noted once.
void miss(PropertySet* set, const char* name, int index, const char* kind) {
  if (!trace_enabled || !first_report(set->label, name)) return;
  char line[600];
  std::snprintf(line, sizeof line, "prop MISS   %-8s %s[%d] read as %s — the host never set it, 0/\"\" returned",
                set->label, name, index, kind);
  trace(line);
  note_missing_feature(std::string("prop ") + set->label + "." + name);
}

// `member` picks the map and thereby the value type. A null handle or name and a negative index
// are refused before anything is traced or stored.
template <typename Map, typename Value>
OfxStatus set_one(OfxPropertySetHandle handle, const char* name, int index, Value value, Map PropertySet::*member,
                  const char* kind) {
  if (!handle || !name) return kOfxStatErrBadHandle;
  if (index < 0) return kOfxStatErrBadIndex;
  PropertySet* set = PropertySet::from(handle);
  unread_set_check(set, set->*member, name, kind);
  store(set->*member, name, index, std::move(value));
  return kOfxStatOK;
}

// Only null arguments are an error. An unknown name, a negative index or one past the end writes
// `zero` and still returns OK, so a plug-in that asks for something the host lacks carries on with
// a defined value.
template <typename Map, typename Out, typename Convert>
OfxStatus get_one(OfxPropertySetHandle handle, const char* name, int index, Out* out, Map PropertySet::*member,
                  const char* kind, Out zero, Convert convert) {
  if (!handle || !name || !out) return kOfxStatErrBadHandle;
  PropertySet* set = PropertySet::from(handle);
  const auto& map = set->*member;
  auto found = map.find(std::string_view(name));
  if (found != map.end() && index >= 0 && static_cast<size_t>(index) < found->second.size()) {
    *out = convert(found->second[static_cast<size_t>(index)]);
    return kOfxStatOK;
  }
  miss(set, name, index, kind);
  *out = zero;
  return kOfxStatOK;
}

// Handed out for each string that is not found. It is static, so the pointer stays valid, and not
// const because the suite returns a plain char pointer.
char empty_text[] = "";

OfxStatus prop_set_pointer(OfxPropertySetHandle h, const char* n, int i, void* v) {
  return set_one(h, n, i, v, &PropertySet::pointers, "pointer");
}
// Stores a copy, so the caller's buffer need not outlive the call; a null pointer is stored as an
// empty string.
OfxStatus prop_set_string(OfxPropertySetHandle h, const char* n, int i, const char* v) {
  return set_one(h, n, i, std::string(v ? v : ""), &PropertySet::strings, "string");
}
OfxStatus prop_set_double(OfxPropertySetHandle h, const char* n, int i, double v) {
  return set_one(h, n, i, v, &PropertySet::doubles, "double");
}
OfxStatus prop_set_int(OfxPropertySetHandle h, const char* n, int i, int v) {
  return set_one(h, n, i, v, &PropertySet::ints, "int");
}
// The four array setters write element by element. A null array or a count of 0 or less writes
// nothing, and a list already longer than `count` keeps its tail: writing 2 values over 3 leaves
// the third.
OfxStatus prop_set_pointer_n(OfxPropertySetHandle h, const char* n, int count, void* const* v) {
  for (int i = 0; v && i < count; ++i) prop_set_pointer(h, n, i, v[i]);
  return kOfxStatOK;
}
OfxStatus prop_set_string_n(OfxPropertySetHandle h, const char* n, int count, const char* const* v) {
  for (int i = 0; v && i < count; ++i) prop_set_string(h, n, i, v[i]);
  return kOfxStatOK;
}
OfxStatus prop_set_double_n(OfxPropertySetHandle h, const char* n, int count, const double* v) {
  for (int i = 0; v && i < count; ++i) prop_set_double(h, n, i, v[i]);
  return kOfxStatOK;
}
OfxStatus prop_set_int_n(OfxPropertySetHandle h, const char* n, int count, const int* v) {
  for (int i = 0; v && i < count; ++i) prop_set_int(h, n, i, v[i]);
  return kOfxStatOK;
}
OfxStatus prop_get_pointer(OfxPropertySetHandle h, const char* n, int i, void** out) {
  return get_one(h, n, i, out, &PropertySet::pointers, "pointer", static_cast<void*>(nullptr),
                 [](void* v) { return v; });
}
// The result points into the stored string and is not a copy; it holds only until that value is
// overwritten, its list grows or the property is reset. The lambda takes its argument by
// reference, since a by-value copy would be gone before the caller reads it.
OfxStatus prop_get_string(OfxPropertySetHandle h, const char* n, int i, char** out) {
  return get_one(h, n, i, out, &PropertySet::strings, "string", static_cast<char*>(empty_text),
                 [](const std::string& v) { return const_cast<char*>(v.c_str()); });
}
OfxStatus prop_get_double(OfxPropertySetHandle h, const char* n, int i, double* out) {
  return get_one(h, n, i, out, &PropertySet::doubles, "double", 0.0, [](double v) { return v; });
}
OfxStatus prop_get_int(OfxPropertySetHandle h, const char* n, int i, int* out) {
  return get_one(h, n, i, out, &PropertySet::ints, "int", 0, [](int v) { return v; });
}
OfxStatus prop_get_pointer_n(OfxPropertySetHandle h, const char* n, int count, void** out) {
  for (int i = 0; out && i < count; ++i) prop_get_pointer(h, n, i, &out[i]);
  return kOfxStatOK;
}
OfxStatus prop_get_string_n(OfxPropertySetHandle h, const char* n, int count, char** out) {
  for (int i = 0; out && i < count; ++i) prop_get_string(h, n, i, &out[i]);
  return kOfxStatOK;
}
OfxStatus prop_get_double_n(OfxPropertySetHandle h, const char* n, int count, double* out) {
  for (int i = 0; out && i < count; ++i) prop_get_double(h, n, i, &out[i]);
  return kOfxStatOK;
}
// Reads past the end of the list give zeros, as in the other array getters: {4, 7} read with a
// count of 3 yields 4, 7, 0.
OfxStatus prop_get_int_n(OfxPropertySetHandle h, const char* n, int count, int* out) {
  for (int i = 0; out && i < count; ++i) prop_get_int(h, n, i, &out[i]);
  return kOfxStatOK;
}
// Removes the name from all four maps, since it may hold lists of more than one type. A later read
// then counts as a miss, and resetting an unknown name is OK.
OfxStatus prop_reset(OfxPropertySetHandle h, const char* n) {
  if (!h || !n) return kOfxStatErrBadHandle;
  PropertySet* set = PropertySet::from(h);
  std::string_view name(n);
  if (auto f = set->pointers.find(name); f != set->pointers.end()) set->pointers.erase(f);
  if (auto f = set->strings.find(name); f != set->strings.end()) set->strings.erase(f);
  if (auto f = set->doubles.find(name); f != set->doubles.end()) set->doubles.erase(f);
  if (auto f = set->ints.find(name); f != set->ints.end()) set->ints.erase(f);
  return kOfxStatOK;
}
// Gives the longest list held under the name in any type: one string and three ints give 3. An
// unknown name gives 0 and is not noted as a miss.
OfxStatus prop_get_dimension(OfxPropertySetHandle h, const char* n, int* out) {
  if (!h || !n || !out) return kOfxStatErrBadHandle;
  PropertySet* set = PropertySet::from(h);
  std::string_view name(n);
  size_t longest = 0;
  if (auto f = set->pointers.find(name); f != set->pointers.end()) longest = std::max(longest, f->second.size());
  if (auto f = set->strings.find(name); f != set->strings.end()) longest = std::max(longest, f->second.size());
  if (auto f = set->doubles.find(name); f != set->doubles.end()) longest = std::max(longest, f->second.size());
  if (auto f = set->ints.find(name); f != set->ints.end()) longest = std::max(longest, f->second.size());
  *out = static_cast<int>(longest);
  return kOfxStatOK;
}

}  // namespace

// Filled by position, so the entries must follow the order of the fields in OfxPropertySuiteV1.
const OfxPropertySuiteV1 property_suite = {
    prop_set_pointer,   prop_set_string,   prop_set_double,   prop_set_int,     prop_set_pointer_n,
    prop_set_string_n,  prop_set_double_n, prop_set_int_n,    prop_get_pointer, prop_get_string,
    prop_get_double,    prop_get_int,      prop_get_pointer_n, prop_get_string_n, prop_get_double_n,
    prop_get_int_n,     prop_reset,        prop_get_dimension};

// The host's own writers go straight to the store: no tracing, and no check of `index`, which must
// be 0 or more. A name put here counts as known when a plug-in later sets it with the same type.
void put_pointer(PropertySet& set, std::string_view name, int index, void* value) {
  store(set.pointers, name, index, value);
}
void put_string(PropertySet& set, std::string_view name, int index, std::string_view text) {
  store(set.strings, name, index, std::string(text));
}
void put_double(PropertySet& set, std::string_view name, int index, double value) {
  store(set.doubles, name, index, value);
}
void put_int(PropertySet& set, std::string_view name, int index, int value) { store(set.ints, name, index, value); }

// Gives an empty string both for an absent name and for a stored empty one, and records no miss.
std::string first_string(const PropertySet& set, std::string_view name) {
  auto found = set.strings.find(name);
  return found == set.strings.end() || found->second.empty() ? std::string() : found->second[0];
}

std::vector<std::string> all_strings(const PropertySet& set, std::string_view name) {
  auto found = set.strings.find(name);
  return found == set.strings.end() ? std::vector<std::string>{} : found->second;
}

// True the first time this plug-in, set label and name come together, false from then on. The key
// uses trace_plugin, so the same name is reported again for another plug-in.
bool first_report(const char* label, std::string_view name) {
  std::lock_guard lock(trace_mutex);
  std::string key = trace_plugin + "|" + (label ? label : "?") + "|" + std::string(name);
  return once_keys.insert(std::move(key)).second;
}

void note_missing_feature(std::string_view text) {
  std::lock_guard lock(trace_mutex);
  // record_missing_feature locks trace_mutex again, which needs a recursive mutex. The outer lock
  // keeps trace_plugin and current_action steady while they are passed on.
  record_missing_feature(trace_plugin, text, current_action);
}

void record_missing_feature(const std::string& plugin_id, std::string_view text, const std::string& action) {
  if (text.empty()) return;
  std::lock_guard lock(trace_mutex);
  auto& list = missing[plugin_id];
  // A feature noted before is left alone, so the action kept is the one in which it was first
  // reached for.
  for (const auto& entry : list)
    if (entry.first == text) return;
  list.emplace_back(std::string(text), action);
}

std::vector<std::pair<std::string, std::string>> missing_features(const std::string& plugin_id) {
  std::lock_guard lock(trace_mutex);
  auto found = missing.find(plugin_id);
  return found == missing.end() ? std::vector<std::pair<std::string, std::string>>{} : found->second;
}

// Charges traces and notes to `plugin_id` until the scope ends. The former identifier is saved, so
// scopes can be nested as long as they end in reverse order.
TracePluginScope::TracePluginScope(const std::string& plugin_id) {
  std::lock_guard lock(trace_mutex);
  if (!trace_enabled) return;
  saved_ = trace_plugin;
  trace_plugin = plugin_id;
  set_ = true;
}

TracePluginScope::~TracePluginScope() {
  std::lock_guard lock(trace_mutex);
  // Restores only what the constructor replaced, so a change of trace_enabled during the scope
  // does no harm to the saved identifier.
  if (set_) trace_plugin = saved_;
}

}  // namespace wexoofx
