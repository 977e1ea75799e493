// The develop panel from outside: a child of this program shows a develop
// view of a real camera file on an X server and accessibility bus of its
// own (testing/xvfb-exec, dbus-run-session, at-spi-bus-launcher), and
// AT-SPI through pyatspi lists every panel row with its value, presses a
// reset and sets a slider, which must reach the view's develop.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskRawAXItem.h"
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"
#include "Brenlow/tests/camera_files.h"
#include "Brenlow/tests/qt_test_app.h"
#include "korvi_build_paths.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Two tests play the two sides of one check, in separate processes that meet in a shared folder.
// The outer test runs this same program again with this variable naming the folder; the inner test
// skips itself when the variable is unset. The inner one writes items.tsv, then ready, and keeps
// its event loop going while the Python script works through the accessibility bus. Once done
// appears it writes state.txt and ends. The outer one then compares the script's listing with
// items.tsv row by row, and the edits with state.txt.
constexpr const char* kServeSwitch = "KORVI_DEVELOP_AX_SERVE";

// The AT-SPI role Qt's bridge gives an item's kind.
const char* atspi_role(int kind, bool wheel) {
  // The wheel flag matters for kind 0 alone. An unlisted kind gives null, and the caller then
  // leaves the role unchecked.
  switch (kind) {
    case 0: return wheel ? "color chooser" : "image";
    case 1: return "slider";
    case 2: return "push button";
    case 3:
    case 4: return "check box";
    case 5: return "radio button";
    case 6:
    case 8: return "push button";
    default: return nullptr;
  }
}

TEST(DevelopAccessibilityOutsideCheck, atspi_lists_every_panel_row_with_its_value_and_presses_a_reset) {
  for (const char* program : {"Xvfb", "dbus-run-session"})
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  if (!std::filesystem::exists("/usr/libexec/at-spi-bus-launcher")) GTEST_SKIP() << "at-spi2-core is not installed";
  // Importing the module in a short Python run is the probe: a failed import ends with an error
  // status and skips the test.
  if (!korvi::testing::run_program({"/usr/bin/python3", "-c", "import pyatspi"}))
    GTEST_SKIP() << "pyatspi is not installed";
  const std::filesystem::path file = camera_file();
  if (file.empty()) GTEST_SKIP() << "no KORVI_RAW_SAMPLES folder with the Canon 6D file";
  korvi::testing::TempDir temp;
  const std::filesystem::path dir = temp / "serve";
  std::filesystem::create_directories(dir / "home");
  const std::string script = std::string(KORVI_SOURCE_DIR) + "/Brenlow/tests/outside/develop_panel_atspi.py";
  // The bus launcher, then the view in a child of this program; pyatspi
  // once the view is ready; the child ends when told.
  const std::string session =
      "/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &\n"
      "sleep 1\n"
      "\"$1\" --gtest_filter=DevelopAccessibilityOnScreen.* >\"$2/serve.log\" 2>&1 &\n"
      "server=$!\n"
      "for _ in $(seq 900); do [ -e \"$2/ready\" ] && break; kill -0 $server 2>/dev/null || break; sleep 0.2; done\n"
      "[ -e \"$2/ready\" ] && /usr/bin/python3 \"$3\" \"$2/atspi.json\" >\"$2/atspi.log\" 2>&1\n"
      "touch \"$2/done\"\n"
      "wait $server\n";
  // The child gets a home and XDG folders inside the temporary folder, so the user's own settings
  // neither affect the run nor change.
  const std::string home = (dir / "home").string();
  std::string error;
  // After the session text, "bash" becomes $0, and the program, the folder and the script become
  // $1, $2 and $3. The link /proc/self/exe is resolved here because inside the shell it would name
  // the shell.
  const bool ran = korvi::testing::run_program(
      {std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec", "-s", "-screen 0 1400x1000x24", "env",
       std::string(kServeSwitch) + "=" + dir.string(), "KORVI_DEVELOP_AX_FILE=" + file.string(),
       "KORVI_TEST_ON_SCREEN=1", "QT_QPA_PLATFORM=xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "QT_ACCESSIBILITY=1",
       "ASAN_OPTIONS=detect_leaks=0", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
       "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache", "dbus-run-session", "--", "bash",
       "-c", session, "bash", std::filesystem::read_symlink("/proc/self/exe").string(), dir.string(), script},
      {}, &error);
  std::string serveLog, atspiLog, listing;
  // Neither log read is checked, since the logs serve to explain a failure further down.
  platform::read_file(dir / "serve.log", &serveLog);
  platform::read_file(dir / "atspi.log", &atspiLog);
  EXPECT_TRUE(ran) << error << "\n" << serveLog;
  // A child that skipped or failed would leave the rest unchecked.
  EXPECT_NE(serveLog.find("[  PASSED  ] 1 test."), std::string::npos) << serveLog;
  ASSERT_TRUE(platform::read_file(dir / "atspi.json", &listing)) << atspiLog << "\n" << serveLog;
  // With exceptions turned off, broken JSON gives a discarded value, which fails the object check
  // below and prints the raw text.
  const nlohmann::json seen = nlohmann::json::parse(listing, nullptr, false);
  ASSERT_TRUE(seen.is_object()) << listing;
  // The message is put together only when the check fails, so the error entry is there whenever it
  // is read.
  ASSERT_FALSE(seen.contains("error")) << seen["error"].get<std::string>();

  // What the view listed itself: kind, label, value text, enabled, number, wheel.
  std::string itemsText;
  ASSERT_TRUE(platform::read_file(dir / "items.tsv", &itemsText));
  std::istringstream lines(itemsText);
  std::string line;
  std::size_t i = 0;
  const nlohmann::json& rows = seen["rows"];
  while (std::getline(lines, line)) {
    // Empty parts between tabs are kept, so an item without a value text still gives six fields.
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
    ASSERT_EQ(f.size(), 6u) << line;
    const int kind = std::stoi(f[0]);
    SCOPED_TRACE(f[1]);
    // Rows are matched by position, so the bus must list them in the panel's own order. The bound
    // is checked before the index is used and moved on.
    ASSERT_LT(i, rows.size()) << "AT-SPI lists fewer rows than the panel has";
    const nlohmann::json& row = rows[i++];
    EXPECT_EQ(row["name"].get<std::string>(), f[1]);
    if (const char* role = atspi_role(kind, f[5] == "1")) EXPECT_EQ(row["role"].get<std::string>(), role);
    // An item without a value text has nothing to compare, so its description is left alone.
    if (!f[2].empty()) EXPECT_EQ(row["description"].get<std::string>(), f[2]);
    EXPECT_EQ(row["sensitive"].get<bool>(), f[3] == "1");
    if (kind == 1) {
      ASSERT_TRUE(row["number"].is_number()) << row.dump();
      double value = 0;
      ASSERT_TRUE(platform::parse_double(f[4], &value)) << line;
      // The file holds six decimals, so rounding adds at most 0.0000005, well within the
      // tolerance.
      EXPECT_NEAR(row["number"].get<double>(), value, 1e-5);
    }
  }
  // An empty or cut-off items.tsv would pass the loop with little or nothing compared; this floor
  // catches that.
  EXPECT_GT(i, 60u);

  // Exposure was +1.50: its reset was live, pressing it put Exposure back
  // and greyed the reset; Contrast took 25.
  EXPECT_TRUE(seen["reset_before"].get<bool>());
  EXPECT_NEAR(seen["exposure_after"].get<double>(), 0, 1e-6);
  EXPECT_FALSE(seen["reset_after"].get<bool>());
  EXPECT_NEAR(seen["contrast_after"].get<double>(), 25, 1e-6);
  EXPECT_EQ(seen["contrast_text_after"].get<std::string>(), "25");
  std::string state;
  ASSERT_TRUE(platform::read_file(dir / "state.txt", &state)) << serveLog;
  // The script's edits must have reached the develop state itself, with the contrast change as the
  // latest undo step.
  EXPECT_EQ(state, "exposure 0.00\ncontrast 25.00\nundo Contrast\n");
}

