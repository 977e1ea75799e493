// The vector canvas's key rules: Command chords and plain keys as tables of
// key, modifiers and what the canvas then holds.
#include <gtest/gtest.h>

#include "SkiaBridge/canvas-tools/vector_keys.h"

namespace skiabridge {

namespace {

using Kind = VectorKeyAction::Kind;
using Code = VectorKeyCode;

// Modifier letters: s Shift, c Control (Meta), o Option (Alt), m Command (Ctrl).
VectorKeyEvent key(Code code, const char* characters, const char* mods = "") {
  VectorKeyEvent e;
  e.code = code;
  e.characters = characters;
  for (const char* m = mods; *m; ++m) {
    e.shift |= *m == 's';
    e.control |= *m == 'c';
    e.option |= *m == 'o';
    e.command |= *m == 'm';
  }
  return e;
}

VectorKeyContext holding(std::size_t selected, bool text = false, bool toolOpen = false) {
  VectorKeyContext c;
  c.selected = selected;
  c.oneText = text && selected == 1;
  c.selectionHasText = text;
  c.toolOpen = toolOpen;
  return c;
}

struct Case {
  const char* what;
  VectorKeyEvent event;
  VectorKeyContext context;
  VectorKeyAction want;
};

void run(const std::vector<Case>& cases, VectorKeyAction (*rules)(const VectorKeyEvent&, const VectorKeyContext&)) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VectorKeyAction got = rules(c.event, c.context);
    EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.want.kind));
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace

TEST(VectorKeys, command_chords_zoom_undo_repeat_and_ungroup) {
  const VectorKeyContext none = holding(0);
  run({
          {"Ctrl+Z undoes", key(Code::other, "z", "m"), none, {Kind::undo}},
          {"Shift+Ctrl+Z redoes", key(Code::other, "Z", "sm"), none, {Kind::redo}},
          {"Alt+Ctrl+Z is no undo", key(Code::other, "z", "om"), none, {Kind::passOn}},
          {"Ctrl+= without Shift is actual size", key(Code::equalKey, "=", "m"), none, {Kind::actualSize}},
          {"Ctrl+= with Shift zooms in", key(Code::equalKey, "=", "sm"), none, {Kind::zoomIn}},
          {"Ctrl+keypad plus zooms in", key(Code::keypadPlus, "+", "m"), none, {Kind::zoomIn}},
          {"Ctrl+- zooms out", key(Code::minusKey, "-", "m"), none, {Kind::zoomOut}},
          {"Ctrl+0 fits the page", key(Code::other, "0", "m"), none, {Kind::fitPage}},
          {"Ctrl+1 is actual size", key(Code::other, "1", "m"), none, {Kind::actualSize}},
          {"Shift+Ctrl+D repeats on a copy", key(Code::other, "D", "sm"), none,
           {Kind::windowAction, "x_transform_again_copy"}},
          {"Shift+Alt+Ctrl+D is taken and does nothing", key(Code::other, "D", "som"), none, {Kind::swallow}},
          {"Shift+Ctrl+G ungroups", key(Code::other, "G", "sm"), none, {Kind::windowAction, "x_ungroup"}},
          {"Shift+Ctrl+L without text falls through", key(Code::other, "L", "sm"), holding(2), {Kind::passOn}},
          {"Shift+Ctrl+J with text justifies", key(Code::other, "J", "sm"), holding(1, true),
           {Kind::windowAction, "x_text_align:jl"}},
          {"Ctrl+C is the menus'", key(Code::other, "c", "m"), holding(1), {Kind::passOn}},
          {"no Ctrl, no chord", key(Code::other, "z"), none, {Kind::passOn}},
      },
      vector_key_equivalent);
}

