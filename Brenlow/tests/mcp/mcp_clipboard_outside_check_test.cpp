// bq_clipboard copy against xclip: a running Korvi on the X display copies
// a selection of its document through the MCP bridge, and the picture
// `xclip -o` reads from the CLIPBOARD selection holds the very pixels of
// that selection. Skips without xclip, ImageMagick or an X display.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/WexoMCPBridgeClient.h"
#include "Brenlow/models/mcp/WexoMCPStdioServer.h"
#include "korvi_build_paths.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

// The samples of a binary PPM as ImageMagick writes it.
std::string ppm_samples(const fs::path& path, int* width, int* height) {
  // A file that can't be opened leaves magic empty and so gives an empty string, like any format
  // but 8-bit P6.
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> *width >> *height >> maxval;
  // Exactly one whitespace byte ends the header. Skipping more could swallow a first sample that
  // happens to equal a space or newline.
  in.get();
  if (magic != "P6" || maxval != 255) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test runs its own Korvi on a private home, while the test process itself acts as the bridge
// client.
class MCPClipboardOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    // A skip here leaves app_ at -1, and TearDown still runs.
    if (!display || !*display) GTEST_SKIP() << "no X display to hold the clipboard";
    if (!korvi::testing::program_on_path("xclip")) GTEST_SKIP() << "xclip is not installed";
    if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    const fs::path data = home_.path() / "data", config = home_.path() / "config";
    for (const fs::path& dir : {data, config / "Korvi", home_.path() / "run", home_.path() / "tmp"}) {
      fs::create_directories(dir);
      ::chmod(dir.c_str(), 0700);
    }
    // Written before the fork, so the setting is on disk when Korvi starts.
    platform::UserDefaults(config / "Korvi" / "defaults.json").set("WexoMCPExternalControl", true);
    // The child gets these variables and nothing else; DISPLAY alone is carried over from the
    // test's own environment.
    const std::vector<std::string> env = {
        "HOME=" + home_.path().string(), "XDG_DATA_HOME=" + data.string(), "XDG_CONFIG_HOME=" + config.string(),
        "XDG_CACHE_HOME=" + (home_.path() / "cache").string(), "XDG_RUNTIME_DIR=" + (home_.path() / "run").string(),
        "TMPDIR=" + (home_.path() / "tmp").string(), "QT_QPA_PLATFORM=xcb", std::string("DISPLAY=") + display,
        "PATH=/usr/bin:/bin"};
    app_ = ::fork();
    if (app_ == 0) {
      const int out = ::open((home_.path() / "app.log").c_str(), O_WRONLY | O_CREAT, 0600);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::close_range(3, ~0U, 0);
      // execve needs a null-terminated array. The pointers borrow from env, which outlives the
      // call.
      std::vector<char*> vars;
      for (const std::string& e : env) vars.push_back(const_cast<char*>(e.c_str()));
      vars.push_back(nullptr);
      char* argv[] = {const_cast<char*>(KORVI_EXECUTABLE), nullptr};
      ::execve(argv[0], argv, vars.data());
      ::_exit(127);
    }
    // This process is the bridge's client: the same folder, and never a launch.
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    WexoMCPBridgeClient::setLauncher([] {});
    // Polls every 50 ms for up to a minute; the assertion after it looks once more.
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (!WexoMCPBridgeClient::hostIsAlive() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(WexoMCPBridgeClient::hostIsAlive()) << "Korvi did not come up on the display";
  }
  // The check on app_ matters: kill with -1 would signal every process this user may signal.
  // Waiting reaps the child before home_ is destroyed.
  void TearDown() override {
    WexoMCPBridgeClient::setLauncher({});
    if (app_ > 0) {
      ::kill(app_, SIGKILL);
      ::waitpid(app_, nullptr, 0);
    }
  }
  // A send that yields no text becomes an ok:false object, so the caller's check on "ok" fails.
  // Malformed text makes parse return a discarded value, not throw.
  json call(const std::string& tool, const json& args = json::object()) {
    auto reply = WexoMCPBridgeClient::send(WexoMCPStdioServer::rasterRequestText(tool, args));
    if (!std::holds_alternative<std::string>(reply)) return {{"ok", false}, {"error", "no reply"}};
    return json::parse(std::get<std::string>(reply), nullptr, false);
  }

  korvi::testing::TempDir home_;
  pid_t app_ = -1;
};

TEST_F(MCPClipboardOutsideCheck, a_copied_selection_is_what_xclip_reads) {
  ASSERT_EQ(call("bq_new_document", {{"width", 24}, {"height", 16}})["ok"], true);
  ASSERT_EQ(call("bq_fill", {{"color", "#3366cc"}})["ok"], true);
  // Covers columns 4 to 13 and rows 3 to 8. Without anti-aliasing the edges stay hard, as the
  // exact comparison below needs.
  ASSERT_EQ(call("bq_select", {{"action", "rect"}, {"x", 4}, {"y", 3}, {"width", 10}, {"height", 6}, {"anti_alias", false}})["ok"], true);
  ASSERT_EQ(call("bq_fill", {{"color", "#cc3366"}})["ok"], true);
  // Columns 2 to 13, rows 2 to 10: the second colour plus a margin of the first on the left, top
  // and bottom, but none on the right. A shifted copy would therefore show.
  ASSERT_EQ(call("bq_select", {{"action", "rect"}, {"x", 2}, {"y", 2}, {"width", 12}, {"height", 9}, {"anti_alias", false}})["ok"], true);
  const json copied = call("bq_clipboard", {{"action", "copy"}});
  ASSERT_EQ(copied["ok"], true) << copied.dump();

  const fs::path png = home_.path() / "clip.png", ppm = home_.path() / "clip.ppm";
  std::string bytes;
  // An X selection is served by its owner on request, so Korvi must still be running here.
  ASSERT_TRUE(korvi::testing::run_program_output({"xclip", "-o", "-selection", "clipboard", "-t", "image/png"}, &bytes));
  std::ofstream(png, std::ios::binary) << bytes;
  // PPM has no alpha channel, and a depth of 8 gives the maximum value of 255 that ppm_samples
  // insists on.
  ASSERT_TRUE(korvi::testing::run_program({"convert", png.string(), "-alpha", "off", "-depth", "8", ppm.string()}));
  int width = 0, height = 0;
  const std::string samples = ppm_samples(ppm, &width, &height);
  ASSERT_EQ(width, 12);
  ASSERT_EQ(height, 9);
  // 324 bytes, checked first so that no substr below starts past the end.
  ASSERT_EQ(samples.size(), std::size_t(12 * 9 * 3));
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 12; ++x) {
      // Adding 2 turns a copied pixel into document coordinates: (2,1) is document (4,3), the
      // first of the inner rectangle, and (11,6) is (13,8), its last.
      const bool inner = x + 2 >= 4 && x + 2 < 14 && y + 2 >= 3 && y + 2 < 9;
      const std::string expected = inner ? "\xcc\x33\x66" : "\x33\x66\xcc";
      // Three bytes a pixel, row by row: pixel (2,1) starts at byte (12 + 2) * 3 = 42.
      EXPECT_EQ(samples.substr(std::size_t(y * 12 + x) * 3, 3), expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace brenlow
