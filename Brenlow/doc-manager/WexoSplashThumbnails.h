#pragma once

// What a recent-file row shows: a small picture of the file (or its type's
// icon), a one-line detail (pixel size or byte size, and date) and whether
// the file is still there. Pictures decode on a few worker queues at the row's
// pixel size; at most 48 stay cached, keyed by path, modification time,
// size and pixel size, so an edited file gets a new picture. Main thread.

#include <QIcon>
#include <QImage>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace platform {
class SerialQueue;
}

namespace brenlow {

struct WexoSplashRecentInfo {
  QImage image;
  bool isIconFallback = false;
  std::string detail;
  bool available = false;
};

struct WexoSplashProbe {
  bool exists = false;
  double modified = 0;
  std::int64_t bytes = 0;
  std::string detail;
};

class WexoSplashThumbnails {
 public:
  static constexpr std::size_t kCacheSize = 48;
  static WexoSplashThumbnails& shared();
  ~WexoSplashThumbnails();

  // File facts; any thread.
  static WexoSplashProbe probeFile(const std::string& path);
  // "4032 × 3024 px" from the file's header, or none.
  static std::optional<std::string> pixelSizeText(const std::string& path);

  // Loads a row's info for a `side`-point square at `scale` (0: the primary
  // screen's); `done` runs on the main thread.
  void loadInfo(const std::string& path, int side, double scale, std::function<void(const WexoSplashRecentInfo&)> done);
  std::size_t cached() const { return order_.size(); }

 private:
  WexoSplashThumbnails();
  using Key = std::tuple<std::string, double, std::int64_t, int>;
  struct Cached {
    QImage image;
    bool isIconFallback = false;
  };
  void store(const Key& key, Cached cached);

  std::map<Key, Cached> cache_;
  std::list<Key> order_;
  // Rows load side by side, a few at a time.
  std::vector<std::unique_ptr<platform::SerialQueue>> queues_;
  std::size_t next_queue_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
