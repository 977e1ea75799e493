// The Depth Map command's roads: the run without a dialog, the dialog's
// rules and run (the replace question among them), the outside-control tool
// with its argument reading and refusals, and the image server road against
// a loopback server (the "depth" job, its progress, Cancel).
#include "Brenlow/models/window-controller/WexoDepthMapCommand.h"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>

#include "Brenlow/models/nuvra/WexoNuvraClient.h"
#include "Brenlow/models/nuvra/WexoNuvraDocument.h"
#include "Brenlow/models/nuvra/WexoNuvraTaskThreads.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/depth_map_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/app-support/secret_store.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/heif_depth_fixture.h"
#include "testing/loopback_http_server.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using nlohmann::json;
using Server = korvi::testing::LoopbackHttpServer;
using Answer = Server::Answer;

// Asks the shell for each external program with `command -v`. The first one missing gives false,
// which portrait() passes on so that its tests skip rather than fail.
bool have_peers() {
  for (const char* program : {"convert", "exiftool", "heif-enc"}) {
    if (!korvi::testing::run_program({"/bin/sh", "-c", std::string("command -v ") + program + " >/dev/null"})) return false;
  }
  return true;
}

// Runs the command with no window. The hooks write what the command asks for into plain members,
// and the tests then check those counters and lists. The hooks read the members at call time, so a
// test may change `file`, `client`, `recording` or `replaceAnswer` after SetUp and the next call
// sees it.
class DepthMapCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    WexoDepthMapCommand::Hooks hooks;
    hooks.model = [this] { return model; };
    hooks.fileURL = [this]() -> std::optional<std::filesystem::path> { return file; };
    // Keeps the view model and answers that the dialog was shown. The tests then play the user by
    // setting its fields and calling onOK or onCancel.
    hooks.presentDialog = [this](std::shared_ptr<WexoDepthMapVM> vm) {
      dialog = vm;
      ++presented;
      return true;
    };
    hooks.closeDialog = [this] { ++closed; };
    hooks.confirmReplace = [this](const std::string& name) {
      asked.push_back(name);
      return replaceAnswer;
    };
    hooks.reportError = [this](const std::string& text) { errors.push_back(text); };
    hooks.refreshUndoTitles = [this] { ++undoTitles; };
    hooks.refreshChannels = [this] { ++channelRefreshes; };
    hooks.isRecording = [this] { return recording; };
    hooks.isPlaying = [this] { return playing; };
    hooks.recordStep = [this](const std::string& tool, const json& args, const std::string& label, bool dialogCapable) {
      recorded.push_back({{"tool", tool}, {"args", args}, {"label", label}, {"dialog", dialogCapable}});
    };
    // Null until a test makes a client, so the plain fixture runs the command without any server.
    hooks.client = [this] { return client.get(); };
    command = std::make_shared<WexoDepthMapCommand>(std::move(hooks));
  }

  // Clearing `file` makes the fileURL hook answer empty, like a document that was not opened from
  // disk. A failed ASSERT here leaves only this helper, not the calling test.
  void untitled(int width = 40, int height = 30) {
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(width, height, 72, 3, 0, 0xFFFFFF, &error)) << error;
    file.reset();
  }

  // A portrait HEIC opened as the window's document; false when a peer is missing.
  bool portrait(int orientation = 1) {
    // A missing program returns false with no failure recorded. The later error exits record one
    // first, so the caller's GTEST_SKIP cannot hide a real fault: gtest still counts the test as
    // failed.
    if (!have_peers()) return false;
    korvi::testing::DepthHeicOptions options;
    options.exif_orientation = orientation;
    const auto path = dir / "portrait.heic";
    std::string why;
    if (!korvi::testing::make_depth_heic(path, options, &why)) {
      ADD_FAILURE() << why;
      return false;
    }
    std::string error;
    if (!model->files().openImageAtPath(path.string(), &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    // The opened path goes to two places, the model's depth facade here and the fileURL hook
    // through `file`. Keep both the same when changing this.
    model->depth().noteOpenedFile(path);
    file = path;
    return true;
  }

  // Dereferences without a check, so untitled() or portrait() has to succeed first.
  photodoc::DivuzDocument& doc() { return *model->divuzDocument(); }

  // Declared first and so destroyed last: the folder outlives the model, the command and the
  // client.
  korvi::testing::TempDir dir;
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoDepthMapCommand> command;
  std::optional<std::filesystem::path> file;
  std::shared_ptr<WexoDepthMapVM> dialog;
  std::unique_ptr<nuvra::WexoNuvraClient> client;
  int presented = 0, closed = 0, undoTitles = 0, channelRefreshes = 0;
  bool replaceAnswer = true, recording = false, playing = false;
  std::vector<std::string> asked, errors;
  std::vector<json> recorded;
};

// Each case gives arguments and the exact refusal. Words are matched without regard to case
// ("SERVER", "LAYER"), and some have a second spelling: "server" for nuvra, "ai" for on_device. A
// null error stands for the joined sentence in noSource.
TEST_F(DepthMapCommandTest, the_tool_reads_its_arguments_and_refuses_in_order) {
  untitled();
  // Expected when no source is named: both local reasons in one sentence. Each reason keeps its
  // own full stop, hence the ".;" in the middle and the ".." at the end.
  const std::string noSource =
      "bq_depth_map: no depth source is available \u2014 embedded: This document was not opened from a file on disk.; "
      "on device: The on-device depth model is not installed..";
  struct Case {
    json args;
    const char* error;
  } cases[] = {
      {{{"output", 3}}, "bq_depth_map: `output` must be channel, layer_mask, selection or layer."},
      {{{"output", "nowhere"}}, "bq_depth_map: `output` must be channel, layer_mask, selection or layer."},
      {{{"source", "SERVER"}},
       "bq_depth_map: the Nuvra source is asynchronous and is not available through MCP; use embedded or on_device."},
      {{{"source", "nuvra"}, {"output", "LAYER"}},
       "bq_depth_map: the Nuvra source is asynchronous and is not available through MCP; use embedded or on_device."},
      {{{"source", "phone"}}, "bq_depth_map: `source` must be embedded or on_device."},
      {{{"source", "on_device"}}, "bq_depth_map: on device \u2014 The on-device depth model is not installed."},
      {{{"source", "ai"}}, "bq_depth_map: on device \u2014 The on-device depth model is not installed."},
      {{{"source", "embedded"}}, "bq_depth_map: embedded \u2014 This document was not opened from a file on disk."},
      {json::object(), nullptr},
  };
  for (const Case& c : cases) {
    const json reply = command->runDepthMapTool(c.args);
    EXPECT_EQ(reply["ok"], false) << c.args.dump();
    EXPECT_EQ(reply["error"], c.error ? std::string(c.error) : noSource) << c.args.dump();
  }
  // None of the refused calls may leave a step in the history.
  EXPECT_EQ(model->history().undo_label(), "");
}

TEST_F(DepthMapCommandTest, the_tool_writes_the_files_depth_and_answers_with_seven_keys) {
  if (!portrait()) GTEST_SKIP() << "ImageMagick, exiftool or libheif-examples is not installed";
  // Empty arguments take the defaults: the depth held in the file, written to a channel called
  // "Depth".
  json reply = command->runDepthMapTool(json::object());
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  EXPECT_EQ(reply.size(), 7u);
  EXPECT_EQ(reply["source"], "embedded");
  EXPECT_EQ(reply["output"], "channel");
  EXPECT_EQ(reply["channel_index"], 0);
  EXPECT_EQ(reply["map_width"], 32);
  EXPECT_EQ(reply["map_height"], 24);
  EXPECT_EQ(reply["alpha_channel_count"], 1);
  ASSERT_EQ(doc().alpha_channels.size(), 1u);
  EXPECT_EQ(doc().alpha_channels[0].name, "Depth");
  // The new channel also becomes the active one. The facade lists more than the alpha channels, so
  // its last row is compared, not index 0.
  EXPECT_EQ(model->channelsAndMasks().activeChannel(), model->channelsAndMasks().channels().back().row);
  EXPECT_TRUE(recorded.empty());

  // Again: replaced in place ("replace" defaults to true), still one channel.
  reply = command->runDepthMapTool({{"output", "alpha"}, {"low_percentile", "5"}, {"name", " \tDepth "}});
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  // Still one channel, which also proves the name was trimmed: " \tDepth " taken as it stands
  // would not match "Depth" and would have added a second. The call shows too that "alpha" means
  // channel and that a percentile may come as text.
  EXPECT_EQ(reply["alpha_channel_count"], 1);
  // No name is given, so the default "Depth" meets the channel written above and is refused once
  // replacing is switched off.
  reply = command->runDepthMapTool({{"replace", false}});
  EXPECT_EQ(reply["error"], "bq_depth_map: A channel called \u201cDepth\u201d already exists.");
  // Low 60 is not under high 40, so the range check refuses the run.
  reply = command->runDepthMapTool({{"low_percentile", 60}, {"high_percentile", 40}});
  EXPECT_EQ(reply["error"], "bq_depth_map: normalize: the percentiles must satisfy 0 <= low < high <= 100.");
  reply = command->runDepthMapTool({{"output", "new_layer"}, {"invert", 1}, {"refine_edges", false}});
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  // A layer has no channel to point at, so the index is -1. The reply gives the settled word
  // "layer" for the argument "new_layer", and `invert` was accepted as the number 1.
  EXPECT_EQ(reply["channel_index"], -1);
  EXPECT_EQ(reply["output"], "layer");
}

TEST_F(DepthMapCommandTest, the_quick_run_makes_a_layer_from_the_files_depth_in_one_step_and_records_it) {
  // EXIF orientation 6 asks for a clockwise quarter turn on display, so the pixel checks below can
  // tell whether the depth was turned along with the picture.
  if (!portrait(6)) GTEST_SKIP() << "ImageMagick, exiftool or libheif-examples is not installed";
  recording = true;
  const std::size_t layers = doc().layers.roots.size();
  command->x_ai_depth_map(false);
  // errors.front() is safe on an empty list here, because gtest evaluates the streamed message
  // only when the check fails.
  EXPECT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(doc().layers.roots.size(), layers + 1);
  EXPECT_EQ(model->activeLayerName(), "Depth Map");
  EXPECT_EQ(model->history().undo_label(), "Depth Map");
  EXPECT_EQ(presented, 0);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["tool"], "bq_depth_map");
  EXPECT_EQ(recorded[0]["dialog"], false);
  // The recorded arguments are spelled out in full, defaults included, in the tool's own words.
  // `replace` is written as false because leaving it out would mean true to the tool.
  EXPECT_EQ(recorded[0]["args"], json({{"source", "embedded"},
                                       {"invert", false},
                                       {"low_percentile", 1},
                                       {"high_percentile", 99},
                                       {"refine_edges", true},
                                       {"output", "layer"},
                                       {"name", "Depth"},
                                       {"replace", false}}));
  // Turned upright: the stored near (left) edge is the top after a clockwise turn.
  const auto* layer = static_cast<const photodoc::PixelLayer*>(doc().layers.find(doc().active_layer));
  // The cast above relies on the new layer being active and holding pixels. Near is bright, so the
  // middle of the top row must be over 200 and the middle of the bottom row under 55.
  EXPECT_GT(layer->planes[0].row(0)[doc().width / 2], 200);
  EXPECT_LT(layer->planes[0].row(doc().height - 1)[doc().width / 2], 55);
  // A single undo takes the layer away again, so the whole run is one history step.
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(doc().layers.roots.size(), layers);

  // While an action plays back nothing is recorded.
  playing = true;
  // `recording` is still true here, so it is `playing` alone that keeps the count at 1.
  command->runDepthMapQuick();
  EXPECT_EQ(recorded.size(), 1u);
}