TEST(VectorKeys, arrows_nudge_duplicate_rotate_and_arrange) {
  const VectorKeyContext one = holding(1), two = holding(2), text = holding(1, true), none = holding(0);
  run({
          {"Right nudges one unit", key(Code::right, ""), one, {Kind::nudge, {}, 1, 0, false}},
          {"Shift+Up nudges ten (large)", key(Code::up, "", "s"), two, {Kind::nudge, {}, 0, -1, true}},
          {"no selection, no nudge", key(Code::left, ""), none, {Kind::swallow}},
          {"Alt+Right on a rectangle duplicates", key(Code::right, "", "o"), one,
           {Kind::duplicateMove, {}, 1, 0}},
          {"Shift+Alt+Down duplicates ten down", key(Code::down, "", "so"), two,
           {Kind::duplicateMove, {}, 0, 10}},
          {"Alt+Right on one text tracks", key(Code::right, "", "o"), text, {Kind::textMetric, "tracking", 20}},
          {"Alt+Up on one text leads", key(Code::up, "", "o"), text, {Kind::textMetric, "leading", -2}},
          {"Meta+Left turns +1", key(Code::left, "", "c"), one, {Kind::rotate, {}, 1}},
          {"Shift+Meta+Right turns -5", key(Code::right, "", "sc"), one, {Kind::rotate, {}, -5}},
          {"Meta+Left on two does nothing", key(Code::left, "", "c"), two, {Kind::swallow}},
          {"Ctrl+Up brings forward", key(Code::up, "", "m"), one, {Kind::windowAction, "x_bring_forward"}},
          {"Shift+Ctrl+Down sends to back", key(Code::down, "", "sm"), one, {Kind::windowAction, "x_send_to_back"}},
          {"Ctrl+Left does nothing", key(Code::left, "", "m"), one, {Kind::swallow}},
      },
      vector_key_down);
}

TEST(VectorKeys, plain_keys_pick_tools_finish_and_deselect) {
  const VectorKeyContext none = holding(0), pen = holding(0, false, true);
  run({
          {"Escape with the pen open finishes it", key(Code::escape, ""), pen, {Kind::finishTool}},
          {"Return otherwise deselects", key(Code::returnKey, "\r"), none, {Kind::cancelOrDeselect}},
          {"Enter with the pen open", key(Code::enter, "\r"), pen, {Kind::finishTool}},
          {"Delete deletes", key(Code::deleteKey, ""), none, {Kind::editorAction, "delete"}},
          {"x switches paint", key(Code::other, "x"), none, {Kind::editorAction, "paint:switch"}},
          {"/ sets no paint", key(Code::other, "/"), none, {Kind::editorAction, "paint:none"}},
          {"p is the pen", key(Code::other, "p"), none, {Kind::selectTool, "path"}},
          {"y is Free Hand", key(Code::other, "y"), none, {Kind::selectTool, "fhpath"}},
          {"b is the spray", key(Code::other, "b"), none, {Kind::selectTool, "spray"}},
          {"\\ is the line", key(Code::other, "\\"), none, {Kind::selectTool, "line"}},
          {"+ adds anchors", key(Code::other, "+"), none, {Kind::selectTool, "addanchor"}},
          {"Shift+P cycles back", key(Code::other, "P", "s"), none, {Kind::cycleElement, {}, 0, 0, false}},
          {"Shift+K is nothing", key(Code::other, "K", "s"), none, {Kind::swallow}},
          {"f fits the selection", key(Code::other, "f"), none, {Kind::fitSelection}},
          {"an unlisted letter does nothing", key(Code::other, "j"), none, {Kind::swallow}},
          {"Tab is passed on", key(Code::tab, "\t"), none, {Kind::passOn}},
          {"Alt+letter stays the menus'", key(Code::other, "f", "o"), none, {Kind::passOn}},
          {"Space starts the pan", key(Code::space, " "), none, {Kind::spacePanStart}},
      },
      vector_key_down);
  VectorKeyEvent repeat = key(Code::space, " ");
  repeat.repeat = true;
  EXPECT_EQ(vector_key_down(repeat, none).kind, Kind::swallow) << "a held Space starts the pan once";
}

}  // namespace skiabridge
