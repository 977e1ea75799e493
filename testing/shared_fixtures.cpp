/*
 * Keeps fixtures in folders named by kind and version digest, and makes each one under two locks:
 * a mutex among the threads of this process, then a file lock among processes. The outcome,
 * success or failure, goes into a marker file beside the fixture and into a table in memory. Later
 * callers take it from the table, or from the marker when another process did the work, and do not
 * run the maker again.
 */
#include "testing/shared_fixtures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

namespace korvi::testing {

namespace {

std::filesystem::path root() {
  if (const char* shared = std::getenv("KORVI_SHARED_FIXTURES"); shared && *shared) return shared;
  // The test main gives every program a temporary folder of its own.
  const char* tmp = std::getenv("TMPDIR");
  return std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("korvi-fixtures-" + std::to_string(::getpid()));
}

struct Outcome {
  bool made = false;
  std::string why;
};

// "made", or "failed" and the reason on the next line.
bool read_outcome(const std::filesystem::path& marker, Outcome* out) {
  // No marker, or one with other contents, means the fixture has not been made yet.
  std::ifstream in(marker, std::ios::binary);
  if (!in) return false;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (text.starts_with("made\n")) {
    *out = {true, {}};
    return true;
  }
  if (text.starts_with("failed\n")) {
    *out = {false, text.substr(7)};
    return true;
  }
  return false;
}

void write_outcome(const std::filesystem::path& marker, const Outcome& outcome) {
  // Written under another name and then renamed, so a reader sees a whole marker or none, even if
  // this process dies halfway.
  const std::filesystem::path part = marker.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << (outcome.made ? "made\n" : "failed\n") << outcome.why;
  }
  std::error_code ec;
  std::filesystem::rename(part, marker, ec);
}

}  // namespace

std::string fixture_digest(std::string_view text) {
  // This is 64-bit FNV-1a, computed here because std::hash does not promise the same value from
  // one program to another.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  static const char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Filled from the right, lowest four bits last: a hash ending in 0x2f ends the text with "2f".
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = digits[hash & 15];
  return out;
}

std::filesystem::path shared_fixture_folder(const std::string& name, std::string_view version) {
  const std::filesystem::path folder = root() / (name + "-" + fixture_digest(version));
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

bool make_fixture_once(const std::filesystem::path& folder, const std::string& key,
                       const std::function<bool(std::string* why)>& make, std::string* why) {
  // One lock per fixture, so that threads make different fixtures side by
  // side; recursive, since making one fixture may need another first.
  static std::mutex table;
  static std::map<std::filesystem::path, Outcome> known;
  static std::map<std::filesystem::path, std::unique_ptr<std::recursive_mutex>> making;
  const std::filesystem::path marker = folder / ("." + key + ".outcome");
  std::recursive_mutex* mine = nullptr;
  {
    // The table lock is held only for lookups and never while make runs: it is not recursive, and
    // a maker that asks for another fixture comes back through here.
    std::lock_guard hold(table);
    std::unique_ptr<std::recursive_mutex>& slot = making[marker];
    if (!slot) slot = std::make_unique<std::recursive_mutex>();
    mine = slot.get();
  }
  std::lock_guard guard(*mine);
  Outcome outcome;
  bool found = false;
  {
    std::lock_guard hold(table);
    auto at = known.find(marker);
    if (at != known.end()) {
      outcome = at->second;
      found = true;
    }
  }
  if (!found) {
    // Whoever holds the lock is making the fixture; the kernel lets go of
    // it when that process ends, however it ends.
    const int lock = ::open((folder / ("." + key + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    // Read only after the lock is ours, since another process may have finished the fixture while
    // we waited.
    if (!read_outcome(marker, &outcome)) {
      outcome.made = make(&outcome.why);
      if (outcome.made) outcome.why.clear();
      write_outcome(marker, outcome);
    }
    // Closing the descriptor releases the lock, so the marker has to be written before this.
    if (lock >= 0) ::close(lock);
    std::lock_guard hold(table);
    known.emplace(marker, outcome);
  }
  if (!outcome.made && why) *why = outcome.why;
  return outcome.made;
}

}  // namespace korvi::testing
