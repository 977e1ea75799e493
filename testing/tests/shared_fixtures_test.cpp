// A fixture is made once by the whole run, whichever process asks first, and
// a failure to make it is told to every later asker without a second try.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "testing/shared_fixtures.h"
#include "testing/temp_dir.h"

namespace {

using korvi::testing::make_fixture_once;
using korvi::testing::shared_fixture_folder;

std::string read_text(const std::filesystem::path& path) {
  // A file that cannot be opened reads as empty text, so a missing file shows up as a failed
  // comparison.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `body` in `count` processes at once; their exit codes.
template <typename Body>
std::vector<int> in_processes(int count, Body body) {
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    // _Exit ends the child without running destructors or exit handlers, so it neither cleans up
    // objects copied from the parent, such as its TempDir, nor goes on with the tests.
    if (pid == 0) std::_Exit(body());
    children.push_back(pid);
  }
  std::vector<int> codes;
  // Waiting starts only once all children are forked; waiting inside the first loop would run them
  // one after another.
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no exit status can equal.
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return codes;
}

TEST(SharedFixtures, processes_of_one_run_make_a_fixture_once_and_share_its_failure) {
  korvi::testing::TempDir run;
  ::setenv("KORVI_SHARED_FIXTURES", run.path().c_str(), 1);
  const std::filesystem::path folder = shared_fixture_folder("peer", "script text 1");
  EXPECT_EQ(folder.parent_path(), run.path());
  EXPECT_NE(shared_fixture_folder("peer", "script text 2"), folder) << "another version, other fixtures";

  const std::filesystem::path tally = folder / "tally";
  const auto made = [&] {
    return make_fixture_once(folder, "picture", [&](std::string*) {
             // The tally is a file because each forked child has its own copy of memory; one
             // appended line per call counts the makers across processes.
             std::ofstream(tally, std::ios::app) << "made\n";
             // Keeps the maker busy long enough for the other processes to ask while the fixture
             // is still unfinished.
             std::this_thread::sleep_for(std::chrono::milliseconds(200));
             std::ofstream(folder / "picture.png") << "pixels";
             return true;
           }, nullptr)
               ? 0
               : 1;
  };
  for (int code : in_processes(6, made)) EXPECT_EQ(code, 0);
  EXPECT_EQ(read_text(tally), "made\n") << "one maker, five waiters";
  EXPECT_EQ(read_text(folder / "picture.png"), "pixels");

  const auto refused = [&] {
    std::string why;
    const bool ok = make_fixture_once(folder, "gimp_file", [&](std::string* reason) {
      std::ofstream(tally, std::ios::app) << "tried\n";
      *reason = "gimp-console exited with status 1";
      return false;
    }, &why);
    // Only one of the three processes runs the maker, so for the others the reason has to come
    // from outside their own memory. The exit code is 0 only if both the refusal and its text
    // arrived.
    return !ok && why == "gimp-console exited with status 1" ? 0 : 1;
  };
  for (int code : in_processes(3, refused)) EXPECT_EQ(code, 0);
  EXPECT_EQ(read_text(tally), "made\ntried\n") << "the failure is kept, not tried again";
  ::unsetenv("KORVI_SHARED_FIXTURES");
}

// A maker that dies leaves the fixture to the next asker.
TEST(SharedFixtures, a_maker_that_dies_leaves_the_fixture_to_the_next) {
  korvi::testing::TempDir run;
  ::setenv("KORVI_SHARED_FIXTURES", run.path().c_str(), 1);
  const std::filesystem::path folder = shared_fixture_folder("peer", "v");
  const std::vector<int> died = in_processes(1, [&] {
    // The exit code 3 proves that the maker was entered; had it not been, the child would return
    // 0.
    make_fixture_once(folder, "file", [](std::string*) -> bool { std::_Exit(3); }, nullptr);
    return 0;
  });
  EXPECT_EQ(died, std::vector<int>{3});
  std::string why;
  // Dying differs from returning false: the next asker must neither wait for the dead process nor
  // be told of a failure, but run its own maker.
  EXPECT_TRUE(make_fixture_once(folder, "file", [](std::string*) { return true; }, &why)) << why;
  ::unsetenv("KORVI_SHARED_FIXTURES");
}

}  // namespace
