// The mode switch of the process entry and the files named on the command line.
#include <gtest/gtest.h>

#include "Brenlow/process_modes.h"

namespace {

using Args = std::vector<std::string>;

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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_process_mode(c.args), c.mode) << ::testing::PrintToString(c.args);
  }
}

TEST(ProcessModes, the_probe_gets_every_argument_but_the_program_path) {
  EXPECT_EQ(ofx_probe_arguments({"Korvi", "--ofx-probe"}), Args{"--ofx-probe"});
  EXPECT_EQ(ofx_probe_arguments({"Korvi", "--image", "x.png", "--ofx-probe", "--debug-photo"}),
            (Args{"--image", "x.png", "--ofx-probe", "--debug-photo"}));
}

TEST(ProcessModes, launch_files_skip_switches_and_their_values) {
  EXPECT_EQ(launch_file_arguments({"Korvi"}), Args{});
  EXPECT_EQ(launch_file_arguments({"Korvi", "a.png", "b.jpg"}), (Args{"a.png", "b.jpg"}));
  EXPECT_EQ(launch_file_arguments({"Korvi", "--debug-photo", "shot.png", "--debug-zoom-steps", "-3", "c.tif"}),
            Args{"c.tif"});
  EXPECT_EQ(launch_file_arguments({"Korvi", "--unknown", "d.png", "--debug-frame-png"}), Args{"d.png"});
}

}  // namespace