// With no file and no on-device model the quick run has nothing to work from, so it presents the
// dialog instead of reporting an error. The client is null, which keeps the server row hidden, and
// OK stays off.
TEST_F(DepthMapCommandTest, without_a_local_source_the_quick_run_opens_the_dialog_with_the_reasons) {
  untitled();
  command->x_ai_depth_map(false);
  ASSERT_EQ(presented, 1);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->embeddedReason, "This document was not opened from a file on disk.");
  EXPECT_EQ(dialog->onDeviceReason, "The on-device depth model is not installed.");
  EXPECT_EQ(dialog->source, WexoDepthSourceKind::onDevice);
  EXPECT_FALSE(dialog->canRun());
  EXPECT_FALSE(dialog->nuvraVisible);
  EXPECT_EQ(model->history().undo_label(), "");
}

// Checks the view model alone, without the command. The percentiles must satisfy 0 <= low < high
// <= 100, so 0 and 100 pass while 99 with 99 fails. A blank name blocks only output 0, the
// channel; output 3, the layer, runs without one.
TEST(DepthMapVM, ok_follows_the_source_the_percentiles_and_the_channel_name) {
  struct Case {
    const char* what;
    double low, high;
    std::int32_t output;
    const char* name;
    bool running;
    bool canRun;
  } cases[] = {
      {"defaults", 1, 99, 3, "Depth", false, true},     {"crossed", 99, 99, 3, "Depth", false, false},
      {"full range", 0, 100, 3, "Depth", false, true},  {"above 100", 0, 100.5, 3, "Depth", false, false},
      {"below 0", -1, 99, 3, "Depth", false, false},    {"blank channel", 1, 99, 0, " \t", false, false},
      {"blank name, layer", 1, 99, 3, "  ", false, true}, {"running", 1, 99, 3, "Depth", true, false},
  };
  for (const Case& c : cases) {
    WexoDepthMapVM vm;
    // A source with no reason against it counts as usable, so clearing the reason lets the next
    // call choose the embedded depth.
    vm.embeddedReason.reset();
    vm.selectFirstAvailableSource();
    vm.lowPercentile = c.low;
    vm.highPercentile = c.high;
    vm.output = c.output;
    vm.channelName = c.name;
    vm.isRunning = c.running;
    EXPECT_EQ(vm.canRun(), c.canRun) << c.what;
  }
  WexoDepthMapVM vm;
  // A fresh view model already stands on the on-device source, whether or not that source can run.
  EXPECT_EQ(vm.source, WexoDepthSourceKind::onDevice);
  vm.selectFirstAvailableSource();  // none usable: unchanged
  EXPECT_EQ(vm.source, WexoDepthSourceKind::onDevice);
  // Both local sources still have a reason against them, so the visible server row is the first
  // one left to choose.
  vm.nuvraVisible = true;
  vm.nuvraEngine = "depth-pro";
  vm.selectFirstAvailableSource();
  EXPECT_EQ(vm.source, WexoDepthSourceKind::nuvra);
  EXPECT_EQ(vm.sourceTitle(WexoDepthSourceKind::nuvra), "AI (Nuvra) \u2014 depth-pro");
  vm.channelName = "   ";
  // A name of blanks falls back to "Depth"; other names lose the blanks around them.
  EXPECT_EQ(vm.usedChannelName(), "Depth");
  vm.channelName = " Near ";
  EXPECT_EQ(vm.usedChannelName(), "Near");
  // Every source's raw word must lead back to its own kind. Unlike the tool's arguments, this
  // lookup is exact: "Embedded" with a capital finds nothing.
  for (const WexoDepthSourceInfo& info : depthSources()) EXPECT_EQ(depthSourceFromRaw(info.raw), info.kind);
  EXPECT_FALSE(depthSourceFromRaw("Embedded"));
}

