#pragma once

// A menu command as the job that owns it provides it: what a menu row's
// action runs in the window whose menu bar sent the row, and whether it can
// run there now. Each job lists its own commands by action; the menu builder
// only binds rows to them. Main thread only.

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class QMainWindow;
class QMenu;
class QWidget;

namespace brenlow {

class Document;
class WexoWindowSession;
class WexoMenuBuilder;
struct WexoMenuBarItem;

struct WexoMenuRowCommand {
  std::function<void(WexoMenuBuilder&, const WexoMenuBarItem&, QWidget*)> perform;
  std::function<bool(const WexoMenuBarItem&, QWidget*)> validate;
  // The tip that says why a row is off, where it differs from the row's own.
  std::function<std::optional<std::string>(QWidget*)> unavailableTip;
  // Set where several jobs answer one action (a vector window's Copy, a
  // raster window's Copy): the first command whose claim holds for the
  // window answers it; a command without a claim answers any window.
  std::function<bool(QWidget*)> claims;
  // A submenu whose rows are made as it opens (Open Recent, Filter ▸
  // Plug-ins): sets `menu` up for `window` once, as the menu bar is built.
  std::function<void(WexoMenuBuilder&, QMenu*, QMainWindow*)> bindSubmenu;
  // Show/hide pairs: the title the row reads now.
  std::function<std::string(const WexoMenuBarItem&, QWidget*)> title;
  // On/off switches: whether the row shows its check mark; a row with this
  // is checkable.
  std::function<bool(const WexoMenuBarItem&, QWidget*)> checked;
};

// One job's commands by action. The list keeps views of its keys: they are
// string literals.
using WexoMenuRowCommands = std::map<std::string_view, WexoMenuRowCommand>;

// The controller and the document of the document window `window`; null
// for other windows.
WexoWindowSession* document_controller(QWidget* window);
Document* window_document(QWidget* window);
// The same controller when its window holds a raster document.
WexoWindowSession* raster_controller(QWidget* window);

// A title as a menu row shows it: "&" is not a mnemonic.
QString menu_text(const std::string& title);

// Validations several jobs share.
bool menu_row_always(const WexoMenuBarItem&, QWidget*);
bool menu_row_has_controller(const WexoMenuBarItem&, QWidget* window);

}  // namespace brenlow
