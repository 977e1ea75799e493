# The rows of one menu of the running Korvi's front window as assistive
# technology reads them, for vector_menus_check.sh:
#   python3 vector_menus_atspi.py rows MENU [SUBMENU]     one line a row: title, enabled or disabled, checked
#   python3 vector_menus_atspi.py centre MENU [SUBMENU]   the menu's (or its submenu row's) centre on screen
import sys
import pyatspi

from atspi_press import find, korvi


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def rows_of(menu):
    """The rows of a menu: its popup's items, or its own children."""
    out = []
    for child in menu:
        if child is None:
            continue
        role = child.getRoleName()
        if role in ("menu item", "check menu item", "radio menu item", "menu"):
            out.append(child)
        elif role in ("popup menu", "panel", "filler"):
            out.extend(rows_of(child))
    return out


def menu_of(app, names):
    bar = find(app, lambda n: n.getRoleName() == "menu bar")
    if bar is None:
        return None
    node = next((c for c in bar if c is not None and c.name == names[0]), None)
    for name in names[1:]:
        if node is None:
            return None
        node = next((r for r in rows_of(node) if r.name == name), None)
    return node


def main(argv):
    app = korvi()
    if app is None:
        print("no Korvi on the accessibility bus")
        return 1
    what, names = argv[0], argv[1:]
    menu = menu_of(app, names)
    if menu is None:
        print("missing menu: " + " > ".join(names))
        return 1
    if what == "centre":
        x, y, w, h = menu.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(x + w // 2, y + h // 2)
        return 0
    for row in rows_of(menu):
        s = states(row)
        if not row.name:
            continue
        line = "%s\t%s" % (row.name, "enabled" if "sensitive" in s or "enabled" in s else "disabled")
        if "checked" in s:
            line += "\tchecked"
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
