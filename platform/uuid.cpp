#include "platform/uuid.h"

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>

namespace platform {

namespace {

// Bytes for this many UUIDs are drawn at once: each id is exactly as random
// as one drawn alone, and a call costs a sixteenth of a system call.
constexpr std::size_t kPooledIds = 16;

// A forked child must not hand out the ids its parent still holds: the fork
// empties every pool.
std::atomic<unsigned> g_fork_generation{0};

struct IdPool {
  std::uint8_t bytes[16 * kPooledIds];
  std::size_t next = kPooledIds;
  unsigned generation = 0;
  std::size_t draws = 0;
};

IdPool& id_pool() {
  static const bool registered = [] {
    ::pthread_atfork(nullptr, nullptr, [] { g_fork_generation.fetch_add(1, std::memory_order_relaxed); });
    return true;
  }();
  (void)registered;
  thread_local IdPool mine;
  return mine;
}

void refill_ids(IdPool& p) {
  ++p.draws;
  std::size_t got = 0;
  while (got < sizeof p.bytes) {
    const ssize_t n = ::getrandom(p.bytes + got, sizeof p.bytes - got, 0);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < sizeof p.bytes) {
    std::random_device device;
    for (std::size_t i = got; i < sizeof p.bytes; ++i) p.bytes[i] = static_cast<std::uint8_t>(device());
  }
  p.next = 0;
}

}  // namespace

std::string random_uuid_text() {
  IdPool& p = id_pool();
  const unsigned generation = g_fork_generation.load(std::memory_order_relaxed);
  if (p.generation != generation) {
    p.generation = generation;
    p.next = kPooledIds;
  }
  if (p.next >= kPooledIds) refill_ids(p);
  std::uint8_t b[16];
  std::memcpy(b, p.bytes + 16 * p.next, sizeof b);
  // Handed out once: what is left in the pool is only ids still to come.
  std::memset(p.bytes + 16 * p.next, 0, sizeof b);
  ++p.next;
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 15];
  }
  return out;
}

std::size_t random_uuid_draws() { return id_pool().draws; }

}  // namespace platform
