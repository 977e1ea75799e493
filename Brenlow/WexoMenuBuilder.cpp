/*
 * Turns the shared menu model into a menu bar for one window and keeps the bar's items in step
 * with the window's state. install_menu_bar records each action beside its model item in a
 * MenuActions object owned by the window, and a menu that opens validates its own stretch of those
 * rows. An application-wide event filter validates the front window's whole bar before Qt matches
 * a shortcut. A chosen item is validated once more, then goes to a palette toggle or to the first
 * command in a static table that claims the window. build_main_menu has to run before
 * install_menu_bar, which does nothing until then.
 */
#include "Brenlow/WexoMenuBuilder.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"
#include "Brenlow/app_menu_commands.h"
#include "Brenlow/help_menu_commands.h"
#include "Brenlow/menu_icons.h"
#include "Brenlow/camera-raw/WexoCameraRawWindowController.h"
#include "Brenlow/doc-manager/WexoAIFilterRoads.h"
#include "Brenlow/doc-manager/WexoArtworkExportRoads.h"
#include "Brenlow/doc-manager/WexoCameraRawFilterCommand.h"
#include "Brenlow/doc-manager/WexoColorProofRoad.h"
#include "Brenlow/doc-manager/WexoDocStateMemo.h"
#include "Brenlow/doc-manager/WexoExportRoads.h"
#include "Brenlow/doc-manager/WexoFilterRoads.h"
#include "Brenlow/doc-manager/WexoImportPDFRoad.h"
#include "Brenlow/doc-manager/WexoLayerRoads.h"
#include "Brenlow/doc-manager/WexoOpenAsRoad.h"
#include "Brenlow/doc-manager/WexoPlaceRoads.h"
#include "Brenlow/doc-manager/WexoPrintRoads.h"
#include "Brenlow/doc-manager/WexoQuickSaveRoad.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/doc-manager/WexoRasterExportRoads.h"
#include "Brenlow/doc-manager/WexoVectorEditRoads.h"
#include "Brenlow/doc-manager/WexoDocumentSetupRoads.h"
#include "Brenlow/doc-manager/WexoVectorAppearanceRoads.h"
#include "Brenlow/doc-manager/WexoVectorEffectRoads.h"
#include "Brenlow/doc-manager/WexoVectorObjectRoads.h"
#include "Brenlow/doc-manager/WexoVectorTransformRoads.h"
#include "Brenlow/doc-manager/WexoMatchFontRoad.h"
#include "Brenlow/doc-manager/WexoVectorTypeRoads.h"
#include "Brenlow/doc-manager/WexoVectorTraceRoads.h"
#include "Brenlow/doc-manager/WexoViewSwitchRoads.h"
#include "Brenlow/doc-manager/WexoSelectCriteriaRoad.h"
#include "Brenlow/doc-manager/WexoArtworkPasteRoad.h"
#include "Brenlow/doc-manager/WexoVectorPlaceRoads.h"
#include "Brenlow/doc-manager/session_menu_commands.h"
#include "Brenlow/doc-manager/undo_menu_titles.h"
#include "Brenlow/models/menus/WexoMainMenuModel.h"
#include "Brenlow/models/menus/WexoMenuEntry.h"
#include "Brenlow/models/menus/menu_localisation.h"
#include "Brenlow/models/menus/menu_row_icons.h"
#include "Brenlow/models/menus/menu_row_titles.h"
#include "Brenlow/models/menus/raster_menu_rows.h"
#include "Brenlow/models/palette-catalogue/palette_catalogue.h"
#include "Brenlow/models/window-controller/WexoModeCommands.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/palettes/brush/brush_menu_commands.h"
#include "Brenlow/palettes/patterns/pattern_documents.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "raster-engine/document/divuz_document.h"

