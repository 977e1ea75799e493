// The Links palette's linked files handed to the real desktop: Edit
// Original opens a picture in the application `xdg-mime` made its type's
// default (a launcher that notes what it was given) and never a file that
// is no picture; Show in File Manager asks the file manager on a private
// session bus.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Brenlow/tests/desktop_stubs.h"
#include "Brenlow/tests/links_fixture.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;
using korvi::testing::program_on_path;

std::string read_all(const std::filesystem::path& path) {
  std::string bytes;
  platform::read_file(path, &bytes);
  return bytes;
}

class LinksOutside : public LinksModel {
 protected:
  // The real desktop; alerts stay the test's.
  void SetUp() override {
    LinksModel::SetUp();
    auto alert = WexoLinkDesktop::alert;
    WexoLinkDesktop::reset();
    WexoLinkDesktop::alert = alert;
  }
};

TEST_F(LinksOutside, edit_original_opens_the_picture_in_its_default_application) {
  if (!program_on_path("xdg-mime")) GTEST_SKIP() << "no xdg-mime";
  const std::filesystem::path apps = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "applications";
  std::filesystem::create_directories(apps);
  const std::filesystem::path log = files_ / "opened.txt";
  const std::filesystem::path launcher = files_ / "record.sh";
  ASSERT_TRUE(platform::write_file_atomically(launcher, "#!/bin/sh\necho \"$1\" >> '" + log.string() + "'\n"));
  std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
  ASSERT_TRUE(platform::write_file_atomically(
      apps / "korvi-record.desktop", "[Desktop Entry]\nType=Application\nName=Record\nExec=" + launcher.string() +
                                         " %f\nMimeType=image/png;text/plain;\nNoDisplay=true\n"));
  ASSERT_EQ(std::system("xdg-mime default korvi-record.desktop image/png >/dev/null 2>&1"), 0);
  ASSERT_EQ(std::system("xdg-mime default korvi-record.desktop text/plain >/dev/null 2>&1"), 0);

  // A text file the same launcher would take is no picture: nothing starts.
  const std::filesystem::path note = files_ / "note.txt";
  ASSERT_TRUE(platform::write_file_atomically(note, "hello\n"));
  links().editOriginal(note.string());
  EXPECT_EQ(alerts_.size(), 1u);
  links().editOriginal(photo_.string());
  ASSERT_TRUE(run_events_until([&] { return !read_all(log).empty(); }, 20s));
  run_events_for(300ms);
  EXPECT_EQ(read_all(log), photo_.string() + "\n");
}

TEST_F(LinksOutside, show_in_file_manager_asks_the_file_manager_on_the_session_bus) {
  if (!program_on_path("dbus-daemon") || std::system("/usr/bin/python3 -c 'import gi' 2>/dev/null") != 0)
    GTEST_SKIP() << "no dbus-daemon or no python3 gi";
  const std::filesystem::path socket = files_ / "bus";
  const std::string address = "unix:path=" + socket.string();
  const pid_t daemon = spawn({"dbus-daemon", "--session", "--nofork", "--address=" + address});
  ASSERT_GT(daemon, 0);
  run_events_until([&] { return std::filesystem::exists(socket); }, 20s);
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string restore = saved ? saved : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  const std::filesystem::path script = files_ / "file_manager.py";
  ASSERT_TRUE(platform::write_file_atomically(script, kFakeFileManager));
  const std::filesystem::path log = files_ / "shown.txt";
  const std::filesystem::path ready = files_ / "ready";
  const pid_t manager = spawn({"/usr/bin/python3", script.string(), log.string(), ready.string()});
  run_events_until([&] { return std::filesystem::exists(ready); }, 10000ms);
  EXPECT_TRUE(std::filesystem::exists(ready));
  links().revealInFileManager(photo_.string());
  // A missing file is shown nowhere.
  links().revealInFileManager((files_ / "gone.png").string());
  run_events_until([&] { return !read_all(log).empty(); }, 20s);
  run_events_for(200ms);
  EXPECT_EQ(read_all(log), "ShowItems file://" + photo_.string() + "\n");
  stop(manager);
  stop(daemon);
  if (saved)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", restore.c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace brenlow
