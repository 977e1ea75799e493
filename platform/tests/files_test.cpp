/*
 * Exercises the path helpers, atomic saves and the UserDefaults store on real files in temporary
 * folders. Saves are judged by what is on disk after success, failure or a kill part-way, with
 * forked children as the writers that died. The store is judged largely through further instances
 * on the same file, which stand for other processes or a restart. Deferred writes and change
 * notices travel over the main queue, so the tests that depend on them drain or run it themselves.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(Paths, folders_follow_xdg_variables) {
  korvi::testing::TempDir dir;
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  // Having no leading slash, this value counts as unset, so the path must come from the .cache
  // fallback.
  setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(platform::application_support_dir(), dir / "data" / "Korvi");
  EXPECT_EQ(platform::user_defaults_file().parent_path(), dir / "config" / "Korvi");
  EXPECT_EQ(platform::caches_dir().filename(), "Korvi");
  EXPECT_NE(platform::caches_dir().string().find(".cache"), std::string::npos);
}

TEST(Paths, private_temp_dirs_are_fresh_and_mode_0700) {
  fs::path a, b;
  // The slash in the prefix becomes '_', so both folders sit directly in the temp folder as
  // "korvi_spill-" plus six generated characters. Left alone, it would point into a folder "korvi"
  // that need not exist.
  ASSERT_TRUE(platform::make_private_temp_dir("korvi/spill", &a));
  ASSERT_TRUE(platform::make_private_temp_dir("korvi/spill", &b));
  EXPECT_NE(a, b);
  struct stat st {};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  fs::remove_all(a);
  fs::remove_all(b);
}

TEST(AtomicFile, replaces_content_and_keeps_old_file_on_failure) {
  korvi::testing::TempDir dir;
  fs::path target = dir / "doc.json";
  std::string err, text;
  ASSERT_TRUE(platform::write_file_atomically(target, "first", &err)) << err;
  ASSERT_TRUE(platform::write_file_atomically(target, "second", &err)) << err;
  ASSERT_TRUE(platform::read_file(target, &text));
  EXPECT_EQ(text, "second");

  // A folder standing where the target is cannot be replaced by a file.
  fs::create_directory(dir / "blocked");
  EXPECT_FALSE(platform::write_file_atomically(dir / "blocked", "x", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(fs::is_directory(dir / "blocked"));
  // No temporary files are left behind.
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir.path())) { (void)e; ++entries; }
  // The two entries are doc.json and the folder "blocked".
  EXPECT_EQ(entries, 2);

  // The parent folder is not made on the way: a save into a missing folder fails.
  EXPECT_FALSE(platform::write_file_atomically(dir / "missing" / "x.json", "x", &err));
  EXPECT_FALSE(platform::read_file(dir / "nothing", &text, &err));
  // The last argument limits the size: the six bytes of "second" are refused at a limit of three.
  EXPECT_FALSE(platform::read_file(target, &text, &err, 3));
}

// A save killed part-way: a child process starts writing `path` and dies
// of SIGXFSZ at its first write past 4 KB. Returns its process id.
pid_t killed_save(const fs::path& path) {
  // 64 KB is well past the 4 KB limit set below, so the save cannot finish.
  const std::string bytes(64 * 1024, 'x');
  const pid_t child = ::fork();
  if (child == 0) {
    // A core size of zero keeps the dying child from leaving a core file that the folder listings
    // would count.
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ in the writing process.
    rlimit small{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // An ignored signal is inherited across fork, and then the write would fail with an error
    // instead of killing the child.
    std::signal(SIGXFSZ, SIG_DFL);
    // The result is not looked at: if this returns at all, the child exits normally and the
    // parent's signal check reports it. _exit leaves without running the test program's own exit
    // handlers.
    platform::write_file_atomically(path, bytes);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not killed part-way";
  return child;
}

// A process id that no process holds now.
pid_t ended_process() {
  // Waiting for the child reaps it. An unreaped child would remain as a zombie, and its id would
  // still seem to be in use.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// A file written as it is, without the clean-up of a save.
void put(const fs::path& path, std::string_view text) {
  // Plain open and write, because a save through the library could sweep away the very files a
  // test is laying out.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // A failed ASSERT leaves this function but not the test that called it.
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

// Sorted, since directory_iterator promises no order and the callers compare whole lists.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file written piece by piece: small pieces gather, a large one goes
// straight through, write_at rewrites what was written; the old file stays
// until commit, and a writer dropped or failed leaves it and no temporary.
TEST(AtomicFile, a_file_written_piece_by_piece_appears_only_when_committed) {
  korvi::testing::TempDir dir;
  const fs::path target = dir / "big.tif";
  ASSERT_TRUE(platform::write_file_atomically(target, "old"));
  std::string expected = "head";
  // Three MiB, far larger than the other pieces, to take the path for large writes.
  const std::string large(3 << 20, 'L');
  {
    platform::AtomicFileWriter writer;
    std::string err;
    ASSERT_TRUE(writer.open(target, &err)) << err;
    ASSERT_TRUE(writer.write("head", 4));
    ASSERT_TRUE(writer.write(large.data(), large.size()));
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(writer.write("0123456789", 10));
    // Offset 1 in "head" covers "ea", which gives "hEAd". Nothing is added, so the size checked
    // next remains 4 + 3145728 + 10000 = 3155732.
    ASSERT_TRUE(writer.write_at(1, "EA", 2));
    EXPECT_EQ(writer.size(), 4 + large.size() + 10000);
    std::string text;
    // Read while the writer is still open: the new bytes must not be visible under the target's
    // name yet.
    ASSERT_TRUE(platform::read_file(target, &text));
    EXPECT_EQ(text, "old");
    ASSERT_TRUE(writer.commit(&err)) << err;
  }
  expected = "hEAd" + large;
  for (int i = 0; i < 1000; ++i) expected += "0123456789";
  std::string text;
  // The limit of 1 GiB leaves ample room for a file of about 3 MB.
  ASSERT_TRUE(platform::read_file(target, &text, nullptr, std::size_t{1} << 30));
  EXPECT_EQ(text, expected);

  {
    // Goes out of scope without commit, so its destructor has to discard what was written.
    platform::AtomicFileWriter dropped;
    ASSERT_TRUE(dropped.open(target));
    ASSERT_TRUE(dropped.write("never", 5));
  }
  platform::AtomicFileWriter failed;
  ASSERT_TRUE(failed.open(target));
  ASSERT_TRUE(failed.write("abc", 3));
  // Three bytes exist so far, and offset 2 plus 3 bytes would reach 5.
  EXPECT_FALSE(failed.write_at(2, "xyz", 3));  // past the end
  // The failure sticks: an ordinary write after it is refused, and so is the commit, even though
  // "abc" went in without trouble.
  EXPECT_FALSE(failed.write("more", 4));
  std::string err;
  EXPECT_FALSE(failed.commit(&err));
  EXPECT_NE(err.find("Could not write"), std::string::npos) << err;
  ASSERT_TRUE(platform::read_file(target, &text, nullptr, std::size_t{1} << 30));
  EXPECT_EQ(text, expected);
  // `failed` is still alive here, so its temporary must be gone without waiting for the
  // destructor.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"big.tif"});
}

TEST(AtomicFile, a_write_through_a_link_replaces_the_linked_file_and_keeps_the_link) {
  korvi::testing::TempDir dir;
  fs::create_directory(dir / "photos");
  struct Case {
    const char* name;
    const char* link;    // made in dir
    // Null stands for the target's absolute path, which is known only once the temporary folder
    // exists. A relative text is resolved from the folder that holds the link.
    const char* points;  // the link's text
    const char* target;  // the file the write must change, in dir
  };
  const Case cases[] = {
      {"absolute link", "abs.tif", nullptr, "photos/abs-target.tif"},
      {"relative link", "rel.tif", "photos/rel-target.tif", "photos/rel-target.tif"},
      {"link to a link", "chain.tif", "chain-step.tif", "photos/chain-target.tif"},
      {"link to a missing file", "dangling.tif", "photos/new.tif", "photos/new.tif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir / c.target;
    // The dangling case must start with no target, so that the save has to create the file the
    // link names.
    if (std::string(c.name) != "link to a missing file") {
      ASSERT_TRUE(platform::write_file_atomically(target, "old"));
      // Set apart from the mode a new file would get, so that finding 0640 later shows the
      // replacement took over the old file's permissions.
      fs::permissions(target, fs::perms(0640));
    }
    // Makes the middle step, so the write must pass chain.tif and chain-step.tif before it reaches
    // photos/chain-target.tif.
    if (std::string(c.name) == "link to a link") {
      fs::create_symlink(target, dir / c.points);
    }
    const fs::path points = c.points ? fs::path(c.points) : target;
    fs::create_symlink(points, dir / c.link);
    std::string err, text;
    ASSERT_TRUE(platform::write_file_atomically(dir / c.link, "new", &err)) << err;
    EXPECT_TRUE(fs::is_symlink(dir / c.link));
    // Comparing the text as well catches a link that was removed and made again with another path.
    EXPECT_EQ(fs::read_symlink(dir / c.link), points);
    ASSERT_TRUE(platform::read_file(target, &text));
    EXPECT_EQ(text, "new");
    // A file created through the dangling link has no earlier mode to keep.
    if (std::string(c.name) != "link to a missing file") {
      EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
    }
  }
  // A loop of links is refused with a sentence, and nothing is written.
  fs::create_symlink("loop-b", dir / "loop-a");
  // Each link names the other, so following them never arrives at a file.
  fs::create_symlink("loop-a", dir / "loop-b");
  std::string err;
  EXPECT_FALSE(platform::write_file_atomically(dir / "loop-a", "x", &err));
  EXPECT_NE(err.find("symbolic links"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_symlink(dir / "loop-a"));
}

TEST(AtomicFile, the_next_save_to_a_folder_removes_what_killed_saves_left_there) {
  korvi::testing::TempDir dir;
  ASSERT_TRUE(platform::write_file_atomically(dir / "photo.tif", "kept"));
  // None of these saves reaches its end, so photo.tif must still hold "kept" while their
  // temporaries lie beside it.
  for (int i = 0; i < 3; ++i) killed_save(dir / "photo.tif");
  killed_save(dir / "other.png");
  // Two means photo.tif and at least one leftover. The exact number is left open because a later
  // killed save may already have removed an earlier one's temporary.
  ASSERT_GE(names_in(dir.path()).size(), 2u) << "the killed saves left nothing to clean up";
  // The next save of another file in the folder takes them all away.
  ASSERT_TRUE(platform::write_file_atomically(dir / "notes.txt", "x"));
  // other.png is absent because its one save was killed before the file could appear.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"notes.txt", "photo.tif"}));
  std::string text;
  ASSERT_TRUE(platform::read_file(dir / "photo.tif", &text));
  EXPECT_EQ(text, "kept");
}

TEST(AtomicFile, only_stale_save_temporaries_are_removed_never_files_that_look_alike) {
  korvi::testing::TempDir dir;
  // One id of a finished process and one of this running process: the name of a temporary carries
  // its writer's id, and the sweep treats the two differently.
  const std::string gone = std::to_string(ended_process());
  const std::string alive = std::to_string(::getpid());
  const auto hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  struct Case {
    std::string name;
    // `old` backdates the file by an hour; `removed` is what the sweep should do with it.
    bool old;
    bool removed;
  };
  // A temporary of a dead process goes whatever its age; one of a live process goes only when it
  // is also old and unlocked. The names must match in full: a leading dot, a file name, the
  // marker, a numeric id and six characters. The near misses are mostly old with a dead id, so
  // only their names can spare them.
  const std::vector<Case> cases = {
      {".a.tif.korvi-save-" + gone + "-a1B2c3", false, true},    // its writer is gone
      {".b.tif.korvi-save-" + alive + "-a1B2c3", true, true},    // unheld for an hour
      {".c.tif.korvi-save-" + alive + "-a1B2c3", false, false},  // a writer may be about to lock it
      {"d.tif.korvi-save-" + gone + "-a1B2c3", true, false},     // no leading dot
      {".e.tif.korvi-save-" + gone + "-a1B2c", true, false},     // suffix too short
      {".f.tif.korvi-save-" + gone + "-a1B2c3d", true, false},   // suffix too long
      {".g.tif.korvi-save-x" + gone + "-a1B2c3", true, false},   // not a process id
      {".korvi-save-" + gone + "-a1B2c3", true, false},          // no name before it
      {".h.tif.tmp-a1B2c3", true, false},                        // another file's leftover of old
      {"i.tif", true, false},
  };
  for (const Case& c : cases) {
    put(dir / c.name, "part");
    // Done after writing, which would set the time to now again.
    if (c.old) fs::last_write_time(dir / c.name, hour_ago);
  }
  // One a live writer holds, a folder and a link with the pattern's names.
  const fs::path held = dir / (".j.tif.korvi-save-" + gone + "-a1B2c3");
  put(held, "part");
  // Read access is enough for flock, which does not depend on the open mode.
  const int writer = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // flock belongs to the open file description, so this lock conflicts with one tried through
  // another descriptor, even in the same process. It must spare the file although its name carries
  // a dead id.
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  // Deleting by name alone would hit this folder and the link made next; the sweep is expected to
  // take regular files only.
  fs::create_directory(dir / (".k.tif.korvi-save-" + gone + "-a1B2c3"));
  fs::create_symlink(dir / "i.tif", dir / (".l.tif.korvi-save-" + gone + "-a1B2c3"));

  // The two are .a.tif and .b.tif, the cases marked as removed.
  EXPECT_EQ(platform::remove_stale_temporaries_in(dir.path()), 2);
  ::close(writer);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::exists(held));
  EXPECT_TRUE(fs::is_directory(dir / (".k.tif.korvi-save-" + gone + "-a1B2c3")));
  // is_symlink looks at the link itself, whereas exists would follow it to i.tif.
  EXPECT_TRUE(fs::is_symlink(dir / (".l.tif.korvi-save-" + gone + "-a1B2c3")));
}

TEST(AtomicFile, a_launch_removes_what_killed_saves_left_in_any_folder) {
  korvi::testing::TempDir dir;
  for (const char* folder : {"a", "b", "c"}) fs::create_directory(dir / folder);
  // From here on, saves record their temporaries in this folder, so that a later launch can find
  // them in folders it would not otherwise visit.
  platform::set_unfinished_save_notes(dir / "notes");
  // A file that only looks like a temporary, and a note naming it whose
  // process never made it.
  const fs::path look_alike = dir / "b" / ".three.tif.korvi-save-1-a1B2c3";
  // The name carries id 1, which belongs to a running process, and the file is new, so the save
  // into "b" below leaves it alone too.
  put(look_alike, "user");
  fs::create_directory(dir / "notes");
  // The note's id is dead but differs from the 1 in the file's name. A note alone must not be
  // enough to delete the file it names.
  put(dir / "notes" / ("save-" + std::to_string(ended_process()) + "-zzzzzz"), look_alike.string());
  // A save that ended leaves no note.
  ASSERT_TRUE(platform::write_file_atomically(dir / "c" / "done.tif", "x"));
  killed_save(dir / "a" / "one.tif");
  killed_save(dir / "b" / "two.jpg");
  ASSERT_EQ(names_in(dir / "a").size(), 1u);
  // The look-alike and the temporary of two.jpg.
  ASSERT_EQ(names_in(dir / "b").size(), 2u);
  EXPECT_EQ(names_in(dir / "notes").size(), 3u) << "a note for each killed save and the made one";

  // Counts removed files, not notes: three notes disappear but only two temporaries do, since the
  // look-alike stays.
  EXPECT_EQ(platform::remove_unfinished_saves(), 2);
  // This setting is shared by the whole process, so it is cleared before the temporary folder goes
  // away.
  platform::set_unfinished_save_notes({});
  EXPECT_TRUE(names_in(dir / "a").empty());
  EXPECT_EQ(names_in(dir / "b"), std::vector<std::string>{look_alike.filename().string()});
  EXPECT_EQ(names_in(dir / "c"), std::vector<std::string>{"done.tif"});
  EXPECT_TRUE(names_in(dir / "notes").empty());
}

TEST(AtomicFile, reading_a_fifo_or_a_folder_is_refused_without_waiting) {
  korvi::testing::TempDir dir;
  const fs::path fifo = dir / "pipe.tif";
  // Opening a FIFO for reading normally blocks until a writer appears. There is none here, so the
  // fact that read_file returns is itself part of the check.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string text, err;
  EXPECT_FALSE(platform::read_file(fifo, &text, &err));
  EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
  EXPECT_FALSE(platform::read_file(dir.path(), &text, &err));
}

TEST(UserDefaults, typed_values_persist_and_mismatches_read_as_default) {
  korvi::testing::TempDir dir;
  fs::path file = dir / "conf" / "defaults.json";
  {
    // This store is destroyed at the end of the block, so the values checked afterwards come from
    // the file and not from its memory.
    platform::UserDefaults d(file);
    // An absent key gives the caller's default, here 7.
    EXPECT_EQ(d.get_int("WexoMissing", 7), 7);
    d.set("WexoSendDiagnosticLogs", false);
    d.set("wexo_zoom", 2.5);
    d.set("bq.tool.brush.size", 40);
    d.set("bq.tool.brush.name", "Soft Round");
    d.set("bq.presets.curves.__default__", nlohmann::json{{"points", {0, 255}}});
    d.set("WexoRecent", std::vector<std::string>{"a.png", "b.svg"});
    d.set("gone", 1);
    d.remove("gone");
  }
  platform::UserDefaults d(file);
  EXPECT_FALSE(d.get_bool("WexoSendDiagnosticLogs", true));
  EXPECT_DOUBLE_EQ(d.get_double("wexo_zoom", 1), 2.5);
  EXPECT_EQ(d.get_int("bq.tool.brush.size", 0), 40);
  // A stored integer may be read as a double; that is no type mismatch.
  EXPECT_DOUBLE_EQ(d.get_double("bq.tool.brush.size", 0), 40);
  EXPECT_EQ(d.get_string("bq.tool.brush.name", ""), "Soft Round");
  EXPECT_EQ(d.get_string_list("WexoRecent"), (std::vector<std::string>{"a.png", "b.svg"}));
  EXPECT_EQ(d.get_json("bq.presets.curves.__default__")["points"][1], 255);
  EXPECT_FALSE(d.contains("gone"));
  // Wrong types fall back to the caller's default.
  EXPECT_TRUE(d.get_bool("wexo_zoom", true));
  EXPECT_EQ(d.get_string("bq.tool.brush.size", "none"), "none");
  // A single string is not taken as a list of one element, so the default comes back.
  EXPECT_EQ(d.get_string_list("bq.tool.brush.name", {"x"}), std::vector<std::string>{"x"});
  auto keys = d.keys_with_prefix("bq.tool.");
  // The keys come sorted, although size was set before name, and bq.presets is outside the prefix.
  EXPECT_EQ(keys, (std::vector<std::string>{"bq.tool.brush.name", "bq.tool.brush.size"}));
}

TEST(UserDefaults, changes_are_announced_to_observers_and_nothing_queues_without_one) {
  korvi::testing::TempDir dir;
  platform::mark_main_thread();
  // Emptied first, so that blocks left by earlier tests do not spoil the counts below.
  platform::drain_main_queue();
  platform::UserDefaults d(dir / "defaults.json");
  d.set("unheard", 1);
  // Zero shows that a change without an observer does not even queue a block.
  EXPECT_EQ(platform::drain_main_queue(), 0);
  std::vector<std::string> heard;
  {
    // The token keeps the observer registered until the block ends; the change to "b" after it
    // must again queue nothing.
    platform::ObserverToken token = platform::NotificationCenter::shared().add_observer(
        std::string(platform::kUserDefaultsDidChange),
        [&](const platform::Notification& n) { heard.push_back(n.payload.value("key", "?")); });
    d.set("a", 1);
    d.remove("a");
    d.remove("never-set");  // no change, no word
    EXPECT_TRUE(heard.empty()) << "delivered on the main queue";
    platform::drain_main_queue();
    // One notice for the set and one for the remove, both naming the key "a".
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "a"}));
  }
  d.set("b", 2);
  EXPECT_EQ(platform::drain_main_queue(), 0);
}

TEST(UserDefaults, damaged_file_is_kept_aside_and_store_starts_empty) {
  korvi::testing::TempDir dir;
  fs::path file = dir / "defaults.json";
  // The text breaks off inside the value, so there is no complete WexoA to rescue and the default
  // applies.
  ASSERT_TRUE(platform::write_file_atomically(file, "{\"WexoA\": tru"));
  platform::UserDefaults d(file);
  EXPECT_EQ(d.get_bool("WexoA", false), false);
  EXPECT_TRUE(fs::exists(dir / "defaults.json.damaged"));
  d.set("WexoA", true);
  // A second store proves that the change reached a readable file after the damaged one was put
  // aside.
  platform::UserDefaults again(file);
  EXPECT_TRUE(again.get_bool("WexoA", false));
}

TEST(UserDefaults, each_damaged_file_gets_its_own_copy_and_the_values_before_the_damage_stay) {
  korvi::testing::TempDir dir;
  const fs::path file = dir / "defaults.json";
  // Three kinds of damage: a text cut off inside its fourth value, a missing comma between two
  // members, and no JSON at all.
  const std::string damaged[] = {
      R"({"WexoA": true, "WexoList": ["a", "b"], "WexoPane": {"w": 3}, "WexoC": tru)",
      R"({"WexoA": false, "WexoB": 7 "WexoC": 1})",
      R"(not JSON at all)",
  };
  const char* copies[] = {"defaults.json.damaged", "defaults.json.damaged-2", "defaults.json.damaged-3"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(platform::write_file_atomically(file, damaged[i]));
    platform::UserDefaults d(file);
    SCOPED_TRACE(damaged[i]);
    // On pass i the copies 0 to i must exist with their own text; the third pass therefore looks
    // at all three again.
    for (int j = 0; j <= i; ++j) {
      std::string text;
      ASSERT_TRUE(platform::read_file(dir / copies[j], &text)) << copies[j];
      EXPECT_EQ(text, damaged[j]) << "an earlier copy was overwritten";
    }
    if (i == 0) {
      EXPECT_TRUE(d.get_bool("WexoA", false));
      EXPECT_EQ(d.get_string_list("WexoList"), (std::vector<std::string>{"a", "b"}));
      EXPECT_EQ(d.get_json("WexoPane")["w"], 3);
      // WexoC was cut off at "tru", so it is dropped while the three complete members before it
      // stay.
      EXPECT_FALSE(d.contains("WexoC"));
      // What was kept is the file again, even before the next change.
      platform::UserDefaults again(file);
      EXPECT_TRUE(again.get_bool("WexoA", false));
      EXPECT_EQ(again.get_json("WexoPane")["w"], 3);
    } else if (i == 1) {
      EXPECT_FALSE(d.get_bool("WexoA", true));
      // The 7 is complete before the missing comma is noticed, so WexoB is kept and what follows
      // is lost.
      EXPECT_EQ(d.get_int("WexoB", 0), 7);
      EXPECT_FALSE(d.contains("WexoC"));
    } else {
      // An empty prefix matches any key, so an empty result means an empty store.
      EXPECT_TRUE(d.keys_with_prefix("").empty());
    }
  }
}

// Checks of the unreadable-file road, run where the file really cannot be
// read: exit code 0 when all hold, else the number of the first that failed.
int unreadable_file_checks(const fs::path& file) {
  // Runs in a forked child, where a failed EXPECT would not reach the parent's results, so the
  // outcome travels as an exit code.
  platform::UserDefaults d(file);
  if (d.contains("WexoA")) return 1;
  // The change must be readable from memory even though the store has no way to merge it with the
  // file yet.
  d.set("WexoB", 2);
  if (d.get_int("WexoB", 0) != 2) return 2;
  // The flush has to fail: writing now would replace contents that were never read, here WexoA.
  if (d.flush()) return 3;
  return 0;
}

TEST(UserDefaults, a_file_that_cannot_be_read_is_left_in_place_and_not_written_over) {
  korvi::testing::TempDir dir;
  const std::string original = R"({"WexoA": true})";
  // Without read permission, in a process that permissions bind: as root, a
  // folder of its own that another user can reach.
  const bool root = ::geteuid() == 0;
  // Root may read files whatever their mode, so the child switches to this user when the test runs
  // as root.
  const uid_t nobody = 65534;
  char shared_folder[] = "/tmp/korvi-unreadable-XXXXXX";
  ASSERT_NE(::mkdtemp(shared_folder), nullptr);
  const fs::path folder(shared_folder);
  const fs::path file = folder / "defaults.json";
  ASSERT_TRUE(platform::write_file_atomically(file, original));
  if (root) {
    // The child will own both folder and file, so it has the right to write there. If the file
    // stays unchanged, that is the store's doing and not a missing permission.
    ASSERT_EQ(::chown(folder.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
  }
  // Write but no read permission for the owner: a store that ignored the failed read could still
  // overwrite the file.
  ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Codes 90 and 91 report a failed set-up and lie apart from the check numbers 1 to 3.
    if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(90);
    // Confirms that reading really is refused before the checks rely on it.
    if (::access(file.c_str(), R_OK) == 0) ::_exit(91);
    ::_exit(unreadable_file_checks(file));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the check of that number failed";
  // Made readable again so that this process can compare the contents when it is not root.
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  std::string text;
  ASSERT_TRUE(platform::read_file(file, &text));
  EXPECT_EQ(text, original);
  // An unreadable file is not treated as a damaged one, so no copy is put aside.
  EXPECT_FALSE(fs::exists(folder / "defaults.json.damaged"));
  fs::remove_all(folder);

  // A FIFO where the file should be cannot be read either; once a real file
  // is back, the held change is written over it together with what it holds.
  const fs::path pipe = dir / "pipe.json";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  platform::UserDefaults d(pipe);
  // Held in memory, since the FIFO can be neither read nor replaced; the next two checks show it
  // untouched.
  d.set("WexoB", 2);
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
  EXPECT_FALSE(fs::exists(dir / "pipe.json.damaged"));
  fs::remove(pipe);
  ASSERT_TRUE(platform::write_file_atomically(pipe, original));
  // This set also brings out the held WexoB: the store now reads the real file, adds both changes
  // and keeps WexoA.
  d.set("WexoC", 3);
  platform::UserDefaults again(pipe);
  EXPECT_TRUE(again.get_bool("WexoA", false));
  EXPECT_EQ(again.get_int("WexoB", 0), 2);
  EXPECT_EQ(again.get_int("WexoC", 0), 3);
}

TEST(UserDefaults, leftovers_of_interrupted_saves_are_removed_at_start) {
  korvi::testing::TempDir dir;
  const fs::path file = dir / "defaults.json";
  ASSERT_TRUE(platform::write_file_atomically(file, "{\"WexoA\": true}"));
  // What a save killed after writing part of its temporary file leaves.
  auto leftover = [&](const char* name, std::chrono::seconds age) {
    const fs::path path = dir / name;
    // Written as an ordinary complete file that merely bears a temporary's name; the age is set
    // afterwards because writing renews it.
    EXPECT_TRUE(platform::write_file_atomically(path, "{\"WexoA\": tr"));
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    return path;
  };
  const auto old = std::chrono::hours(1);
  const fs::path stale = leftover(".defaults.json.tmp-a1B2c3", old);
  const fs::path stale_too = leftover(".defaults.json.tmp-XyZ789", old);
  // A save that has only just begun, and one that another process is writing.
  const fs::path starting = leftover(".defaults.json.tmp-d4E5f6", std::chrono::seconds(0));
  const fs::path writing = leftover(".defaults.json.tmp-g7H8i9", old);
  const int writer = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // Stands for the other process: the file is an hour old, so the lock alone must save it.
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  // Other files' temporaries and names that only look alike.
  const fs::path other = leftover(".other.json.tmp-j1K2l3", old);
  // Seven characters follow the marker instead of six.
  const fs::path longer = leftover(".defaults.json.tmp-m4N5o6p", old);

  // Opening the store does the cleaning; no save is needed for it.
  platform::UserDefaults d(file);
  ::close(writer);
  EXPECT_TRUE(d.get_bool("WexoA", false));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(stale_too));
  for (const fs::path& kept : {starting, writing, other, longer}) EXPECT_TRUE(fs::exists(kept)) << kept;
  // Saving leaves no temporary file of its own.
  d.set("WexoB", 1);
  int temporaries = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    temporaries += e.path().filename().string().starts_with(".defaults.json.tmp-");
  }
  // The survivors with this prefix are `starting`, `writing` and `longer`; `other` belongs to
  // another file name. A fourth would be a temporary left by the set above.
  EXPECT_EQ(temporaries, 3);
}

}  // namespace

namespace {

TEST(UserDefaults, writers_sharing_the_file_keep_each_others_keys) {
  korvi::testing::TempDir dir;
  fs::path file = dir / "defaults.json";
  // Two stores stand for the application and the MCP server process.
  platform::UserDefaults app(file);
  // Both stores are open before either writes, so each starts with a view that the other soon
  // makes out of date.
  platform::UserDefaults server(file);
  app.set("WexoPrefAppearance", "dark");
  server.set("WexoMCPExternalControl", false);
  // Written after the server's change. Saving just what `app` had in memory would drop
  // WexoMCPExternalControl, so the file's newer contents must be merged in.
  app.set("WexoSendDiagnosticLogs", true);
  EXPECT_FALSE(app.get_bool("WexoMCPExternalControl", true));
  EXPECT_EQ(server.get_string("WexoPrefAppearance", ""), "dark");
  server.remove("WexoPrefAppearance");
  // A removal by the other store has to be noticed too, not merged back from the old copy in
  // memory.
  EXPECT_FALSE(app.contains("WexoPrefAppearance"));
  platform::UserDefaults fresh(file);
  EXPECT_TRUE(fresh.get_bool("WexoSendDiagnosticLogs", false));
  EXPECT_FALSE(fresh.get_bool("WexoMCPExternalControl", true));
  // The lock file sits beside the defaults and stays there after the writes.
  EXPECT_TRUE(fs::exists(dir / "defaults.json.lock"));
}

TEST(UserDefaults, bool_reading_follows_the_lenient_switch_rules) {
  korvi::testing::TempDir dir;
  platform::UserDefaults d(dir / "defaults.json");
  // Numbers count as on when they are not zero, so 0.5 is true. Texts are judged by their start
  // after blanks and zeros: "YES", "t" and " 007" are on, "no", "0" and the empty text are off. An
  // array is off.
  struct Case {
    nlohmann::json stored;
    bool on;
  } cases[] = {
      {true, true},  {false, false}, {1, true},        {0, false},    {0.5, true},  {"YES", true},
      {"true", true}, {"t", true},   {" 007", true},   {"no", false}, {"0", false}, {"", false},
      {"false", false}, {nlohmann::json::array(), false},
  };
  for (const Case& c : cases) {
    d.set("WexoSwitch", c.stored);
    // The default is the opposite of the expected result, so falling back to it cannot pass
    // unnoticed.
    EXPECT_EQ(d.get_bool_reading("WexoSwitch", !c.on), c.on) << c.stored.dump();
  }
  // An absent key is what brings the default into play; a stored value of an odd type does not.
  EXPECT_TRUE(d.get_bool_reading("WexoAbsent", true));
  EXPECT_FALSE(d.get_bool_reading("WexoAbsent", false));
}

}  // namespace

namespace {

TEST(UserDefaults, number_readings_take_texts_and_switches_leniently) {
  korvi::testing::TempDir dir;
  platform::UserDefaults d(dir / "defaults.json");
  // Texts give their leading number, so " 12px" is 12 and "abc" is 0. Integers are cut towards
  // zero: 12.75 gives 12 and -7.9 gives -7. "1e999" overflows to infinity as a double and is held
  // at INT64_MAX as an integer.
  struct Case {
    nlohmann::json stored;
    double number;
    std::int64_t integer;
  } cases[] = {
      {12, 12, 12},          {12.75, 12.75, 12},   {-2.5, -2.5, -2},      {"12", 12, 12},     {" 12px", 12, 12},
      {"1e3", 1000, 1000},   {"-7.9", -7.9, -7},   {"abc", 0, 0},         {"", 0, 0},         {true, 1, 1},
      {false, 0, 0},         {nlohmann::json::array(), 0, 0},             {"1e999", HUGE_VAL, INT64_MAX},
  };
  for (const Case& c : cases) {
    d.set("bq.tool.any", c.stored);
    // No case expects 99, so a reading that wrongly fell back to the default would show.
    EXPECT_EQ(d.get_double_reading("bq.tool.any", 99), c.number) << c.stored.dump();
    EXPECT_EQ(d.get_int_reading("bq.tool.any", 99), c.integer) << c.stored.dump();
  }
  EXPECT_EQ(d.get_double_reading("bq.tool.absent", 32), 32);
  EXPECT_EQ(d.get_int_reading("bq.tool.absent", 7), 7);
}

TEST(UserDefaults, write_behind_coalesces_changes_into_one_write_per_interval) {
  korvi::testing::TempDir dir;
  fs::path file = dir / "defaults.json";
  platform::UserDefaults d(file);
  d.set_write_behind(std::chrono::milliseconds(40));
  // Two hundred changes to one key, then a set and a remove of another, all within one interval.
  for (int step = 1; step <= 200; ++step) d.set("bq.tool.brush.diameter", step);
  d.set("bq.tool.gone", 1);
  d.remove("bq.tool.gone");
  EXPECT_EQ(d.file_writes(), 0u);
  EXPECT_TRUE(d.has_unwritten_changes());
  // The store's own readers see the latest value at once, while the separate store in the next
  // line still finds nothing in the file.
  EXPECT_EQ(d.get_int("bq.tool.brush.diameter", 0), 200);
  EXPECT_FALSE(platform::UserDefaults(file).contains("bq.tool.brush.diameter"));

  // The delayed write runs from the main queue, so the test has to run that queue. Five seconds is
  // just an upper limit; the wait ends once nothing is unwritten.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !d.has_unwritten_changes(); }, std::chrono::seconds(5)));
  // 202 changes end up in a single write.
  EXPECT_EQ(d.file_writes(), 1u);
  platform::UserDefaults reader(file);
  EXPECT_EQ(reader.get_int("bq.tool.brush.diameter", 0), 200);
  EXPECT_FALSE(reader.contains("bq.tool.gone"));
}

TEST(UserDefaults, held_changes_survive_other_writers_and_reach_the_file_at_flush_or_destruction) {
  korvi::testing::TempDir dir;
  fs::path file = dir / "defaults.json";
  platform::UserDefaults server(file);
  {
    platform::UserDefaults app(file);
    // Written at once, since write-behind is not on yet; the server therefore starts from a file
    // that holds "light".
    app.set("WexoPrefAppearance", "light");
    // An hour will not pass during the test, so a write after this comes from flush or the
    // destructor.
    app.set_write_behind(std::chrono::hours(1));
    app.set("WexoPrefAppearance", "dark");
    app.remove("WexoGone");
    server.set("WexoMCPExternalControl", false);
    // Collides with the held "dark": the file now says "system" while `app` has an unwritten
    // change to the same key.
    server.set("WexoPrefAppearance", "system");
    // The other process's keys come in; our held change stays on top.
    EXPECT_FALSE(app.get_bool("WexoMCPExternalControl", true));
    EXPECT_EQ(app.get_string("WexoPrefAppearance", ""), "dark");
    std::string err;
    ASSERT_TRUE(app.flush(&err)) << err;
    EXPECT_FALSE(app.has_unwritten_changes());
    // At the flush the held change wins over the other writer's value.
    EXPECT_EQ(platform::UserDefaults(file).get_string("WexoPrefAppearance", ""), "dark");
    // Left unwritten on purpose, so that the destructor at the end of the block has to save it.
    app.set("WexoSendDiagnosticLogs", false);
  }
  platform::UserDefaults fresh(file);
  EXPECT_FALSE(fresh.get_bool("WexoSendDiagnosticLogs", true));
  // The server's key has survived both the flush and the write at destruction.
  EXPECT_FALSE(fresh.get_bool("WexoMCPExternalControl", true));
}

TEST(UserDefaults, a_write_hold_writes_the_changes_of_its_pass_once_when_the_last_hold_ends) {
  korvi::testing::TempDir dir;
  fs::path file = dir / "defaults.json";
  platform::UserDefaults d(file);
  {
    // Holds nest: the end of `inner` must not write while `outer` is alive.
    platform::UserDefaults::WriteHold outer(d);
    {
      platform::UserDefaults::WriteHold inner(d);
      for (int i = 0; i < 6; ++i) d.set("WexoPaletteFrame" + std::to_string(i), "{{16, 16}, {266, 300}}");
      d.remove("WexoPaletteUserPlaced0");
    }
    EXPECT_EQ(d.file_writes(), 0u) << "an outer hold still holds";
    // Another store looks at the file itself, which must not have any of the frames yet.
    EXPECT_FALSE(platform::UserDefaults(file).contains("WexoPaletteFrame0"));
  }
  // Six sets and one remove come out as one write when `outer` ends.
  EXPECT_EQ(d.file_writes(), 1u);
  EXPECT_FALSE(d.has_unwritten_changes());
  EXPECT_EQ(platform::UserDefaults(file).get_string("WexoPaletteFrame5", ""), "{{16, 16}, {266, 300}}");
  d.set("WexoAfterHold", 1);
  EXPECT_EQ(d.file_writes(), 2u) << "without a hold a change is written at once again";

  // With write-behind the hold leaves the changes to its interval.
  d.set_write_behind(std::chrono::hours(1));
  { platform::UserDefaults::WriteHold hold(d); d.set("WexoHeld", true); }
  // The count stays at 2: the end of the hold wrote nothing, and the change waits for the interval
  // of an hour.
  EXPECT_EQ(d.file_writes(), 2u);
  EXPECT_TRUE(d.has_unwritten_changes());
}

}  // namespace

namespace {

// Reads look at the file only once its folder's watch says it may have
// changed; every change another process makes is still read at once.
TEST(UserDefaults, reads_look_at_the_file_only_after_a_change_and_see_every_change_at_once) {
  korvi::testing::TempDir dir;
  const fs::path folder = dir / "Korvi";
  const fs::path file = folder / "defaults.json";
  // Made before the store opens, so that there is a folder to watch from the start.
  fs::create_directories(folder);
  platform::UserDefaults reader(file);
  const auto value = [&] { return reader.get_int("WexoSetting", -1); };
  // The first read may have to look at the file, so the count is taken after it.
  EXPECT_EQ(value(), -1);
  const std::uint64_t first_looks = reader.file_looks();
  for (int i = 0; i < 50; ++i) value();
  EXPECT_EQ(reader.file_looks(), first_looks) << "reads with nothing changed looked at the file";

  struct Change {
    const char* what;
    std::function<void()> make;
    // The value a read must give directly after the change, with no waiting or running of the main
    // queue in between.
    std::int64_t reads;
  };
  // The steps build on one another and must stay in this order: the removal, for example, expects
  // the 3 that the rename before it brought in.
  const Change changes[] = {
      {"another process's store", [&] { platform::UserDefaults(file).set("WexoSetting", 1); }, 1},
      {"a hand edit in place", [&] { std::ofstream(file) << R"({"WexoSetting": 2})"; }, 2},
      {"a file renamed over it", [&] {
         // The stream is a temporary, so it is closed at the end of the statement and the complete
         // file is what gets renamed.
         std::ofstream(folder / "new.json") << R"({"WexoSetting": 3})";
         // The rename puts a different inode under the name, which a watch on the old file itself
         // would not report.
         fs::rename(folder / "new.json", file);
       }, 3},
      // A removed file leaves the values read before it.
      {"its removal", [&] { fs::remove(file); }, 3},
      {"the folder made again", [&] {
         // Removing the folder also ends any watch on it, so the store has to notice the new
         // folder and begin again.
         fs::remove_all(folder);
         fs::create_directories(folder);
         std::ofstream(file) << R"({"WexoSetting": 5})";
       }, 5},
      {"a change after that", [&] { platform::UserDefaults(file).set("WexoSetting", 6); }, 6},
  };
  for (const Change& change : changes) {
    change.make();
    EXPECT_EQ(value(), change.reads) << change.what;
  }
  // Watched again after the folder came back: quiet reads look at nothing.
  value();
  // Taken after one more read, so that a look still owed for the last change is not counted
  // against the quiet reads.
  const std::uint64_t looks = reader.file_looks();
  for (int i = 0; i < 50; ++i) value();
  EXPECT_EQ(reader.file_looks(), looks);

  // A file that is a link may change where no watch on its folder sees:
  // every read looks.
  const fs::path target = dir / "elsewhere.json";
  std::ofstream(target) << R"({"WexoSetting": 7})";
  fs::remove(file);
  // The file is now a link to a target outside the watched folder.
  fs::create_symlink(target, file);
  EXPECT_EQ(value(), 7);
  // The added key changes the size as well, so the two versions differ even if their timestamps
  // should be equal.
  std::ofstream(target) << R"({"WexoSetting": 8, "WexoLonger": true})";
  EXPECT_EQ(value(), 8);
}

}  // namespace
