#include "packages/utilities/foundation/QiroFSUtility.h"

#include <system_error>

#include "packages/utilities/foundation/QiroGenericError.h"
#include "platform/set_error.h"

namespace utilities {

namespace fs = std::filesystem;

namespace {

bool something_at(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

bool fail(std::string* err, const std::string& what, const fs::path& p, const std::error_code& ec) {
  platform::set_error(err, what + " " + p.string() + ": " + ec.message() + ".");
  return false;
}

}  // namespace

fs::path QiroFSUtility::freeName(const fs::path& location) {
  if (!something_at(location)) return location;
  fs::path folder = location.parent_path();
  std::string stem = location.stem().string();
  std::string extension = location.extension().string();
  for (unsigned long i = 1;; ++i) {
    fs::path candidate = folder / (stem + "_" + std::to_string(i) + extension);
    if (!something_at(candidate)) return candidate;
  }
}

std::optional<fs::path> QiroFSUtility::copyToFreeName(const std::optional<fs::path>& location, std::string* err) {
  if (!location) {
    QiroGenericError::errorWithMessage("missing url").fail(err);
    return std::nullopt;
  }
  fs::path target = freeName(*location);
  std::error_code ec;
  if (!fs::copy_file(*location, target, fs::copy_options::none, ec)) {
    fail(err, "Could not copy to", target, ec);
    return std::nullopt;
  }
  return target;
}

bool QiroFSUtility::removeIfPresent(const fs::path& location, std::string* err) {
  if (!something_at(location)) return true;
  std::error_code ec;
  if (!fs::remove(location, ec) && ec) return fail(err, "Could not remove", location, ec);
  return true;
}

bool QiroFSUtility::rename(const fs::path& location, std::string_view name, std::string* err) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    platform::set_error(err, "\"" + std::string(name) + "\" is not a file name.");
    return false;
  }
  std::error_code ec;
  fs::rename(location, location.parent_path() / fs::path(std::string(name)), ec);
  if (ec) return fail(err, "Could not rename", location, ec);
  return true;
}

}  // namespace utilities
