#!/usr/bin/python3
# A tiny IBus input engine for outside checks: lower-case letters gather as
# preedit text, and Space commits what gathered (a Space with nothing
# gathered passes through); a reset drops what gathered. Registered through a component file that
# testing/ibus-session-exec writes.
import sys

import gi

gi.require_version("IBus", "1.0")
from gi.repository import GLib, GObject, IBus  # noqa: E402

ENGINE = "korvi-compose"


class ComposeEngine(IBus.Engine):
    __gtype_name__ = "KorviComposeEngine"

    def __init__(self, **kwargs):
        super().__init__(**kwargs)
        self.gathered = ""

    def show(self):
        text = IBus.Text.new_from_string(self.gathered)
        text.append_attribute(IBus.AttrType.UNDERLINE, IBus.AttrUnderline.SINGLE, 0, len(self.gathered))
        self.update_preedit_text(text, len(self.gathered), len(self.gathered) > 0)

    def do_process_key_event(self, keyval, keycode, state):
        if state & IBus.ModifierType.RELEASE_MASK:
            return False
        if state & (IBus.ModifierType.CONTROL_MASK | IBus.ModifierType.MOD1_MASK):
            return False
        if IBus.a <= keyval <= IBus.z:
            self.gathered += chr(keyval)
            self.show()
            return True
        if keyval == IBus.space and self.gathered:
            committed, self.gathered = self.gathered, ""
            self.show()
            self.commit_text(IBus.Text.new_from_string(committed))
            return True
        return False

    def do_focus_out(self):
        self.gathered = ""
        self.show()

    # The client took the composition in itself or dropped it.
    def do_reset(self):
        self.gathered = ""
        self.show()


def main():
    IBus.init()
    bus = IBus.Bus()
    if not bus.is_connected():
        print("ibus-compose-engine: no IBus daemon", file=sys.stderr)
        return 1
    loop = GLib.MainLoop()
    bus.connect("disconnected", lambda *_: loop.quit())
    factory = IBus.Factory.new(bus.get_connection())
    factory.add_engine(ENGINE, GObject.type_from_name("KorviComposeEngine"))
    bus.request_name("org.korvi.ComposeEngine", 0)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
