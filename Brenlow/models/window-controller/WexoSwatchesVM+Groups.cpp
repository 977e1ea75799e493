// The colour group commands of the swatch library, each one library write
// (the group order rides on the first swatch) as one named undo step.
#include <algorithm>

#include "Brenlow/models/window-controller/WexoSwatchesVM.h"

namespace brenlow {

namespace {

// Text of nothing but whitespace gives an empty string, which createGroup and renameGroup refuse
// and moveSwatches takes as no group.
std::string groupTrimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// An ungrouped swatch holds no value, so it does not match even an empty name.
std::set<std::string> WexoSwatchesVM::swatchIDs(const std::string& inGroup) const {
  std::set<std::string> ids;
  for (const WexoSwatch& swatch : swatches()) {
    if (swatch.group == inGroup) ids.insert(swatch.id);
  }
  return ids;
}

// Counts up from one past the number of groups, not from 1: with "Reds" and "Color Group 3" it
// tries 3, finds it taken and returns "Color Group 4".
std::string WexoSwatchesVM::nextGroupName() const {
  const std::vector<std::string> groups = allGroups();
  for (std::size_t n = groups.size() + 1;; ++n) {
    std::string name = "Color Group " + std::to_string(n);
    if (std::find(groups.begin(), groups.end(), name) == groups.end()) return name;
  }
}

// Returns the trimmed name, also when the group already exists, in which case no step is made. A
// new group has no swatches yet and lives only in the declared list, which commitStep stores on
// the library's first swatch.
std::optional<std::string> WexoSwatchesVM::createGroup(std::string name) {
  name = groupTrimmed(name);
  if (name.empty()) return std::nullopt;
  const std::vector<std::string> groups = allGroups();
  if (std::find(groups.begin(), groups.end(), name) != groups.end()) return name;
  declaredGroups.modify([&](std::vector<std::string>& list) { list.push_back(name); });
  commitStep({"New Color Group", false, {}, {}});
  return name;
}

// Renames in place, or merges when the new name is already declared. With A, B, C declared, B to D
// gives A, D, C, while B to C gives A, C and the swatches of B join C.
void WexoSwatchesVM::renameGroup(std::string old, std::string name) {
  name = groupTrimmed(name);
  if (name.empty() || name == old) return;
  bool moved = false;
  std::vector<WexoSwatch> list = swatches();
  for (WexoSwatch& swatch : list) {
    if (swatch.group == old) {
      swatch.group = name;
      moved = true;
    }
  }
  std::vector<std::string> declared = declaredGroups();
  const auto at = std::find(declared.begin(), declared.end(), old);
  const bool wasDeclared = at != declared.end();
  if (wasDeclared) {
    // The position is taken before the erase, which invalidates `at`.
    const auto index = at - declared.begin();
    declared.erase(at);
    if (std::find(declared.begin(), declared.end(), name) == declared.end()) {
      declared.insert(declared.begin() + index, name);
    }
  }
  if (!wasDeclared && !moved) return;
  swatches.set(std::move(list));
  declaredGroups.set(std::move(declared));
  commitStep({"Rename Color Group", false, {}, {}});
}

// The swatches keep their places in the list and lose only their group. An unknown name makes no
// step.
void WexoSwatchesVM::ungroup(std::string name) {
  bool changed = false;
  std::vector<WexoSwatch> list = swatches();
  for (WexoSwatch& swatch : list) {
    if (swatch.group == name) {
      swatch.group.reset();
      changed = true;
    }
  }
  std::vector<std::string> declared = declaredGroups();
  if (auto at = std::find(declared.begin(), declared.end(), name); at != declared.end()) {
    declared.erase(at);
    changed = true;
  }
  if (!changed) return;
  swatches.set(std::move(list));
  declaredGroups.set(std::move(declared));
  commitStep({"Remove Color Group", false, {}, {}});
}

void WexoSwatchesVM::deleteGroupAndSwatches(std::string name) {
  std::set<std::string> ids = swatchIDs(name);
  std::vector<std::string> declared = declaredGroups();
  const bool wasDeclared = std::find(declared.begin(), declared.end(), name) != declared.end();
  std::erase(declared, name);
  // The name leaves the declared list before deleteSwatches commits, or the written group order
  // would still hold it. A declared group without swatches gets its own step below.
  declaredGroups.set(std::move(declared));
  if (!ids.empty()) {
    deleteSwatches(std::move(ids), "Delete Color Group");
  } else if (wasDeclared) {
    commitStep({"Delete Color Group", false, {}, {}});
  }
}

void WexoSwatchesVM::moveSwatches(std::set<std::string> ids, std::optional<std::string> toGroup) {
  std::optional<std::string> target;
  if (toGroup) {
    std::string trimmed = groupTrimmed(*toGroup);
    if (!trimmed.empty()) target = std::move(trimmed);
  }
  std::vector<WexoSwatch> list = swatches();
  std::vector<WexoSwatch> moving;
  // Collected in list order, so the moved swatches keep their order relative to each other. None
  // stays where it is.
  for (const WexoSwatch& swatch : list) {
    if (ids.contains(swatch.id) && !swatch.isNone()) moving.push_back(swatch);
  }
  if (moving.empty()) return;
  // A group not declared yet is created by the move.
  if (target) {
    std::vector<std::string> declared = declaredGroups();
    if (std::find(declared.begin(), declared.end(), *target) == declared.end()) {
      declared.push_back(*target);
      declaredGroups.set(std::move(declared));
    }
  }
  std::erase_if(list, [&](const WexoSwatch& swatch) { return ids.contains(swatch.id) && !swatch.isNone(); });
  for (WexoSwatch& swatch : moving) swatch.group = target;
  auto inTarget = [&](const WexoSwatch& swatch) {
    return target ? swatch.group == target : !swatch.group || swatch.group->empty();
  };
  // Goes after the last member: moving a into G in a, b(G), c(G), d gives b, c, a, d. The base()
  // of a reverse iterator points just past the element found. Without members, a group starts at
  // the end of the list and the ungrouped swatches at its front.
  const auto last = std::find_if(list.rbegin(), list.rend(), inTarget);
  auto at = last != list.rend() ? last.base() : target ? list.end() : list.begin();
  list.insert(at, moving.begin(), moving.end());
  swatches.set(std::move(list));
  commitStep({"Move to Color Group", false, {}, {}});
}

}  // namespace brenlow
