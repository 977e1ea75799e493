# Reads the running Korvi through AT-SPI for help_menus_check.sh:
#   python3 help_menus_atspi.py menus      every menu bar row with a shortcut: "Menu|Path<TAB>key"
#   python3 help_menus_atspi.py browser    the Keyboard Shortcuts list: "Group|Name<TAB>key"
#   python3 help_menus_atspi.py helptext   the Help window's shortcut rows: "Group|Path<TAB>key"
import sys
import pyatspi

from atspi_press import find, korvi

ARROW = " \u25b8 "


def key_of(node):
    try:
        action = node.queryAction()
        for i in range(action.nActions):
            binding = action.getKeyBinding(i)
            if binding:
                # A mnemonic may lead, joined by ";"; a chord may end in ";" itself.
                if ";" in binding and not binding.endswith(";"):
                    return binding.split(";")[-1]
                return binding
    except NotImplementedError:
        pass
    return ""


def rows_of(menu):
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


def walk(menu, prefix, group, out, depth=0):
    if depth > 12:
        return
    for row in rows_of(menu):
        if not row.name:
            continue
        title = row.name.split("\t")[0]
        path = title if not prefix else prefix + ARROW + title
        key = key_of(row)
        if not key and "\t" in row.name:
            key = row.name.split("\t")[1]
        if key:
            out.append("%s|%s\t%s" % (group, path, key))
        if row.childCount > 0:
            walk(row, path, group, out, depth + 1)


def menus(app):
    bar = find(app, lambda n: n.getRoleName() == "menu bar")
    out = []
    for top in bar:
        if top is not None and top.name:
            walk(top, "", top.name, out)
    return out


def browser(app):
    tree = find(app, lambda n: n.name == "Shortcuts" and n.getRoleName() in ("tree", "tree table", "table", "list"))
    if tree is None:
        return ["missing browser"]
    table = tree.queryTable()
    group, out = None, []
    for r in range(table.nRows):
        first = table.getAccessibleAt(r, 0)
        second = table.getAccessibleAt(r, 1) if table.nColumns > 1 else None
        name = second.name if second is not None else ""
        if not name:
            group = first.name
        else:
            out.append("%s|%s\t%s" % (group, name, first.name))
    return out


def helptext(app):
    view = find(app, lambda n: n.name == "Korvi Help" and n.getRoleName() in ("text", "document text", "paragraph", "label"))
    if view is None:
        return ["missing help text"]
    text = view.queryText()
    body = text.getText(0, text.characterCount)
    lines = body.split("\n")
    start = lines.index("Keyboard Shortcuts")
    end = lines.index("Menus", start)
    group, out = None, []
    for line in lines[start + 2:end]:
        if "\t" in line:
            label, value = line.split("\t", 1)
            out.append("%s|%s\t%s" % (group, label, value))
        elif line.strip():
            group = line
    return out


def main(argv):
    app = korvi()
    if app is None:
        print("no Korvi on the accessibility bus")
        return 1
    rows = {"menus": menus, "browser": browser, "helptext": helptext}[argv[0]](app)
    print("\n".join(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