namespace brenlow {

namespace {

// Set by the first builder made while there is none, and cleared only by that same builder's
// destructor. A builder made meanwhile does not displace it, and build_main_menu installs the key
// filter only for this one.
WexoMenuBuilder* g_current = nullptr;

// The Undo and Redo titles every window's Edit menu shows, and the rows
// that show them.
// The chord of an item in Qt's terms: Command is Ctrl, Option Alt, Control Meta.
QKeySequence key_sequence(const WexoMenuBarItem& item) {
  // An empty sequence means no shortcut, and add_items tests for it. Leaving here also keeps
  // item.key[0] below from reading an empty key.
  if (!item.has_key()) return {};
  Qt::KeyboardModifiers modifiers;
  if (item.modifiers & kModifierCommand) modifiers |= Qt::ControlModifier;
  if (item.modifiers & kModifierOption) modifiers |= Qt::AltModifier;
  if (item.modifiers & kModifierControl) modifiers |= Qt::MetaModifier;
  if (item.modifiers & kModifierShift) modifiers |= Qt::ShiftModifier;
  Qt::Key key;
  // The model writes this key as the control character with code 8, which is not the value of
  // Qt::Key_Backspace, so the cast in the last branch would not give it.
  if (item.key == "\b") {
    key = Qt::Key_Backspace;
  } else if (item.key.size() > 1 && item.key[0] == 'F') {
    // "F5" gives atoi("5") = 5, and Key_F1 + 5 - 1 is Key_F5. The length test above keeps the
    // plain letter F out of this branch.
    key = static_cast<Qt::Key>(Qt::Key_F1 + std::atoi(item.key.c_str() + 1) - 1);
  } else {
    // Qt's codes for letters are those of the capitals, so "s" has to become 'S' to equal Key_S.
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    key = static_cast<Qt::Key>(std::toupper(static_cast<unsigned char>(item.key[0])));
  }
  return QKeySequence(QKeyCombination(modifiers, key));
}

// The items of one window's menu bar with the model items they show.
class MenuActions : public QObject {
 public:
  // menu_actions finds the object by this name, so the two strings have to stay the same.
  explicit MenuActions(QObject* parent) : QObject(parent) { setObjectName("WexoMenuActions"); }
  // Kept in the order the items were built. The opening handlers hold index ranges into this list,
  // so nothing may be inserted, removed or reordered once the bar stands. The item pointers lead
  // into the menu model, which has to stay in place as long as the bar does.
  std::vector<std::pair<QAction*, const WexoMenuBarItem*>> rows;
  // Chords already given to an item. Items sharing a chord and an action
  // (Edit ▸ Select All, Select ▸ All) do the same thing, but Qt answers a
  // chord held twice with neither: the later items only show it.
  std::set<std::pair<int, std::string>> chords;
  // A chord the shortcut policy gave to raster rows, which a vector window
  // hands back to the item that yielded it while those rows are off there.
  struct Handover {
    // The item that yielded the chord. After apply_handovers either it or the owners hold the
    // chord, not both.
    QAction* taker = nullptr;
    QKeySequence chord;
    std::vector<std::pair<QAction*, const WexoMenuBarItem*>> owners;
  };
  // Filled at the end of install_menu_bar, when the rows of the whole bar are known.
  std::vector<Handover> handovers;
};

// Looks only at direct children, so that the bar of a child window further down is not taken for
// this one. MenuActions has no Q_OBJECT of its own, so the name does the telling apart, and no
// other direct child may carry it. Null for a null window or one without an installed bar.
MenuActions* menu_actions(QWidget* window) {
  return window ? window->findChild<MenuActions*>("WexoMenuActions", Qt::FindDirectChildrenOnly) : nullptr;
}

// The numbers are compared with the document's mode cast to int in refresh_check_marks, so they
// have to follow that enum's values: "rgb-color" is ticked when the mode casts to 3.
const std::map<std::string_view, int>& mode_ids() {
  static const std::map<std::string_view, int> ids = {{"bitmap", 0}, {"gray-scale", 1}, {"indexed-color", 2},
                                                      {"rgb-color", 3}, {"cmyk-color", 4}, {"lab-color", 5},
                                                      {"multichannel", 6}};
  return ids;
}

// The jobs that answer menu rows. Where several answer one action, the
// first whose claim holds for the window answers it.
using Commands = std::map<std::string_view, std::vector<WexoMenuRowCommand>>;

const Commands& commands() {
  // Built at the first call and kept. The order of the lists matters: when two answer one action,
  // command_for asks the earlier one first. The keys are views, so the action texts the lists hand
  // out have to outlive the table.
  static const Commands table = [] {
    Commands t;
    for (WexoMenuRowCommands (*list)() : {
             &app_menu_commands,
             &help_menu_commands,
             &Document::menuCommands,
             &session_menu_commands,
             &WexoOpenAsRoad::menuCommands,
             &WexoImportPDFRoad::menuCommands,
             &WexoColorProofRoad::menuCommands,
             &WexoVectorEditRoads::menuCommands,
             &brush_menu_commands,
             &pattern_menu_commands,
             &WexoVectorObjectRoads::menuCommands,
             &WexoVectorTypeRoads::menuCommands,
             &WexoMatchFontRoad::menuCommands,
             &WexoVectorTraceRoads::menuCommands,
             &WexoViewSwitchRoads::menuCommands,
             &WexoSelectCriteriaRoad::menuCommands,
             &WexoArtworkPasteRoad::menuCommands,
             &WexoVectorPlaceRoads::menuCommands,
             &WexoRasterCommandRoads::menuCommands,
             &WexoLayerRoads::menuCommands,
             &WexoPlaceRoads::menuCommands,
             &WexoVectorEffectRoads::menuCommands,
             &WexoDocumentSetupRoads::menuCommands,
             &WexoVectorAppearanceRoads::menuCommands,
             &WexoVectorTransformRoads::menuCommands,
             &WexoFilterRoads::menuCommands,
             &WexoAIFilterRoads::menuCommands,
             &WexoCameraRawFilterCommand::menuCommands,
             &WexoPrintRoads::menuCommands,
             &WexoRasterExportRoads::menuCommands,
             &WexoArtworkExportRoads::menuCommands,
             &WexoExportRoads::menuCommands,
             &WexoQuickSaveRoad::menuCommands,
         }) {
      for (auto& [action, command] : list()) t[action].push_back(std::move(command));
    }
    return t;
  }();
  return table;
}

bool is_palette_toggle(const WexoMenuBarItem& item) {
  if (item.palette.empty()) return false;
  // Palettes with windows of their own (Brushes) toggle the same way.
  static const std::vector<std::string> names = wexo_palette_names_with_self_managed();
  // An item naming a palette outside this list is no toggle: validate_item and perform_item turn
  // to its command instead. The names are fetched once, at the first item that has a palette.
  return std::find(names.begin(), names.end(), item.palette) != names.end();
}

// The command that answers the item in `window`; none when no job does.
const WexoMenuRowCommand* command_for(const WexoMenuBarItem& item, QWidget* window) {
  auto found = commands().find(item.action);
  if (found == commands().end()) return nullptr;
  for (const WexoMenuRowCommand& command : found->second) {
    // A command without a claims function takes whatever window it is asked about, so entries
    // behind it for the same action are not reached.
    if (!command.claims || command.claims(window)) return &command;
  }
  return nullptr;
}

// The icon of a raster row's item, looked up once per symbol.
const QIcon& row_icon(const std::string& row_id) {
  // Keyed by symbol, not by row, so rows with one symbol share an icon. A std::map does not move
  // its entries as it grows, which keeps the returned references valid.
  static std::map<std::string, QIcon> cache;
  static const QIcon none;
  std::string_view symbol = menu_row_symbol(row_id);
  if (symbol.empty()) return none;
  auto found = cache.find(std::string(symbol));
  if (found == cache.end()) found = cache.emplace(std::string(symbol), menu_symbol_icon(symbol)).first;
  return found->second;
}

void collect_without_icon(QMenu* menu, const QString& path, bool hidden, QStringList& out) {
  // Menus are validated, and may be filled, on opening. Sending the signal by hand brings
  // visibility and contents up to date before they are read.
  emit menu->aboutToShow();
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    QString title = action->text().replace("&&", "&");
    QString here = path.isEmpty() ? title : path + " > " + title;
    // Hiding is inherited: with a hidden Export submenu in File, a visible child PNG is still
    // listed as "File > Export > PNG  [hidden]". A submenu's own entry is tested for an icon as
    // well as its children.
    bool item_hidden = hidden || !action->isVisible();
    if (action->icon().isNull()) out << (item_hidden ? here + "  [hidden]" : here);
    if (action->menu()) collect_without_icon(action->menu(), here, item_hidden, out);
  }
}

void refresh_check_marks(QWidget* window, MenuActions* actions, std::size_t begin, std::size_t end);

// One chord, one bound item: in a vector window whose raster owners of a
// yielded chord are all off, the yielding item holds it; else its owners.
void apply_handovers(QWidget* window, MenuActions* actions) {
  WexoWindowSession* controller = document_controller(window);
  const bool vector_window =
      controller && controller->has_vector_document() && !controller->has_raster_document();
  for (MenuActions::Handover& h : actions->handovers) {
    // The owners are validated afresh instead of asking their actions whether they are enabled,
    // because this runs before validate_rows has updated those. With no owners at all none_of is
    // true, so a vector window gives the chord to the taker.
    const bool give = vector_window && std::none_of(h.owners.begin(), h.owners.end(), [window](const auto& owner) {
                        return WexoMenuBuilder::validate_item(*owner.second, window);
                      });
    for (const auto& owner : h.owners) owner.first->setShortcut(give ? QKeySequence() : h.chord);
    h.taker->setShortcut(give ? h.chord : QKeySequence());
  }
}

// Validates the items of rows [begin, end) of the window's menu bar.
void validate_rows(QWidget* window, MenuActions* actions, std::size_t begin, std::size_t end) {
  // Covers the whole bar even when the range is one menu, since the taker and the owners of a
  // chord may sit in different menus.
  apply_handovers(window, actions);
  for (std::size_t k = begin; k < end && k < actions->rows.size(); ++k) {
    const WexoMenuBarItem& item = *actions->rows[k].second;
    if (item.raster_only) {
      WexoWindowSession* controller = document_controller(window);
      // Hidden only where there is a vector document and no raster one, so a window with no
      // document still shows the row. The vector_only test below is not its mirror: a raster
      // document alone decides it, so a window holding both kinds shows the raster rows and hides
      // the vector ones.
      actions->rows[k].first->setVisible(!controller || !controller->has_vector_document() ||
                                         controller->has_raster_document());
    }
    if (item.vector_only) {
      WexoWindowSession* controller = document_controller(window);
      actions->rows[k].first->setVisible(!controller || !controller->has_raster_document());
    }
    actions->rows[k].first->setEnabled(WexoMenuBuilder::validate_item(item, window));
    if (const WexoMenuRowCommand* command = command_for(item, window); command && command->unavailableTip) {
      const std::optional<std::string> why = command->unavailableTip(window);
      // When the command gives no reason, the model's own tip is put back, so that a reason from
      // an earlier pass does not linger on an item that has become available.
      actions->rows[k].first->setToolTip(QString::fromStdString(why ? *why : item.tip));
    }
  }
  refresh_check_marks(window, actions, begin, end);
}

// A menu about to open validates its own items (rows [begin, end)) against
// one snapshot.
void watch_menu(QMenu* menu, QMainWindow* window, MenuActions* actions, std::size_t begin, std::size_t end) {
  // Guarded pointers, because the handler is tied to the menu and not to these two:
  // install_menu_bar deletes the MenuActions of an earlier build, and a menu from that build then
  // has to do nothing.
  QPointer<QMainWindow> target(window);
  QPointer<MenuActions> rows(actions);
  QObject::connect(menu, &QMenu::aboutToShow, menu, [target, rows, begin, end] {
    if (!target || !rows) return;
    WexoInputEvent::begin_next();
    validate_rows(target, rows, begin, end);
  });
}

// Builds one menu level and calls itself for submenus. The actions and their handlers keep the
// addresses of the items, so `items` has to be the model's own vector and not a temporary copy.
void add_items(QMenu* menu, const std::vector<WexoMenuBarItem>& items, QMainWindow* window, WexoMenuBuilder* builder,
               MenuActions* actions) {
  for (const WexoMenuBarItem& item : items) {
    if (item.separator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = nullptr;
    if (item.submenu) {
      QMenu* sub = menu->addMenu(menu_text(localized_menu_title(item.title)));
      sub->setToolTipsVisible(true);
      action = sub->menuAction();
      if (const WexoMenuRowCommand* command = command_for(item, window); command && command->bindSubmenu) {
        // The command takes over the submenu's contents: item.children is not read, and no rows or
        // opening handler are set up for what it adds. Only the submenu's own entry is recorded,
        // at the end of the loop.
        command->bindSubmenu(*builder, sub, window);
      } else {
        // The range is taken around the recursive call. If 12 rows exist here and the submenu adds
        // 5, its handler validates [12, 17). The parent's range started earlier and ends later, so
        // opening the parent validates these rows too.
        const std::size_t begin = actions->rows.size();
        add_items(sub, item.children, window, builder, actions);
        watch_menu(sub, window, actions, begin, actions->rows.size());
      }
    } else {
      action = menu->addAction(menu_text(localized_menu_title(item.title)));
      QKeySequence shortcut = key_sequence(item);
      if (item.row_id == "quick-save") {
        // This chord comes from quick_save_shortcut() and not from the model. It is set on a copy,
        // so the shared model stays as it is, and it is read when the bar is built.
        WexoMenuBarItem chord = item;
        std::tie(chord.key, chord.modifiers) = quick_save_shortcut();
        shortcut = key_sequence(chord);
      }
      if (!shortcut.isEmpty() && !actions->chords.insert({shortcut[0].toCombined(), item.action}).second) {
        // Qt shows the text after a tab in the shortcut column without binding it, so the later
        // item displays the chord while the first one answers it.
        action->setText(action->text() + '\t' + shortcut.toString(QKeySequence::NativeText));
      } else if (WexoMenuBarItem alternate = item; !shortcut.isEmpty() && !item.alternate_key.empty()) {
        alternate.key = item.alternate_key;
        // The main chord goes first because QAction::shortcut() returns the first of the list, and
        // that is what install_menu_bar compares when it looks for the owners of a yielded chord.
        action->setShortcuts({shortcut, key_sequence(alternate)});
      } else {
        action->setShortcut(shortcut);
      }
      const WexoMenuRowCommand* command = command_for(item, window);
      action->setCheckable(item.checkable || (command && command->checked));
      const WexoMenuBarItem* model = &item;
      QPointer<QMainWindow> target(window);
      QObject::connect(action, &QAction::triggered, window, [builder, model, target] {
        // Validated again at the moment of choosing, since the document may have changed after the
        // item was last enabled. The window is the connection's context and is guarded as well,
        // but the builder is a plain pointer and has to outlive the window's actions.
        if (target && WexoMenuBuilder::validate_item(*model, target)) builder->perform_item(*model, target);
      });
    }
    if (!item.tip.empty()) action->setToolTip(QString::fromStdString(item.tip));
    // The Mode menu's rows show their tick where an icon would stand: the
    // style draws a ticked row's icon framed, which reads as no tick.
    if (!item.row_id.empty() && !item.checkable) {
      const QIcon& icon = row_icon(item.row_id);
      if (!icon.isNull()) {
        action->setIcon(icon);
        // Set per action, which overrides an application-wide setting that keeps icons out of
        // menus.
        action->setIconVisibleInMenu(true);
      }
    }
    if (!item.row_id.empty()) action->setData(QString::fromStdString(item.row_id));
    if (!item.action.empty()) action->setProperty("wexo_action", QString::fromStdString(item.action));
    action->setProperty("wexo_english_title", QString::fromStdString(localized_menu_title(item.title, "WexoKeyOnly")));
    if (item.action == "undo:" || item.action == "redo:") {
      bool redo = item.action == "redo:";
      track_undo_row(action, redo);
    }
    // Comes after the recursion, so a submenu's own row follows its children and falls outside the
    // range its own opening validates. The parent's range covers it.
    actions->rows.emplace_back(action, &item);
  }
}

// Marks the Mode rows of the front raster document and the palettes shown.
// What row titles read beyond the snapshot.
WexoRowTitleFacts row_title_facts(WexoWindowSession* controller) {
  WexoRowTitleFacts facts;
  facts.guides_locked = WexoDocManager::guides_locked_preference();
  // Without a raster document the remaining facts keep their defaults. The guide lock is a
  // preference and is read either way.
  if (!controller || !controller->has_raster_document()) return facts;
  skiabridge::RasterSession& model = *controller->raster().divuz_model();
  facts.quick_mask_active = model.quickMaskActive();
  facts.selection_edges_hidden = model.divuzDocument()->selection.hidden;
  if (photodoc::Layer* layer = model.activeLayer(); layer && layer->mask) facts.layer_mask_enabled = layer->mask->enabled;
  return facts;
}

void refresh_check_marks(QWidget* window, MenuActions* actions, std::size_t begin, std::size_t end) {
  // The state stays unset when the window has no document controller: titles then use the empty
  // state, and the mode and depth rows lose their ticks. The facts and the table name are looked
  // up at the first row that needs them and reused for the rest of the pass.
  std::optional<WexoDocState> state;
  WexoWindowSession* controller = document_controller(window);
  if (controller) state = controller->document().doc_state_memo().current();
  std::optional<WexoRowTitleFacts> facts;
  std::optional<std::string> table;
  for (std::size_t k = begin; k < end && k < actions->rows.size(); ++k) {
    const auto& [action, item] = actions->rows[k];
    if (!item->row_id.empty()) {
      if (!facts) facts = row_title_facts(controller);
      std::optional<std::string> title =
          row_title_for_state(item->row_id, state.value_or(WexoDocState::empty()), *facts);
      if (title) action->setText(menu_text(localized_menu_title(*title)));
    }
    if (const WexoMenuRowCommand* command = command_for(*item, window)) {
      // Runs after the title derived from the row's state, so a command with a title of its own
      // has the last word.
      if (command->title) action->setText(menu_text(localized_menu_title(command->title(*item, window))));
      if (command->checked) {
        // A command that reports its own tick decides alone, and the tests by palette, mode, depth
        // and colour table below are skipped for its row.
        action->setCheckable(true);
        action->setChecked(command->checked(*item, window));
        continue;
      }
    }
    // Qt ignores setChecked on an action that is not checkable, so such rows need none of the
    // lookups below.
    if (!action->isCheckable()) continue;
    if (!item->palette.empty()) {
      action->setChecked(is_palette_toggle(*item) && WexoPaletteManager::shared().isPaletteVisible(item->palette));
    } else if (auto mode = mode_ids().find(item->row_id); mode != mode_ids().end()) {
      action->setChecked(state && state->isDivuz && static_cast<int>(state->mode) == mode->second);
    } else if (item->row_id == "depth-8" || item->row_id == "depth-16") {
      // At a depth of 16 "depth-16" is ticked and "depth-8" is not; at a depth other than these
      // two, neither is.
      action->setChecked(state && state->isDivuz && state->bitDepth == (item->row_id == "depth-8" ? 8 : 16));
    } else if (std::string name = WexoModeCommands::colorTableNameForRow(item->row_id); !name.empty()) {
      // An unset `table` means not looked up yet, while an empty string means looked up without a
      // match, so the document is asked at most once per pass.
      if (!table)
        table = controller && controller->has_raster_document()
                    ? controller->raster().divuz_model()->modes().matchingPresetTableName()
                    : std::string();
      action->setChecked(!table->empty() && *table == name);
    }
  }
}

// Gives the focused field only if it can be typed into. A read-only field counts as none, which
// leaves its keys to the menus.
QWidget* editable_text_focus() {
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) return line->isReadOnly() ? nullptr : line;
  if (auto* text = qobject_cast<QTextEdit*>(focus)) return text->isReadOnly() ? nullptr : text;
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) return plain->isReadOnly() ? nullptr : plain;
  // A spin box holds the focus itself in place of its inner line edit, so the QLineEdit test does
  // not catch it.
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) return spin->isReadOnly() ? nullptr : spin;
  return nullptr;
}

