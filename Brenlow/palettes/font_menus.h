#pragma once

// What the font pickers, the live preview and font menus share: the front
// document's editor engine, the family a highlighted menu row stands for,
// the badge of variable families, and the wiring that makes a menu preview
// its families live. Main thread only; every function answers none or
// leaves the menu as it is instead of failing.

#include <QIcon>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QAction;
class QMenu;

namespace brenlow {

class WexoEditorEngine;

// The engine of the active document window; with a palette or dialog in
// front, that of the document the palettes show. None without one.
std::shared_ptr<WexoEditorEngine> frontEditorEngine();
// Gives the shared live preview frontEditorEngine() as its front engine;
// the font controls call it when they are made.
void installFontPreviewFrontEngine();

// From the menu's active row down through open submenus with an active
// row, at most nine levels.
QAction* deepestHighlightedItem(const QMenu* menu);
// None for no row, a submenu, a separator or a disabled row; else the
// row's data when it is a text, else its title.
std::optional<std::string> fontFamily(const QAction* item);

// Made once: a small "V" in a rounded square, marked as a mask so that
// styles colour it.
const QIcon& variableFontBadgeIcon();
bool isVariableFontBadge(const QIcon& icon);
// Gives each top-level row of a variable family the badge and takes it
// from the others; rows whose data is no text, marker rows, the mixed
// placeholder and rows with another icon are left alone.
void badgeVariableFamilies(QMenu* menu,
                           const std::function<bool(std::string_view family)>& isVariable = nullptr);

// The menu previews the family under the pointer on the front document's
// selected text while it is open, and ends the preview when it closes.
void connectFontMenuPreview(QMenu* menu);

}  // namespace brenlow
