# The develop panel of a running camera-raw view as AT-SPI shows it, for
# develop_accessibility_outside_check_test.cpp:
#   python3 develop_panel_atspi.py OUT.json
# Lists every child of the "RAW editor" group with its role, name,
# description (the value text), number value and sensitivity; then presses
# "Reset Exposure", sets "Contrast" to 25 through the Value interface and
# reads both back. Writes what it saw as JSON; "error" names what failed.
import json
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_press import find  # noqa: E402


def editor():
    # The test program is the only application holding the group.
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is None:
                continue
            node = find(app, lambda n: n.name == "RAW editor")
            if node is not None:
                return node
        time.sleep(0.2)
    return None


def number(node):
    try:
        return node.queryValue().currentValue
    except NotImplementedError:
        return None


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def row(node):
    return {
        "role": node.getRoleName(),
        "name": node.name,
        "description": node.description,
        "number": number(node),
        "sensitive": "sensitive" in states(node),
        "checked": "checked" in states(node),
    }


def child(group, name, role):
    return next((c for c in group if c is not None and c.name == name and c.getRoleName() == role), None)


def main(out_path):
    result = {"rows": []}
    group = editor()
    if group is None:
        result["error"] = "no RAW editor on the accessibility bus"
    else:
        result["rows"] = [row(c) for c in group if c is not None]
        reset = child(group, "Reset Exposure", "push button")
        exposure = child(group, "Exposure", "slider")
        contrast = child(group, "Contrast", "slider")
        if reset is None or exposure is None or contrast is None:
            result["error"] = "no Reset Exposure button or Exposure and Contrast sliders"
        else:
            action = reset.queryAction()
            result["reset_actions"] = [action.getName(i) for i in range(action.nActions)]
            result["reset_before"] = "sensitive" in states(reset)
            action.doAction(0)
            contrast.queryValue().currentValue = 25.0
            time.sleep(0.5)
            result["exposure_after"] = number(exposure)
            result["reset_after"] = "sensitive" in states(reset)
            result["contrast_after"] = number(contrast)
            result["contrast_text_after"] = contrast.description
    with open(out_path, "w") as f:
        json.dump(result, f, indent=1)


if __name__ == "__main__":
    main(sys.argv[1])