// The reverse of the mapping in key_sequence; a change to one needs the same change in the other.
// Ctrl+Shift in Qt's terms becomes kModifierCommand | kModifierShift.
unsigned model_modifiers(Qt::KeyboardModifiers modifiers) {
  unsigned mask = 0;
  if (modifiers & Qt::ControlModifier) mask |= kModifierCommand;
  if (modifiers & Qt::AltModifier) mask |= kModifierOption;
  if (modifiers & Qt::MetaModifier) mask |= kModifierControl;
  if (modifiers & Qt::ShiftModifier) mask |= kModifierShift;
  return mask;
}

// Before Qt looks a key up among the shortcuts: a key that types text goes
// to the focused editable field; otherwise the front window's items are
// validated so that only enabled ones can take the key.
class ShortcutGate : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride: {
        WexoInputEvent::begin_next();
        auto* key = static_cast<QKeyEvent*>(event);
        if (editable_text_focus() && is_typing_key(key->text().toStdString(), model_modifiers(key->modifiers()))) {
          // Accepting a ShortcutOverride tells Qt that the key is wanted as input: it then arrives
          // as an ordinary key press and no shortcut is tried.
          event->accept();
          return true;
        }
        if (QWidget* window = QApplication::activeWindow()) {
          QWidget* top = window;
          // The active window may be one without a menu bar, such as a dialog. The window of its
          // parent is then tried, one step up only. If that has no installed bar either, the
          // refresh does nothing.
          if (!menu_actions(top) && top->parentWidget()) top = top->parentWidget()->window();
          WexoMenuBuilder::refresh_enabled_states(top);
        }
        break;
      }
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
        // A filter on the application also sees the event on its way through the QWindow, before
        // the widget gets it. Only deliveries to widgets are counted.
        if (watched->isWidgetType()) WexoInputEvent::begin_next();
        break;
      default:
        break;
    }
    // Lets the event go on to its receiver, so apart from keys kept for typing the gate only
    // prepares state.
    return false;
  }
};

}  // namespace