TEST_F(DepthMapCommandTest, the_dialog_asks_before_replacing_a_channel_and_a_no_changes_nothing) {
  if (!portrait()) GTEST_SKIP() << "ImageMagick, exiftool or libheif-examples is not installed";
  photodoc::AlphaChannel existing;
  existing.name = "Depth";
  // The value 9 marks the old channel. Reading 9 later means it was left alone or brought back by
  // undo; another value means the depth was written over it.
  existing.plane = photodoc::Plane8::allocate(doc().height, doc().width, 9);
  doc().alpha_channels.push_back(std::move(existing));
  recording = true;
  command->openDepthMapDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->source, WexoDepthSourceKind::embedded);
  dialog->output = 0;
  replaceAnswer = false;
  // The answer is no, so the run stops before it writes or records. The dialog stays open and is
  // not running, which lets the second onOK below start afresh.
  dialog->onOK();
  EXPECT_EQ(asked, std::vector<std::string>{"Depth"});
  EXPECT_EQ(doc().alpha_channels[0].plane.row(0)[0], 9);
  EXPECT_TRUE(recorded.empty());
  EXPECT_FALSE(dialog->isRunning);
  EXPECT_EQ(closed, 0);

  replaceAnswer = true;
  dialog->onOK();
  ASSERT_EQ(doc().alpha_channels.size(), 1u);
  EXPECT_NE(doc().alpha_channels[0].plane.row(0)[0], 9);
  EXPECT_EQ(model->history().undo_label(), "Depth Map");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(channelRefreshes, 1);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["dialog"], true);
  // The yes given to the question is stored as `replace` true, and `dialog` is true because this
  // run came from the dialog.
  EXPECT_EQ(recorded[0]["args"]["replace"], true);
  EXPECT_EQ(recorded[0]["args"]["output"], "channel");
  EXPECT_EQ(recorded[0]["args"]["source"], "embedded");
  // Undo has to bring back the replaced plane itself, not just remove the new one.
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(doc().alpha_channels[0].plane.row(0)[0], 9);
}

