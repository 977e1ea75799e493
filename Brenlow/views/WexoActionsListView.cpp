/*
 * Draws the sets, actions, steps and step parameters of the actions store as one flat list of rows
 * of equal height, and turns clicks into edits of the store. reload() flattens the tree into
 * rows_; painting, hit testing and the context menu then work by index in that list. A click
 * changes the store, never the rows themselves: the store's change notification runs reload(),
 * which rebuilds them and drops a selection that no longer exists. Rows carry indexes instead of
 * pointers, so each use looks the item up again and copes with one that has gone.
 */
#include "Brenlow/views/WexoActionsListView.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

#include "Brenlow/views/list_row_glyphs.h"
#include "Brenlow/views/panel_appearance.h"
#include "raster-engine/actions/json_value.h"

namespace brenlow {

namespace {

using photodoc::actions::Action;
using photodoc::actions::ActionSet;
using photodoc::actions::ActionStep;

const PanelFont kRegular{11.5, PanelWeight::regular, false};
const PanelFont kSemibold{11.5, PanelWeight::semibold, false};
const PanelFont kSmall{10, PanelWeight::regular, false};

// Indexed by an action's colour number. Entry 0 is a placeholder, as paintRow() draws no bar for
// 0, and 7 is the last valid index.
constexpr Argb kActionColours[] = {0, 0xFFE14B41, 0xFFE8973F, 0xFFE5C542, 0xFF4DA954, 0xFF4884DF, 0xFF9A57DF, 0xFF8E8E8E};

// Text without a translation comes back unchanged, so this also works for tool names and for
// labels typed by the user.
std::string localized(const std::string& text) {
  return QCoreApplication::translate("Actions", text.c_str()).toStdString();
}


// Gives null for -1 and for an index past the end, so "nothing at this level" and an outdated
// index take the same path. The pointer leads into the list itself and holds only until that list
// changes.
template <typename T>
const T* at(const std::vector<T>& list, std::int64_t index) {
  return index >= 0 && static_cast<std::uint64_t>(index) < list.size() ? &list[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace

WexoActionsListView::WexoActionsListView(QWidget* parent, WexoActionsStore* store)
    : QWidget(parent), store_(store != nullptr ? store : &WexoActionsStore::shared()) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // This notification is what refreshes the list after a store edit; the mouse code does not call
  // reload() itself. The call below fills the list the first time, before any change has been
  // announced.
  storeObserver_ = platform::NotificationCenter::shared().add_observer(
      kWexoActionsStoreDidChange, [this](const platform::Notification&) { reload(); });
  reload();
}

// hitAt() and paintRow() share these rectangles, so a click lands on what is drawn. The check box
// spans x 4 to 18 and the dialog box 24 to 38, with the dividing lines at 21.5 and 41.5 beside
// them.
PanelRect WexoActionsListView::checkRectForRow(std::int64_t row) { return {4, row * kRowHeight + 4, 14, 14}; }
PanelRect WexoActionsListView::dialogRectForRow(std::int64_t row) { return {24, row * kRowHeight + 4, 14, 14}; }
PanelRect WexoActionsListView::expandRectForRow(std::int64_t row, ActRow::Kind kind) {
  // Each level is indented by 16 more; the text positions in paintRow() are fixed numbers that
  // have to move with these.
  double x = kind == ActRow::set ? 46 : kind == ActRow::action ? 62 : 78;
  return {x, row * kRowHeight + 4, 14, 14};
}

// Walks the tree depth first and goes below an item only when it is expanded. An expanded step
// adds a parameters row with the same indexes as the step. An open set with two actions, the
// second open with three closed steps, gives 1 + 2 + 3 = 6 rows. Unused levels hold -1.
void WexoActionsListView::reload() {
  rows_.clear();
  const auto& sets = store().library().sets;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    auto si = static_cast<std::int64_t>(i);
    rows_.push_back({ActRow::set, si, -1, -1});
    if (!sets[i].expanded) continue;
    for (std::size_t j = 0; j < sets[i].actions.size(); ++j) {
      auto aj = static_cast<std::int64_t>(j);
      const Action& action = sets[i].actions[j];
      rows_.push_back({ActRow::action, si, aj, -1});
      if (!action.expanded) continue;
      for (std::size_t k = 0; k < action.steps.size(); ++k) {
        auto sk = static_cast<std::int64_t>(k);
        rows_.push_back({ActRow::step, si, aj, sk});
        if (action.steps[k].expanded) rows_.push_back({ActRow::parameters, si, aj, sk});
      }
    }
  }
  // The selection is kept by position and shortened at the first level that is missing: with (0,
  // 1, 4) selected and only four steps left, it becomes (0, 1, -1).
  if (selSet_ >= 0) {
    const ActionSet* set = at(sets, selSet_);
    if (set == nullptr) {
      selSet_ = selAction_ = selStep_ = -1;
    } else if (selAction_ >= 0) {
      const Action* action = at(set->actions, selAction_);
      if (action == nullptr) selAction_ = selStep_ = -1;
      else if (selStep_ >= 0 && at(action->steps, selStep_) == nullptr) selStep_ = -1;
    }
  }
  // The widget is as tall as its rows, so the height is set here and the vertical size policy is
  // fixed.
  int height = static_cast<int>(std::ceil(contentHeight()));
  if (this->height() != height) resize(width(), height);
  update();
}

// Takes the indexes unchecked, with -1 for no item at that level: (0, 1, -1) selects an action. It
// does not tell the delegate; the mouse handlers do that themselves, so a selection made from code
// stays silent.
void WexoActionsListView::selectSet(std::int64_t set, std::int64_t action, std::int64_t step) {
  selSet_ = set;
  selAction_ = action;
  selStep_ = step;
  update();
}

// The step being played is kept apart from the selection, and paintRow() gives it the stronger
// tint when both fall on one step.
void WexoActionsListView::setPlaying(std::int64_t set, std::int64_t action, std::int64_t step) {
  playSet_ = set;
  playAction_ = action;
  playStep_ = step;
  update();
}

// Returns 0 outside the rows, 2 for the check box, 3 for the dialog box, 4 for the chevron and 1
// for the rest of a row. The boxes are tested by position only, so 3 can come back where no dialog
// box is drawn.
int WexoActionsListView::hitAt(double x, double y, std::int64_t* row) const {
  // Rounding down matters above the list: y = -1 gives row -1 and no hit, where plain truncation
  // would give row 0. The range is checked before the conversion to an integer.
  double fi = std::floor(y / kRowHeight);
  if (fi < 0 || fi >= static_cast<double>(rows_.size())) {
    if (row != nullptr) *row = -1;
    return 0;
  }
  auto index = static_cast<std::int64_t>(fi);
  if (row != nullptr) *row = index;
  const ActRow& r = rows_[static_cast<std::size_t>(index)];
  if (r.rowKind == ActRow::parameters) return 1;
  if (checkRectForRow(index).contains(x, y)) return 2;
  if (dialogRectForRow(index).contains(x, y)) return 3;
  if (expandRectForRow(index, r.rowKind).contains(x, y)) return 4;
  return 1;
}

// Turns a step's JSON arguments into one line: {"mode":"normal"} becomes "mode: normal".
// Unreadable JSON, text after the value, anything but an object and an empty object all give the
// "(no parameters)" text.
std::string WexoActionsListView::parametersText(std::string_view args) {
  const std::string none = localized("(no parameters)");
  photodoc::json::JsonValue value;
  std::size_t cursor = 0;
  if (!photodoc::json::parse_json_value(args, &cursor, &value, 0)) return none;
  while (cursor < args.size() && (args[cursor] == ' ' || args[cursor] == '\t' || args[cursor] == '\n' || args[cursor] == '\r')) ++cursor;
  if (cursor != args.size() || value.kind != photodoc::json::JsonKind::object || value.members.empty()) return none;
  std::string text;
  for (const auto& member : value.members) {
    if (!text.empty()) text += ", ";
    text += member.key;
    text += ": ";
    if (member.value.kind == photodoc::json::JsonKind::string) text += member.value.string;
    else text += member.value.text;
    // The length is counted in bytes and tested after a whole member has been added, so the text
    // can pass 220 but is never cut inside a character.
    if (text.size() > 220) {
      text += "\xE2\x80\xA6";
      break;
    }
  }
  return text;
}

std::string WexoActionsListView::shortcutText(std::int32_t fkey, bool shift, bool command) {
  // No function key means an empty text, which paintRow() takes as nothing to draw. Key 5 with
  // both modifiers gives "Ctrl+Shift+F5".
  if (fkey < 1 || fkey > 12) return {};
  std::string text;
  if (command) text += "Ctrl+";
  if (shift) text += "Shift+";
  return text + "F" + std::to_string(fkey);
}

void WexoActionsListView::paintRows(cairo_t* cr, const PanelRect& dirty, const PanelColours& colours) const {
  if (rows_.empty()) return;
  auto first = static_cast<std::int64_t>(std::max(std::floor(dirty.y / kRowHeight), 0.0));
  // The small subtraction keeps an area that ends exactly on a row edge from pulling in the row
  // below: a bottom of two row heights ends at row 1, not 2.
  auto last = std::min(static_cast<std::int64_t>(rows_.size()) - 1,
                       static_cast<std::int64_t>(std::floor((dirty.bottom() - 0.001) / kRowHeight)));
  for (std::int64_t i = first; i <= last; ++i) paintRow(cr, rows_[static_cast<std::size_t>(i)], i, colours);
}

// Paints from back to front: selection or play tint, recording tint, the two boxes, the content,
// then the bottom line. The fixed offsets, such as y + 11 for the middle and y + 21.5 for the
// line, have to change along with kRowHeight.
void WexoActionsListView::paintRow(cairo_t* cr, const ActRow& row, std::int64_t index, const PanelColours& c) const {
  const auto& sets = store().library().sets;
  const ActionSet* set = at(sets, row.setIndex);
  if (set == nullptr) return;
  const Action* action = row.rowKind != ActRow::set ? at(set->actions, row.actionIndex) : nullptr;
  const ActionStep* step =
      action != nullptr && (row.rowKind == ActRow::step || row.rowKind == ActRow::parameters) ? at(action->steps, row.stepIndex) : nullptr;
  double y = static_cast<double>(index) * kRowHeight, mid = y + 11, W = width();
  PanelRect rowRect{0, y, W, kRowHeight};
  bool same = selSet_ == row.setIndex;
  switch (row.rowKind) {
    case ActRow::set:
      // Only the deepest selected level is tinted, so a set row stays plain while one of its
      // actions is selected. A step's parameters row is tinted together with the step.
      if (same && selAction_ < 0) fill_rect(cr, rowRect, argb_with_alpha(c.accent, 0x30));
      break;
    case ActRow::action:
      if (same && selAction_ == row.actionIndex && selStep_ < 0) fill_rect(cr, rowRect, argb_with_alpha(c.accent, 0x30));
      break;
    case ActRow::step:
      if (playSet_ == row.setIndex && playAction_ == row.actionIndex && playStep_ == row.stepIndex) {
        fill_rect(cr, rowRect, argb_with_alpha(c.accent, 0x52));
      } else if (same && selAction_ == row.actionIndex && selStep_ == row.stepIndex) {
        fill_rect(cr, rowRect, argb_with_alpha(c.accent, 0x30));
      }
      break;
    case ActRow::parameters:
      if (same && selAction_ == row.actionIndex && selStep_ == row.stepIndex) fill_rect(cr, rowRect, argb_with_alpha(c.accent, 0x30));
      break;
  }
  if (row.rowKind == ActRow::action && store().isRecording() && store().recordingSet() == row.setIndex &&
      store().recordingAction() == row.actionIndex) {
    fill_rect(cr, rowRect, 0x1CE62D2D);
  }
  if (row.rowKind != ActRow::parameters) {
    bool enabled = row.rowKind == ActRow::set ? set->enabled : row.rowKind == ActRow::action ? (action != nullptr && action->enabled)
                                                                                             : (step != nullptr && step->enabled);
    PanelRect check = checkRectForRow(index);
    cairo_save(cr);
    rounded_rect_path(cr, check, 3);
    set_source_argb(cr, argb_with_alpha(c.secondary, 0xB4));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    if (enabled) {
      cairo_move_to(cr, check.x + 3.2, check.y + 7.4);
      cairo_line_to(cr, check.x + 5.8, check.y + 10.4);
      cairo_line_to(cr, check.x + 11, check.y + 3.6);
      set_source_argb(cr, argb_with_alpha(c.text, 0xEB));
      cairo_set_line_width(cr, 1.6);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
    // The dialog box has three states, counted over the steps that can show a dialog. Of three
    // such steps, three switched on give the full mark, one or two a dot, none an empty box. An
    // action without such steps has no box, and neither does a set.
    bool showDialog = false, allOn = false, mixed = false;
    if (row.rowKind == ActRow::action && action != nullptr) {
      int n = 0, m = 0;
      for (const ActionStep& s : action->steps) {
        if (!s.dialog_capable) continue;
        ++n;
        if (s.dialog) ++m;
      }
      showDialog = n > 0;
      allOn = n > 0 && m == n;
      mixed = m > 0 && m < n;
    } else if (row.rowKind == ActRow::step && step != nullptr && step->dialog_capable) {
      showDialog = true;
      allOn = step->dialog;
    }
    if (showDialog) {
      PanelRect d = dialogRectForRow(index);
      Argb on = argb_with_alpha(c.text, 0xE1);
      cairo_save(cr);
      rounded_rect_path(cr, d, 2.5);
      set_source_argb(cr, allOn || mixed ? on : argb_with_alpha(c.secondary, 0x96));
      cairo_set_line_width(cr, 1.1);
      cairo_stroke(cr);
      cairo_restore(cr);
      if (allOn) {
        fill_rect(cr, {d.x + 2, d.y + 2, 10, 3}, on, true);
        stroke_line(cr, d.x + 3, d.y + 9, d.x + 11, d.y + 9, 1, on);
      } else if (mixed) {
        cairo_save(cr);
        cairo_arc(cr, d.x + 7, d.y + 7, 2, 0, 6.283185307179586);
        set_source_argb(cr, on);
        cairo_fill(cr);
        cairo_restore(cr);
      }
    }
    stroke_line(cr, 21.5, y + 4, 21.5, y + 18, 1, c.separator, false);
    stroke_line(cr, 41.5, y + 4, 41.5, y + 18, 1, c.separator, false);
  }
  // A switched-off set or action also dims the rows beneath it, while the check box shows only the
  // row's own setting. So a ticked step can still be drawn at half strength.
  bool dim = !set->enabled || (row.rowKind != ActRow::set && action != nullptr && !action->enabled) ||
             ((row.rowKind == ActRow::step || row.rowKind == ActRow::parameters) && step != nullptr && !step->enabled);
  double o = dim ? 0.5 : 1;
  auto alpha = [o](Argb colour, double a) { return argb_with_alpha(colour, static_cast<unsigned>(a * o)); };
  switch (row.rowKind) {
    case ActRow::set:
      drawDisclosureChevron(cr, expandRectForRow(index, ActRow::set), set->expanded, alpha(c.secondary, 255));
      drawFolderGlyph(cr, {62, y + 3, 22, 16}, alpha(c.secondary, 200));
      draw_text(cr, kSemibold, set->name, 89, centred_baseline(kSemibold, mid), alpha(c.text, 255));
      break;
    case ActRow::action: {
      if (action == nullptr) break;
      drawDisclosureChevron(cr, expandRectForRow(index, ActRow::action), action->expanded, alpha(c.secondary, 255));
      if (action->color > 0) {
        // A colour number beyond the table is drawn black instead of reading past its end.
        Argb bar = action->color <= 7 ? kActionColours[action->color] : 0xFF000000;
        cairo_save(cr);
        rounded_rect_path(cr, {79, mid - 7, 3, 14}, 1);
        set_source_argb(cr, alpha(bar, 255));
        cairo_fill(cr);
        cairo_restore(cr);
      }
      std::string shortcut = shortcutText(action->fkey, action->shift, action->command);
      double sw = measure_text_width(kSmall, shortcut);
      cairo_save(cr);
      // The name is clipped short of the shortcut at the right edge: with a width of 320 and a
      // shortcut 40 wide, 320 - 86 - 40 - 14 leaves 180. The lower bound of 0 matters in a narrow
      // panel, as a negative width would open the clip to the left.
      cairo_rectangle(cr, 86, y, std::max(W - 86 - sw - 14, 0.0), kRowHeight);
      cairo_clip(cr);
      draw_text(cr, kRegular, action->name, 86, centred_baseline(kRegular, mid), alpha(c.text, 255));
      cairo_restore(cr);
      if (!shortcut.empty()) draw_text(cr, kSmall, shortcut, W - sw - 8, centred_baseline(kSmall, mid), alpha(c.secondary, 255));
      break;
    }
    case ActRow::step: {
      if (step == nullptr) break;
      drawDisclosureChevron(cr, expandRectForRow(index, ActRow::step), step->expanded, alpha(c.secondary, 255));
      // A step recorded without a label shows its tool name.
      std::string text = localized(step->label.empty() ? step->tool : step->label);
      cairo_save(cr);
      cairo_rectangle(cr, 95, y, std::max(W - 102, 0.0), kRowHeight);
      cairo_clip(cr);
      draw_text(cr, kRegular, text, 95, centred_baseline(kRegular, mid), alpha(c.text, 235));
      cairo_restore(cr);
      break;
    }
    case ActRow::parameters: {
      if (step == nullptr) break;
      cairo_save(cr);
      cairo_rectangle(cr, 94, y, std::max(W - 100, 0.0), kRowHeight);
      cairo_clip(cr);
      draw_text(cr, kSmall, parametersText(step->args), 94, centred_baseline(kSmall, mid), alpha(c.secondary, 255));
      cairo_restore(cr);
      break;
    }
  }
  stroke_line(cr, 0, y + 21.5, W, y + 21.5, 0.75, argb_with_alpha(c.separator, 0x46), false);
}

// Selects the row and tells the delegate first, then acts on the part that was hit, so a click on
// a box or chevron also moves the selection.
void WexoActionsListView::mouseDownAt(const ListPointer& p) {
  std::int64_t index = -1;
  int hit = hitAt(p.x, p.y, &index);
  if (index < 0) return;
  // A copy, because the delegate call and the store edits below can lead to reload(), which
  // rebuilds rows_.
  ActRow row = rows_[static_cast<std::size_t>(index)];
  if (at(store().library().sets, row.setIndex) == nullptr) return;
  bool isStepLine = row.rowKind == ActRow::step || row.rowKind == ActRow::parameters;
  selectSet(row.setIndex, row.rowKind == ActRow::set ? -1 : row.actionIndex, isStepLine ? row.stepIndex : -1);
  if (delegate_.selectionChanged) delegate_.selectionChanged();
  WexoActionsStore& s = store();
  const ActionSet& set = s.library().sets[static_cast<std::size_t>(row.setIndex)];
  const Action* action = row.rowKind != ActRow::set ? at(set.actions, row.actionIndex) : nullptr;
  const ActionStep* step = action != nullptr && isStepLine ? at(action->steps, row.stepIndex) : nullptr;
  // Each branch makes one store edit and returns. `set`, `action` and `step` lead into the store's
  // lists and are not to be used after an edit.
  if (hit == 2 && row.rowKind != ActRow::parameters) {
    if (row.rowKind == ActRow::set) s.setSetEnabledAt(row.setIndex, !set.enabled);
    else if (row.rowKind == ActRow::action && action != nullptr) s.setActionEnabledAt(row.setIndex, row.actionIndex, !action->enabled);
    else if (step != nullptr) s.setStepEnabledAt(row.setIndex, row.actionIndex, row.stepIndex, !step->enabled);
    return;
  }
  if (hit == 3 && row.rowKind != ActRow::parameters) {
    if (row.rowKind == ActRow::step && step != nullptr && step->dialog_capable) {
      s.setStepDialogAt(row.setIndex, row.actionIndex, row.stepIndex, !step->dialog);
    } else if (row.rowKind == ActRow::action && action != nullptr) {
      int n = 0, m = 0;
      for (const ActionStep& st : action->steps) {
        if (!st.dialog_capable) continue;
        ++n;
        if (st.dialog) ++m;
      }
      // Anything less than all switches all on; only a full set is switched off. With three
      // capable steps and one on, m != n is true and the other two join it.
      if (n > 0) s.setAllStepDialogsAt(row.setIndex, row.actionIndex, m != n);
    }
    return;
  }
  bool doubleClick = p.clickCount == 2;
  if (hit == 4 && row.rowKind != ActRow::parameters) {
    if (row.rowKind == ActRow::set) s.toggleSetExpandedAt(row.setIndex);
    else if (row.rowKind == ActRow::action) s.toggleActionExpandedAt(row.setIndex, row.actionIndex);
    else s.toggleStepExpandedAt(row.setIndex, row.actionIndex, row.stepIndex);
    return;
  }
  // The boxes and the chevron were handled above, so a double click there counts as a second click
  // and toggles back. Elsewhere it opens or closes a step's parameters, and for a set or an action
  // it goes to the delegate.
  if (!doubleClick) return;
  if (isStepLine) {
    s.toggleStepExpandedAt(row.setIndex, row.actionIndex, row.stepIndex);
  } else if (delegate_.doubleClick) {
    delegate_.doubleClick(row.setIndex, row.rowKind == ActRow::set ? -1 : row.actionIndex, -1);
  }
}

// Selects the row under the pointer before asking for the menu, so that the menu and the selection
// mean the same item. Gives null below the last row or when the delegate offers no menu.
QMenu* WexoActionsListView::menuAt(const ListPointer& p) {
  std::int64_t index = -1;
  hitAt(p.x, p.y, &index);
  if (index < 0) return nullptr;
  ActRow row = rows_[static_cast<std::size_t>(index)];
  std::int64_t action = row.rowKind == ActRow::set ? -1 : row.actionIndex;
  std::int64_t step = row.rowKind == ActRow::step || row.rowKind == ActRow::parameters ? row.stepIndex : -1;
  selectSet(row.setIndex, action, step);
  if (delegate_.selectionChanged) delegate_.selectionChanged();
  return delegate_.contextMenu ? delegate_.contextMenu(row.setIndex, action, step) : nullptr;
}

void WexoActionsListView::paintEvent(QPaintEvent* event) {
  paint_dirty_area(*this, *event, [this](cairo_t* cr, const PanelRect& dirty, const PanelColours& colours) {
    paintRows(cr, dirty, colours);
  });
}

void WexoActionsListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) mouseDownAt(list_pointer_from(*event, 1));
}

// Qt sends the second press of a double click here and not to mousePressEvent(), so without this
// handler quick clicks on a box would be lost.
void WexoActionsListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) mouseDownAt(list_pointer_from(*event, 2));
}

void WexoActionsListView::contextMenuEvent(QContextMenuEvent* event) {
  ListPointer p;
  p.x = event->pos().x();
  p.y = event->pos().y();
  // popup() returns at once, so the menu has to outlive this handler and is not deleted here.
  if (QMenu* menu = menuAt(p)) menu->popup(event->globalPos());
}

void WexoActionsListView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
  QWidget::changeEvent(event);
}

}  // namespace brenlow
