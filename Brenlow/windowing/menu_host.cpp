/*
 * Keeps one current menu host: the first to enter stays until it leaves itself, and others
 * entering meanwhile are ignored.
 */
#include "Brenlow/windowing/menu_host.h"

namespace brenlow {

namespace {

WexoMenuHost* g_host = nullptr;

}  // namespace

WexoMenuHost* WexoMenuHost::current() { return g_host; }

void WexoMenuHost::enter(WexoMenuHost* host) {
  if (!g_host) g_host = host;
}

void WexoMenuHost::leave(WexoMenuHost* host) {
  if (g_host == host) g_host = nullptr;
}

}  // namespace brenlow
