# Presses one control of the running Korvi through AT-SPI, by its accessible
# name and optionally its role, for the look scripts beside this file:
#   python3 atspi_press.py NAME [ROLE] [--within WINDOW-NAME] [--menu MENU-NAME]
# Prints "missing: NAME" when no such control shows.
import sys
import pyatspi


def korvi():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Korvi":
            return app


def find(node, pred, depth=0):
    if depth > 40:
        return None
    try:
        if pred(node):
            return node
    except Exception:
        pass
    for child in node:
        if child is None:
            continue
        found = find(child, pred, depth + 1)
        if found:
            return found


def take_option(argv, flag):
    """The value after `flag` and argv without both, or None and argv."""
    if flag not in argv:
        return None, argv
    at = argv.index(flag)
    return argv[at + 1], argv[:at] + argv[at + 2:]


def main(argv):
    within, argv = take_option(argv, "--within")
    menu_name, argv = take_option(argv, "--menu")
    name = argv[0]
    role = argv[1] if len(argv) > 1 else None
    root = korvi()
    if root is None:
        print("no Korvi on the accessibility bus")
        return
    if within is not None:
        # Only that window's controls: menus may hold rows of the same names.
        window = next((c for c in root if c is not None and c.name == within), None)
        if window is None:
            print("no window %s among: %s" % (within, ", ".join("%s/%s" % (c.name, c.getRoleName()) for c in root if c is not None)))
            return
        root = window
    if menu_name is not None:
        # Only that menu's rows: two menus may hold rows of one name.
        menu = find(root, lambda n: n.name == menu_name and n.getRoleName() in ("menu", "menu item"))
        if menu is None:
            print("missing menu: " + menu_name)
            return
        root = menu
    node = find(root, lambda n: n.name == name and (role is None or n.getRoleName() == role))
    if node is None:
        print("missing: " + name)
        return
    node.queryAction().doAction(0)


if __name__ == "__main__":
    main(sys.argv[1:])