WexoMenuBuilder::WexoMenuBuilder() {
  if (!g_current) {
    g_current = this;
    enter(this);
  }
  // Decided before the Filter rows are first built.
  set_camera_raw_available(WexoCameraRawWindowController::isAvailable());
}

WexoMenuBuilder::~WexoMenuBuilder() {
  // Mirrors the constructor: only the builder that entered leaves. g_current is cleared first, so
  // current() already returns null while leave runs.
  if (g_current == this) {
    g_current = nullptr;
    leave(this);
  }
}

void WexoMenuBuilder::performIfEnabled(const WexoMenuBarItem& item, QWidget* window) {
  if (validate_item(item, window)) perform_item(item, window);
}

WexoMenuBuilder* WexoMenuBuilder::current() { return g_current; }

void WexoMenuBuilder::build_main_menu() {
  // Called for its effect alone: the model is asked for here, ahead of the first menu bar.
  main_menu_model();
  if (!built_ && QApplication::instance() && g_current == this) {
    // One filter serves the whole process, because a second would repeat the validation of the bar
    // at each key. The application owns it as its parent.
    static ShortcutGate* gate = nullptr;
    if (!gate) {
      gate = new ShortcutGate(QApplication::instance());
      QApplication::instance()->installEventFilter(gate);
    }
  }
  built_ = true;
}

