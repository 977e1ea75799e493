/*
 * Builds short descriptions of the machine from system files, uname and the host name. A source
 * that cannot be read becomes an empty string or "unknown" instead of an error, and the functions
 * go on to the next source or leave that part out.
 */
#include "packages/utilities/foundation/machine_description.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string_view>

#include "packages/utilities/foundation/extensions.h"
#include "platform/atomic_file.h"

namespace utilities {

namespace {

std::string first_line_of(const char* path) {
  std::string text;
  if (!platform::read_file(path, &text, nullptr, 4096)) return {};
  // Device-tree strings end in a NUL byte, which would otherwise stay inside the returned text.
  std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return trimmed(text.substr(0, text.find('\n')));
}

// PRETTY_NAME of os-release, without its quotes.
std::string os_release_name() {
  std::string text;
  if (!platform::read_file("/etc/os-release", &text, nullptr, 65536) &&
      !platform::read_file("/usr/lib/os-release", &text, nullptr, 65536))
    return {};
  std::string_view rest = text;
  while (!rest.empty()) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    // The last line may lack a newline; min keeps the removal within what is left.
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    // 12 is the length of "PRETTY_NAME=".
    std::string_view value = line.substr(12);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return {};
}

}  // namespace

std::string hardwareModel() {
  std::string model = first_line_of("/sys/devices/virtual/dmi/id/product_name");
  if (model.empty()) model = first_line_of("/proc/device-tree/model");
  return model;
}

std::string machineIdentifier() {
  utsname u{};
  if (::uname(&u) != 0) return {};
  return u.machine;
}

std::string operating_system_version() {
  std::string name = os_release_name();
  utsname u{};
  std::string kernel = ::uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : std::string();
  if (name.empty()) return kernel;
  if (kernel.empty()) return name;
  return name + ", kernel " + u.release;
}

std::string computer_name() {
  // One byte beyond what gethostname may fill stays zero, so a truncated name is still terminated.
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
  return name;
}

}  // namespace utilities
