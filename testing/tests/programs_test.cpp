/*
 * Pins down how run_program and run_program_output treat a child's output, standard input and
 * failures, using small commands such as echo, cat and ls.
 */
#include "testing/programs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvi::testing {
namespace {

TEST(RunProgram, a_program_that_checks_its_writes_succeeds) {
  std::string error;
  EXPECT_TRUE(run_program({"echo", "written to standard output"}, {}, &error)) << error;
}

TEST(RunProgram, output_is_collected_when_asked) {
  // The old text shows that the output is replaced, not appended to.
  std::string output = "stale";
  std::string error;
  EXPECT_TRUE(run_program_output({"echo", "collected"}, &output, {}, &error)) << error;
  EXPECT_EQ(output, "collected\n");
  EXPECT_FALSE(run_program_output({"ls", "/korvi-no-such-folder"}, &output, {}, &error));
  EXPECT_NE(error.find("ls exited with status 2"), std::string::npos) << error;
}

TEST(RunProgram, standard_input_is_empty) {
  std::string error;
  // Without arguments cat reads standard input to its end, so an inherited open terminal would
  // make this hang.
  EXPECT_TRUE(run_program({"cat"}, {}, &error)) << error;
}

TEST(RunProgram, a_failure_says_why) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> said;
  };
  // A program that cannot start, one that starts and fails (its own error output must be in the
  // text too), and an empty command line.
  const Case cases[] = {
      {{"korvi-no-such-program"}, {"korvi-no-such-program could not be started", "No such file"}},
      {{"ls", "/korvi-no-such-folder"}, {"ls exited with status 2", "korvi-no-such-folder", "No such file"}},
      {{}, {"No program"}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(run_program(c.argv, {}, &error));
    for (const std::string& part : c.said) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace korvi::testing
