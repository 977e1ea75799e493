#pragma once

// The records of recorded actions: a library of sets, each an ordered list
// of actions, each an ordered list of steps. Strings are UTF-8 bytes; a
// step's `args` is the text of one JSON object, never interpreted here.

#include <cstdint>
#include <string>
#include <vector>

namespace photodoc::actions {

struct ActionStep {
  // The recorded command's identifier; the store itself only makes "stop".
  std::string tool;
  std::string args = "{}";
  std::string label;
  bool enabled = true;
  // Replay opens the command's dialog instead of applying the stored values.
  bool dialog = false;
  bool dialog_capable = false;
  // The Actions list shows the step's parameters.
  bool expanded = false;

  bool operator==(const ActionStep&) const = default;
};

// An action as the Actions list and the function keys know it, steps aside.
struct ActionHeading {
  std::string name;
  // 0 none, 1 to 12 for F1 to F12.
  std::int32_t fkey = 0;
  bool shift = false;
  bool command = false;
  // 0 none, 1 to 7 an entry of the Actions list's colour palette.
  std::int32_t color = 0;
  bool enabled = true;

  bool operator==(const ActionHeading&) const = default;
};

struct Action : ActionHeading {
  bool expanded = true;
  std::vector<ActionStep> steps;

  bool operator==(const Action&) const = default;
};

struct ActionSet {
  std::string name;
  bool enabled = true;
  bool expanded = true;
  std::vector<Action> actions;

  bool operator==(const ActionSet&) const = default;
};

struct Library {
  std::vector<ActionSet> sets;
};

}  // namespace photodoc::actions
