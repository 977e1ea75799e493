// The canvas's text edit under a real IBus daemon: keys typed on an X
// server go through Qt's IBus input context to a small compose engine
// (testing/ibus-compose-engine.py), which shows them as preedit text and
// commits them on Space; the preedit stays out of the text until the commit
// lands in it, and a composition the edit took in itself (the Type tool put
// away) is not left pending in the input method. The check runs in a child of this program on an X server and
// D-Bus session of its own (testing/xvfb-exec, testing/ibus-session-exec).
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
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
  EXPECT_NE(output.find("[  PASSED  ] 2 tests."), std::string::npos) << error << output;
}

// A window editing the sample text with the caret at its end, focused on
// the X server.
struct TypingWindow {
  skiabridge::WexoSkiaModel model;
  std::unique_ptr<skiabridge::WexoSkiaViewWidget> widget;

  skiabridge::WexoSkiaView& canvas() { return widget->canvas(); }
  skiabridge::TextEditSession& session() { return canvas().toolAs<skiabridge::TextTool>()->session(); }
  // Opens the sample text with the Type tool, the caret at its end.
  ::testing::AssertionResult edit() {
    canvas().setActiveTool("text");
    if (!canvas().toolAs<skiabridge::TextTool>()) return ::testing::AssertionFailure() << "no Type tool";
    if (!session().begin(node_with_id(*model.masterScene(), "t"), {0, 0}, false))
      return ::testing::AssertionFailure() << "the text does not open";
    session().setCaret(session().graphemeCount(), false);
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult open() {
    ensure_qt_test_application();
    if (QGuiApplication::platformName() != "xcb") return ::testing::AssertionFailure() << "not on X";
    if (!model.loadMasterSVG(kArt)) return ::testing::AssertionFailure() << "the art does not load";
    model.masterSeedUnmarkedNids();
    widget = std::make_unique<skiabridge::WexoSkiaViewWidget>();
    canvas().setMasterModel(&model);
    widget->resize(400, 200);
    // The edit is open before the widget takes focus, so the input method
    // finds it enabled there.
    if (::testing::AssertionResult opened = edit(); !opened) return opened;
    widget->show();
    widget->activateWindow();
    widget->setFocus();
    if (!run_events_until([&] { return widget->isActiveWindow() && widget->hasFocus(); }, std::chrono::seconds(5)))
      return ::testing::AssertionFailure() << "the window takes no focus";
    if (!xdotool({"windowfocus", "--sync", QString::number(widget->winId())}))
      return ::testing::AssertionFailure() << "xdotool cannot focus the window";
    run_events_for(std::chrono::milliseconds(300));
    return ::testing::AssertionSuccess();
  }
  ~TypingWindow() {
    if (!widget) return;
    canvas().setActiveTool("select");
    canvas().setMasterModel(nullptr);
    widget.reset();
  }
};

TEST(InputMethodOnX, typed_letters_compose_and_space_commits_them) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server and IBus daemon of its own";
  TypingWindow window;
  ASSERT_TRUE(window.open());
  skiabridge::TextEditSession& session = window.session();
  ASSERT_TRUE(xdotool({"key", "--delay", "50", "k", "a"}));
  EXPECT_TRUE(run_events_until([&] { return session.markedText() == "ka"; }, std::chrono::seconds(5)))
      << "preedit \"" << session.markedText() << "\"";
  EXPECT_EQ(session.committedText(), "ab") << "preedit stays out of the text";

  ASSERT_TRUE(xdotool({"key", "space"}));
  EXPECT_TRUE(run_events_until([&] { return session.committedText() == "abka"; }, std::chrono::seconds(5)))
      << "text \"" << session.committedText() << "\"";
  EXPECT_FALSE(session.hasMarkedText()) << session.markedText();
}

TEST(InputMethodOnX, putting_the_type_tool_away_while_composing_leaves_no_composition_pending) {
  if (std::getenv(kChildSwitch) == nullptr) GTEST_SKIP() << "runs on an X server and IBus daemon of its own";
  TypingWindow window;
  ASSERT_TRUE(window.open());
  ASSERT_TRUE(xdotool({"key", "--delay", "50", "k", "a"}));
  ASSERT_TRUE(run_events_until([&] { return window.session().markedText() == "ka"; }, std::chrono::seconds(5)));
  window.canvas().setActiveTool("select");
  run_events_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(static_cast<QWidget*>(window.widget.get())->inputMethodQuery(Qt::ImEnabled).toBool());

  // The composition went into the text when the edit ended, and only once.
  ASSERT_TRUE(window.edit());
  EXPECT_EQ(window.session().committedText(), "abka");
  run_events_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(xdotool({"key", "--delay", "50", "x", "space"}));
  EXPECT_TRUE(run_events_until([&] { return window.session().committedText() == "abkax"; }, std::chrono::seconds(5)))
      << "text \"" << window.session().committedText() << "\"";
  EXPECT_FALSE(window.session().hasMarkedText()) << window.session().markedText();
}

}  // namespace
}  // namespace brenlow
