/*
 * Keeps one pair of titles for the whole process and pushes each change into the registered menu
 * actions; a row registered later starts with the current pair.
 */
#include "Brenlow/doc-manager/undo_menu_titles.h"

#include <QAction>
#include <QPointer>

#include <utility>
#include <vector>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace brenlow {

namespace {

struct UndoTitles {
  std::string undo = "Undo";
  std::string redo = "Redo";
  // The guarded pointer turns null when Qt destroys an action, so closed menus need not
  // unregister.
  std::vector<std::pair<QPointer<QAction>, bool>> rows;  // bool: redo
};

UndoTitles& undo_titles() {
  // Deliberately never freed, so it stays usable during shutdown.
  static UndoTitles* titles = new UndoTitles();
  return *titles;
}

}  // namespace

void set_undo_titles(const std::string& undo_title, const std::string& redo_title) {
  UndoTitles& titles = undo_titles();
  titles.undo = undo_title;
  titles.redo = redo_title;
  // Must precede the loop, which uses each action without a null test.
  std::erase_if(titles.rows, [](const auto& row) { return row.first.isNull(); });
  for (const auto& [action, redo] : titles.rows) action->setText(menu_text(redo ? redo_title : undo_title));
}

const std::string& undo_title() { return undo_titles().undo; }

const std::string& redo_title() { return undo_titles().redo; }

void track_undo_row(QAction* action, bool redo) {
  action->setText(menu_text(redo ? undo_titles().redo : undo_titles().undo));
  undo_titles().rows.emplace_back(action, redo);
}

}  // namespace brenlow
