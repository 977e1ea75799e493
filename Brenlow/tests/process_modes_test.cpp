// The mode switch of the process entry and the files named on the command line.
#include <gtest/gtest.h>

#include "Brenlow/process_modes.h"
#include "testing/programs.h"

namespace brenlow {

namespace {

using Args = std::vector<std::string>;

// Each case is a whole argument list with the program path first, so the table also shows how the
// first element is treated. A lone --mcp-stdio there still chooses the server, while a lone -h
// there leaves the application mode.
TEST(ProcessModes, switches_choose_the_mode_wherever_they_stand) {
  struct Case {
    Args args;
    WexoProcessMode mode;
  };
  // Where two switches meet, --mcp-stdio wins over --ofx-probe and --help, --ofx-probe over -h,
  // and --help over --version. A switch counts only when spelled exactly: --mcp-stdio=1,
  // --OFX-PROBE and --help=all start the application.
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
      {{"Korvi", "--help=all"}, WexoProcessMode::application},
  };
  for (const Case& c : cases) {
    // The arguments are printed because the rows share one loop, and the two modes alone would not
    // tell which row failed.
    EXPECT_EQ(choose_process_mode(c.args), c.mode) << ::testing::PrintToString(c.args);
  }
}

TEST(ProcessModes, the_probe_gets_every_argument_but_the_program_path) {
  EXPECT_EQ(ofx_probe_arguments({"Korvi", "--ofx-probe"}), Args{"--ofx-probe"});
  // The --ofx-probe switch itself stays in the list, and the others keep their order around it.
  EXPECT_EQ(ofx_probe_arguments({"Korvi", "--image", "x.png", "--ofx-probe", "--debug-photo"}),
            (Args{"--image", "x.png", "--ofx-probe", "--debug-photo"}));
}

TEST(ProcessModes, launch_files_skip_switches_and_their_values) {
  EXPECT_EQ(launch_file_arguments({"Korvi"}), Args{});
  EXPECT_EQ(launch_file_arguments({"Korvi", "a.png", "b.jpg"}), (Args{"a.png", "b.jpg"}));
  // Both switches take the argument after them as a value, so shot.png is not opened although it
  // looks like a file; only c.tif is left.
  EXPECT_EQ(launch_file_arguments({"Korvi", "--debug-photo", "shot.png", "--debug-zoom-steps", "-3", "c.tif"}),
            Args{"c.tif"});
  // An unknown switch takes no value, so d.png after it is still opened, and a switch that ends
  // the list adds nothing.
  EXPECT_EQ(launch_file_arguments({"Korvi", "--unknown", "d.png", "--debug-frame-png"}), Args{"d.png"});
  EXPECT_EQ(launch_file_arguments({"Korvi", "-h", "e.png", "-v"}), Args{"e.png"});
}

TEST(ProcessModes, usage_lists_the_switches_and_version_names_the_program) {
  const std::string usage = usage_text("Korvi");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check.
  EXPECT_EQ(usage.rfind("Usage: Korvi [OPTION]... [FILE]...\n", 0), 0u) << usage;
  EXPECT_NE(usage.find("  -h, --help "), std::string::npos) << usage;
  EXPECT_NE(usage.find("  -v, --version "), std::string::npos) << usage;
  EXPECT_EQ(usage.back(), '\n');
  EXPECT_EQ(version_text().rfind("Korvi ", 0), 0u);
  EXPECT_EQ(version_text().back(), '\n');
}

// Without a display the window system cannot start: the switches must answer
// and exit before it would.
TEST(ProcessModes, help_and_version_exit_at_once_without_opening_a_window) {
  // The ASan option asks for a leak check at exit in a build that has the sanitizer, so the
  // short-lived modes are covered by it too.
  const std::vector<std::string> no_display = {"PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=1"};
  for (const char* option : {"--help", "-h", "--version", "-v"}) {
    EXPECT_TRUE(korvi::testing::run_program({KORVI_EXECUTABLE, option}, no_display)) << option;
  }
  EXPECT_FALSE(korvi::testing::run_program({KORVI_EXECUTABLE, "--mcp-stdio"}, no_display))
      << "the server is not part of this build and says so";
}

}  // namespace

}  // namespace brenlow
