/*
 * Two functions without state turn a key event and a little context into a single action. Each is
 * a list of tests in which the first match returns, so the order of the rows is part of the rules:
 * narrower chords stand before wider ones. Command with an arrow is handled in vector_key_down(),
 * so such a chord has to reach it after vector_key_equivalent() passes it on.
 */
#include "SkiaBridge/canvas-tools/vector_keys.h"

#include <array>
#include <cctype>
#include <string_view>

namespace skiabridge {

namespace {

using Kind = VectorKeyAction::Kind;

VectorKeyAction act(Kind kind, std::string name = {}, double dx = 0, double dy = 0, bool large = false) {
  return {kind, std::move(name), dx, dy, large};
}

std::string lowered(const std::string& text) {
  std::string out = text;
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold for
  // bytes outside ASCII; hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct ToolLetter {
  char key;
  const char* tool;
};

// Compared with lower-cased input. vector_key_down() takes x, d, /, w and f before it reads this
// table, so a row for one of those would never match.
constexpr ToolLetter kToolLetters[] = {
    {'v', "select"},   {'1', "select"},  {'a', "directselect"}, {'p', "path"},     {'6', "path"},
    {'y', "fhpath"},   {'q', "fhpath"},  {'2', "fhpath"},       {'\\', "line"},    {'3', "line"},
    {'r', "rect"},     {'m', "rect"},    {'4', "rect"},         {'n', "ellipse"},  {'o', "ellipse"},
    {'l', "ellipse"},  {'5', "ellipse"}, {'g', "polygon"},      {'s', "star"},     {'t', "text"},
    {'7', "text"},     {'z', "zoom"},    {'8', "zoom"},         {'e', "eyedropper"}, {'i', "eyedropper"},
    {'9', "eyedropper"}, {'c', "scissor"}, {'h', "xhand"},      {'b', "spray"},
};

// Unit steps of an arrow in world directions (y grows downwards).
bool arrow_step(VectorKeyCode code, double* dx, double* dy) {
  // Other keys leave both outputs untouched.
  switch (code) {
    case VectorKeyCode::left: *dx = -1, *dy = 0; return true;
    case VectorKeyCode::right: *dx = 1, *dy = 0; return true;
    case VectorKeyCode::up: *dx = 0, *dy = -1; return true;
    case VectorKeyCode::down: *dx = 0, *dy = 1; return true;
    default: return false;
  }
}

bool is_finish_key(VectorKeyCode code) {
  return code == VectorKeyCode::returnKey || code == VectorKeyCode::enter || code == VectorKeyCode::escape;
}

}  // namespace

VectorKeyAction vector_key_equivalent(const VectorKeyEvent& e, const VectorKeyContext& context) {
  if (!e.command) return act(Kind::passOn);
  const std::string c = lowered(e.characters);
  const VectorKeyCode k = e.code;
  if (c == "z" && !e.control && !e.option) return act(e.shift ? Kind::redo : Kind::undo);
  if (c == "+" || k == VectorKeyCode::keypadPlus) return act(Kind::zoomIn);
  // Covers a Shift and = press that arrives as "=" instead of "+". Without Shift the same
  // character means actual size, further down.
  if ((c == "=" || k == VectorKeyCode::equalKey) && e.shift) return act(Kind::zoomIn);
  if (c == "-" || c == "_" || k == VectorKeyCode::keypadMinus) return act(Kind::zoomOut);
  if (k == VectorKeyCode::minusKey && !e.shift) return act(Kind::zoomOut);
  if (c == "=" && !e.shift) return act(Kind::actualSize);
  // ")" is what Shift+0 types on a US layout.
  if (c == "0" || c == ")") return act(Kind::fitPage);
  // Must stand before the next row, which does not look at Alt and would repeat the transform.
  if (c == "d" && e.shift && e.option) return act(Kind::swallow);
  if (c == "d" && e.shift) return act(Kind::windowAction, "x_transform_again_copy");
  if (c == "g" && e.shift) return act(Kind::windowAction, "x_ungroup");
  // Without text in the selection these chords are not taken here and go on to the rows below. The
  // size test keeps c[0] from being read on an empty string.
  if (c.size() == 1 && std::string_view("lcrjf").find(c[0]) != std::string_view::npos && e.shift && !e.control &&
      !e.option && context.selectionHasText) {
    static constexpr std::array<std::pair<char, const char*>, 5> kAlign{
        {{'l', "l"}, {'c', "c"}, {'r', "r"}, {'j', "jl"}, {'f', "ja"}}};
    // Each letter let through by the test above has an entry here, so the loop always returns.
    for (const auto& [key, code] : kAlign) {
      if (key == c[0]) return act(Kind::windowAction, std::string("x_text_align:") + code);
    }
  }
  if (c == "1" && !e.shift && !e.option) return act(Kind::actualSize);
  if (c == "1" && e.option && !e.shift) return act(Kind::windowAction, "x_toggle_tools_palette");
  if (c == "2" && !e.shift && !e.option) return act(Kind::windowAction, "x_toggle_control_palette");
  // The key code is tested too, so the chord still works when the characters hold something other
  // than the letter.
  if ((c == "t" || k == VectorKeyCode::tKey) && e.control && !e.shift && !e.option) {
    return act(Kind::windowAction, "x_toggle_show_transparency");
  }
  if ((c == "u" || k == VectorKeyCode::uKey) && e.control && e.option && !e.shift) {
    return act(Kind::windowAction, "x_change_case:upper");
  }
  return act(Kind::passOn);
}

// The keys that act by code come first (space, the finishing keys, arrows, delete), then those
// that act by character. Among the arrows, Command is tested before Control, and both before path
// edit and Alt.
VectorKeyAction vector_key_down(const VectorKeyEvent& e, const VectorKeyContext& context) {
  const VectorKeyCode k = e.code;
  if (k == VectorKeyCode::space) {
    // Auto-repeat is swallowed, so holding space starts one pan.
    if (e.repeat || context.spacePanning) return act(Kind::swallow);
    return act(Kind::spacePanStart);
  }
  // toolOpen changes only what Return, Enter and Escape do; other keys go on to the rows below.
  if (context.toolOpen) {
    if (is_finish_key(k)) return act(Kind::finishTool);
  } else if (is_finish_key(k)) {
    return act(Kind::cancelOrDeselect);
  }
  double dx = 0, dy = 0;
  if (arrow_step(k, &dx, &dy)) {
    // Multiplies the steps of nudgePoints and duplicateMove only; the plain nudge at the end sends
    // a unit step and the `large` flag instead.
    const double s = e.shift ? 10 : 1;
    const bool horizontal = dy == 0;
    if (e.command) {
      // Only up and down restack: with Shift, up gives "x_bring_to_front". The sideways arrows are
      // taken without effect.
      if (horizontal || context.selected == 0) return act(Kind::swallow);
      const bool upward = dy < 0;
      return act(Kind::windowAction, upward ? (e.shift ? "x_bring_to_front" : "x_bring_forward")
                                            : (e.shift ? "x_send_to_back" : "x_send_backward"));
    }
    if (e.control) {
      if (!horizontal || context.selected != 1) return act(Kind::swallow);
      // Left turns by +1 degree and right by -1, or by 5 with Shift.
      return act(Kind::rotate, {}, (dx < 0 ? 1 : -1) * (e.shift ? 5 : 1));
    }
    // Alt does not change the step in path edit.
    if (context.pathPoints) return act(Kind::nudgePoints, {}, dx * s, dy * s);
    // Right gives tracking +20, down gives leading +2. With Shift added, a text is duplicated like
    // any other object.
    if (e.option && !e.shift && context.oneText) {
      return horizontal ? act(Kind::textMetric, "tracking", dx * 20) : act(Kind::textMetric, "leading", dy * 2);
    }
    if (e.option) {
      if (context.selected == 0) return act(Kind::swallow);
      return act(Kind::duplicateMove, {}, dx * s, dy * s);
    }
    if (context.selected == 0) return act(Kind::swallow);
    return act(Kind::nudge, {}, dx, dy, e.shift);
  }
  if (k == VectorKeyCode::deleteKey || k == VectorKeyCode::forwardDelete) {
    return act(Kind::editorAction, "delete");
  }
  const std::string typed = e.characters;
  const std::string c = lowered(typed);
  // Shift is not counted, so Shift+X still switches the paints: these rows run before the Shift
  // block.
  const bool chord = e.control || e.option || e.command;
  if (!chord) {
    if (c == "x") return act(Kind::editorAction, "paint:switch");
    if (c == "d") return act(Kind::editorAction, "paint:default");
    if (c == "/") return act(Kind::editorAction, "paint:none");
  }
  // Chords the canvas does not read stay the window's (menu mnemonics and
  // shortcuts), as does Tab.
  if (k == VectorKeyCode::tab || chord) return act(Kind::passOn);
  // Stands before the Shift block, which would swallow a shifted "+".
  if (typed == "+" || (typed == "=" && e.shift)) return act(Kind::selectTool, "addanchor");
  if (typed == "-") return act(Kind::selectTool, "delanchor");
  // Shifted letters end here and do not reach the tool table, so Shift+V is swallowed rather than
  // choosing "select".
  if (e.shift) {
    if (c == "c") return act(Kind::selectTool, "convertanchor");
    if (c == "o") return act(Kind::cycleElement, {}, 0, 0, true);
    if (c == "p") return act(Kind::cycleElement, {}, 0, 0, false);
    if (c == "r") return act(Kind::editorAction, "toggle:rulers");
    return act(Kind::swallow);
  }
  if (c == "w") return act(Kind::editorAction, "toggle:outline");
  if (c == "f") return act(Kind::fitSelection);
  // Skips empty input and characters of more than one byte, for which c[0] would be missing or
  // only a part.
  if (c.size() == 1) {
    for (const ToolLetter& row : kToolLetters) {
      if (row.key == c[0]) return act(Kind::selectTool, row.tool);
    }
  }
  return act(Kind::swallow);
}

}  // namespace skiabridge
