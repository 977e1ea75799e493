#pragma once

// Stand-ins for the desktop that the tests of Show in File Manager and of
// default applications talk to: a file manager on a private session bus
// (python3 with GObject introspection) that notes every ShowItems call, and
// the spawning and stopping of such helpers.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace brenlow {

// A file manager on a private session bus that notes every ShowItems call.
inline constexpr const char* kFakeFileManager = R"PY(
import sys
from gi.repository import Gio, GLib
log, ready = sys.argv[1], sys.argv[2]
xml = """<node><interface name='org.freedesktop.FileManager1'>
<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>
</interface></node>"""
node = Gio.DBusNodeInfo.new_for_xml(xml)
def call(connection, sender, path, interface, method, parameters, invocation):
    with open(log, 'a') as f:
        f.write(method + ' ' + ' '.join(parameters.unpack()[0]) + '\n')
    invocation.return_value(None)
def acquired(connection, name):
    open(ready, 'w').close()
def bus(connection, name):
    connection.register_object('/org/freedesktop/FileManager1', node.interfaces[0], call, None, None)
Gio.bus_own_name(Gio.BusType.SESSION, 'org.freedesktop.FileManager1', 0, bus, acquired, None)
GLib.MainLoop().run()
)PY";

inline pid_t spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

inline void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace brenlow
