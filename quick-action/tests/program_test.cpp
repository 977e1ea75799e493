// The program as the file managers start it, without a display.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>

#include "quick-action/tests/fixture_files.h"
#include "quick-action/tests/test_images.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace quickaction {
namespace {

using korvi::testing::run_program;

// Both paths are fixed when the tests are built, so the tests run the built program rather than an
// installed one.
const std::filesystem::path kProgram = KORVI_QA_PROGRAM;
const std::filesystem::path kActions = KORVI_QA_ACTIONS_DIR;

// The environment of a session without a display, with the program on PATH.
std::vector<std::string> headless_environment(const korvi::testing::TempDir& home,
                                              std::vector<std::string> extra = {}) {
  // The program's folder comes first, so a lookup by name finds this build ahead of any copy in
  // /usr/bin.
  extra.push_back("PATH=" + kProgram.parent_path().string() + ":/usr/bin:/bin");
  extra.push_back("HOME=" + home.path().string());
  // Settings go to the temporary home, which keeps the tests from reading or changing the profile
  // remembered for the real user.
  extra.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  // The sanitizer's leak report would change the exit status; the library's
  // leaks are checked in this test program itself.
  extra.push_back("ASAN_OPTIONS=detect_leaks=0");
  return extra;
}

// The exit status of the program run with `args`.
int status_of(const std::vector<std::string>& args, const korvi::testing::TempDir& home) {
  std::vector<std::string> argv{kProgram.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  // run_program tells success only; the shell tells the number.
  std::string command;
  // Single quotes keep a path with spaces as one word for the shell. An argument must not contain
  // a single quote itself, because that would end the quoting early.
  for (const std::string& a : argv) command += "'" + a + "' ";
  std::vector<std::string> env = headless_environment(home);
  std::string out;
  // The program's own output is thrown away, so `out` holds nothing but the number from echo, such
  // as "64" and a newline, which atoi turns into 64.
  korvi::testing::run_program_output({"/bin/sh", "-c", command + ">/dev/null 2>&1; echo $?"}, &out, env);
  return std::atoi(out.c_str());
}

TEST(Program, exit_statuses_tell_how_the_request_ended) {
  korvi::testing::TempDir dir;
  const testing::Fixture png = testing::fixture_copy(testing::FixtureKind::rgba16_png, dir.path());
  const testing::Fixture gif = testing::fixture_copy(testing::FixtureKind::animated_gif, dir.path());
  if (!png || !gif) GTEST_SKIP() << png.missing << gif.missing;
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // 1 is a conversion that failed, here an animation that cannot be rewritten in place. 2 is a
  // missing or unknown kind, and "Invert" shows that case matters. 3 means no files were given, 4
  // a kind that still needs a profile chosen, and 64 an option that is not accepted. The first row
  // writes a sibling and leaves the PNG for the later rows.
  const Case cases[] = {
      {{"--kind", "jpg", png.file.string()}, 0},
      {{"--kind", "srgb", gif.file.string()}, 1},
      {{png.file.string()}, 2},
      {{"--kind", "Invert", png.file.string()}, 2},
      {{"--kind", "invert"}, 3},
      {{"--kind", "convert-color-profile", png.file.string()}, 4},
      {{"--kind", "jpg", "--size", "3", png.file.string()}, 64},
      {{"--help"}, 0},
      {{"--version"}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(status_of(c.args, dir), c.status) << c.args[0] << " " << c.args.back();
  // A status of 0 alone would not show that a file was written.
  EXPECT_TRUE(std::filesystem::exists(dir / "rgba16.jpg"));
}

TEST(Program, the_nautilus_script_converts_like_the_command_line) {
  korvi::testing::TempDir dir;
  std::filesystem::create_directories(dir / "by script");
  std::filesystem::create_directories(dir / "by hand");
  const testing::Fixture a = testing::fixture_copy(testing::FixtureKind::rgba16_png, dir / "by script", "one.png");
  // Both the folder and this file have a space in their names, so a script that split paths at
  // spaces would fail here.
  const testing::Fixture b = testing::fixture_copy(testing::FixtureKind::tiff16, dir / "by script", "two words.tiff");
  if (!a || !b) GTEST_SKIP() << a.missing << b.missing;
  // Both folders start with the same bytes and the same names, so any difference in the results
  // comes from how the program was started.
  std::filesystem::copy_file(a.file, dir / "by hand/one.png");
  std::filesystem::copy_file(b.file, dir / "by hand/two words.tiff");
  // Nautilus shows a script under its file name, so this path holds the menu label and has to
  // match it exactly.
  const std::filesystem::path script = kActions / "nautilus/Korvi/Convert to Grayscale .JPG";
  ASSERT_TRUE(std::filesystem::exists(script));
  // Nautilus passes the selection in this variable, one path per line with a newline after the
  // last one too.
  EXPECT_TRUE(run_program({"/bin/sh", script.string()},
                          headless_environment(dir, {"NAUTILUS_SCRIPT_SELECTED_FILE_PATHS=" + a.file.string() + "\n" +
                                                     b.file.string() + "\n"})));
  EXPECT_TRUE(run_program({kProgram.string(), "--kind", "grayscale-jpg", (dir / "by hand/one.png").string(),
                           (dir / "by hand/two words.tiff").string()},
                          headless_environment(dir)));
  for (const char* name : {"one.jpg", "two words.jpg"}) {
    const std::vector<std::uint8_t> scripted = testing::file_bytes(dir / "by script" / name);
    // Two empty results would compare equal below, so this check makes sure there is something to
    // compare.
    EXPECT_FALSE(scripted.empty()) << name;
    EXPECT_EQ(scripted, testing::file_bytes(dir / "by hand" / name)) << name;
  }
}

TEST(Program, rewriting_keeps_what_stat_and_getfattr_show) {
  if (!korvi::testing::program_on_path("getfattr")) GTEST_SKIP() << "getfattr (attr) is not installed";
  korvi::testing::TempDir dir;
  const testing::Fixture png = testing::fixture_copy(testing::FixtureKind::rgba16_png, dir.path());
  if (!png) GTEST_SKIP() << png.missing;
  // The length 7 covers "holiday" without its terminating zero, and the flags value 0 creates or
  // replaces the attribute. Some file systems refuse user attributes, in which case there is
  // nothing to test.
  if (::setxattr(png.file.c_str(), "user.xdg.comment", "holiday", 7, 0) != 0) {
    GTEST_SKIP() << "this file system keeps no user attributes";
  }
  ::chmod(png.file.c_str(), 0604);
  // Taken after the mode change, so it records 604. That is not a mode a new file usually gets, so
  // a rewrite that forgot to restore permissions would show up.
  const std::string stat_before = testing::tool_output({"stat", "-c", "%a %U %G", png.file.string()});
  EXPECT_TRUE(run_program({kProgram.string(), "--kind", "invert", png.file.string()}, headless_environment(dir)));
  EXPECT_EQ(testing::tool_output({"stat", "-c", "%a %U %G", png.file.string()}), stat_before);
  // rfind from position 0 tests for a prefix. It confirms that the mode really was set, without
  // which the comparison above would prove little.
  EXPECT_EQ(stat_before.rfind("604 ", 0), 0u);
  // With -d, getfattr prints user attributes as name="value" lines, the form searched for below.
  const std::string attributes = testing::tool_output({"getfattr", "-d", png.file.string()});
  EXPECT_NE(attributes.find("user.xdg.comment=\"holiday\""), std::string::npos) << attributes;
}

TEST(Program, the_dolphin_service_menu_is_a_valid_desktop_file) {
  if (!korvi::testing::program_on_path("desktop-file-validate")) {
    GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
  }
  const std::filesystem::path menu = kActions / "dolphin/korvi-quick-action.desktop";
  std::string report;
  EXPECT_TRUE(korvi::testing::run_program_output({"desktop-file-validate", menu.string()}, &report)) << report;
  // The validator can print warnings and still exit with success, so the report has to be empty as
  // well.
  EXPECT_TRUE(report.empty()) << report;
}

}  // namespace
}  // namespace quickaction
