#include "Brenlow/windowing/palette_host.h"

#include <algorithm>
#include <vector>

namespace brenlow {

namespace {

// Hosts in the order they were made; the last one alive is current.
std::vector<WexoPaletteHost*>& hosts() {
  static std::vector<WexoPaletteHost*> list;
  return list;
}

}  // namespace

WexoPaletteHost* WexoPaletteHost::current() { return hosts().empty() ? nullptr : hosts().back(); }

void WexoPaletteHost::enter(WexoPaletteHost* host) { hosts().push_back(host); }

void WexoPaletteHost::leave(WexoPaletteHost* host) { std::erase(hosts(), host); }

}  // namespace brenlow
