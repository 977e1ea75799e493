#pragma once

// The Edit menu's Undo and Redo titles, which every window's rows show: the
// document windows set them, the menu builder registers the rows. Main
// thread only.

#include <string>

class QAction;

namespace brenlow {

void set_undo_titles(const std::string& undo_title, const std::string& redo_title);
const std::string& undo_title();
const std::string& redo_title();
// `action` shows the undo (or, with `redo`, the redo) title from now on.
void track_undo_row(QAction* action, bool redo);

}  // namespace brenlow
