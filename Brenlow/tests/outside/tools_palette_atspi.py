# What the Tools palette shows to assistive technology in the running Korvi,
# for tools_palette_check.sh:
#   python3 tools_palette_atspi.py cells            checks the 20 cells, prints "ok" or the faults
#   python3 tools_palette_atspi.py centre NAME      prints the cell's centre in screen pixels
#   python3 tools_palette_atspi.py selected NAME    prints "yes" when the cell has the selected state
#   python3 tools_palette_atspi.py press NAME       presses the cell
import sys
import pyatspi

CELLS = ["Move", "Rectangular Marquee", "Lasso", "Magic Wand", "Crop", "Eyedropper", "Spot Healing Brush",
         "Paintbrush", "Airbrush", "Rubber Stamp", "Eraser", "Gradient", "Paint Bucket", "Blur", "Dodge", "Line",
         "Pen", "Type", "Hand", "Zoom"]


def korvi():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Korvi":
            return app


def buttons(node, depth=0, out=None):
    out = [] if out is None else out
    if depth > 40:
        return out
    for child in node:
        if child is None:
            continue
        try:
            if child.getRoleName() == "push button":
                out.append(child)
        except Exception:
            continue
        buttons(child, depth + 1, out)
    return out


def tools_window(app):
    return next((w for w in app if w is not None and w.name == "Tools"), None)


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def cell(app, name):
    window = tools_window(app)
    if window is None:
        return None
    return next((b for b in buttons(window) if b.name == name), None)


def main(argv):
    app = korvi()
    if app is None:
        print("no Korvi on the accessibility bus")
        return 1
    what = argv[0]
    if what == "cells":
        window = tools_window(app)
        if window is None:
            print("no Tools palette")
            return 1
        names = [b.name for b in buttons(window)]
        faults = [n for n in CELLS if names.count(n) != 1]
        # Cells and the Quick Mask button; no other buttons besides the chrome's.
        found = [n for n in names if n in CELLS]
        if found != CELLS:
            faults.append("order: " + ", ".join(found))
        if "Quick Mask" not in names:
            faults.append("no Quick Mask button in a raster window")
        typ = cell(app, "Type")
        if typ is not None and "sensitive" in states(typ):
            faults.append("Type is enabled though no canvas draws type")
        print("ok" if not faults else "faults: " + "; ".join(faults))
        return 0
    node = cell(app, argv[1]) if len(argv) > 1 else None
    if what == "centre":
        if node is None:
            print("missing")
            return 1
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print("%d %d" % (box.x + box.width // 2, box.y + box.height // 2))
    elif what == "selected":
        print("yes" if node is not None and "selected" in states(node) else "no")
    elif what == "press":
        node.queryAction().doAction(0)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
