#pragma once

// The frame options of one area text as the Area Type Options dialog edits
// them, lengths in points; read from the canvas's snapshot of the selected
// area text and sent back to it as an options dictionary.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace brenlow {

struct WexoAreaTypeOptionsValues {
  double width = 0;
  double height = 0;
  // The snapshot's single inset: carried through, never shown or sent.
  double inset = 0;
  double insetTop = 0;
  double insetRight = 0;
  double insetBottom = 0;
  double insetLeft = 0;
  // "top", "center", "bottom" or "justify".
  std::string vAlign = "top";
  // "ascent", "cap", "leading", "xheight", "embox" or "fixed"; a snapshot
  // may say "legacy".
  std::string mode = "legacy";
  double fixedMin = 0;

  bool operator==(const WexoAreaTypeOptionsValues&) const = default;

  static WexoAreaTypeOptionsValues fromSnapshot(const nlohmann::json& snapshot);
  bool insetsEqual() const;
};

// What the canvas is given on OK. The compact form (Text Frame Options)
// sends the four insets and the vertical alignment only; the full form adds
// the size, and the first baseline only when it was changed.
nlohmann::json areaTypeOptionsDictionary(const WexoAreaTypeOptionsValues& values, bool compact,
                                         bool firstBaselineChanged);

}  // namespace brenlow