// The outer test picks this suite by name in its filter and looks for exactly one passed test in
// the log, so a new name or a second test here needs a change there too.
TEST(DevelopAccessibilityOnScreen, serves_the_panel_to_the_accessibility_bus) {
  const char* folder = std::getenv(kServeSwitch);
  if (!folder) GTEST_SKIP() << "runs on an X server and accessibility bus of its own";
  const std::filesystem::path dir = folder;
  ensure_qt_test_application();
  HeskZoriVedEditView view(std::getenv("KORVI_DEVELOP_AX_FILE"));
  view.setWindowTitle("Develop accessibility");
  view.resize(1200, 900);
  view.show();
  // Both the full-resolution image and a developed preview must be there before the panel is
  // listed.
  ASSERT_TRUE(run_events_until([&] { return view.session().haveFullRes() && view.develop().hasDevelopedPreview(); }, 180s))
      << view.status();
  // Moves Exposure off its default before the listing, so that its reset is live for the script to
  // press.
  view.axSetSlider(0, 1.5f);
  run_events_for(200ms);
  std::ostringstream items;
  for (const HeskRawAXItem& item : view.axItems()) {
    // Only sliders carry a number: a grading wheel's luma when the item has a wheel, otherwise the
    // value of its slider. Other kinds write 0.
    const double number = item.kind != 1 ? 0 : item.wheel >= 0 ? view.axGradingLuma(item.wheel)
                                                                : view.axSliderValue(item.slider);
    items << item.kind << '\t' << item.label << '\t' << item.value << '\t' << (item.enabled ? 1 : 0) << '\t'
          << platform::format_fixed(number, 6) << '\t' << (item.wheel >= 0 ? 1 : 0) << '\n';
  }
  ASSERT_TRUE(platform::write_file_atomically(dir / "items.tsv", items.str()));
  // Must come after items.tsv is complete. The shell looks for this file 900 times, 0.2 s apart,
  // and starts the script as soon as it exists.
  std::ofstream(dir / "ready").close();
  // Events must keep running here, or the view could not answer the bus. The shell creates done
  // even if the script failed, so a failure there does not use up the 300 s.
  ASSERT_TRUE(run_events_until([&] { return std::filesystem::exists(dir / "done"); }, 300s));
  const HeskDevelopState& s = view.controls().state();
  std::ostringstream state;
  state << "exposure " << platform::format_fixed(s.adjust[0], 2) << "\ncontrast "
        << platform::format_fixed(s.adjust[3], 2) << "\nundo " << view.controls().undoLabel() << '\n';
  ASSERT_TRUE(platform::write_file_atomically(dir / "state.txt", state.str()));
}

}  // namespace
}  // namespace brenlow
