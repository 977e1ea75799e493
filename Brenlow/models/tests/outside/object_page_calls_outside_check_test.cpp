// The Pathfinder and Round Corners call texts checked from outside: node
// runs each against a page object that records its arguments, and the
// operation texts and radii must arrive as they were sent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoEditorJS.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Runs the generated call texts in node to show that each is one call carrying its argument
// unchanged. The scripts travel as a JSON file, node evaluates each in a fresh context with
// recording functions, and the recorded arguments come back as JSON in the same order.
TEST(ObjectPageCallsOutsideCheck, node_runs_each_call_with_its_own_argument) {
  if (!korvi::testing::program_on_path("node")) GTEST_SKIP() << "node is not installed";
  // Quotes, backslashes, line ends, the Unicode line separators and text that would close the call
  // early each break a script that inserts its argument unescaped.
  const std::vector<std::string> operations = {"divide", "trim",   "it's",        "a\"b\\c",
                                               "line\nbreak", "tab\there", "\u2028sep\u2029", "</script>",
                                               "');alert(1);('"};
  const std::vector<double> radii = {8, 0.25, 1e-7, 12345.678, -3};
  nlohmann::json scripts = nlohmann::json::array();
  for (const std::string& op : operations) scripts.push_back(WexoEditorJS::pathfinderExScript(op));
  // The result is dereferenced unchecked, so each radius listed must yield a script, -3 included.
  for (double r : radii) scripts.push_back(*WexoEditorJS::roundCornersScript(r));

  korvi::testing::TempDir dir;
  ASSERT_TRUE(platform::write_file_atomically(dir / "calls.json", scripts.dump()));
  // Each text must be exactly one call of the page's function.
  const std::string program =
      "const fs = require('fs'); const vm = require('vm');"
      "const calls = JSON.parse(fs.readFileSync(process.argv[1], 'utf8')); const heard = [];"
      "for (const text of calls) {"
      "  let n = 0;"
      "  const main = { js_pathfinder_ex: (...a) => { n++; heard.push(a); },"
      "                 js_round_corners: (...a) => { n++; heard.push(a); } };"
      "  vm.runInNewContext(text, { main });"
      "  if (n !== 1) { console.error('calls: ' + n + ' in ' + text); process.exit(2); }"
      "}"
      "process.stdout.write(JSON.stringify(heard));";
  std::string output, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"node", "-e", program, (dir / "calls.json").string()}, &output, {},
                                                 &error))
      << error;
  // With exceptions turned off, unreadable output becomes a discarded value, which is_array
  // rejects.
  const nlohmann::json heard = nlohmann::json::parse(output, nullptr, false);
  ASSERT_TRUE(heard.is_array()) << output;
  ASSERT_EQ(heard.size(), operations.size() + radii.size());
  for (std::size_t i = 0; i < operations.size(); ++i)
    EXPECT_EQ(heard[i], nlohmann::json::array({operations[i]})) << operations[i];
  // The radii follow the operations. Node writes 8 without a fraction, and the JSON comparison
  // treats integer 8 and 8.0 as equal.
  for (std::size_t i = 0; i < radii.size(); ++i)
    EXPECT_EQ(heard[operations.size() + i], nlohmann::json::array({radii[i]})) << radii[i];
}

}  // namespace
}  // namespace brenlow
