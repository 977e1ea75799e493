// Vector artwork on a real X clipboard, checked with other programs: after
// Copy, xclip lists our three types in order; an Inkscape SVG that xclip
// offers as image/svg+xml pastes as one step; plain text without "<svg"
// pastes nothing. The checks run in a child of this program on an X server
// of its own (testing/xvfb-exec), since the offscreen platform of the other
// tests has no clipboard another program can read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/windowing/WexoSystemPasteboard.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "korvi_build_paths.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

constexpr const char* kChildSwitch = "KORVI_VECTOR_CLIPBOARD_ON_X";

const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"><g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" data-wexo-nid=\"1\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/></g></svg>";

// Runs a program while the event loop keeps serving the clipboard, which
// the program may be reading from us.
bool run_serving(const QStringList& argv, std::string* output) {
  QProcess process;
  process.start(argv.front(), argv.mid(1));
  if (!process.waitForStarted(5000)) return false;
  run_events_until([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(20));
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(2000);
    return false;
  }
  if (output) *output = process.readAllStandardOutput().toStdString();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TEST(VectorClipboardOutsideCheck, other_programs_read_and_offer_vector_artwork_on_x) {
  for (const char* program : {"xclip", "Xvfb", "inkscape"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  std::string output, error;
  const bool passed = korvi::testing::run_program_output(
      {std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec", "env", std::string(kChildSwitch) + "=1",
       "KORVI_TEST_ON_SCREEN=1", "QT_QPA_PLATFORM=xcb", std::filesystem::read_symlink("/proc/self/exe").string(),
       "--gtest_filter=VectorClipboardOnX.*"},
      &output, {}, &error);
  EXPECT_TRUE(passed) << error << output;
  // A check the child skipped would pass as well.
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

TEST(VectorClipboardOnX, copy_offers_three_types_and_svg_from_inkscape_pastes) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server of its own";
  ensure_qt_test_application();
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  WexoSystemPasteboard board;
  std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create({&prefs, &defaults, &board});
  ASSERT_TRUE(engine->bootMaster(kDocument));
  skiabridge::WexoSkiaModel& master = *engine->native_model;
  master.masterScene()->selection = master.masterNodeIdsForNids({"1"});

  engine->js_copy_a();
  std::string targets;
  ASSERT_TRUE(run_serving({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"}, &targets));
  const std::size_t own = targets.find("application/x-korvi-svg-elements\n");
  const std::size_t svg = targets.find("image/svg+xml\n");
  const std::size_t text = targets.find("text/plain\n");
  ASSERT_NE(own, std::string::npos) << targets;
  ASSERT_NE(svg, std::string::npos) << targets;
  ASSERT_NE(text, std::string::npos) << targets;
  EXPECT_LT(own, svg) << targets;
  EXPECT_LT(svg, text) << targets;
  std::string plain;
  ASSERT_TRUE(run_serving({"xclip", "-o", "-selection", "clipboard"}, &plain));
  EXPECT_EQ(plain, engine->pasteboardSVGText().value_or("")) << "plain text readers get the same SVG";

  // Inkscape writes the artwork; xclip offers it as an SVG image only.
  const std::filesystem::path drawn = dir / "drawn.svg", inkscape_svg = dir / "inkscape.svg";
  ASSERT_TRUE(platform::write_file_atomically(
      drawn, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
             "<circle cx=\"20\" cy=\"20\" r=\"15\" fill=\"#00aa55\"/></svg>"));
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"inkscape", drawn.string(), "--export-type=svg",
                                           "--export-filename=" + inkscape_svg.string()},
                                          {"HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  ASSERT_TRUE(run_serving({"xclip", "-selection", "clipboard", "-t", "image/svg+xml", "-i",
                           QString::fromStdString(inkscape_svg.string())},
                          nullptr));
  run_events_for(std::chrono::milliseconds(200));
  const std::size_t before = master.undoStackLabels().size();
  engine->js_paste_a(WexoSkiaEngine::DocumentPoint{100, 50});
  ASSERT_EQ(master.undoStackLabels().size(), before + 1);
  EXPECT_EQ(master.undoStackLabels().back(), "Paste elements");
  EXPECT_NE(master.serializeMaster().value_or("").find("#00aa55"), std::string::npos);

  // Words without an svg element paste nothing.
  const std::filesystem::path words = dir / "words.txt";
  ASSERT_TRUE(platform::write_file_atomically(words, "a circle, drawn <b>bold</b>"));
  ASSERT_TRUE(run_serving({"xclip", "-selection", "clipboard", "-i", QString::fromStdString(words.string())}, nullptr));
  run_events_for(std::chrono::milliseconds(200));
  EXPECT_EQ(engine->pasteboardSVGText(), std::nullopt);
  engine->js_paste_a(std::nullopt);
  EXPECT_EQ(master.undoStackLabels().size(), before + 1);
}

}  // namespace
}  // namespace brenlow