// The image server: its identity service, engines, assets, jobs and files.
struct DepthServer {
  std::mutex mutex;
  std::string base;
  std::string engines = R"({"engines":[{"id":"paint","jobTypes":["inpaint"]},{"id":"depth-lite","kind":"depth","default":false}]})";
  // Pasted into the /v1/me reply as raw text, so it must be valid JSON by itself.
  std::string plan = R"({"engines":["*"]})";
  std::vector<json> states;  // one job's reports, in order
  // Index of the report that the next poll will get.
  std::size_t next = 0;
  bool holdJob = false;      // the job stays running
  std::vector<json> submitted;
  int cancels = 0;
  std::string picture;

  Answer answer(const Server::Request& r) {
    std::lock_guard lock(mutex);
    if (r.path.starts_with("/identity/v1/accounts:signUp"))
      return Answer(200, json{{"idToken", "id"}, {"refreshToken", "rt"}, {"expiresIn", "3600"}, {"localId", "u1"}}.dump());
    if (r.path == "/v1/me") return Answer(200, std::string(R"({"uid":"u1","plan":)") + plan + "}");
    if (r.path == "/v1/gpu") return Answer(200, R"({"state":"ready"})");
    if (r.path == "/v1/engines") return Answer(200, engines);
    if (r.method == "POST" && r.path == "/v1/assets")
      return Answer(200, json{{"assetId", "asset-1"}, {"upload", {{"url", base + "/put/1"}}}}.dump());
    if (r.path.starts_with("/put/")) return Answer(200);
    if (r.path.ends_with("/complete")) return Answer(200, "{}");
    if (r.method == "GET" && r.path.starts_with("/v1/assets/")) return Answer(200, R"({"status":"ready"})");
    // Submitting already uses up the first report. With three states the POST answers states[0]
    // and the polls then get states[1] and states[2]. Each new POST rewinds the script, which
    // matters when the client sends a job again.
    if (r.method == "POST" && r.path == "/v1/jobs") {
      submitted.push_back(json::parse(r.body));
      json first = states.empty() ? json{{"status", "running"}} : states.front();
      first["jobId"] = "job-1";
      next = 1;
      return Answer(200, first.dump());
    }
    if (r.method == "POST" && r.path.ends_with("/cancel")) {
      ++cancels;
      return Answer(200, "{}");
    }
    if (r.method == "GET" && r.path.starts_with("/v1/jobs/")) {
      // Past the end of the script the job just stays "running", so a test that waits for an end
      // must script a final state. holdJob wins over any states.
      json s = holdJob || next >= states.size() ? json{{"status", "running"}} : states[next++];
      s["jobId"] = "job-1";
      return Answer(200, s.dump());
    }
    if (r.path == "/out/depth.png") return Answer(200, picture);
    return Answer(404, R"({"error":{"code":"not_found","message":"no route"}})");
  }
};