void WexoMenuBuilder::install_menu_bar(QMainWindow* window) {
  if (!built_ || !window) return;
  QMenuBar* bar = window->menuBar();
  bar->clear();
  // The rows of an earlier build go before the new object takes the same name, or menu_actions
  // could find the old one. Deleting it also empties the guarded pointers held by that build's
  // opening handlers.
  delete menu_actions(window);
  auto* actions = new MenuActions(window);
  for (const WexoMenuBarMenu& menu_model : main_menu_model()) {
    QMenu* menu = bar->addMenu(menu_text(menu_model.title));
    menu->setToolTipsVisible(true);
    const std::size_t begin = actions->rows.size();
    add_items(menu, menu_model.items, window, this, actions);
    watch_menu(menu, window, actions, begin, actions->rows.size());
    watch_menu_icons(menu, menu_model.title);
  }
  // A second pass over the finished rows, because the owners of a yielded chord may stand in a
  // menu built after the item that yielded it.
  std::set<int> handed;
  for (const auto& [taker, item] : actions->rows) {
    if (item->yielded_key.empty()) continue;
    WexoMenuBarItem yielded = *item;
    yielded.key = item->yielded_key;
    MenuActions::Handover h{taker, key_sequence(yielded), {}};
    // Two items yielding one chord: the first takes it back.
    if (h.chord.isEmpty() || !handed.insert(h.chord[0].toCombined()).second) continue;
    for (const auto& row : actions->rows) {
      // Items that only display the chord after a tab have no shortcut set, so they do not count
      // as owners and are not given the chord by a later handover.
      if (row.first->shortcut() == h.chord) h.owners.push_back(row);
    }
    actions->handovers.push_back(std::move(h));
  }
  // Settles who holds each yielded chord straight away, without waiting for a menu to open or a
  // key to be pressed.
  apply_handovers(window, actions);
}

