/*
 * Holds the table of Pathfinder operations and decides, from the selection's counts, which are
 * available and what text explains it. enabled() is the rule; help() asks it first and only then
 * looks for the reason of a refusal, so a new condition in one needs a matching case in the other.
 * hint() describes the selection without regard to an operation.
 */
#include "Brenlow/models/palettes/WexoPathfinderOp.h"

namespace brenlow {

// Built on the first call and kept until the program ends, so the pointers find() returns into it
// stay valid.
const std::vector<WexoPathfinderOp>& WexoPathfinderOp::all() {
  static const std::vector<WexoPathfinderOp> table = {
      {"unite", "Unite", "Unite — merge the selected objects into a single shape", false},
      {"subtract", "Minus Front", "Minus Front — subtract the front objects from the backmost one", false},
      {"subtract_back", "Minus Back", "Minus Back — subtract the back objects from the frontmost one", false},
      {"intersect", "Intersect", "Intersect — keep only the area where the objects overlap", false},
      {"exclude", "Exclude", "Exclude — keep everything except the overlapping area", false},
      {"divide", "Divide", "Divide — cut the two objects into their separate faces (keeps strokes)", true},
      {"trim", "Trim", "Trim — remove the hidden part of every object (removes strokes)", true},
      {"merge", "Merge", "Merge — trim, then fuse the touching pieces that share a fill (removes strokes)", true},
      {"crop", "Crop", "Crop — keep what lies inside the frontmost object, which is then discarded", true},
  };
  return table;
}

// The match is exact and case-sensitive; an unknown name gives null, which the caller must check.
const WexoPathfinderOp* WexoPathfinderOp::find(const std::string& op) {
  for (const WexoPathfinderOp& row : all()) {
    if (row.op == op) return &row;
  }
  return nullptr;
}

bool WexoPathfinderFace::enabled(const WexoPathfinderOp& op) const {
  if (!has_document) return false;
  // One object that cannot be combined disables every operation. Three objects, all boolable,
  // allow "unite" but not "divide", which needs exactly two.
  if (counts.total < 2 || counts.total != counts.boolable) return false;
  if (op.op == "divide") return counts.total == 2;
  return true;
}

std::string WexoPathfinderFace::hint() const {
  if (!has_document) return "Open a document to use the Pathfinder.";
  // Tested ahead of the counts, so an expanded group is described as a group even when some of its
  // objects have no geometry.
  if (counts.expanded) return "1 group selected — its " + std::to_string(counts.total) + " objects are the operands.";
  if (counts.total <= 1) return "Select at least two objects, or a group holding two or more.";
  if (counts.boolable < counts.total) return "One of the selected objects has no geometry to combine.";
  return std::to_string(counts.total) + " objects selected.";
}

std::string WexoPathfinderFace::help(const WexoPathfinderOp& op) const {
  if (enabled(op)) return op.blurb;
  if (!has_document) return op.blurb + " — no document is open";
  // The cases follow the order of the tests in enabled(), so with several obstacles the text names
  // the first.
  if (counts.total <= 1) return op.blurb + " — select at least two objects, or a group holding two or more";
  if (counts.boolable < counts.total) {
    return op.blurb + " — every selected object must carry geometry (use Create Outlines on text first)";
  }
  if (op.op == "divide" && counts.expanded) {
    return op.blurb + " — Divide works on exactly two objects (this group holds " + std::to_string(counts.total) + ")";
  }
  // Reached only with more than two objects, as the smaller counts and an enabled pair have
  // returned above.
  if (op.op == "divide") return op.blurb + " — Divide works on exactly two objects";
  return op.blurb;
}

}  // namespace brenlow