class DepthServerRoadTest : public DepthMapCommandTest {
 protected:
  void SetUp() override {
    DepthMapCommandTest::SetUp();
    server = std::make_unique<Server>([this](const Server::Request& r) { return fake.answer(r); });
    // The address is known only once the server exists, so it has to be taken before the settings
    // below and the client that uses them.
    fake.base = server->base_url();
    // These settings point the client's service addresses at the loopback server. With an empty
    // settings file isConfigured() is false and the server is not asked, as the last test here
    // shows.
    defaults.set("WexoNuvraServerURL", fake.base);
    defaults.set("WexoNuvraWebAPIKey", "web key");
    defaults.set("WexoNuvraIdentityURL", fake.base + "/identity");
    defaults.set("WexoNuvraTokenURL", fake.base + "/token");
    nuvra::WexoNuvraClient::Timing t;
    // Shortens the client's timing to a hundredth, so that polling does not hold up the tests.
    t.scale = 0.01;
    client = std::make_unique<nuvra::WexoNuvraClient>(defaults, secrets, platform::HttpSession::shared(), t);
    nuvra::WexoNvrImage grey;
    grey.width = 8;
    grey.height = 6;
    grey.channels = 1;
    // A ramp from left to right in steps of 32, from 0 at x = 0 to 224 at x = 7. It stops short of
    // 255 on purpose of the checks: a stretched result can be told from a plain copy.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) grey.pixels.push_back(static_cast<std::uint8_t>(x * 32));
    const auto png = nuvra::WexoNuvraDocument::pngData(grey, 72);
    fake.picture.assign(png->begin(), png->end());
  }