std::vector<std::string> WexoMenuBuilder::collect_items_without_icon(QMainWindow* window) {
  QStringList paths;
  if (window) {
    for (QAction* top : window->menuBar()->actions()) {
      if (!top->menu()) continue;
      // A top-level menu without a title is reported under "App". Top-level entries only start the
      // paths and are not tested for icons themselves.
      QString title = top->text().isEmpty() ? QString("App") : top->text();
      collect_without_icon(top->menu(), title, !top->isVisible(), paths);
    }
  }
  std::vector<std::string> out;
  for (const QString& path : paths) out.push_back(path.toStdString());
  return out;
}

void WexoMenuBuilder::refresh_enabled_states(QWidget* window) {
  MenuActions* actions = menu_actions(window);
  if (!actions) return;
  validate_rows(window, actions, 0, actions->rows.size());
}

// Tells only that some command is registered for the action. Whether one claims a given window,
// and allows the item there, is for validate_item.
bool WexoMenuBuilder::has_handler(std::string_view action) { return commands().count(action) > 0; }

bool WexoMenuBuilder::validate_item(const WexoMenuBarItem& item, QWidget* window) {
  // An item may carry its row; otherwise it is looked up by id and action. A row that is found has
  // to be wired and enabled for the document's state before anything else is asked, so a command
  // cannot enable what its row refuses.
  const WexoMenuEntry* row = item.row ? item.row : row_for_menu_item(item.row_id, item.action);
  if (row) {
    if (row->tag != WexoMenuTag::wired) return false;
    WexoWindowSession* controller = document_controller(window);
    WexoDocState state = controller ? controller->document().doc_state_memo().current() : WexoDocState::empty();
    if (!row->is_enabled(state)) return false;
    // A submenu is only opened, not performed, so it needs neither a palette nor a command.
    // Without a row it is enabled unconditionally, by the branch below.
    if (item.submenu) return true;
  } else if (item.submenu) {
    return true;
  }
  if (is_palette_toggle(item)) return WexoPaletteManager::hostsContent(item.palette);
  // An item that no command claims in this window stays disabled.
  const WexoMenuRowCommand* command = command_for(item, window);
  return command && command->validate(item, window);
}

