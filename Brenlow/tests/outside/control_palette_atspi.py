# The Control Palette's transform fields and reference cells as assistive
# technology reads them from the running Korvi, for control_palette_check.sh:
#   python3 control_palette_atspi.py    one line a name found, in the order asked
import sys

from atspi_press import find, korvi

NAMES = ["X", "Y", "W", "H", "Rotation angle"] + [
    "%s %s Reference Point" % (row, column)
    for row in ("Top", "Middle", "Bottom")
    for column in ("Left", "Center", "Right")
]


def main():
    app = korvi()
    if app is None:
        print("no Korvi on the accessibility bus")
        return 1
    for name in NAMES:
        if find(app, lambda n, name=name: n.name == name) is not None:
            print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
