#pragma once

// The record behind every OpenFX property-set handle the host hands out, the
// host's raw access to it, and the bookkeeping of property traffic the trace
// reports: names a plug-in read that the host never set, names it set that the
// host never reads, and the host features each plug-in reached for.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SkiaBridge/wexoofx/openfx/ofxProperty.h"

namespace wexoofx {

// Four independent value maps; one name may hold values of several kinds.
// Handles given to plug-ins are this record's address. No lock: the host fills
// a set before handing it over and reads it after the action returns.
struct PropertySet {
  std::map<std::string, std::vector<void*>, std::less<>> pointers;
  std::map<std::string, std::vector<std::string>, std::less<>> strings;
  std::map<std::string, std::vector<double>, std::less<>> doubles;
  std::map<std::string, std::vector<int>, std::less<>> ints;
  // Static text naming the set in trace lines; never null.
  const char* label = "props";

  PropertySet() = default;
  explicit PropertySet(const char* set_label) : label(set_label ? set_label : "props") {}

  OfxPropertySetHandle handle() { return reinterpret_cast<OfxPropertySetHandle>(this); }
  static PropertySet* from(OfxPropertySetHandle handle) { return reinterpret_cast<PropertySet*>(handle); }
};

// Stores at `index`, growing the list with zero values; index must be >= 0.
void put_pointer(PropertySet& set, std::string_view name, int index, void* value);
void put_string(PropertySet& set, std::string_view name, int index, std::string_view text);
void put_double(PropertySet& set, std::string_view name, int index, double value);
void put_int(PropertySet& set, std::string_view name, int index, int value);
// Value 0 of the name's string list; "" when absent.
std::string first_string(const PropertySet& set, std::string_view name);
// All values of the name's string list; empty when absent.
std::vector<std::string> all_strings(const PropertySet& set, std::string_view name);

// True exactly once per (trace plug-in, label, name).
bool first_report(const char* label, std::string_view name);
// Adds (text, current action) to the current trace plug-in's list, once per text.
void note_missing_feature(std::string_view text);
// The same for a named plug-in and action (a render child's notes).
void record_missing_feature(const std::string& plugin_id, std::string_view text, const std::string& action);
// Plug-in id → (feature, action) in order of first occurrence.
std::vector<std::pair<std::string, std::string>> missing_features(const std::string& plugin_id);

// Points the trace at a plug-in while tracing is on; restores on destruction.
class TracePluginScope {
 public:
  explicit TracePluginScope(const std::string& plugin_id);
  ~TracePluginScope();
  TracePluginScope(const TracePluginScope&) = delete;
  TracePluginScope& operator=(const TracePluginScope&) = delete;

 private:
  bool set_ = false;
  std::string saved_;
};

// "OfxPropertySuite" version 1.
extern const OfxPropertySuiteV1 property_suite;

}  // namespace wexoofx
