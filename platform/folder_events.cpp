#include "platform/folder_events.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {

void read_folder_events(int fd, const std::function<void(std::uint32_t mask, std::string_view name)>& visit) {
  alignas(inotify_event) char events[4096];
  // A read that left room for one more event of any name took all there
  // was: asking again would only answer that nothing is left. What lands
  // later keeps the descriptor readable for the next look.
  constexpr ssize_t kRoomForOneMore = ssize_t(sizeof events - sizeof(inotify_event) - NAME_MAX - 1);
  for (;;) {
    const ssize_t n = ::read(fd, events, sizeof events);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      visit(event->mask, event->len > 0 ? std::string_view(event->name) : std::string_view());
    }
    if (n <= kRoomForOneMore) return;
  }
}

}  // namespace platform
