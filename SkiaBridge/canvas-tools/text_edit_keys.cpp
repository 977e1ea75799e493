// The keys of the text edit session, in the order they are tried: metric
// chords, the alignment and tracking chords, then by key: Return, Escape,
// the arrows, the Delete keys, the Ctrl letters and typed characters.

#include <cctype>
#include <string>

#include "SkiaBridge/canvas-tools/text_edit_session.h"
#include "SkiaBridge/canvas-tools/tool_text_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "vector-engine/text/text_editor.h"

namespace skiabridge {

namespace {

struct AlignKey {
  char key;
  const char* code;
};

// The codes are passed on unchanged as the argument of the "align" command. For 'j' and 'f' the
// code differs from the key.
constexpr AlignKey kAlignKeys[] = {{'l', "l"}, {'c', "c"}, {'r', "r"}, {'j', "jl"}, {'f', "ja"}};

// Returns 0 for anything but a single byte, so empty input and non-ASCII characters match no
// chord. The cast is needed because tolower is undefined for negative values.
char key_lower_first(const std::string& characters) {
  if (characters.size() != 1) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(characters[0])));
}

const char* align_code(char c) {
  for (const AlignKey& row : kAlignKeys)
    if (row.key == c) return row.code;
  return nullptr;
}

bool key_is_arrow(VectorKeyCode code) {
  return code == VectorKeyCode::left || code == VectorKeyCode::right || code == VectorKeyCode::up ||
         code == VectorKeyCode::down;
}

// Compares all four modifiers, so an extra one held down makes the chord fail.
bool key_exactly(const VectorKeyEvent& e, bool shift, bool control, bool option, bool command) {
  return e.shift == shift && e.control == control && e.option == option && e.command == command;
}

}  // namespace

// Returns true when the key was used. With Control down or no node id it declines, and keyDown
// goes on to its later tests, where Option with an arrow moves the caret instead.
bool TextEditSession::metricKey(const VectorKeyEvent& event, const std::string& nid) {
  if (event.control || nid.empty()) return false;
  if (event.command) {
    const std::string& ch = event.characters;
    int sign = 0;
    // Both characters of the key are accepted because Shift changes the one that arrives.
    if (ch == "," || ch == "<") sign = -1;
    if (ch == "." || ch == ">") sign = 1;
    if (sign != 0) {
      // Option wins over Shift: Command with '.' adds 3, with Shift 1, and with Option 5.
      const double step = event.option ? 5 : event.shift ? 1 : 3;
      sealBurst();
      canvas_.text.textEditCommand({"metric", nid, "size", step * sign});
      return true;
    }
  }
  // With Shift also down the arrow is left to keyDown, which extends the selection. Here
  // Option+Right gives tracking +20, and Command+Option+Up gives leading -10.
  if (event.option && !event.shift && key_is_arrow(event.code)) {
    const double base = event.command ? 5 : 1;
    const bool vertical = event.code == VectorKeyCode::up || event.code == VectorKeyCode::down;
    const double delta = event.code == VectorKeyCode::down  ? 2 * base
                         : event.code == VectorKeyCode::up  ? -2 * base
                         : event.code == VectorKeyCode::left ? -20 * base
                                                             : 20 * base;
    sealBurst();
    canvas_.text.textEditCommand({"metric", nid, vertical ? "leading" : "tracking", delta});
    return true;
  }
  return false;
}

void TextEditSession::moveHorizontal(int kind, unsigned flags) {
  editor_->move_horizontal(kind, flags);
  afterCaretMove();
}

void TextEditSession::moveVertical(bool down, bool extend) {
  if (metrics_.teArea) {
    editor_->area_move_vertical(down, extend);
  } else if (metrics_.teMulti && !metrics_.teML.lines.empty()) {
    editor_->move_vertical(down, extend, metrics_.teML.lines);
  } else {
    // A single line has nowhere to go vertically, so up and down become kinds 2 and 3, the same
    // ones keyDown uses for Command+Left and Command+Right.
    editor_->move_horizontal(down ? 3 : 2, extend ? 1u : 0u);
  }
  afterCaretMove();
}

