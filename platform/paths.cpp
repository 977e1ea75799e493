/*
 * Works out folder locations from environment variables, the executable's own location and a
 * build-time constant, and creates folders that only their owner may enter. The three XDG folders
 * share one helper and are computed afresh at each call, so a changed environment shows at once;
 * the resources folder is settled once per process. Asking for a location creates nothing on disk,
 * so a writer calls ensure_private_dir first.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/set_error.h"
#include "korvi_build_paths.h"

namespace platform {

namespace {

std::filesystem::path home_dir() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset; otherwise the fallbacks would come out relative to the working
  // directory.
  if (home && *home) return home;
  return std::filesystem::temp_directory_path();
}

std::filesystem::path xdg_dir(const char* var, const char* fallback) {
  const char* value = std::getenv(var);
  // Relative values are invalid under the XDG rules and must be ignored.
  if (value && value[0] == '/') return std::filesystem::path(value) / "Korvi";
  return home_dir() / fallback / "Korvi";
}

}  // namespace

std::filesystem::path application_support_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path config_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path user_defaults_file() { return config_dir() / "defaults.json"; }
std::filesystem::path caches_dir() { return xdg_dir("XDG_CACHE_HOME", ".cache"); }

std::filesystem::path program_dir() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : program.parent_path();
}

std::filesystem::path resources_dir() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    const std::filesystem::path program = program_dir();
    if (!program.empty()) {
      // The binary's folder has the install prefix as its parent: /usr/bin/x leads to
      // /usr/share/korvi.
      std::filesystem::path installed = program.parent_path() / "share" / "korvi";
      if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return std::filesystem::path(KORVI_BUILD_RESOURCES_DIR);
  }();
  return dir;
}

bool make_private_temp_dir(std::string_view prefix, std::filesystem::path* out, std::string* err) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string name;
  for (char c : prefix) name += (c == '/' ? '_' : c);
  std::string pattern = (base / (name + "-XXXXXX")).string();
  // mkdtemp puts the final name into its argument, so it needs a writable, null-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    set_error(err, "Could not create a private temporary folder in " + base.string() + ": " + std::strerror(errno) + ".");
    return false;
  }
  if (out) *out = std::filesystem::path(buf.data());
  return true;
}

bool ensure_private_dir(const std::filesystem::path& dir, std::string* err) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::path parent = dir.parent_path();
  // The root is its own parent, so comparing the two ends the recursion there.
  if (!parent.empty() && parent != dir && !ensure_private_dir(parent, err)) return false;
  // EEXIST means that someone else made it after the check above.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    set_error(err, "Could not create the folder " + dir.string() + ": " + std::strerror(errno) + ".");
    return false;
  }
  return true;
}

}  // namespace platform
