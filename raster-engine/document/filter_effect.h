#pragma once

// One non-destructive filter effect of a layer. Layers store, copy and drop
// these records; the filter engine gives them meaning.

#include <map>
#include <string>

namespace photodoc {

struct FilterEffect {
  bool on = true;
  std::string id;                         // a filter of the filter catalogue
  std::map<std::string, double> params;   // numeric parameters by name
  std::map<std::string, std::string> blobs;  // text parameters by name

  bool operator==(const FilterEffect&) const = default;
};

}  // namespace photodoc