// Answers whether the session wants a key without changing anything. Its tests mirror the chords
// in keyDown, so a Command chord added there needs a matching case here.
bool TextEditSession::takesKey(const VectorKeyEvent& event) const {
  if (!editor_) return false;
  if (!event.command && !event.control) return true;
  if (event.command && !event.control) {
    const char c = key_lower_first(event.characters);
    // metricKey refuses an empty id, so these keys are claimed only when there is a node to
    // change.
    if (c == ',' || c == '<' || c == '.' || c == '>') return !nid().empty();
    if (event.option && !event.shift && c == 'q') return true;
    if (event.shift && !event.option && align_code(c)) return true;
    if (!event.shift && !event.option && (c == 'a' || c == 'c' || c == 'x' || c == 'v' || c == 'b' || c == 'i'))
      return true;
    // Undo seals the burst first (keyDown), then the canvas undoes.
    if (!event.option && c == 'z') return true;
    if (event.code == VectorKeyCode::returnKey || event.code == VectorKeyCode::enter) return true;
    if (key_is_arrow(event.code) || event.code == VectorKeyCode::deleteKey ||
        event.code == VectorKeyCode::forwardDelete)
      return true;
  }
  return event.code == VectorKeyCode::escape;
}

bool TextEditSession::keyDown(const VectorKeyEvent& event) {
  if (!editor_) return false;
  const std::string id = nid();
  // Must run before the switch below, which would otherwise take Option with an arrow as a caret
  // move.
  if (metricKey(event, id)) return true;
  // Shift is not tested, so Command+Shift+Z takes this path too. Returning false after sealing
  // lets the key travel on.
  if (event.command && !event.option && key_lower_first(event.characters) == 'z') {
    sealBurst();
    return false;
  }
  const char c = key_lower_first(event.characters);
  if (key_exactly(event, false, false, true, true) && c == 'q') {
    // Without an id the chord does nothing but is still consumed, as are the alignment and style
    // chords.
    if (!id.empty()) {
      sealBurst();
      canvas_.text.textEditCommand({"resetTracking", id, {}, 0});
    }
    return true;
  }
  if (key_exactly(event, true, false, false, true)) {
    if (const char* code = align_code(c)) {
      if (!id.empty()) {
        sealBurst();
        canvas_.text.textEditCommand({"align", id, code, 0});
      }
      return true;
    }
  }
  switch (event.code) {
    case VectorKeyCode::returnKey:
    case VectorKeyCode::enter:
      // Return adds a line only without Command or Control and off a text path; otherwise it ends
      // the session.
      if (!event.command && !event.control && !metrics_.teTextPath) {
        editor_->insert_text("\n");
        afterContentEdit();
        return true;
      }
      end();
      canvas_.view.requestSelectTool();
      return true;
    case VectorKeyCode::escape:
      end();
      canvas_.view.requestSelectTool();
      return true;
    case VectorKeyCode::left:
    case VectorKeyCode::right: {
      const bool left = event.code == VectorKeyCode::left;
      // Command picks kinds 2 and 3 instead of 0 and 1. Flag bit 0 is Shift and bit 1 is Option,
      // so Shift+Option+Left is kind 0 with flags 3.
      const int kind = left ? (event.command ? 2 : 0) : (event.command ? 3 : 1);
      moveHorizontal(kind, (event.shift ? 1u : 0u) | (event.option ? 2u : 0u));
      return true;
    }
    case VectorKeyCode::up:
    case VectorKeyCode::down:
      moveVertical(event.code == VectorKeyCode::down, event.shift);
      return true;
    case VectorKeyCode::forwardDelete:
    case VectorKeyCode::deleteKey:
      if (event.code == VectorKeyCode::forwardDelete) editor_->delete_forward();
      else editor_->delete_backward();
      afterContentEdit();
      return true;
    default:
      break;
  }
  if (event.command && !event.shift && !event.option) {
    switch (c) {
      case 'a':
        selectAll();
        return true;
      case 'c':
        clipboardCopyCut(false);
        return true;
      case 'x':
        clipboardCopyCut(true);
        return true;
      case 'v':
        clipboardPaste();
        return true;
      case 'b':
      case 'i':
        if (!id.empty()) {
          sealBurst();
          canvas_.text.textEditCommand({"style", id, c == 'b' ? "bold" : "italic", 0});
        }
        return true;
      default:
        return false;
    }
  }
  // Chords that matched nothing above are handed back instead of being typed as text.
  if (event.command || event.control) return false;
  // Typed characters (the input method commits through insertText).
  const std::string& typed = event.characters;
  if (!typed.empty()) {
    const unsigned char first = static_cast<unsigned char>(typed[0]);
    // Control characters and DEL are not inserted, yet the key is still consumed. The unsigned
    // cast lets UTF-8 lead bytes, which are 128 or more, pass the test.
    if (first >= 32 && first != 127) insertTyped(typed);
  }
  return true;
}

}  // namespace skiabridge
