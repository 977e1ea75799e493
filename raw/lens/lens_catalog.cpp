/*
 * Answers the lens picker's queries from the shared database, with bundle discovery ahead of the
 * reads, so that without lens files the result is empty, zero or no name.
 */
#include "raw/raw_engine.h"

namespace korvi::raw {

std::vector<std::string> HeskLensCatalog::makers() {
  if (!HeskLensDBDiscover()) return {};
  return HeskLensDBMakers();
}

std::vector<HeskLensCatalogLens> HeskLensCatalog::lensesForMaker(const std::string& maker) {
  std::vector<HeskLensCatalogLens> out;
  if (!HeskLensDBDiscover() || maker.empty()) return out;
  // The name built here is the form find_lens compares exactly, so a listed lens can be looked up
  // again.
  for (const HeskLensCatalogEntry& e : HeskLensDBLensesForMaker(maker))
    out.push_back({HeskLensProfileName(e.maker, e.model), e.label});
  return out;
}

std::int64_t HeskLensCatalog::lensCount() { return HeskLensDBDiscover() ? HeskLensDBLensCount() : 0; }

std::optional<std::string> HeskLensCatalog::defaultProfileNameForFileAtPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::string name = HeskLensDefaultProfileForFile(path);
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace korvi::raw