  void TearDown() override {
    // Background tasks must end before the members go away, since they may still be using the
    // client and the server. The short run of the main queue afterwards lets their last posted
    // callbacks finish.
    ASSERT_TRUE(platform::run_main_queue_until([] { return nuvra::WexoNuvraTaskThreads::shared().running() == 0; },
                                               std::chrono::seconds(10)));
    platform::run_main_queue_for(std::chrono::milliseconds(20));
  }

  // The engine list is fetched in the background and its result arrives through the main queue, so
  // the row appears only while that queue is being run.
  void openWithServer() {
    command->openDepthMapDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(platform::run_main_queue_until([&] { return dialog->nuvraVisible; }, std::chrono::seconds(5)));
  }

  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<utilities::MemorySecretStore> secrets = std::make_shared<utilities::MemorySecretStore>();
  DepthServer fake;
  // Declared after `fake` and so destroyed before it: the handler calls into `fake`.
  std::unique_ptr<Server> server;
};

// An engine counts as a depth engine by its `kind` or by "depth" among its jobTypes. The plan then
// filters: "*" or no list allows all of these, otherwise the id must be listed. Among those left
// the default wins, so "b" beats the earlier "a", until a plan of only "a" rules "b" out.
TEST_F(DepthServerRoadTest, the_server_row_shows_the_plans_depth_engine) {
  struct Case {
    const char* engines;
    const char* plan;
    const char* engine;  // null: the row stays hidden
  } cases[] = {
      {R"({"engines":[{"id":"paint","jobTypes":["inpaint"]},{"id":"depth-lite","kind":"depth","default":false}]})",
       R"({"engines":["*"]})", "depth-lite"},
      {R"({"engines":[{"id":"a","jobTypes":["depth"]},{"id":"b","kind":"depth","default":true}]})", R"({})", "b"},
      {R"({"engines":[{"id":"a","jobTypes":["depth"]},{"id":"b","kind":"depth","default":true}]})",
       R"({"engines":["a"]})", "a"},
      {R"({"engines":[{"id":"a","jobTypes":["depth"]}]})", R"({"engines":["paint"]})", nullptr},
      {R"({"engines":[{"id":"paint","jobTypes":["inpaint"]}]})", R"({})", nullptr},
  };
  untitled();
  for (const Case& c : cases) {
    {
      std::lock_guard lock(fake.mutex);
      fake.engines = c.engines;
      fake.plan = c.plan;
    }
    // A new client with an empty secret store for each case, so that nothing fetched for the case
    // before can answer this one.
    client = std::make_unique<nuvra::WexoNuvraClient>(defaults, std::make_shared<utilities::MemorySecretStore>(),
                                                      platform::HttpSession::shared(), nuvra::WexoNuvraClient::Timing{});
    dialog.reset();
    command->openDepthMapDialog();
    ASSERT_TRUE(dialog);
    // Waits for the tasks to end rather than for the row to show, because in the hidden cases it
    // never does.
    platform::run_main_queue_until([] { return nuvra::WexoNuvraTaskThreads::shared().running() == 0; },
                                   std::chrono::seconds(5));
    platform::run_main_queue_for(std::chrono::milliseconds(20));
    EXPECT_EQ(dialog->nuvraVisible, c.engine != nullptr) << c.engines << " " << c.plan;
    if (c.engine) {
      EXPECT_EQ(dialog->nuvraEngine, std::string(c.engine));
      // Neither local source works here: the server is chosen.
      EXPECT_EQ(dialog->source, WexoDepthSourceKind::nuvra);
      EXPECT_TRUE(dialog->canRun());
    }
  }
}

