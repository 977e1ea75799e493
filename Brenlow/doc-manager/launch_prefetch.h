#pragma once

// Files named on the command line are read, and decoded when they are images
// the system decoder opens, on a background queue while Qt starts and the
// first window is made. The open road takes the result instead of reading
// and decoding again. Main thread only, except the queue's own work.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace photodoc {
class DivuzDocument;
}

namespace brenlow {

struct PrefetchedFile {
  std::string bytes;  // the whole file
  // Null when the file is not one the system decoder opens, or its decode
  // failed (the open road then decodes again and says why).
  std::unique_ptr<photodoc::DivuzDocument> document;
  double decode_ms = 0;
};

class LaunchPrefetch {
 public:
  static LaunchPrefetch& shared();

  // Starts reading `files` one after another; a second call adds to them.
  void start(const std::vector<std::filesystem::path>& files);
  // Waits for and hands over what was read for `path`, once; empty when it
  // was not asked for or could not be read (the open road reads it itself).
  std::optional<PrefetchedFile> take(const std::filesystem::path& path);
  // Drops whatever nobody took.
  void discard();

  struct Slot;

 private:
  LaunchPrefetch() = default;
  static std::filesystem::path key(const std::filesystem::path& path);

  std::mutex mutex_;
  std::vector<std::pair<std::filesystem::path, std::shared_ptr<Slot>>> slots_;
};

}  // namespace brenlow
