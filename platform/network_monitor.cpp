/*
 * Reports whether a non-loopback interface is up and running, then again each time that answer
 * flips. One thread subscribes to the kernel's routing messages, takes them merely as a hint and
 * reads the actual state anew. The destructor wakes that thread through an eventfd and joins it,
 * so the update callback must not destroy the monitor.
 */
#include "platform/network_monitor.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace platform {

bool network_path_usable() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool usable = false;
  for (ifaddrs* a = list; a && !usable; a = a->ifa_next) {
    if (!a->ifa_addr) continue;
    int family = a->ifa_addr->sa_family;
    // An interface is listed once per address, link-layer ones included; an entry counts here when
    // it carries an IP address.
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = a->ifa_flags;
    usable = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  ::freeifaddrs(list);
  return usable;
}

struct NetworkPathMonitor::Impl {
  std::string label;
  int wake = -1;
  std::thread thread;
  std::atomic<bool> started{false};
};

NetworkPathMonitor::NetworkPathMonitor(std::string label) : impl_(std::make_unique<Impl>()) {
  impl_->label = std::move(label);
  impl_->wake = ::eventfd(0, EFD_CLOEXEC);
}

NetworkPathMonitor::~NetworkPathMonitor() {
  if (impl_->thread.joinable()) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(impl_->wake, &one, sizeof one);
    impl_->thread.join();
  }
  if (impl_->wake >= 0) ::close(impl_->wake);
}

void NetworkPathMonitor::start(std::function<void(bool)> update) {
  // The exchange tests and sets in one step, so two racing calls cannot both create the thread.
  if (impl_->started.exchange(true)) return;
  int wake = impl_->wake;
  impl_->thread = std::thread([wake, update = std::move(update)] {
    int sock = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (sock >= 0) {
      sockaddr_nl addr{};
      addr.nl_family = AF_NETLINK;
      addr.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
      if (::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(sock);
        sock = -1;
      }
    }
    // Read after the socket is bound, so a change that comes after this reading still wakes the
    // poll.
    bool last = network_path_usable();
    update(last);
    for (;;) {
      pollfd fds[2] = {{wake, POLLIN, 0}, {sock, POLLIN, 0}};
      // Without notifications the state is polled now and then.
      int n = ::poll(fds, sock >= 0 ? 2 : 1, sock >= 0 ? -1 : 5000);
      if (n < 0 && errno != EINTR) break;
      if (fds[0].revents) break;
      if (sock >= 0 && (fds[1].revents & POLLIN)) {
        char buf[8192];
        // Empties the socket, or poll would return at once again. The contents are not needed, and
        // a burst of messages costs one new reading.
        while (::recv(sock, buf, sizeof buf, MSG_DONTWAIT) > 0) {
        }
      }
      bool now = network_path_usable();
      if (now != last) {
        last = now;
        update(now);
      }
    }
    if (sock >= 0) ::close(sock);
  });
}

}  // namespace platform
