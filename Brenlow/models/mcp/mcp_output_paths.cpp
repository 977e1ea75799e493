/*
 * Decides which folders a request may use and whether a given path lies in them. mcp_output_roots
 * builds the list of resolved folders, and both path checks go through inside_roots, which
 * resolves the folder of the path and compares it with that list. The checks for writing and
 * reading then look at the file itself. A refusal comes back as an empty optional with its
 * sentence in `*reason`, so `reason` must not be null.
 */
#include "Brenlow/models/mcp/mcp_output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;

// Asks for a directory owned by the effective user with no permission bits for group or others:
// 0700 & 077 is 0 and passes, 0755 & 077 is 055 and fails.
bool private_folder(const fs::path& folder) {
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Compares whole path components, not text, so /a/bc is not inside /a/b, while /a/b itself is.
// Both paths must already be resolved, since links and '..' are not followed here.
bool inside(const fs::path& folder, const fs::path& root) {
  auto f = folder.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (f == folder.end() || *f != *r) return false;
  }
  return true;
}

std::string listed(const std::vector<fs::path>& roots, const char* kind) {
  if (roots.empty()) return std::string("no folder is open to ") + kind + " (set WexoMCPOutputFolder, or save the document first)";
  std::string text;
  for (const fs::path& root : roots) text += (text.empty() ? "" : ", ") + root.string();
  return text;
}

// The file `path` names, after "~" expansion, in its resolved folder when
// that folder lies in one of the roots; `where` names the folders in the
// refusal ("writes may go to").
std::optional<fs::path> inside_roots(const std::string& path, const std::vector<fs::path>& roots, const char* where,
                                     const char* kind, std::string* reason) {
  const fs::path file(mcp_expand_tilde(path));
  if (!file.is_absolute() || !file.has_filename()) {
    *reason = "`path` must be an absolute file path.";
    return std::nullopt;
  }
  for (const fs::path& part : file.relative_path()) {
    if (!part.empty() && part.string().front() == '.') {
      *reason = "'" + path + "' holds a name beginning with a dot or '..', which is refused.";
      return std::nullopt;
    }
  }
  std::error_code ec;
  // Links in the folder are followed before the comparison, so a link inside a root that leads
  // elsewhere is judged by where it leads.
  const fs::path folder = fs::canonical(file.parent_path(), ec);
  if (ec || !fs::is_directory(folder, ec)) {
    *reason = "the folder of '" + path + "' does not exist.";
    return std::nullopt;
  }
  bool allowed = false;
  for (const fs::path& root : roots) allowed = allowed || inside(folder, root);
  if (!allowed) {
    *reason = "'" + path + "' is outside the folders " + where + " (" + listed(roots, kind) + ").";
    return std::nullopt;
  }
  // Only the folder has been resolved; the last name may still be a link, which is why both
  // callers look at it with lstat.
  return folder / file.filename();
}

}  // namespace

std::vector<fs::path> mcp_output_roots(const fs::path& document_folder) {
  std::vector<fs::path> roots;
  std::error_code ec;
  // A folder that is empty, missing or no directory is passed over without an error, so the list
  // may come out empty.
  const auto add = [&](const fs::path& folder) {
    if (folder.empty()) return;
    const fs::path real = fs::canonical(folder, ec);
    if (!ec && fs::is_directory(real, ec)) roots.push_back(real);
  };
  add(document_folder);
  add(fs::path(platform::UserDefaults::shared().get_string(kMCPOutputFolderKey, "")));
  const fs::path temp = fs::temp_directory_path(ec);
  if (!ec && private_folder(temp)) add(temp);
  return roots;
}

std::optional<fs::path> mcp_checked_output_path(const std::string& path, const std::vector<fs::path>& roots,
                                                bool overwrite, std::string* reason) {
  const std::optional<fs::path> found = inside_roots(path, roots, "writes may go to", "writes", reason);
  if (!found) return std::nullopt;
  const fs::path& target = *found;
  struct stat st {};
  // lstat looks at a link itself and not at its target, so the link test below can see it. When it
  // fails, as it does for a new file, the overwrite test is skipped.
  if (::lstat(target.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode)) {
      *reason = "'" + path + "' is a link or not a regular file, which is never written.";
      return std::nullopt;
    }
    if (!overwrite) {
      *reason = "'" + path + "' exists; pass `overwrite`: true to replace it.";
      return std::nullopt;
    }
  }
  return target;
}

std::optional<fs::path> mcp_checked_input_path(const std::string& path, const std::vector<fs::path>& roots,
                                               std::string* reason) {
  const std::optional<fs::path> found = inside_roots(path, roots, "files may be read from", "reads", reason);
  if (!found) return std::nullopt;
  struct stat st {};
  if (::lstat(found->c_str(), &st) != 0) {
    *reason = "no file at " + found->string();
    return std::nullopt;
  }
  if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode)) {
    *reason = "'" + path + "' is a link or not a regular file, which is never read.";
    return std::nullopt;
  }
  return found;
}

}  // namespace brenlow