TEST_F(DepthServerRoadTest, a_run_sends_a_depth_job_follows_it_and_writes_the_picture_it_sends_back) {
  untitled(8, 6);
  // The first message begins with "GPU starting", the second only contains the words further on.
  // Just the first may show the GPU status text.
  fake.states = {json{{"status", "queued"}, {"error", {{"message", "GPU starting (cold)"}}}},
                 json{{"status", "running"}, {"error", {{"message", "the GPU starting later"}}}},
                 json{{"status", "succeeded"}, {"outputs", json::array({{{"layer", {{"url", fake.base + "/out/depth.png"}}}}})}}};
  openWithServer();
  std::vector<std::string> statuses;
  auto redraw = dialog->changed;
  dialog->changed = [&] {
    // Stores a status only when it differs from the last one, so neighbours in the list are real
    // changes. The check on the entry after the GPU text depends on this.
    if (statuses.empty() || statuses.back() != dialog->status) statuses.push_back(dialog->status);
  };
  dialog->output = 0;
  dialog->refineEdges = false;
  dialog->onOK();
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !dialog->isRunning; }, std::chrono::seconds(10)));
  EXPECT_FALSE(dialog->failure) << *dialog->failure;
  // A GPU start makes the client send the job again once the GPU is up.
  ASSERT_GE(fake.submitted.size(), 1u);
  // Looks at the last submission, since an earlier one may have met the GPU start.
  const json& job = fake.submitted.back();
  EXPECT_EQ(job["type"], "depth");
  EXPECT_EQ(job["assetId"], "asset-1");
  EXPECT_EQ(job["engine"], "depth-lite");
  // The form of a random (version 4) UUID: the third group starts with 4 and the fourth with 8, 9,
  // a or b.
  EXPECT_TRUE(std::regex_match(job["idempotencyKey"].get<std::string>(),
                               std::regex("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-4[0-9A-Fa-f]{3}-[89ABab][0-9A-Fa-f]{3}-[0-9A-Fa-f]{12}")))
      << job.dump();
  const auto has = [&](const std::string& s) { return std::find(statuses.begin(), statuses.end(), s) != statuses.end(); };
  EXPECT_TRUE(has("Sending the picture to Nuvra\u2026"));
  EXPECT_TRUE(has("Turning on the GPU (about 3 minutes)\u2026"));
  EXPECT_TRUE(has("Downloading the depth map\u2026"));
  // The report whose message only holds the words later is no GPU start.
  const auto gpu = std::find(statuses.begin(), statuses.end(), "Turning on the GPU (about 3 minutes)\u2026");
  ASSERT_NE(gpu, statuses.end());
  EXPECT_EQ(*(gpu + 1), "Estimating the depth on Nuvra\u2026");
  ASSERT_EQ(doc().alpha_channels.size(), 1u);
  // Brighter is nearer: the right edge is white.
  EXPECT_EQ(doc().alpha_channels[0].plane.row(3)[7], 255);
  // The document is 8 by 6 like the picture, so pixels can be compared directly. The ramp's 0 to
  // 224 has been stretched to the full 0 to 255.
  EXPECT_EQ(doc().alpha_channels[0].plane.row(3)[0], 0);
  EXPECT_EQ(closed, 1);
}

