/*
 * Puts encoded bytes on disk by one of three routes. `write` follows the plan: in place it
 * replaces the source, otherwise it creates a sibling, and it turns to the save dialog only when
 * the sibling was refused for lack of permission. The helpers below return errno values, which are
 * turned into sentences for `error` at the point where a route gives up.
 */
#include "quick-action/engine/result_writer.h"

#include <sys/stat.h>

#include <cerrno>

#include "quick-action/foundation/file_io.h"
#include "quick-action/engine/quick_action_log.h"

namespace quickaction {

namespace {

// The folder does not let us create files: ask the user instead.
bool is_refusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }

constexpr int kMaxSiblingNumber = 9999;

// "dir/photo.jpg" with 2 gives "dir/photo_2.jpg".
std::filesystem::path numbered(const std::filesystem::path& wanted, int n) {
  return wanted.parent_path() /
         (wanted.stem().string() + "_" + std::to_string(n) + wanted.extension().string());
}

bool name_taken(const std::filesystem::path& p) {
  struct stat st {};
  // With `lstat` a dangling link also counts as taken. Any failure, not just a missing file,
  // counts as free, and the creation itself then reports the real error.
  return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace

std::filesystem::path free_sibling_name(const std::filesystem::path& wanted) {
  if (!name_taken(wanted)) return wanted;
  for (int n = 1; n <= kMaxSiblingNumber; ++n) {
    const std::filesystem::path candidate = numbered(wanted, n);
    if (!name_taken(candidate)) return candidate;
  }
  // With every number taken, the wanted name comes back although it exists; creating it then fails
  // with EEXIST.
  return wanted;
}

std::optional<std::filesystem::path> ResultWriter::write(std::span<const std::uint8_t> data, const Plan& plan,
                                                         const std::filesystem::path& source,
                                                         const std::string& fileName,
                                                         KorviQuickActionError* error) const {
  if (plan.inPlace) {
    if (!rewriteInPlace(source, data, fileName, error)) return std::nullopt;
    return source;
  }
  std::filesystem::path written;
  const int failure = writeSibling(data, plan, &written);
  if (failure == 0) return written;
  if (is_refusal(failure)) {
    log_line(LogLevel::error, std::string(raw_value(kind_)) + ": sibling write refused (" + errno_sentence(failure) +
                                  "), asking with a save dialog");
    return saveWithDialog(data, plan, fileName, error);
  }
  *error = {fileName, "could not write " + plan.destination.filename().string() + ": " + errno_sentence(failure)};
  return std::nullopt;
}

bool ResultWriter::rewriteInPlace(const std::filesystem::path& file, std::span<const std::uint8_t> data,
                                  const std::string& fileName, KorviQuickActionError* error) const {
  struct stat original {};
  // Checked again because the file may have changed since the engine looked at it. Anything but a
  // regular file becomes EINVAL.
  int failure = ::lstat(file.c_str(), &original) != 0 ? errno : S_ISREG(original.st_mode) ? 0 : EINVAL;
  if (failure == 0) failure = replace_file(file, data, &original);
  if (failure == 0) return true;
  *error = {fileName, "could not rewrite the file: " + errno_sentence(failure)};
  return false;
}

int ResultWriter::writeSibling(std::span<const std::uint8_t> data, const Plan& plan,
                               std::filesystem::path* written) const {
  std::filesystem::path target = plan.destination;
  for (int n = 1;; ++n) {
    const int failure = create_new_file(target, data);
    // Another program can take a name between the check and the creation. EEXIST therefore leads
    // to a new search, until the limit ends the loop and EEXIST is returned.
    if (failure != EEXIST || n > kMaxSiblingNumber) {
      if (failure == 0) *written = target;
      return failure;
    }
    target = free_sibling_name(plan.destination);
  }
}

std::optional<std::filesystem::path> ResultWriter::saveWithDialog(std::span<const std::uint8_t> data, const Plan& plan,
                                                                  const std::string& fileName,
                                                                  KorviQuickActionError* error) const {
  // Without an asker the result is the same as when the user cancels.
  const std::optional<std::filesystem::path> chosen = ask_ ? ask_(plan, fileName) : std::nullopt;
  if (!chosen || chosen->empty()) {
    *error = {fileName, "save cancelled."};
    return std::nullopt;
  }
  // No original is passed, unlike in `rewriteInPlace`, because the chosen path need not exist yet.
  if (const int failure = replace_file(*chosen, data, nullptr)) {
    *error = {fileName, "could not write " + chosen->filename().string() + ": " + errno_sentence(failure)};
    return std::nullopt;
  }
  return chosen;
}

}  // namespace quickaction
