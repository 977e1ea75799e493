/*
 * Turns the text of a reference into a local path and decides whether a scope allows it.
 * reference_file first gets the path text, or nothing for a foreign scheme, and then applies its
 * rules in order: listed absolute paths pass, disallowed absolute and unanchored relative ones are
 * refused, and the bound is checked last on resolved paths. The file need not exist, since
 * weakly_canonical accepts a missing tail.
 */
#include "platform/reference_scope.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

namespace platform {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "http:", "data:", "ftp:" and the like; one letter before ':' is no scheme.
bool has_scheme(std::string_view ref) {
  // "data:x" stops at index 4 on the colon and has a scheme; "C:/x" stops at index 1 and stays a
  // path.
  std::size_t i = 0;
  while (i < ref.size() && (is_letter(ref[i]) || (i > 0 && ((ref[i] >= '0' && ref[i] <= '9') || ref[i] == '+' ||
                                                             ref[i] == '-' || ref[i] == '.')))) {
    ++i;
  }
  return i >= 2 && i < ref.size() && ref[i] == ':';
}

bool starts_with_file_scheme(std::string_view ref) {
  constexpr std::string_view prefix = "file://";
  if (ref.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = ref[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

ReferenceScope ReferenceScope::document(std::string folder) {
  ReferenceScope scope;
  scope.folder = std::move(folder);
  return scope;
}

ReferenceScope ReferenceScope::confined(std::string folder) {
  ReferenceScope scope;
  // Copied before the next line moves `folder` away.
  scope.bound = folder;
  scope.folder = std::move(folder);
  scope.absolute = false;
  return scope;
}

std::optional<std::string> reference_path_text(std::string_view reference) {
  std::string_view path = reference;
  if (starts_with_file_scheme(reference)) {
    path.remove_prefix(7);
  } else if (has_scheme(reference)) {
    return std::nullopt;
  }
  if (path.empty()) return std::nullopt;
  return std::string(path);
}

std::optional<std::filesystem::path> reference_file(std::string_view reference, const ReferenceScope& scope) {
  const std::optional<std::string> text = reference_path_text(reference);
  if (!text) return std::nullopt;
  const bool absolute = (*text)[0] == '/';
  // Tested before `absolute` and `bound`, so a listed path passes even where those would refuse
  // it. The match is on the exact text.
  if (absolute && scope.placed != nullptr && scope.placed->count(*text) > 0) return std::filesystem::path(*text);
  if (absolute && !scope.absolute) return std::nullopt;
  if (!absolute && scope.folder.empty()) return std::nullopt;
  std::filesystem::path path = absolute ? std::filesystem::path(*text) : std::filesystem::path(scope.folder) / *text;
  if (!scope.bound) return path;
  if (!inside_folder(path, *scope.bound)) return std::nullopt;
  // The file as checked, so that a link swapped in afterwards is not followed
  // through a name that no longer means it.
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
  if (ec) return std::nullopt;
  return resolved;
}

bool inside_folder(const std::filesystem::path& file, const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  const auto resolved = [](const std::filesystem::path& path) -> std::optional<std::filesystem::path> {
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(path, ec);
    if (ec) return std::nullopt;
    std::filesystem::path out = std::filesystem::weakly_canonical(whole, ec);
    if (ec) return std::nullopt;
    return out;
  };
  const std::optional<std::filesystem::path> a = resolved(file), b = resolved(folder);
  if (!a || !b) return false;
  // A trailing separator leaves an empty last element; it names no folder.
  auto b_end = b->end();
  if (b_end != b->begin() && std::prev(b_end)->empty()) --b_end;
  // Whole path elements are compared, not characters: with folder /a/b, /a/bc/x differs at the
  // second name and is outside, while /a/b/x uses up the folder's elements.
  auto [end, _] = std::mismatch(b->begin(), b_end, a->begin(), a->end());
  return end == b_end && a->lexically_normal() != b->lexically_normal();
}

}  // namespace platform
