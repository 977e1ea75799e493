#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <set>
#include <string>

#include "platform/uuid.h"

namespace {

bool canonical_v4(const std::string& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? id[i] != '-' : !(std::isdigit(static_cast<unsigned char>(id[i])) || (id[i] >= 'A' && id[i] <= 'F')))
      return false;
  }
  return id[14] == '4' && std::string("89AB").find(id[19]) != std::string::npos;
}

// Ids come from the system's random source in draws of several at once:
// far fewer draws than ids, and never one id twice.
TEST(RandomUUID, ids_are_canonical_distinct_and_drawn_many_at_a_time) {
  const std::size_t before = platform::random_uuid_draws();
  std::set<std::string> ids;
  for (int i = 0; i < 64; ++i) {
    const std::string id = platform::random_uuid_text();
    EXPECT_TRUE(canonical_v4(id)) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 64u);
  EXPECT_LE(platform::random_uuid_draws() - before, 5u) << "one draw of the system's random source per id";
}

// A forked child holds a copy of its parent's undrawn ids: it must draw
// its own instead of handing out the parent's next ones.
TEST(RandomUUID, a_forked_child_never_hands_out_its_parents_next_ids) {
  platform::random_uuid_text();
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    std::string ids;
    for (int i = 0; i < 4; ++i) ids += platform::random_uuid_text();
    const bool written = ::write(pipe_fds[1], ids.data(), ids.size()) == ssize_t(ids.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string theirs(4 * 36, '\0');
  std::size_t got = 0;
  while (got < theirs.size()) {
    const ssize_t n = ::read(pipe_fds[0], theirs.data() + got, theirs.size() - got);
    if (n <= 0) break;
    got += std::size_t(n);
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(got, theirs.size());
  std::set<std::string> seen;
  for (int i = 0; i < 4; ++i) seen.insert(theirs.substr(std::size_t(i) * 36, 36));
  for (int i = 0; i < 4; ++i) {
    const std::string mine = platform::random_uuid_text();
    EXPECT_EQ(seen.count(mine), 0u) << "the child handed out " << mine << " too";
  }
}

}  // namespace
