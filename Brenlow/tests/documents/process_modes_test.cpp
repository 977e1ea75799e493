// The mode switch of the process entry and the files named on the command line.
#include <gtest/gtest.h>

#include <filesystem>

#include "Brenlow/process_modes.h"
#include "platform/instance_channel.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace brenlow {

namespace {

using Args = std::vector<std::string>;

// The cases fix an order of precedence: --ofx-render-child counts only as the first argument and
// then beats --mcp-stdio, which beats --ofx-probe, then --pdf-to-svg, then help, then version.
// Switches must match exactly, so another case or an added "=1" leaves the application mode. In
// first place, where the program's path stands, --mcp-stdio still counts but -h does not.
TEST(ProcessModes, switches_choose_the_mode_wherever_they_stand) {
  struct Case {
    Args args;
    WexoProcessMode mode;
  };
  const Case cases[] = {
      {{"Korvi"}, WexoProcessMode::application},
      {{"Korvi", "photo.jpg"}, WexoProcessMode::application},
      {{"Korvi", "--ofx-probe"}, WexoProcessMode::ofx_probe},
      {{"Korvi", "--ofx-probe", "--mcp-stdio"}, WexoProcessMode::mcp_stdio_server},
      {{"--mcp-stdio"}, WexoProcessMode::mcp_stdio_server},
      {{"Korvi", "--mcp-stdio=1"}, WexoProcessMode::application},
      {{"Korvi", "--OFX-PROBE"}, WexoProcessMode::application},
      {{"Korvi", "--debug-photo", "a.png", "--ofx-probe"}, WexoProcessMode::ofx_probe},
      {{"Korvi", "--help"}, WexoProcessMode::usage},
      {{"Korvi", "photo.jpg", "-h"}, WexoProcessMode::usage},
      {{"Korvi", "--version", "--help"}, WexoProcessMode::usage},
      {{"Korvi", "-v"}, WexoProcessMode::version},
      {{"Korvi", "--version"}, WexoProcessMode::version},
      {{"Korvi", "--help", "--mcp-stdio"}, WexoProcessMode::mcp_stdio_server},
      {{"Korvi", "--ofx-probe", "-h"}, WexoProcessMode::ofx_probe},
      {{"-h"}, WexoProcessMode::application},
      {{"Korvi", "--HELP"}, WexoProcessMode::application},
      {{"Korvi", "--pdf-to-svg", "2"}, WexoProcessMode::pdf_to_svg},
      {{"Korvi", "--pdf-to-svg", "1", "--help"}, WexoProcessMode::pdf_to_svg},
      {{"Korvi", "--pdf-to-svg", "1", "--ofx-probe"}, WexoProcessMode::ofx_probe},
      {{"Korvi", "--help=all"}, WexoProcessMode::application},
      {{"Korvi", "--ofx-render-child", "3"}, WexoProcessMode::ofx_render_child},
      {{"Korvi", "--ofx-render-child", "3", "--mcp-stdio"}, WexoProcessMode::ofx_render_child},
      {{"Korvi", "photo.jpg", "--ofx-render-child", "3"}, WexoProcessMode::application},
  };
  for (const Case& c : cases) {
    // The argument list itself labels a failure, since the cases carry no names.
    EXPECT_EQ(choose_process_mode(c.args), c.mode) << ::testing::PrintToString(c.args);
  }
}

// Just the first element is dropped. The probe switch stays in the list, and the order is kept
// even when other arguments come before it.
TEST(ProcessModes, the_probe_gets_every_argument_but_the_program_path) {
  EXPECT_EQ(ofx_probe_arguments({"Korvi", "--ofx-probe"}), Args{"--ofx-probe"});
  EXPECT_EQ(ofx_probe_arguments({"Korvi", "--image", "x.png", "--ofx-probe", "--debug-photo"}),
            (Args{"--image", "x.png", "--ofx-probe", "--debug-photo"}));
}

// A switch that takes a value must take it out of the list as well; otherwise the value would be
// opened as a document.
TEST(ProcessModes, launch_files_skip_switches_and_their_values) {
  EXPECT_EQ(launch_file_arguments({"Korvi"}), Args{});
  EXPECT_EQ(launch_file_arguments({"Korvi", "a.png", "b.jpg"}), (Args{"a.png", "b.jpg"}));
  // shot.png and -3 belong to the switches before them, which leaves c.tif. The -3 is consumed as
  // a value and not judged by its leading dash.
  EXPECT_EQ(launch_file_arguments({"Korvi", "--debug-photo", "shot.png", "--debug-zoom-steps", "-3", "c.tif"}),
            Args{"c.tif"});
  // An unknown switch is dropped alone, so d.png after it remains a file. A value switch at the
  // very end has nothing to consume and is dropped too.
  EXPECT_EQ(launch_file_arguments({"Korvi", "--unknown", "d.png", "--debug-frame-png"}), Args{"d.png"});
  EXPECT_EQ(launch_file_arguments({"Korvi", "-h", "e.png", "-v"}), Args{"e.png"});
}

// The photo switch decides whether there is a result at all; the frame and zoom switches only add
// to it. A switch in last place has no value and counts as not given.
TEST(ProcessModes, debug_photo_switches_read_the_argument_after_each_first_switch) {
  struct Case {
    const char* name;
    Args args;
    bool scheduled;
    std::string image;
    std::optional<std::string> png;
    std::int64_t steps;
  };
  // The steps must be a whole number from first to last character, with an optional sign: "2x" and
  // " 2" give 0, "+4" gives 4. The largest 64-bit value, 9223372036854775807, is cut to
  // kMaxDebugZoomSteps, while one more does not fit the type and gives 0 like other unreadable
  // text.
  const Case cases[] = {
      {"all three", {"Korvi", "--debug-photo", "a.png", "--debug-frame-png", "o.png", "--debug-zoom-steps", "3"},
       true, "a.png", "o.png", 3},
      {"photo missing", {"Korvi", "--debug-frame-png", "o.png"}, false, "", std::nullopt, 0},
      {"photo last", {"Korvi", "a.png", "--debug-photo"}, false, "", std::nullopt, 0},
      {"png last", {"Korvi", "--debug-photo", "a.png", "--debug-frame-png"}, true, "a.png", std::nullopt, 0},
      {"steps last", {"Korvi", "--debug-photo", "a.png", "--debug-zoom-steps"}, true, "a.png", std::nullopt, 0},
      {"steps 2x", {"Korvi", "--debug-photo", "a.png", "--debug-zoom-steps", "2x"}, true, "a.png", std::nullopt, 0},
      {"steps -3", {"Korvi", "--debug-photo", "a.png", "--debug-zoom-steps", "-3"}, true, "a.png", std::nullopt, -3},
      {"steps +4", {"Korvi", "--debug-photo", "a.png", "--debug-zoom-steps", "+4"}, true, "a.png", std::nullopt, 4},
      {"steps with a space", {"Korvi", "--debug-photo", "a.png", "--debug-zoom-steps", " 2"}, true, "a.png",
       std::nullopt, 0},
      {"steps beyond the ladder", {"Korvi", "--debug-photo", "a.png", "--debug-zoom-steps", "9223372036854775807"},
       true, "a.png", std::nullopt, kMaxDebugZoomSteps},
      {"steps beyond 64 bits", {"Korvi", "--debug-photo", "a.png", "--debug-zoom-steps", "9223372036854775808"},
       true, "a.png", std::nullopt, 0},
      {"first occurrence wins", {"Korvi", "--debug-photo", "a.png", "--debug-photo", "b.png"}, true, "a.png",
       std::nullopt, 0},
      {"suffixed switch", {"Korvi", "--debug-photo=a.png", "x"}, false, "", std::nullopt, 0},
      {"other case", {"Korvi", "--Debug-Photo", "a.png"}, false, "", std::nullopt, 0},
      {"suffixed png switch", {"Korvi", "--debug-photo", "a.png", "--debug-frame-png=o.png", "p"}, true, "a.png",
       std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<WexoDebugPhotoSwitches> switches = debug_photo_switches(c.args);
    ASSERT_EQ(switches.has_value(), c.scheduled);
    // The line above has shown that both sides agree, so an empty result is the expected one here
    // and has no fields to compare.
    if (!switches) continue;
    EXPECT_EQ(switches->image_path, c.image);
    EXPECT_EQ(switches->frame_png, c.png);
    EXPECT_EQ(switches->zoom_steps, c.steps);
  }
}

// Checks fixed pieces of the text and leaves the wording of the descriptions free. The space after
// each switch in the searches makes sure that the name ends there.
TEST(ProcessModes, usage_lists_the_switches_and_version_names_the_program) {
  const std::string usage = usage_text("Korvi");
  EXPECT_EQ(usage.rfind("Usage: Korvi [OPTION]... [FILE]...\n", 0), 0u) << usage;
  EXPECT_NE(usage.find("  -h, --help "), std::string::npos) << usage;
  EXPECT_NE(usage.find("  -v, --version "), std::string::npos) << usage;
  // What a user or an MCP client starts by hand is listed; child modes are not.
  EXPECT_NE(usage.find("  --mcp-stdio "), std::string::npos) << usage;
  EXPECT_NE(usage.find("  --ofx-probe "), std::string::npos) << usage;
  EXPECT_EQ(usage.find("--pdf-to-svg"), std::string::npos) << usage;
  EXPECT_EQ(usage.back(), '\n');
  // The version text must begin with the program's name and a space, so something has to follow
  // the name.
  EXPECT_EQ(version_text().rfind("Korvi ", 0), 0u);
  EXPECT_EQ(version_text().back(), '\n');
}

// Without a display the window system cannot start: the switches must answer
// and exit before it would.
TEST(ProcessModes, help_and_version_exit_at_once_without_opening_a_window) {
  // The environment names neither DISPLAY nor WAYLAND_DISPLAY. The ASAN option turns on leak
  // detection in builds with the address sanitizer, where a leak makes the program end with an
  // error status and so fails this test.
  const std::vector<std::string> no_display = {"PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=1"};
  for (const char* option : {"--help", "-h", "--version", "-v"}) {
    EXPECT_TRUE(korvi::testing::run_program({KORVI_EXECUTABLE, option}, no_display)) << option;
  }
  // The MCP server needs no window system either: at the end of its input
  // it ends with status 0.
  EXPECT_TRUE(korvi::testing::run_program({KORVI_EXECUTABLE, "--mcp-stdio"}, no_display));
}

// One Korvi per user: while one runs, `Korvi FILE` hands the file (made
// absolute) to it and exits at once, before any window system is needed.
TEST(ProcessModes, a_second_korvi_hands_its_files_to_the_running_one_and_exits) {
  // The temporary folder plays the user's runtime directory, which keeps the test apart from a
  // Korvi that is really running on the machine.
  korvi::testing::TempDir runtime;
  const std::filesystem::path folder = runtime.path() / "Korvi";
  std::string error;
  // The test itself takes the place of the running program by claiming the channel. The folder has
  // to be the one the started program works out from XDG_RUNTIME_DIR, or the two would not meet.
  std::unique_ptr<platform::InstanceChannel> running = platform::InstanceChannel::claim(folder, &error);
  ASSERT_TRUE(running) << error;
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=1",
                                        "XDG_RUNTIME_DIR=" + runtime.path().string()};
  // The program must end before accept_one is called below, so it may not wait for the receiver;
  // the hand-over stays in the channel until it is picked up.
  ASSERT_TRUE(korvi::testing::run_program({KORVI_EXECUTABLE, "some folder/photo.jpg", "/pictures/b.png"}, env, &error))
      << error;
  std::optional<std::vector<std::string>> handed = running->accept_one();
  ASSERT_TRUE(handed);
  // The relative name is resolved against the working directory that the child shares with this
  // test, and the absolute one passes unchanged. Neither file exists, so the hand-over cannot
  // depend on opening them.
  const std::vector<std::string> expected = {(std::filesystem::current_path() / "some folder/photo.jpg").string(),
                                             "/pictures/b.png"};
  EXPECT_EQ(*handed, expected);
  // The MCP server is not a document window: it never hands off.
  EXPECT_TRUE(korvi::testing::run_program({KORVI_EXECUTABLE, "--mcp-stdio"}, env));
  // The earlier hand-over was already taken out, so anything received now would have come from the
  // MCP server.
  EXPECT_FALSE(running->accept_one());
}

}  // namespace

}  // namespace brenlow
