#include "raster-engine/filters/filter_chain.h"

#include "raster-engine/compositor/set_error.h"

namespace photodoc::filters {

bool is_host_effect(const std::string& id) { return id.size() >= 5 && id.compare(0, 5, "host:") == 0; }

bool apply_filter_chain(DivuzDocument&, History&, std::uint64_t, const std::vector<FilterEffect>&,
                        const std::string&, std::string* error) {
  return refuse(error, "Filter Gallery chains are not available yet");
}

}  // namespace photodoc::filters
