// Where keys typed in dialogs and palettes go.
#include "Brenlow/models/dialogs/key_routing.h"

#include <gtest/gtest.h>

namespace brenlow {

namespace {

// The four flags run shift, control, option, command, and the tables below pass them by position:
// key(k, "z", true, false, false, true) is Shift-Command-Z.
WexoKeyEvent key(WexoKey k, const char* chars = "", bool shift = false, bool control = false, bool option = false,
                 bool command = false) {
  return {k, chars, shift, control, option, command};
}

TEST(DialogKeys, escape_cancels_and_plain_or_shifted_return_confirms) {
  using A = WexoDialogKeyAction;
  // Only Shift may accompany a confirming Return; Command, Option or Control leaves it to standard
  // handling. Escape is known by its key or by its character alone, so an event that reports
  // another key with "\x1b" still cancels.
  struct Case {
    const char* name;
    WexoKeyEvent event;
    bool sheet;
    A action;
  } cases[] = {
      {"escape", key(WexoKey::escape), false, A::cancel},
      {"escape character", key(WexoKey::other, "\x1b"), false, A::cancel},
      {"return", key(WexoKey::return_key, "\r"), false, A::confirm},
      {"shift return", key(WexoKey::return_key, "\r", true), false, A::confirm},
      {"keypad enter", key(WexoKey::keypad_enter), false, A::confirm},
      {"command return", key(WexoKey::return_key, "\r", false, false, false, true), false, A::standard},
      {"option return", key(WexoKey::return_key, "\r", false, false, true), false, A::standard},
      {"control return", key(WexoKey::return_key, "\r", false, true), false, A::standard},
      {"return under a sheet", key(WexoKey::return_key, "\r"), true, A::standard},
      {"a letter", key(WexoKey::other, "a"), false, A::standard},
  };
  for (const Case& c : cases) EXPECT_EQ(dialog_key_action(c.event, true, true, c.sheet), c.action) << c.name;
  // The second argument permits cancelling and the third confirming. With its permission off, the
  // key falls through to standard handling.
  EXPECT_EQ(dialog_key_action(key(WexoKey::escape), false, true, false), A::standard);
  EXPECT_EQ(dialog_key_action(key(WexoKey::return_key), true, false, false), A::standard);
}

TEST(PaletteKeys, document_chords_go_to_the_canvas_unless_a_field_or_list_takes_them) {
  using R = WexoPaletteKeyRoute;
  // By position the flags say: a field is being edited, it can undo, it can redo, a list takes the
  // keys, a canvas exists. The redo flag is false in every context here.
  const WexoPaletteKeyContext plain{false, false, false, false, true};
  const WexoPaletteKeyContext editing_undoable{true, true, false, false, true};
  // Editing alone does not keep Command-Z in the field: with nothing to undo there, the chord goes
  // on to the document. Delete differs, and stays with the field even when it has no undo.
  const WexoPaletteKeyContext editing_fresh{true, false, false, false, true};
  const WexoPaletteKeyContext list{false, false, false, true, true};
  const WexoPaletteKeyContext no_canvas{false, false, false, false, false};
  // Modifiers are matched per key: Shift turns Command-Z into redo but keeps Command-C away from
  // the canvas, and Option may go with Delete while Control may not.
  struct Case {
    const char* name;
    WexoKeyEvent event;
    WexoPaletteKeyContext context;
    R route;
  } cases[] = {
      {"command z undoes the document", key(WexoKey::other, "z", false, false, false, true), plain, R::undo_in_canvas},
      {"shift command z redoes", key(WexoKey::other, "z", true, false, false, true), plain, R::redo_in_canvas},
      {"command z in an undoable field stays", key(WexoKey::other, "z", false, false, false, true), editing_undoable,
       R::standard},
      {"command z in a fresh field undoes the document", key(WexoKey::other, "z", false, false, false, true),
       editing_fresh, R::undo_in_canvas},
      {"redo in a field that cannot redo", key(WexoKey::other, "z", true, false, false, true), editing_undoable,
       R::redo_in_canvas},
      {"command z without a canvas", key(WexoKey::other, "z", false, false, false, true), no_canvas, R::standard},
      {"command c goes to the canvas", key(WexoKey::other, "c", false, false, false, true), plain, R::forward_to_canvas},
      {"command c in a list stays", key(WexoKey::other, "c", false, false, false, true), list, R::standard},
      {"shift command c stays", key(WexoKey::other, "c", true, false, false, true), plain, R::standard},
      {"delete goes", key(WexoKey::delete_backward), plain, R::forward_to_canvas},
      {"option delete goes", key(WexoKey::delete_backward, "", false, false, true), plain, R::forward_to_canvas},
      {"control delete stays", key(WexoKey::delete_backward, "", false, true), plain, R::standard},
      {"forward delete goes", key(WexoKey::delete_forward), plain, R::forward_to_canvas},
      {"delete while editing stays", key(WexoKey::delete_backward), editing_fresh, R::standard},
      {"a letter stays", key(WexoKey::other, "a"), plain, R::standard},
  };
  for (const Case& c : cases) EXPECT_EQ(palette_key_route(c.event, c.context), c.route) << c.name;
}

}  // namespace

}  // namespace brenlow
