/*
 * Maps typed letters to tools and colour commands through one static table, and steps the brush
 * numbers and the layer opacity by plain arithmetic. The letter and bracket functions depend on
 * their arguments alone, so the caller passes in the current tool or value and applies the result.
 * Only the opacity digits carry state from one call to the next: a waiting first digit and the
 * time it was typed.
 */
#include "SkiaBridge/canvas-tools/raster_keys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace skiabridge {

namespace {

struct LetterGroup {
  char letter;
  // The first member is the tool a letter chooses from outside the group;
  // `keep` members stay chosen when the letter is pressed without cycling.
  std::vector<std::string_view> members;
  bool keepsMember;
  // The tool chosen when cycling starts outside the group; empty means the first member.
  std::string_view fromOutsideCycling;
};

const std::vector<LetterGroup>& letter_groups() {
  static const std::vector<LetterGroup> groups = {
      {'a', {"directselect"}, false, {}},
      {'b', {"bqbrush"}, false, {}},
      {'c', {"bqcrop"}, false, {}},
      {'e', {"bqeraser"}, false, {}},
      {'g', {"bqgradient"}, false, {}},
      {'h', {"xhand"}, false, {}},
      {'i', {"eyedropper"}, false, {}},
      {'j', {"bqspotheal", "bqheal", "bqairbrush"}, true, {}},
      {'k', {"bqbucket"}, false, {}},
      {'l', {"lasso", "lassopoly"}, true, {}},
      {'m', {"marqueerect", "marqueeellipse"}, true, {}},
      {'n', {"bqpencil"}, false, {}},
      {'o', {"bqdodge", "bqburn", "bqsponge"}, true, {}},
      {'p', {"path", "addanchor", "delanchor", "convertanchor"}, true, {}},
      {'r', {"bqsmudge", "bqblur", "bqsharpen"}, true, {}},
      {'s', {"bqstamp"}, false, {}},
      {'t', {"text"}, false, {}},
      {'u', {"bqrect", "bqroundrect", "bqellipse", "bqpolygon", "bqline"}, true, "bqrect"},
      {'v', {"movelayer"}, false, {}},
      {'w', {"wand"}, false, {}},
      {'z', {"zoom"}, false, {}},
  };
  return groups;
}

}  // namespace

// Letters match in lower case only, so 'A' finds no row and gives Kind::none. Without cycling, u
// pressed from another group gives "bqline", while cycling in from outside starts at "bqrect".
RasterLetterAction raster_letter_action(char letter, std::string_view current, bool cycle) {
  using Kind = RasterLetterAction::Kind;
  if (letter == 'd') return {Kind::defaultColours, {}};
  if (letter == 'x') return {Kind::swapColours, {}};
  if (letter == 'q') return {Kind::quickMask, {}};
  for (const LetterGroup& group : letter_groups()) {
    if (group.letter != letter) continue;
    const auto at = std::find(group.members.begin(), group.members.end(), current);
    const bool inside = at != group.members.end();
    std::string_view chosen = group.members.front();
    if (cycle) {
      // Past the last member the cycle wraps: "bqsponge" leads back to "bqdodge", and a group of
      // one stays on its tool.
      if (inside) chosen = *(std::next(at) == group.members.end() ? group.members.begin() : std::next(at));
      else if (!group.fromOutsideCycling.empty()) chosen = group.fromOutsideCycling;
    } else if (group.keepsMember && inside) {
      chosen = current;
    } else if (letter == 'u') {
      chosen = "bqline";
    }
    return {Kind::tool, std::string(chosen)};
  }
  return {};
}

// The limits going down sit one higher than those going up, so a step down undoes a step up at the
// joints: 100 goes up to 125 and back by 25, while 100 itself goes down by 10 to 90.
std::int32_t raster_step_brush_diameter(double current, bool up) {
  const auto size = static_cast<std::int32_t>(std::lround(current));
  std::int32_t next = size;
  if (up) next += size < 10 ? 1 : size < 100 ? 10 : size < 200 ? 25 : 50;
  else next -= size < 11 ? 1 : size < 101 ? 10 : size < 201 ? 25 : 50;
  return std::clamp(next, 1, 300);
}

std::int32_t raster_step_brush_hardness(double current, bool up) {
  const auto hardness = static_cast<std::int32_t>(std::lround(std::clamp(current, 0.0, 100.0)));
  // The clamp can shorten a step: 10 goes down to 0, and the next step up gives 25, not 10.
  return std::clamp(hardness + (up ? 25 : -25), 0, 100);
}

// Typing 4 gives 40 %, which is 102 of 255; a 2 within half a second makes 42 %, which is 107. A
// later digit replaces the waiting one and starts afresh.
std::uint8_t RasterOpacityDigits::type(int digit, double seconds) {
  int value = 0;
  if (first_ >= 0 && seconds - at_ <= 0.5) {
    value = std::min(100, static_cast<int>(first_) * 10 + digit);
    // The pair is complete, so a third quick digit starts a new number.
    first_ = -1;
  } else {
    first_ = digit;
    at_ = seconds;
    value = digit == 0 ? 100 : digit * 10;
  }
  return static_cast<std::uint8_t>(std::lround(value * 255.0 / 100.0));
}

}  // namespace skiabridge