// Does not validate: performIfEnabled and the actions' handlers do that beforehand. An item that
// is no palette toggle and has no claiming command is passed over silently.
void WexoMenuBuilder::perform_item(const WexoMenuBarItem& item, QWidget* window) {
  if (is_palette_toggle(item)) {
    WexoWindowSession* controller = document_controller(window);
    // A window with a document toggles the palettes bound to it through its own set. Other
    // palettes, and windows without a document, go through the shared manager.
    if (controller && WexoDocManager::binds_palette(item.palette)) {
      controller->palettes().toggle_palette(item.palette);
    } else {
      WexoPaletteManager::shared().togglePalette(item.palette);
    }
    return;
  }
  if (const WexoMenuRowCommand* command = command_for(item, window)) command->perform(*this, item, window);
}

namespace {
// The switch has no default, so a compiler that warns about unhandled enum values can point out a
// newly added command.
std::string_view command_action(WexoMenuCommand command) {
  switch (command) {
    case WexoMenuCommand::open_document: return "openDocument:";
    case WexoMenuCommand::close_window: return "performClose:";
    case WexoMenuCommand::quit: return "terminate:";
    case WexoMenuCommand::undo: return "undo:";
    case WexoMenuCommand::redo: return "redo:";
    case WexoMenuCommand::show_settings: return "showAppSettings:";
    case WexoMenuCommand::show_errors: return "x_show_errors";
    case WexoMenuCommand::reset_palettes: return "x_reset_palettes_menu";
  }
  return {};
}

// Only the action is filled in, so commands sent from code share the table and the row lookup with
// the menus. The palette name stays empty, which keeps such an item from being taken for a palette
// toggle.
WexoMenuBarItem command_item(WexoMenuCommand command) {
  WexoMenuBarItem item;
  item.action = std::string(command_action(command));
  return item;
}
}  // namespace

// Performs without asking whether the command is enabled. A caller that has to respect that calls
// validate first.
void WexoMenuBuilder::perform(WexoMenuCommand command, QWidget* window) { perform_item(command_item(command), window); }

bool WexoMenuBuilder::validate(WexoMenuCommand command, QWidget* window) {
  return validate_item(command_item(command), window);
}

}  // namespace brenlow

