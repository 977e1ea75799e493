/*
 * Finds the user's and the application's folders, prepares them at launch, and offers two
 * independent helpers for free file names and colour text. Folder lookups start from the HOME
 * variable and answer nothing without it, which the launch step treats as nothing to do rather
 * than as a failure. Filesystem calls here take an error code instead of throwing, and a failed
 * copy turns that code into a sentence for the caller.
 */
#include "Brenlow/models/engine/WexoURLUtility.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/paths.h"

namespace brenlow {

namespace {

std::optional<std::filesystem::path> home() {
  const char* value = std::getenv("HOME");
  if (!value || !*value) return std::nullopt;
  return std::filesystem::path(value);
}

// XDG_<key>_DIR from user-dirs.dirs ("$HOME/…" or an absolute path).
std::optional<std::filesystem::path> xdg_user_dir(const std::string& key, const std::string& fallback) {
  std::optional<std::filesystem::path> house = home();
  if (!house) return std::nullopt;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path file =
      (config && *config ? std::filesystem::path(config) : *house / ".config") / "user-dirs.dirs";
  // A file that cannot be opened makes the first getline fail, so the loop is skipped and the
  // fallback name is used.
  std::ifstream in(file);
  std::string line;
  const std::string prefix = "XDG_" + key + "_DIR=\"";
  while (std::getline(in, line)) {
    // The prefix test comes first, so back() is never called on an empty line.
    if (!line.starts_with(prefix) || line.back() != '"') continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    // For "$HOME/Docs" the cut at 6 leaves "Docs". The slash has to go too, since appending an
    // absolute path would replace the home folder instead of extending it.
    if (value.starts_with("$HOME/")) return *house / value.substr(6);
    if (value.starts_with("/")) return std::filesystem::path(value);
  }
  return *house / fallback;
}

// Returns false in every case, so a caller can report and leave in one statement.
bool fail(std::string* error, const std::string& sentence, const std::error_code& ec) {
  if (error) *error = sentence + ": " + ec.message() + ".";
  return false;
}

}  // namespace

std::optional<std::filesystem::path> WexoURLUtility::documents_url() { return xdg_user_dir("DOCUMENTS", "Documents"); }

std::optional<std::filesystem::path> WexoURLUtility::downloads_url() { return xdg_user_dir("DOWNLOAD", "Downloads"); }

std::optional<std::filesystem::path> WexoURLUtility::app_support_url(const std::string& component) {
  std::filesystem::path support = platform::application_support_dir();
  if (support.empty()) return std::nullopt;
  return support / component;
}

bool WexoURLUtility::create_urls(std::string* error) {
  std::optional<std::filesystem::path> documents = documents_url();
  if (!documents) return true;
  std::optional<std::filesystem::path> data = app_support_url("WexoData");
  if (!data) return true;
  std::string sentence;
  if (!platform::ensure_private_dir(*data / "EditorPref", &sentence)) {
    if (error) *error = sentence;
    return false;
  }
  std::filesystem::path sample = platform::resources_dir() / "resourcex" / "sample";
  std::error_code ec;
  if (std::filesystem::is_regular_file(sample, ec)) {
    std::filesystem::path target = *documents / sample.filename();
    if (!std::filesystem::exists(target, ec)) {
      // An error here is not checked: the copy below then fails and sets its own code in ec.
      std::filesystem::create_directories(*documents, ec);
      // copy_file with skip_existing also returns false for a target that exists, which would read
      // as a failure; the exists test above keeps that case out.
      if (!std::filesystem::copy_file(sample, target, std::filesystem::copy_options::skip_existing, ec)) {
        return fail(error, "The sample could not be copied to " + documents->string(), ec);
      }
    }
  }
  return true;
}

std::filesystem::path HexFSUtility::unique_file_url(const std::filesystem::path& wanted) {
  std::error_code ec;
  if (!std::filesystem::exists(wanted, ec)) return wanted;
  const std::filesystem::path folder = wanted.parent_path();
  const std::string stem = wanted.stem().string();
  const std::string extension = wanted.extension().string();
  // Only the last extension is kept apart: a taken "a.tar.gz" becomes "a.tar_1.gz", then
  // "a.tar_2.gz".
  for (unsigned long long n = 1;; ++n) {
    std::filesystem::path candidate = folder / (stem + "_" + std::to_string(n) + extension);
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
}

std::string hex_rgb_string(double red, double green, double blue) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (double component : {red, green, blue}) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is caught
    // as well.
    if (!(component >= 0 && component <= 1)) return "#FFFFFF";
    // A component of 0.5 gives 127.5, rounded to 128, which the two digits below write as "80".
    long byte = std::lround(component * 255);
    out += kDigits[(byte >> 4) & 0xF];
    out += kDigits[byte & 0xF];
  }
  return out;
}

}  // namespace brenlow
