// The canvas's text edit under a real IBus daemon: keys typed on an X
// server go through Qt's IBus input context to a small compose engine
// (testing/ibus-compose-engine.py), which shows them as preedit text and
// commits them on Space; the preedit stays out of the text until the commit
// lands in it. The check runs in a child of this program on an X server and
// D-Bus session of its own (testing/xvfb-exec, testing/ibus-session-exec).
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_edit_session.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "korvi_build_paths.h"
#include "testing/programs.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

constexpr const char* kChildSwitch = "KORVI_INPUT_METHOD_ON_X";

constexpr const char* kArt =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Art</title>"
    "<text id='t' x='20' y='50' font-family='Sans' font-size='20' fill='#000'>ab</text></g></svg>";

std::uint64_t node_with_id(const svgscene::Scene& scene, const char* id) {
  std::vector<const svgscene::Node*> stack{&scene.root};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (n->type == svgscene::NodeType::element && n->attr("id") == id) return n->id;
    for (const svgscene::Node& c : n->children) stack.push_back(&c);
  }
  return 0;
}

// Runs xdotool while the event loop keeps serving the window it types into.
bool xdotool(const QStringList& args) {
  QProcess process;
  process.start("xdotool", args);
  if (!process.waitForStarted(5000)) return false;
  run_events_until([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(10));
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(2000);
    return false;
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TEST(InputMethodOutsideCheck, an_ibus_daemon_composition_commits_into_the_edited_text) {
  if (!korvi::testing::program_on_path("ibus-daemon")) GTEST_SKIP() << "ibus-daemon is not installed";
  std::string output, error;
  const bool passed = korvi::testing::run_program_output(
      {std::string(KORVI_SOURCE_DIR) + "/testing/xvfb-exec", std::string(KORVI_SOURCE_DIR) + "/testing/ibus-session-exec",
       "env", std::string(kChildSwitch) + "=1", "KORVI_TEST_ON_SCREEN=1", "QT_QPA_PLATFORM=xcb",
       std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=InputMethodOnX.*"},
      &output, {}, &error);
  EXPECT_TRUE(passed) << error << output;
  // A check the child skipped would pass as well.
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << error << output;
}

TEST(InputMethodOnX, typed_letters_compose_and_space_commits_them) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server and IBus daemon of its own";
  ensure_qt_test_application();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  skiabridge::WexoSkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(kArt));
  model.masterSeedUnmarkedNids();
  {
    skiabridge::WexoSkiaViewWidget widget;
    skiabridge::WexoSkiaView& canvas = widget.canvas();
    canvas.setMasterModel(&model);
    widget.resize(400, 200);
    canvas.setActiveTool("text");
    skiabridge::TextTool* tool = canvas.toolAs<skiabridge::TextTool>();
    ASSERT_NE(tool, nullptr);
    skiabridge::TextEditSession& session = tool->session();
    // The edit is open before the widget takes focus, so the input method
    // finds it enabled there.
    ASSERT_TRUE(session.begin(node_with_id(*model.masterScene(), "t"), {0, 0}, false));
    session.setCaret(session.graphemeCount(), false);
    widget.show();
    widget.activateWindow();
    widget.setFocus();
    ASSERT_TRUE(run_events_until([&] { return widget.isActiveWindow() && widget.hasFocus(); },
                                 std::chrono::seconds(5)));
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", QString::number(widget.winId())}));
    run_events_for(std::chrono::milliseconds(300));

    ASSERT_TRUE(xdotool({"key", "--delay", "50", "k", "a"}));
    EXPECT_TRUE(run_events_until([&] { return session.markedText() == "ka"; }, std::chrono::seconds(5)))
        << "preedit \"" << session.markedText() << "\"";
    EXPECT_EQ(session.committedText(), "ab") << "preedit stays out of the text";

    ASSERT_TRUE(xdotool({"key", "space"}));
    EXPECT_TRUE(run_events_until([&] { return session.committedText() == "abka"; }, std::chrono::seconds(5)))
        << "text \"" << session.committedText() << "\"";
    EXPECT_FALSE(session.hasMarkedText()) << session.markedText();

    canvas.setActiveTool("select");
    canvas.setMasterModel(nullptr);
  }
}

}  // namespace
}  // namespace brenlow
