/*
 * Copies a live Qt menu bar into plain nodes and translates Qt key chords into the menu model's
 * key strings and modifier bits. The copy walks down from the bar: node_of turns one action into a
 * node and calls nodes_of for its submenu, which calls node_of again for the items there. Chords
 * pass through model_key_of on the way. The result holds no pointers to Qt objects, so it does not
 * follow later menu changes.
 */
#include "Brenlow/menu_bar_snapshot.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "Brenlow/models/menus/WexoMenuEntry.h"

namespace brenlow {

namespace {

std::string utf8_of(char32_t c) {
  return QString::fromUcs4(&c, 1).toStdString();
}

WexoShortcutMenuNode node_of(const QAction* action, int depth);

// Depth grows by one per submenu level, here and not in node_of. Past the bound the node keeps
// has_submenu but its children stay empty.
std::vector<WexoShortcutMenuNode> nodes_of(const QMenu* menu, int depth) {
  std::vector<WexoShortcutMenuNode> out;
  // Menus are built in code; the bound only guards against a cycle.
  if (!menu || depth > 16) return out;
  for (const QAction* action : menu->actions()) out.push_back(node_of(action, depth + 1));
  return out;
}

WexoShortcutMenuNode node_of(const QAction* action, int depth) {
  WexoShortcutMenuNode node;
  if (action->isSeparator()) {
    node.separator = true;
    return node;
  }
  QString text = action->text();
  QKeySequence chord = action->shortcut();
  if (const qsizetype tab = text.indexOf('\t'); tab >= 0) {
    // The action's own shortcut wins; the text after the tab counts only when there is none. It
    // must be read before the truncate below cuts it off.
    if (chord.isEmpty()) chord = QKeySequence::fromString(text.mid(tab + 1), QKeySequence::NativeText);
    text.truncate(tab);
  }
  // A doubled ampersand is a literal one and a single one marks a mnemonic, so the pairs are
  // parked as \x01 while the singles are removed: "&Cut && Paste" becomes "Cut & Paste".
  node.title = text.replace("&&", "\x01").remove('&').replace("\x01", "&").toStdString();
  std::tie(node.key, node.modifiers) = model_key_of(chord);
  if (const QMenu* sub = action->menu()) {
    node.has_submenu = true;
    node.children = nodes_of(sub, depth);
  }
  return node;
}

}  // namespace

std::pair<std::string, unsigned> model_key_of(const QKeySequence& sequence) {
  if (sequence.isEmpty()) return {};
  // Only the first chord of a multi-chord sequence is kept.
  const QKeyCombination combination = sequence[0];
  const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
  unsigned modifiers = 0;
  // Qt's Control maps to Command and Qt's Meta to Control, which is how Qt names these keys on
  // macOS.
  if (mods & Qt::ControlModifier) modifiers |= kModifierCommand;
  if (mods & Qt::AltModifier) modifiers |= kModifierOption;
  if (mods & Qt::MetaModifier) modifiers |= kModifierControl;
  if (mods & Qt::ShiftModifier) modifiers |= kModifierShift;
  const int key = combination.key();
  std::string text;
  switch (key) {
    case Qt::Key_Backspace: text = "\b"; break;
    case Qt::Key_Return: text = "\r"; break;
    case Qt::Key_Enter: text = "\x03"; break;
    case Qt::Key_Tab: text = "\t"; break;
    case Qt::Key_Escape: text = "\x1b"; break;
    case Qt::Key_Space: text = " "; break;
    // Arrows and the other navigation keys below have no character of their own, so they get code
    // points from Unicode's private use area.
    case Qt::Key_Up: text = utf8_of(0xF700); break;
    case Qt::Key_Down: text = utf8_of(0xF701); break;
    case Qt::Key_Left: text = utf8_of(0xF702); break;
    case Qt::Key_Right: text = utf8_of(0xF703); break;
    case Qt::Key_Delete: text = utf8_of(0xF728); break;
    case Qt::Key_Home: text = utf8_of(0xF729); break;
    case Qt::Key_End: text = utf8_of(0xF72B); break;
    case Qt::Key_PageUp: text = utf8_of(0xF72C); break;
    case Qt::Key_PageDown: text = utf8_of(0xF72D); break;
    default:
      if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        // Function keys are spelled out: Key_F5 is four past Key_F1, giving "F5".
        text = "F" + std::to_string(key - Qt::Key_F1 + 1);
      } else if (key > 0 && key < 0x110000) {
        // Letter keys are upper case in Qt; the model writes them lower.
        text = QString::fromStdString(utf8_of(static_cast<char32_t>(key))).toLower().toStdString();
      }
  }
  // A key without a model form drops its modifiers too, so the caller sees the same empty pair as
  // for no shortcut.
  if (text.empty()) return {};
  return {text, modifiers};
}

QMenuBar* application_menu_bar() {
  auto bar_of = [](QWidget* w) -> QMenuBar* {
    auto* main = qobject_cast<QMainWindow*>(w ? w->window() : nullptr);
    // menuWidget() is asked because QMainWindow::menuBar() would create an empty bar in a window
    // that has none.
    return main && main->menuWidget() ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
  };
  if (QMenuBar* bar = bar_of(QApplication::activeWindow())) return bar;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (QMenuBar* bar = bar_of(top)) return bar;
  }
  return nullptr;
}

std::vector<WexoShortcutMenuNode> menu_bar_snapshot(const QMenuBar* bar) {
  std::vector<WexoShortcutMenuNode> out;
  if (!bar) return out;
  for (const QAction* top : bar->actions()) out.push_back(node_of(top, 0));
  return out;
}

}  // namespace brenlow
