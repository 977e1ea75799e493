#pragma once

// Small framed pictures on the items of File ▸ Open Recent. Pictures decode
// on a worker queue and come back through the main queue; each path is looked
// up at most once at a time and at most every 3 seconds, and the framed
// picture is kept so that it reappears at once when the menu is rebuilt.
// Main thread only.

#include <QIcon>
#include <QImage>
#include <QPointer>

#include <map>
#include <memory>
#include <set>
#include <string>

class QMenu;

namespace platform {
class SerialQueue;
}

namespace brenlow {

class WexoRecentMenuThumbnails {
 public:
  static WexoRecentMenuThumbnails& shared();
  ~WexoRecentMenuThumbnails();

  // Attaches to the Open Recent menu (items carry their path as data) and
  // refreshes its pictures.
  void attach(QMenu* menu);
  void refresh();
  // How many look-ups have started, for tests.
  int lookups_started() const { return lookups_started_; }
  // Look-ups whose picture has not come back yet, for tests.
  int lookups_in_flight() const { return static_cast<int>(in_flight_.size()); }

  // Seconds on a monotonic clock; replaceable so a test can step time.
  std::function<double()> now;

 private:
  WexoRecentMenuThumbnails();
  void apply(const std::string& path);

  QPointer<QMenu> menu_;
  std::map<std::string, QIcon> applied_;
  std::set<std::string> in_flight_;
  std::map<std::string, double> last_lookup_;
  std::unique_ptr<platform::SerialQueue> queue_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int lookups_started_ = 0;
};

// The 18-point framed picture of `picture` at `scale` device pixels a point.
QImage framed_thumbnail(const QImage& picture, double scale);

}  // namespace brenlow