TEST_F(DepthServerRoadTest, cancel_while_the_job_runs_asks_the_server_once_and_a_second_cancel_closes) {
  untitled(8, 6);
  fake.holdJob = true;
  openWithServer();
  dialog->onOK();
  // Waits until the job has an id, so that the cancel below has a job to name to the server.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return dialog->jobId.has_value(); }, std::chrono::seconds(10)));
  // The dialog shows the cancel at once, while the request to the server follows in the
  // background; hence the wait on the counter.
  dialog->onCancel();
  EXPECT_EQ(dialog->status, "Cancelled.");
  EXPECT_FALSE(dialog->isRunning);
  ASSERT_TRUE(platform::run_main_queue_until(
      [&] {
        std::lock_guard lock(fake.mutex);
        return fake.cancels == 1;
      },
      std::chrono::seconds(10)));
  EXPECT_EQ(model->history().undo_label(), "");
  // Nothing is running any more, so this time Cancel closes the dialog.
  dialog->onCancel();
  EXPECT_EQ(closed, 1);
}

TEST_F(DepthServerRoadTest, a_job_without_a_depth_picture_fails_in_the_dialog) {
  untitled(8, 6);
  // The job succeeds, but its output carries a "mask" and no "layer", the key under which the
  // depth picture is looked for.
  fake.states = {json{{"status", "succeeded"}, {"outputs", json::array({{{"mask", {{"url", fake.base + "/out/m.png"}}}}})}}};
  openWithServer();
  dialog->onOK();
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !dialog->isRunning; }, std::chrono::seconds(10)));
  EXPECT_EQ(dialog->failure, "Nuvra finished without sending a depth map back.");
  EXPECT_EQ(dialog->status, "");
  // A failure keeps the dialog open with its sentence showing, and the progress text is cleared.
  EXPECT_EQ(closed, 0);
}

TEST_F(DepthMapCommandTest, an_unconfigured_server_is_never_asked) {
  untitled();
  platform::UserDefaults defaults{dir / "empty.json"};
  client = std::make_unique<nuvra::WexoNuvraClient>(defaults, std::make_shared<utilities::MemorySecretStore>(),
                                                    platform::HttpSession::shared(), nuvra::WexoNuvraClient::Timing{});
  ASSERT_FALSE(client->isConfigured());
  command->openDepthMapDialog();
  ASSERT_TRUE(dialog);
  // Without settings no lookup may even start: the dialog holds no work and no task thread is
  // running.
  EXPECT_FALSE(dialog->work);
  EXPECT_EQ(nuvra::WexoNuvraTaskThreads::shared().running(), 0u);
}

}  // namespace
}  // namespace brenlow
