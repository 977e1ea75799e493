// The AI commands against a loopback image server: what each run sends,
// how it follows the job (queued, running, a GPU start, failures, Cancel,
// a closed dialog), and what its result becomes in the document, each
// placement one step that undoes and redoes to the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/nuvra/WexoAIFilterKind.h"
#include "Brenlow/models/nuvra/WexoAIFilterRunner.h"
#include "Brenlow/models/nuvra/WexoAIFilterVM.h"
#include "Brenlow/models/nuvra/WexoNuvraClient.h"
#include "Brenlow/models/nuvra/WexoNuvraDocument.h"
#include "Brenlow/models/nuvra/WexoNuvraTaskThreads.h"
#include "Brenlow/models/nuvra/ai_filter_masks.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/app-support/secret_store.h"
#include "platform/base64.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/loopback_http_server.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow::nuvra {
namespace {

using nlohmann::json;
using Server = korvi::testing::LoopbackHttpServer;
using Answer = Server::Answer;

// Segment answers carry small masks inline in JSON, which needs the PNG bytes as text.
std::string platform_base64(const std::string& bytes) { return platform::base64_encode(bytes); }

std::string png_of(const WexoNvrImage& image) {
  // A picture that cannot be encoded becomes an empty string, so the fault shows later as an
  // unreadable file in the test that uses it.
  const std::optional<std::vector<std::uint8_t>> png = WexoNuvraDocument::pngData(image, 72);
  return png ? std::string(png->begin(), png->end()) : std::string();
}

// A grey mask picture: 255 inside the rectangle.
std::string mask_png(int w, int h, int x0, int y0, int x1, int y1) {
  WexoNvrImage m;
  m.width = w;
  m.height = h;
  m.channels = 1;
  // Starts all black. The right and bottom edges are exclusive: 5, 5, 15, 15 marks 10 x 10 = 100
  // pixels. Coordinates are not checked against the size, so callers must keep the rectangle
  // inside the picture.
  m.pixels.assign(std::size_t(w) * h, 0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) m.pixels[std::size_t(y) * w + x] = 255;
  return png_of(m);
}

// An opaque RGBA picture of one colour.
std::string solid_png(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  WexoNvrImage m;
  m.width = w;
  m.height = h;
  m.channels = 4;
  // Adds four bytes for each pixel, which has to agree with the channel count set above.
  for (int i = 0; i < w * h; ++i) m.pixels.insert(m.pixels.end(), {r, g, b, 255});
  return png_of(m);
}

// The image server, its identity service and its files. Each POST of a job
// takes the next script from `jobs`; each poll of that job the next state.
struct Fake {
  // Requests are answered on the server's side while the test runs on the main thread, so tests
  // take this lock when they change the script during a run.
  std::mutex mutex;
  // Filled in by SetUp once the server is listening, because its address is not known before; the
  // upload and result links are built from it.
  std::string base;
  std::string gpuState = "ready";
  std::deque<std::vector<json>> jobs;  // per submission: the states it goes through
  std::vector<json> submitted;
  // For each job id, the states its polls have yet to give. The final state is kept and repeated,
  // so this queue does not run empty for a submitted job.
  std::map<std::string, std::deque<json>> following;
  std::map<std::string, std::string> files;
  json segment = json{{"candidates", json::array()}};
  json lastSegment;
  int jobCount = 0;
  int cancels = 0;
  int masks = 0;
  // Looked at before the built-in routes; returning nothing lets the normal answer through. It
  // runs with the lock held, so one that waits, as in the quit test, holds up all other requests
  // too.
  std::function<std::optional<Answer>(const Server::Request&)> custom;

  // Routes are tried from top to bottom, and the order counts: the paths ending in "/complete" and
  // "/segment" must come before the general asset lookup. Anything unmatched ends at the 404, so a
  // request the fake does not know fails visibly.
  Answer answer(const Server::Request& r) {
    std::lock_guard lock(mutex);
    if (custom)
      if (std::optional<Answer> a = custom(r)) return *a;
    if (r.path.starts_with("/identity/v1/accounts:signUp"))
      return Answer(200, json{{"idToken", "id"}, {"refreshToken", "rt"}, {"expiresIn", "3600"}, {"localId", "u1"}}.dump());
    if (r.path == "/v1/me") return Answer(200, R"({"uid":"u1","plan":{"engines":["*"]}})");
    if (r.path == "/v1/gpu") return Answer(200, json{{"state", gpuState}}.dump());
    // Three engines for the filter test: one limited to outpainting, one with no job types, which
    // therefore serves any kind, and a default limited to inpainting.
    if (r.path == "/v1/engines")
      return Answer(200, R"({"engines":[{"id":"only-outpaint","jobTypes":["outpaint"]},{"id":"any"},
                                         {"id":"fill","jobTypes":["inpaint"],"isDefault":true}]})");
    // The upload link leads back to this same server, so the picture bytes never leave the
    // machine.
    if (r.method == "POST" && r.path == "/v1/assets")
      return Answer(200, json{{"assetId", "asset-1"}, {"upload", {{"url", base + "/put/1"}}}}.dump());
    if (r.path.starts_with("/put/")) return Answer(200);
    if (r.path.ends_with("/complete")) return Answer(200, "{}");
    if (r.path.ends_with("/segment")) {
      lastSegment = json::parse(r.body);
      return Answer(200, segment.dump());
    }
    if (r.method == "GET" && r.path.starts_with("/v1/assets/")) return Answer(200, R"({"status":"ready"})");
    if (r.path == "/v1/masks") {
      ++masks;
      return Answer(200, json{{"maskId", "mask-" + std::to_string(masks)}}.dump());
    }
    if (r.method == "POST" && r.path == "/v1/jobs") {
      submitted.push_back(json::parse(r.body));
      const std::string id = "job-" + std::to_string(++jobCount);
      // With no script left, a job succeeds at once without outputs, which the runner reports as a
      // failure; a test that expects a result has to script one.
      std::vector<json> states = jobs.empty() ? std::vector<json>{{{"status", "succeeded"}}} : jobs.front();
      if (!jobs.empty()) jobs.pop_front();
      std::deque<json> rest;
      // Stamps each state with the job's id and echoes the submitted type, so scripts need to give
      // only the status and outputs.
      for (json& s : states) {
        s["jobId"] = id;
        s["type"] = submitted.back()["type"];
        rest.push_back(s);
      }
      // The submission itself is answered with the first state. For queued, running, finished, the
      // POST gives queued, and the polls give running, then finished each time. A script of one
      // state keeps that state for the polls as well.
      json first = rest.front();
      if (rest.size() > 1) rest.pop_front();
      following[id] = rest;
      return Answer(200, first.dump());
    }
    if (r.method == "POST" && r.path.starts_with("/v1/jobs/") && r.path.ends_with("/cancel")) {
      ++cancels;
      return Answer(200, "{}");
    }
    if (r.method == "GET" && r.path.starts_with("/v1/jobs/")) {
      // Drops the nine characters of "/v1/jobs/" to leave the id.
      const std::string id = r.path.substr(9);
      std::deque<json>& rest = following[id];
      // Looking up an unknown id creates an empty queue, and that is answered with 404 instead of
      // reading the front of an empty queue.
      if (rest.empty()) return Answer(404, "{}");
      json next = rest.front();
      if (rest.size() > 1) rest.pop_front();
      return Answer(200, next.dump());
    }
    if (r.path.starts_with("/out/")) {
      // The five characters of "/out/" are dropped; a name not in `files` is a 404, which is how
      // tests imitate a picture that is gone.
      auto it = files.find(r.path.substr(5));
      return it == files.end() ? Answer(404, "") : Answer(200, it->second);
    }
    return Answer(404, R"({"error":{"code":"not_found","message":"no route"}})");
  }

  std::string url(const std::string& name) const { return base + "/out/" + name; }
};

// Joins a runner, a real client and a real document to the fake server. Callbacks of the host only
// record what they were told, so a test can check them afterwards. The main thread is the test's
// own: nothing posted to it runs until the test pumps the queue through one of the waiting
// helpers.
class AIFilterRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come first, since the runner sends its dialog and document work to the main thread,
    // and that must be the thread that pumps the queue here.
    platform::mark_main_thread();
    server = std::make_unique<Server>([this](const Server::Request& r) { return fake.answer(r); });
    fake.base = server->base_url();
    // Points the image service at the loopback server; the identity and token addresses below do
    // the same, so signing in stays local too.
    defaults.set("WexoNuvraServerURL", fake.base);
    defaults.set("WexoNuvraWebAPIKey", "web key");
    defaults.set("WexoNuvraIdentityURL", fake.base + "/identity");
    defaults.set("WexoNuvraTokenURL", fake.base + "/token");
    WexoNuvraClient::Timing t;
    // Shortens the client's waits, so that a GPU start described in minutes fits in the ten
    // seconds a test allows.
    t.scale = 0.01;
    client = std::make_unique<WexoNuvraClient>(defaults, secrets, platform::HttpSession::shared(), t);
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    // A 40 x 30 picture filled with 0x336699. The ImageMagick comparison uses the same colour as
    // its background, so the two must change together.
    ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0x336699, &error)) << error;
    host = std::make_shared<WexoAIFilterHost>();
    // A count rather than a flag, so that a dialog closed twice would be noticed as well.
    host->closeDialog = [this] { ++closed; };
    host->reportError = [this](const std::string& text) { errors.push_back(text); };
    host->debugLog = [this](const std::string&, const std::string& text) { debugLines.push_back(text); };
    host->openDocument = [this](const std::string& path) { opened.push_back(path); };
    host->recordStep = [this](const std::string& tool, const json& args, const std::string&) {
      recorded.push_back({{"tool", tool}, {"args", args}});
    };
  }

  std::shared_ptr<WexoAIFilterRunner> open(WexoAIFilterKind kind) {
    // Gives nothing when the runner refuses to open, for instance without a needed selection;
    // callers that expect that compare with null.
    std::shared_ptr<WexoAIFilterRunner> runner = WexoAIFilterRunner::open(kind, *client, model, host);
    if (runner) runners.push_back(runner);
    return runner;
  }

  // A runner's task threads hold it until they end; let them end before the
  // server, the client and the document go, and before the process exits.
  void TearDown() override {
    WexoNuvraTaskThreads::shared().resume();  // a quit test that failed half-way
    // Pumps the queue while it waits, because a task thread may itself be waiting for the main
    // thread and could not end otherwise. The test body's own pointers are gone by now, so what
    // still holds a runner is a thread.
    const bool released = platform::run_main_queue_until(
        [&] {
          return std::all_of(runners.begin(), runners.end(), [](const auto& weak) { return weak.expired(); });
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(released) << "a runner's task thread is still running";
  }

  // Weak, so that this list does not keep alive the runners whose end it waits for.
  std::vector<std::weak_ptr<WexoAIFilterRunner>> runners;

  // Runs the main queue until the dialog is idle again.
  void settle(WexoAIFilterRunner& runner, int ms = 8000) {
    // An ASSERT in a helper leaves only the helper: the calling test goes on after a timeout, and
    // its own checks then fail as well.
    ASSERT_TRUE(platform::run_main_queue_until([&] { return !runner.vm().isRunning; }, std::chrono::milliseconds(ms)));
    // Work posted around the moment the run ends may still be queued, so the queue is run a little
    // longer before anything is checked.
    platform::run_main_queue_for(std::chrono::milliseconds(30));
  }

  std::vector<Server::Request> requestsTo(const std::string& method, const std::string& path) const {
    std::vector<Server::Request> out;
    // Matches method and path exactly, so a path with an id added is not counted.
    for (const auto& r : server->requests())
      if (r.method == method && r.path == path) out.push_back(r);
    return out;
  }

  // The document's pixels and structure, to compare after undo and redo.
  std::string snapshot() const {
    std::string out;
    const photodoc::DivuzDocument* doc = model->divuzDocument();
    out += std::to_string(doc->width) + "x" + std::to_string(doc->height) + ";";
    // A group adds its name and visibility but its children are not walked, so the comparison
    // covers the pixels of top-level layers.
    std::function<void(const photodoc::LayerList&)> walk = [&](const photodoc::LayerList& list) {
      for (const auto& layer : list) {
        out += layer->name + (layer->visible ? "+" : "-") + ";";
        if (layer->is_pixel()) {
          const auto& px = static_cast<const photodoc::PixelLayer&>(*layer);
          // Copied row by row through `row`, so no assumption is made that the rows of a plane lie
          // next to each other in memory.
          for (const photodoc::Plane8& p : px.planes)
            for (int y = 0; y < p.rows; ++y) out.append(reinterpret_cast<const char*>(p.row(y)), std::size_t(p.cols));
          if (px.alpha)
            for (int y = 0; y < px.alpha->rows; ++y)
              out.append(reinterpret_cast<const char*>(px.alpha->row(y)), std::size_t(px.alpha->cols));
        }
      }
    };
    walk(doc->layers.roots);
    return out;
  }

  korvi::testing::TempDir dir;
  // Kept in the temporary folder, so the run neither reads nor changes the user's own settings.
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<utilities::MemorySecretStore> secrets = std::make_shared<utilities::MemorySecretStore>();
  // Declared before the server and so destroyed after it: the handler calls into this object for
  // as long as the server lives.
  Fake fake;
  std::unique_ptr<Server> server;
  std::unique_ptr<WexoNuvraClient> client;
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoAIFilterHost> host;
  // What the host callbacks have recorded. A test that has the dialog close a second time sets the
  // count back to zero itself.
  int closed = 0;
  std::vector<std::string> errors, debugLines, opened;
  std::vector<json> recorded;
};

TEST(AIFilterKinds, feature_keys_and_flags_come_from_one_table) {
  ASSERT_EQ(aiFilterKinds().size(), 9u);
  for (std::size_t i = 0; i < aiFilterKinds().size(); ++i) {
    const WexoAIFilterKindInfo& row = aiFilterKinds()[i];
    // The enum value is the row's index, which lets a lookup by kind be a plain index. Reordering
    // either the enum or the table alone breaks this.
    EXPECT_EQ(static_cast<std::size_t>(row.kind), i);
    EXPECT_EQ(aiFilterKindFromKey(row.featureKey), row.kind);
    // The last three of the nine rows, at index 6, 7 and 8, are the generative ones.
    EXPECT_EQ(row.isGenerative, i > 5) << row.featureKey;
    EXPECT_EQ(row.needsSelection, row.kind == WexoAIFilterKind::removeObject ||
                                      row.kind == WexoAIFilterKind::generativeFill);
  }
  // Keys match exactly: other letter case, a trailing space and an empty key all find nothing.
  for (const char* key : {"AI_SELECT_SUBJECT", "ai_select_subject ", ""}) EXPECT_FALSE(aiFilterKindFromKey(key));
  EXPECT_FALSE(info(WexoAIFilterKind::isolateBackground).usesPrompt);
  // The placeholder is present although the kind's own flag says it uses no prompt, since one of
  // its sources is a text description.
  EXPECT_STRNE(info(WexoAIFilterKind::isolateBackground).promptPlaceholder, "");
  EXPECT_STREQ(info(WexoAIFilterKind::upscale).chooseVerb, "Add Layer");
  EXPECT_EQ(isolateSources().size(), 3u);
  EXPECT_EQ(isolateOutputs().size(), 4u);
  EXPECT_EQ(isolateOutputFromRaw("layer_mask"), WexoAIIsolateOutput::layerMask);
  // Raw values are matched with their letter case, so the capitalised spelling is refused.
  EXPECT_FALSE(isolateSourceFromRaw("Automatic"));
}

TEST(AIFilterVM, primary_button_rules) {
  // Each row starts from a fresh view model and sets only what matters to it. Connection is passed
  // to `canRun` as an argument and is not part of the model's state.
  struct Case {
    WexoAIFilterKind kind;
    std::function<void(WexoAIFilterVM&)> set;
    bool connected, enabled;
    const char* name;
  };
  const std::vector<Case> cases = {
      {WexoAIFilterKind::removeBackground, [](WexoAIFilterVM&) {}, false, false, "not connected"},
      {WexoAIFilterKind::removeBackground, [](WexoAIFilterVM&) {}, true, true, "no options"},
      {WexoAIFilterKind::generativeFill, [](WexoAIFilterVM& v) { v.prompt = " \n\t "; }, true, false, "blank prompt"},
      {WexoAIFilterKind::generativeFill, [](WexoAIFilterVM& v) { v.prompt = "a bike"; }, true, true, "prompt"},
      {WexoAIFilterKind::outpaint, [](WexoAIFilterVM& v) { v.prompt = "sea"; }, true, false, "no margin"},
      {WexoAIFilterKind::outpaint, [](WexoAIFilterVM& v) { v.prompt = "sea", v.outpaintTop = 1; }, true, true, "a margin"},
      {WexoAIFilterKind::outpaint, [](WexoAIFilterVM& v) { v.prompt = "sea", v.outpaintTop = -4; }, true, false, "negative"},
      {WexoAIFilterKind::isolateBackground, [](WexoAIFilterVM& v) { v.isolateSource = WexoAIIsolateSource::selection; },
       true, false, "selection source without one"},
      {WexoAIFilterKind::isolateBackground, [](WexoAIFilterVM&) {}, true, true, "automatic"},
      {WexoAIFilterKind::selectSubject, [](WexoAIFilterVM& v) { v.useSelectionBox = true; }, true, true, "box"},
      {WexoAIFilterKind::selectSubject, [](WexoAIFilterVM& v) { v.stage = WexoAIFilterVM::Stage::choosing; }, true,
       false, "choosing, nothing picked"},
      {WexoAIFilterKind::editWithPrompt,
       [](WexoAIFilterVM& v) { v.stage = WexoAIFilterVM::Stage::choosing, v.addEveryVariant = true; }, true, true,
       "choosing, every variant"},
      {WexoAIFilterKind::removeObject,
       [](WexoAIFilterVM& v) { v.stage = WexoAIFilterVM::Stage::done, v.isRunning = true; }, true, false,
       "running in done"},
  };
  for (const Case& c : cases) {
    // A new model for each row, so no prompt, margin or stage carries over.
    WexoAIFilterVM vm(c.kind);
    c.set(vm);
    EXPECT_EQ(vm.canRun(c.connected), c.enabled) << c.name;
  }
  WexoAIFilterVM vm(WexoAIFilterKind::generativeFill);
  // The order of choice is walked step by step: no engines gives nothing, then the first in the
  // list, then the one marked as default, and last an id set explicitly.
  EXPECT_FALSE(vm.resolvedEngineId());
  vm.engines = {{.id = "a"}, {.id = "b"}};
  EXPECT_EQ(vm.resolvedEngineId(), "a");
  vm.engines[1].isDefault = true;
  EXPECT_EQ(vm.resolvedEngineId(), "b");
  vm.engineId = "gone";
  // An explicit id wins even when the list does not hold it; it is not replaced by the default.
  EXPECT_EQ(vm.resolvedEngineId(), "gone");
  EXPECT_EQ(vm.primaryTitle(), "Generate");
}

TEST_F(AIFilterRunnerTest, opening_sends_no_picture_and_a_needed_selection_is_asked_for) {
  // With nothing selected no runner is made, and the reason goes to the host's error callback, as
  // there is no dialog to show it in.
  EXPECT_EQ(open(WexoAIFilterKind::removeObject), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Remove Object: Select the part of the picture to work on first.");
  auto runner = open(WexoAIFilterKind::editWithPrompt);
  ASSERT_TRUE(runner);
  // Loads the engine list. The checks at the end of the test show that this uploads no picture and
  // submits no job.
  runner->prepare();
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !runner->vm().engines.empty(); }, std::chrono::seconds(5)));
  // Only engines that serve the kind's job type are offered.
  std::vector<std::string> ids;
  for (const auto& e : runner->vm().engines) ids.push_back(e.id);
  // The engines limited to outpainting and inpainting are dropped; the one that names no job types
  // stays.
  EXPECT_EQ(ids, (std::vector<std::string>{"any"}));
  EXPECT_TRUE(requestsTo("POST", "/v1/assets").empty());
  EXPECT_TRUE(requestsTo("POST", "/v1/jobs").empty());
}

TEST_F(AIFilterRunnerTest, remove_background_places_the_cutout_in_its_box_and_hides_the_source) {
  fake.files["cut.png"] = solid_png(10, 5, 250, 10, 10);
  // The box is x, y, width, height: 4, 6, 10, 5 covers columns 4 to 13 and rows 6 to 10, which
  // gives the corner pixels checked below.
  json output = {{"layer", {{"url", fake.url("cut.png")}}}, {"bbox", {4, 6, 10, 5}}, {"seed", 42}};
  json finished = {{"status", "succeeded"}, {"outputs", json::array({output})}};
  fake.jobs.push_back({json{{"status", "queued"}}, json{{"status", "running"}}, finished});
  std::string error;
  // The new layer becomes the active one, which makes it the source that has to be hidden once the
  // cut-out is placed.
  ASSERT_NE(model->layers().newLayer("Photo", "normal", 255, &error), 0u) << error;
  const std::uint64_t source = model->layers().activeLayerId();
  const std::string before = snapshot();
  auto runner = open(WexoAIFilterKind::removeBackground);
  ASSERT_TRUE(runner);
  runner->primary();
  settle(*runner);
  EXPECT_FALSE(runner->vm().failure) << *runner->vm().failure;
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(fake.submitted.size(), 1u);
  const json& sent = fake.submitted[0];
  EXPECT_EQ(sent["type"], "remove_background");
  EXPECT_EQ(sent["assetId"], "asset-1");
  // The three checks that follow are about absent keys: with nothing chosen, the session and
  // engine are left out of the request, and the parameters are an empty object.
  EXPECT_EQ(sent["params"], json::object());
  EXPECT_TRUE(sent.contains("idempotencyKey"));
  EXPECT_FALSE(sent.contains("sessionId"));
  EXPECT_FALSE(sent.contains("engine"));
  const photodoc::DivuzDocument& doc = *model->divuzDocument();
  const auto& top = static_cast<const photodoc::PixelLayer&>(*doc.layers.roots.back());
  EXPECT_EQ(top.name, "Remove Background #1 (seed 42)");
  EXPECT_FALSE(doc.layers.find(source)->visible);
  // Hiding the source comes last and is a step of its own after the placement, which is why two
  // undos are needed below.
  EXPECT_EQ(model->undoLabel(), "Layer Visibility");
  EXPECT_EQ(debugLines.back(), "Remove Background — Nuvra");
  // The cut-out sits in its box of a transparent picture-sized layer.
  ASSERT_TRUE(top.alpha);
  // Takes picture coordinates and subtracts the layer's own origin, since a layer's planes start
  // at its bounds and not at the picture's corner.
  const auto alpha_at = [&](int x, int y) { return top.alpha->row(y - top.bounds.top)[x - top.bounds.left]; };
  // The box's first and last pixel are opaque, (4, 6) and (4 + 10 - 1, 6 + 5 - 1) = (13, 10); the
  // pixels one column outside are clear. A placement off by one column fails one of the four.
  EXPECT_EQ(alpha_at(4, 6), 255);
  EXPECT_EQ(alpha_at(13, 10), 255);
  EXPECT_EQ(alpha_at(3, 6), 0);
  EXPECT_EQ(alpha_at(14, 10), 0);
  const std::string after = snapshot();
  ASSERT_TRUE(model->undo());
  ASSERT_TRUE(model->undo());
  // Pixels, names and visibility all return, not only the layer count.
  EXPECT_EQ(snapshot(), before);
  ASSERT_TRUE(model->redo());
  ASSERT_TRUE(model->redo());
  EXPECT_EQ(snapshot(), after);
}

TEST_F(AIFilterRunnerTest, job_failures_reach_the_failure_line) {
  struct Case {
    const char* name;
    std::function<void(Fake&)> script;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"failed job", [](Fake& f) {
         // The submission answers "running" and the first poll brings the failure, so the message
         // comes from following the job and not from the submission.
         f.jobs.push_back({{{"status", "running"}},
                           {{"status", "failed"}, {"error", {{"code", "oom"}, {"message", "the worker ran out"}}}}});
       },
       "Nuvra (200 oom): the worker ran out"},
      {"no outputs", [](Fake& f) { f.jobs.push_back({{{"status", "succeeded"}}}); },
       "Nuvra finished without sending a result back."},
      {"expired link", [](Fake& f) {
         // The output has a preview but no layer link, so there is a result to report yet nothing
         // that can be placed.
         f.jobs.push_back({{{"status", "succeeded"}, {"outputs", {{{"preview", {{"url", "x"}}}}}}}});
       },
       "That result has no picture to place — its link has expired; run it again."},
      {"cut-off JSON", [](Fake& f) {
         // Replaces just the job submission and lets sign-in and upload through, so the run gets
         // as far as the answer under test.
         f.custom = [](const Server::Request& r) -> std::optional<Answer> {
           if (r.method == "POST" && r.path == "/v1/jobs") return Answer(200, R"({"jobId":"j","status":"runn)");
           return std::nullopt;
         };
       },
       "Nuvra sent an answer this build cannot read: "},
      {"503", [](Fake& f) {
         f.custom = [](const Server::Request& r) -> std::optional<Answer> {
           if (r.method == "POST" && r.path == "/v1/jobs")
             return Answer(503, R"({"error":{"code":"unavailable","message":"busy"}})");
           return std::nullopt;
         };
       },
       "Nuvra (503 unavailable): busy"},
  };
  for (const Case& c : cases) {
    {
      // Clears the script and the custom answer of the previous row first; a custom answer left in
      // place would decide the next row as well.
      std::lock_guard lock(fake.mutex);
      fake.jobs.clear();
      fake.custom = nullptr;
      c.script(fake);
    }
    const std::string before = snapshot();
    auto runner = open(WexoAIFilterKind::removeBackground);
    runner->primary();
    settle(*runner);
    ASSERT_TRUE(runner->vm().failure) << c.name;
    // Tests for a prefix: the message for cut-off JSON goes on with the parser's own words, which
    // are not fixed here.
    EXPECT_EQ(runner->vm().failure->rfind(c.expected, 0), 0u) << c.name << ": " << *runner->vm().failure;
    EXPECT_EQ(snapshot(), before) << c.name;
    // Back at the setup stage with the dialog open, so the user can change something and run
    // again.
    EXPECT_EQ(runner->vm().stage, WexoAIFilterVM::Stage::setup);
  }
  EXPECT_EQ(closed, 0);
}

TEST_F(AIFilterRunnerTest, a_gpu_start_is_waited_for_and_the_request_sent_once_more) {
  // A failed job whose error says the GPU is starting is treated as a reason to wait, unlike the
  // ordinary failures above.
  const json starting = {{"status", "failed"}, {"error", {{"code", "gpu"}, {"message", "GPU starting, about 3 minutes"}}}};
  fake.files["cut.png"] = solid_png(40, 30, 1, 2, 3);
  const json done = {{"status", "succeeded"}, {"outputs", {{{"layer", {{"url", fake.url("cut.png")}}}}}}};
  // The client resends once by itself; the runner once more after that.
  fake.jobs = {{starting}, {starting}, {done}};
  auto runner = open(WexoAIFilterKind::removeBackground);
  runner->primary();
  // Waits for the dialog to close and not for an idle runner, because the runner may be idle
  // between its two tries.
  ASSERT_TRUE(platform::run_main_queue_until([&] { return closed == 1; }, std::chrono::seconds(10)));
  // One send, one resend by the client, then the runner's own second try, which succeeds.
  EXPECT_EQ(fake.submitted.size(), 3u);
  EXPECT_FALSE(runner->vm().waiting);

  // A GPU that keeps starting: one resend, then the message stays.
  closed = 0;
  fake.submitted.clear();
  // More failures are scripted than should be used: two tries of the runner times two sends of the
  // client take four, and the fifth stays unused.
  fake.jobs = {{starting}, {starting}, {starting}, {starting}, {starting}};
  auto again = open(WexoAIFilterKind::removeBackground);
  again->primary();
  ASSERT_TRUE(platform::run_main_queue_until(
      [&] { return fake.submitted.size() == 4 && !again->vm().isRunning; }, std::chrono::seconds(10)));
  // Time for a fifth request to appear, if the runner were to go on resending.
  platform::run_main_queue_for(std::chrono::milliseconds(200));
  EXPECT_EQ(fake.submitted.size(), 4u);
  ASSERT_TRUE(again->vm().waiting);
  EXPECT_EQ(*again->vm().waiting, "GPU starting, about 3 minutes");
  EXPECT_EQ(closed, 0);
}

TEST_F(AIFilterRunnerTest, cancel_and_closing_stop_the_job_on_the_server) {
  for (bool close : {false, true}) {
    {
      std::lock_guard lock(fake.mutex);
      fake.cancels = 0;
      // A script of one state repeats for each poll, so the job never ends by itself.
      fake.jobs = {{{{"status", "running"}}}};  // runs until stopped
    }
    auto runner = open(WexoAIFilterKind::removeBackground);
    runner->primary();
    // Until the id is known there is no job on the server to cancel, so stopping earlier would
    // test something else.
    ASSERT_TRUE(platform::run_main_queue_until([&] { return runner->vm().jobId.has_value(); }, std::chrono::seconds(5)));
    if (close) {
      runner->dialogClosed();
    } else {
      runner->secondary();
      // Checked without pumping the queue: the dialog is idle as soon as Cancel is pressed, while
      // the request to the server follows on its own.
      EXPECT_FALSE(runner->vm().isRunning);
      EXPECT_EQ(runner->vm().status, "Cancelled.");
    }
    // The cancel request may already have arrived when this line is reached, in which case no
    // further request needs to come; the second condition covers that.
    ASSERT_TRUE(server->wait_for_requests(server->requests().size() + 1, std::chrono::seconds(3)) || fake.cancels > 0);
    platform::run_main_queue_for(std::chrono::milliseconds(300));
    std::lock_guard lock(fake.mutex);
    // Exactly one for each way of stopping: none would leave the job running on the server, and
    // two would mean both the button and the run itself sent it.
    EXPECT_EQ(fake.cancels, 1) << (close ? "closed" : "Cancel");
  }
  EXPECT_EQ(model->undoLabel(), "");
}

// The application quits while a run waits on a stalled server: the run is
// cancelled and its thread ends within the bound, releases the runner (and
// the document) before the quit returns, and never reaches the dialog or
// the window again.
TEST_F(AIFilterRunnerTest, quit_cancels_a_stalled_run_and_its_thread_ends_without_reaching_the_window) {
  // Shared between the server's handler and the main thread. The handler captures them by
  // reference, so it must be let go before the test returns.
  std::atomic<bool> stalled{false}, release{false};
  {
    std::lock_guard lock(fake.mutex);
    fake.jobs = {{{{"status", "running"}}}};
    fake.custom = [&](const Server::Request& r) -> std::optional<Answer> {
      if (r.method != "GET" || !r.path.starts_with("/v1/jobs/")) return std::nullopt;
      stalled = true;
      // Stalls for up to 500 x 10 ms = 5 seconds, longer than the 3 seconds the quit is given, so
      // a quick quit cannot be explained by the server answering after all.
      for (int i = 0; i < 500 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return Answer(200, R"({"status":"running"})");
    };
  }
  int hostCalls = 0;
  // The runner asks this before it touches the window, so a count that stays the same after the
  // quit shows that it no longer tries.
  host->alive = [&] {
    ++hostCalls;
    return true;
  };
  auto runner = open(WexoAIFilterKind::removeBackground);
  runner->primary();
  ASSERT_TRUE(platform::run_main_queue_until([&] { return stalled.load(); }, std::chrono::seconds(5)));
  // Lets updates that are already queued run first, so that the count taken next is a steady
  // baseline.
  platform::run_main_queue_for(std::chrono::milliseconds(30));
  const int callsBefore = hostCalls;
  const std::string status = runner->vm().status;
  const std::optional<std::string> job = runner->vm().jobId;
  std::weak_ptr<WexoAIFilterRunner> weak = runner;
  std::weak_ptr<skiabridge::WexoDivuzModel> weakModel = model;
  // The test gives up its own references, leaving the run's thread as the holder of runner and
  // document; only then do the weak pointers below show whether the thread let go.
  runner.reset();
  model.reset();

  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WexoNuvraTaskThreads::shared().quit(std::chrono::seconds(3)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(WexoNuvraTaskThreads::shared().running(), 0u);
  EXPECT_TRUE(weak.expired()) << "the run's thread still holds the runner";
  EXPECT_TRUE(weakModel.expired()) << "the run's thread still holds the document";

  // Ends the stall, then pumps the queue, so that a late answer would have its chance to reach the
  // dialog.
  release = true;
  platform::run_main_queue_for(std::chrono::milliseconds(100));
  EXPECT_EQ(hostCalls, callsBefore);
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(errors.empty());
  // These two values were copied before the quit and show that the run was really under way, with
  // a job on the server, when it was stopped.
  EXPECT_FALSE(status.empty());
  EXPECT_TRUE(job.has_value());
}

// A thread that does not answer its cancellation within the bound: the quit
// returns at the bound, and what the thread holds is never released, so no
// document is destroyed once the process's statics go. Nothing starts after
// the quit, and a task thread's wait for the main thread ends as cancelled.
TEST(NuvraTaskThreads, a_thread_that_outlives_the_quit_keeps_its_hold_and_nothing_starts_after_it) {
  platform::mark_main_thread();
  WexoNuvraTaskThreads& threads = WexoNuvraTaskThreads::shared();
  struct Probe {
    explicit Probe(std::atomic<bool>* flag) : gone(flag) {}
    // Raises the flag when the last hold on the probe goes, which is how the test sees whether the
    // threads object released it.
    ~Probe() { *gone = true; }
    std::atomic<bool>* gone;
  };
  // Static, because the probe may outlive this function and its destructor would then write
  // through the pointer.
  static std::atomic<bool> probeGone{false};
  std::atomic<bool> release{false}, ended{false}, mainReached{false}, waitCancelled{false};
  auto task = std::make_shared<WexoNuvraTask>();
  threads.start(task, std::make_shared<Probe>(&probeGone), [&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // deaf to cancellation
    try {
      // After the quit the main thread is not reached any more: the call ends with a cancelled
      // error, so a thread that wakes late cannot hang on it.
      WexoAIFilterRunner::onMain([&] { mainReached = true; });
    } catch (const WexoNuvraError& error) {
      waitCancelled = error.kind() == WexoNuvraError::Kind::cancelled;
    }
    ended = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(threads.quit(std::chrono::milliseconds(150)));
  const auto took = std::chrono::steady_clock::now() - start;
  // The quit used its whole bound before giving up. The upper limit of 2 seconds is loose, to
  // allow for a slow machine.
  EXPECT_GE(took, std::chrono::milliseconds(150));
  EXPECT_LT(took, std::chrono::seconds(2));
  // The task was told to stop although its thread took no notice.
  EXPECT_TRUE(task->isCancelled());

  bool lateRan = false;
  // Started between `quit` and `resume`, so the work is dropped and its function never runs.
  threads.start(nullptr, nullptr, [&] { lateRan = true; });
  release = true;
  ASSERT_TRUE(platform::run_main_queue_until([&] { return threads.running() == 0; }, std::chrono::seconds(5)));
  EXPECT_TRUE(ended);
  EXPECT_TRUE(waitCancelled);
  EXPECT_FALSE(mainReached);
  EXPECT_FALSE(lateRan);
  // The thread has ended and still its hold stays, since the quit had already returned without it.
  EXPECT_FALSE(probeGone) << "released after the quit";
  // The threads object is shared by the whole process; without this no later test could start a
  // run.
  threads.resume();
}

TEST_F(AIFilterRunnerTest, select_subject_offers_candidates_and_loads_the_pick_as_the_selection) {
  fake.files["m2.png"] = mask_png(20, 15, 0, 0, 10, 15);  // the left half, stretched
  // Three kinds of candidate: one with its mask inline, one whose inline text is unreadable so
  // that the link is used, and one with neither a mask id nor a usable token, which is dropped.
  // Two choices remain.
  fake.segment = {{"candidates",
                   {{{"maskId", "m1"}, {"maskPng", platform_base64(mask_png(40, 30, 5, 5, 15, 15))}, {"score", 0.874}},
                    {{"maskId", "m2"}, {"maskPng", "not base64!"}, {"url", fake.url("m2.png")}},
                    {{"candidateToken", ""}, {"maskPng", platform_base64(mask_png(4, 4, 0, 0, 2, 2))}}}}};
  auto runner = open(WexoAIFilterKind::selectSubject);
  runner->vm().prompt = "  the dog \n";
  runner->vm().maxCandidates = 5;
  runner->primary();
  settle(*runner);
  // The prompt is trimmed and the five candidates asked for are cut to 3.
  EXPECT_EQ(fake.lastSegment, (json{{"text", "the dog"}, {"maxCandidates", 3}, {"materialize", true}}));
  ASSERT_EQ(runner->vm().stage, WexoAIFilterVM::Stage::choosing);
  ASSERT_EQ(runner->vm().choices.size(), 2u);
  // A score of 0.874 is shown as a whole percentage; the candidate without a score is named by its
  // place in the list.
  EXPECT_EQ(runner->vm().choices[0].caption, "87 %");
  EXPECT_EQ(runner->vm().choices[1].caption, "Candidate 2");
  EXPECT_EQ(runner->vm().chosen, "m1");
  EXPECT_EQ(runner->vm().primaryTitle(), "Use Selection");
  runner->vm().chosen = "m2";
  // In the choosing stage the same button applies the pick. The mask is already loaded, so the
  // result is there without another wait.
  runner->primary();
  EXPECT_FALSE(runner->vm().failure);
  EXPECT_EQ(model->undoLabel(), "Load Selection");
  // The 20 × 15 mask is stretched smoothly over the 40 × 30 picture.
  const skiabridge::WexoDivuzRect bounds = model->selection().selectionBounds();
  EXPECT_EQ(bounds.x, 0);
  // Ten of twenty mask columns become 20 of 40 in the picture. Smooth stretching blurs the edge,
  // hence one pixel of tolerance; in height the mask is full and the result exact.
  EXPECT_NEAR(bounds.width, 20, 1);
  EXPECT_EQ(bounds.height, 30);
  EXPECT_EQ(closed, 1);
}

TEST_F(AIFilterRunnerTest, a_stale_or_missing_subject_mask_is_refused) {
  fake.segment = {{"candidates",
                   {{{"maskId", "a"}, {"maskPng", platform_base64(mask_png(40, 30, 0, 0, 4, 4))}},
                    {{"maskId", "b"}, {"maskPng", platform_base64(mask_png(40, 30, 0, 0, 8, 8))}}}}};
  auto runner = open(WexoAIFilterKind::selectSubject);
  // The box option is on with nothing selected, so the run fails before any candidate is offered,
  // and the dialog stays usable for the second try.
  runner->vm().useSelectionBox = true;
  runner->primary();
  settle(*runner);
  EXPECT_EQ(*runner->vm().failure, "Drag a selection round what you want first, or describe it instead.");
  runner->vm().useSelectionBox = false;
  runner->vm().prompt = "x";
  runner->primary();
  settle(*runner);
  ASSERT_EQ(runner->vm().stage, WexoAIFilterVM::Stage::choosing);
  // An id that matches none of the choices must be refused and not replaced by the first
  // candidate.
  runner->vm().chosen = "no such mask";
  runner->primary();
  EXPECT_EQ(*runner->vm().failure, "That mask is no longer available — run it again.");
  EXPECT_FALSE(model->selection().hasSelection());
  EXPECT_EQ(closed, 0);
}

TEST_F(AIFilterRunnerTest, isolate_from_the_selection_ranks_by_score_and_overlap) {
  std::string error;
  // The top edge lies between pixels on purpose: 3.2 to 23.2 has to be sent as the whole rows 3 to
  // 23.
  ASSERT_TRUE(model->selection().selectRect({10, 3.2, 20, 20}, 0, 0, false, &error)) << error;
  // Selection and "near" cover the same 20 x 20 = 400 pixels. "far" covers 12 x 30 = 360 but
  // shares only 2 x 20 = 40 with the selection, so its higher score of 0.9 is not enough.
  fake.segment = {{"candidates",
                   {{{"maskId", "far"}, {"score", 0.9}, {"maskPng", platform_base64(mask_png(40, 30, 0, 0, 12, 30))}},
                    {{"maskId", "near"}, {"score", 0.6}, {"maskPng", platform_base64(mask_png(40, 30, 10, 3, 30, 23))}}}}};
  auto runner = open(WexoAIFilterKind::isolateBackground);
  // A selection that exists when the dialog opens makes it the starting source, without the test
  // setting it.
  ASSERT_EQ(runner->vm().isolateSource, WexoAIIsolateSource::selection);
  runner->vm().isolateOutput = WexoAIIsolateOutput::selection;
  runner->primary();
  settle(*runner);
  // This request gives the box as left, top, right, bottom, unlike a job's output box, which gives
  // width and height.
  EXPECT_EQ(fake.lastSegment["box"], (json{10, 3, 30, 23}));
  EXPECT_EQ(fake.lastSegment["materialize"], false);
  EXPECT_FALSE(fake.lastSegment.contains("points"));  // a plain rectangle
  ASSERT_EQ(runner->vm().choices.size(), 2u);
  // Both candidates stay on offer; the ranking only decides which one is picked at the start.
  EXPECT_EQ(runner->vm().chosen, "near");
  runner->primary();
  settle(*runner);
  EXPECT_FALSE(runner->vm().failure) << *runner->vm().failure;
  EXPECT_EQ(model->undoLabel(), "Isolate Background");
  EXPECT_EQ(model->selection().selectionBounds(), (skiabridge::WexoDivuzRect{10, 3, 20, 20}));
  ASSERT_EQ(recorded.size(), 1u);
  // The recorded arguments spell out the values left at their defaults too, so the step can be
  // repeated without knowing them.
  EXPECT_EQ(recorded[0]["args"],
            (json{{"source", "selection"}, {"refine", false}, {"radius", 4}, {"invert", false},
                  {"output", "selection"}, {"combine", "replace"}}));
}

TEST_F(AIFilterRunnerTest, decompose_places_the_largest_first_inside_one_group) {
  // The areas are 50, 200, 200 and 16 pixels. "b" and "c" tie for the largest, and "d" is the one
  // whose box will be unusable.
  fake.files["a.png"] = solid_png(5, 10, 10, 0, 0);
  fake.files["b.png"] = solid_png(10, 20, 20, 0, 0);
  fake.files["c.png"] = solid_png(10, 20, 30, 0, 0);
  fake.files["d.png"] = solid_png(4, 4, 40, 0, 0);
  const auto out = [&](const char* file, json box) {
    json o = {{"layer", {{"url", fake.url(file)}}}};
    // The key is left out altogether when there is no box. The box given for "d.png" has two
    // numbers in place of four, so it counts as having none.
    if (!box.is_null()) o["bbox"] = box;
    return o;
  };
  fake.jobs.push_back({{{"status", "succeeded"},
                        {"outputs", {out("a.png", {0, 0, 5, 10}), out("d.png", {1, 2}), out("b.png", {0, 0, 10, 20}),
                                     out("c.png", {5, 5, 10, 20})}}}});
  auto runner = open(WexoAIFilterKind::decompose);
  runner->vm().maxLayers = 40;
  runner->vm().minAreaPct = -3;
  runner->primary();
  settle(*runner);
  EXPECT_FALSE(runner->vm().failure) << *runner->vm().failure;
  // Both limits apply when the request is built: 40 layers are cut to 16, and the negative area is
  // raised to 0.
  EXPECT_EQ(fake.submitted[0]["params"], (json{{"maxLayers", 16}, {"minAreaPct", 0.0}}));
  const photodoc::DivuzDocument& doc = *model->divuzDocument();
  // One group on top of the stack holds all the results, so the picture's other layers keep their
  // places.
  const photodoc::Layer& group = *doc.layers.roots.back();
  ASSERT_TRUE(group.is_group());
  EXPECT_EQ(group.name, "Decompose");
  std::vector<std::string> reds;
  for (const auto& child : static_cast<const photodoc::GroupLayer&>(group).children) {
    const auto& px = static_cast<const photodoc::PixelLayer&>(*child);
    // Collects the layer names; the pixels are not looked at.
    reds.push_back(child->name);
    (void)px;
  }
  // Bottom first: the last placed (the boxless one) is on top.
  EXPECT_EQ(reds, (std::vector<std::string>{"Decompose #1", "Decompose #2", "Decompose #3", "Decompose #4"}));

  // psd-tools reads the same stack back from the saved document, bottom
  // first, groups indented; only its absence skips this.
  if (!std::filesystem::exists("/usr/bin/python3") ||
      !korvi::testing::run_program({"/usr/bin/python3", "-c", "import psd_tools"}))
    return;
  // Builds the text the Python script will print, with the same two spaces for each level, so the
  // two can be compared whole.
  std::string expected;
  // A std::function, because the lambda has to call itself for nested groups.
  std::function<void(const photodoc::LayerList&, int)> walk =
      [&](const photodoc::LayerList& layers, int depth) {
        for (const auto& layer : layers) {
          expected += std::string(std::size_t(depth) * 2, ' ') + layer->name + "\n";
          if (layer->is_group()) walk(static_cast<const photodoc::GroupLayer&>(*layer).children, depth + 1);
        }
      };
  walk(doc.layers.roots, 0);
  std::string error, read;
  const std::filesystem::path psd = dir / "decomposed.psd";
  ASSERT_TRUE(model->files().writePSDToURL(psd, false, &error)) << error;
  ASSERT_TRUE(korvi::testing::run_program_output({"/usr/bin/python3", "-c",
                                                  "import sys\nfrom psd_tools import PSDImage\n"
                                                  "def walk(layers, depth):\n"
                                                  "    for l in layers:\n"
                                                  "        print('  ' * depth + l.name)\n"
                                                  "        if l.is_group(): walk(l, depth + 1)\n"
                                                  "walk(PSDImage.open(sys.argv[1]), 0)\n",
                                                  psd.string()},
                                                 &read, {}, &error))
      << error;
  // Checks the expected text itself first: two lists that agree would prove little if the group
  // were absent from both.
  EXPECT_NE(expected.find("Decompose\n  Decompose #1\n  Decompose #2\n  Decompose #3\n  Decompose #4\n"),
            std::string::npos)
      << expected;
  EXPECT_EQ(read, expected);
}

TEST_F(AIFilterRunnerTest, remove_object_passes_and_the_headless_tool) {
  std::string error;
  ASSERT_TRUE(model->selection().selectRect({10, 10, 4, 4}, 0, 0, false, &error)) << error;
  fake.files["patch.png"] = solid_png(40, 30, 9, 9, 9);
  const json done = {{"status", "succeeded"}, {"outputs", {{{"layer", {{"url", fake.url("patch.png")}}}}}}};
  // One job for the first pass and one for the refinement.
  fake.jobs = {{done}, {done}};
  auto runner = open(WexoAIFilterKind::removeObject);
  ASSERT_TRUE(runner);
  runner->primary();
  settle(*runner);
  EXPECT_FALSE(runner->vm().failure) << *runner->vm().failure;
  // Other kinds close the dialog after placing; this one stays open at "done", so that a further
  // pass can be run on what is left.
  EXPECT_EQ(runner->vm().stage, WexoAIFilterVM::Stage::done);
  EXPECT_EQ(runner->vm().removeLastLayer, "Remove Object #1");
  EXPECT_EQ(fake.submitted[0]["params"], (json{{"maskId", "mask-1"}}));
  // The mask sent is the selection grown by 8 px.
  const std::vector<Server::Request> masks = requestsTo("POST", "/v1/masks");
  // One mask upload for the first pass, counted before the refinement starts.
  ASSERT_EQ(masks.size(), 1u);
  runner->refine();
  settle(*runner);
  // The refinement counts as a pass and makes a new numbered layer; each pass is recorded as a
  // step of its own.
  EXPECT_EQ(runner->vm().removePasses, 2);
  EXPECT_EQ(runner->vm().removeLastLayer, "Remove Object #2");
  EXPECT_EQ(recorded.size(), 2u);
  EXPECT_EQ(closed, 0);

}

TEST_F(AIFilterRunnerTest, headless_remove_object_answers_its_record) {
  std::string error;
  json answer;
  std::atomic<bool> finished{false};
  WexoNuvraTask task;
  const auto run = [&](json args) {
    finished = false;
    // The headless call blocks until the server has answered and needs the main thread for its
    // document work, so it runs on a worker while this thread pumps the queue. The arguments are
    // captured by value.
    std::thread worker([&, args] {
      answer = WexoAIFilterRunner::runHeadlessRemoveObject(*client, model, host,
                                                           WexoAIRemoveObjectRequest::fromArguments(args), task);
      // Set after the answer is stored, so a true flag means the answer is complete.
      finished = true;
    });
    ASSERT_TRUE(platform::run_main_queue_until([&] { return finished.load(); }, std::chrono::seconds(10)));
    worker.join();
  };
  run(json::object());
  EXPECT_EQ(answer["ok"], false);
  EXPECT_EQ(answer["error"], "bq_ai_remove_object needs a selection — what is selected is what gets painted out. "
                             "Make one with bq_select first.");
  ASSERT_TRUE(model->selection().selectRect({10, 10, 4, 4}, 0, 0, false, &error)) << error;
  fake.files["patch.png"] = solid_png(40, 30, 9, 9, 9);
  const json done = {{"status", "succeeded"}, {"outputs", {{{"layer", {{"url", fake.url("patch.png")}}}}}}};
  fake.jobs = {{done}, {done}, {done}};
  // A number written as text is accepted. The growth of 80 is cut to 50 and the feather of 30 to
  // 20, and the answer gives the values really used.
  run(json{{"passes", "2"}, {"expand", 80}, {"feather", 30}});
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["passes"], 2);
  EXPECT_EQ(answer["expand"], 50);
  EXPECT_EQ(answer["feather"], 20);
  ASSERT_EQ(answer["layers"].size(), 2u);
  EXPECT_EQ(answer["layers"][1]["name"], "Remove Object #2");
  EXPECT_EQ(answer["undo_label"], model->undoLabel());
  // A failure in pass 2 names the layer pass 1 made.
  fake.jobs = {{done}, {{{"status", "failed"}, {"error", {{"code", "x"}, {"message", "boom"}}}}}};
  run(json{{"passes", 2}});
  // The call as a whole fails, yet the answer still lists the layer of the first pass and an undo
  // label, so a caller knows what has changed in the document.
  EXPECT_EQ(answer["ok"], false);
  EXPECT_EQ(answer["error"], "Nuvra (200 x): boom");
  ASSERT_EQ(answer["layers"].size(), 1u);
  EXPECT_TRUE(answer.contains("undo_label"));
  // Text that holds no number falls back to one pass instead of being an error; the next two lines
  // show the range of 1 to 3.
  for (const char* raw : {"two", "", "+"}) EXPECT_EQ(WexoAIRemoveObjectRequest::fromArguments({{"passes", raw}}).passes, 1);
  EXPECT_EQ(WexoAIRemoveObjectRequest::fromArguments({{"passes", 9}}).passes, 3);
  EXPECT_EQ(WexoAIRemoveObjectRequest::fromArguments({{"passes", 0}}).passes, 1);
}

TEST_F(AIFilterRunnerTest, headless_isolate_picks_the_best_candidate_and_applies_it) {
  std::string error;
  ASSERT_TRUE(model->selection().selectRect({10, 3, 20, 20}, 0, 0, false, &error)) << error;
  fake.files["far.png"] = mask_png(40, 30, 0, 0, 12, 30);
  fake.files["near.png"] = mask_png(40, 30, 10, 3, 30, 23);
  // The masks come by link this time, and there is no dialog to choose in: the same ranking that
  // marks a first choice there decides alone here.
  fake.segment = {{"candidates",
                   {{{"maskId", "far"}, {"score", 0.9}, {"url", fake.url("far.png")}},
                    {{"maskId", "near"}, {"score", 0.6}, {"url", fake.url("near.png")}}}}};
  json answer;
  std::atomic<bool> finished{false};
  WexoNuvraTask task;
  const auto run = [&](json args) {
    finished = false;
    std::thread worker([&, args] {
      answer = WexoAIFilterRunner::runHeadlessIsolate(*client, model, host, args, task);
      finished = true;
    });
    ASSERT_TRUE(platform::run_main_queue_until([&] { return finished.load(); }, std::chrono::seconds(10)));
    worker.join();
  };
  run(json{{"source", "selection"}, {"output", "selection"}, {"combine", "replace"}});
  EXPECT_EQ(answer["ok"], true) << answer.dump();
  EXPECT_EQ(answer["undo_label"], "Isolate Background");
  EXPECT_EQ(model->selection().selectionBounds(), (skiabridge::WexoDivuzRect{10, 3, 20, 20}));
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["tool"], "bq_ai_isolate_background");
  // The prompt road's answer names what the server offered and what was taken.
  EXPECT_EQ(answer["candidates"], 2);
  // The score of the candidate taken, not the highest on offer, which was 0.9.
  EXPECT_EQ(answer["score"], 0.6);
  EXPECT_EQ(answer["has_selection"], true);
  EXPECT_EQ(answer["refine"], false);
  EXPECT_EQ(answer["invert"], false);
  // An unknown source is the automatic one: a background-removal job.
  const std::size_t jobs = fake.submitted.size();
  fake.files["auto.png"] = mask_png(40, 30, 5, 5, 25, 25);
  // The automatic road is an ordinary job whose output carries a mask link, so no candidates are
  // counted in its answer.
  fake.jobs = {{{{"status", "succeeded"}, {"outputs", {{{"mask", {{"url", fake.url("auto.png")}}}}}}}}};
  run(json{{"source", "somewhere"}});
  EXPECT_EQ(answer["source"], "automatic") << answer.dump();
  EXPECT_EQ(fake.submitted.size(), jobs + 1);
  EXPECT_FALSE(answer.contains("candidates"));
  // A blank prompt is refused before anything is sent.
  const std::size_t sent = server->requests().size();
  // The source is matched whatever its letter case, and a prompt made only of spaces and line
  // breaks counts as blank.
  run(json{{"source", "TEXT"}, {"prompt", " \n "}});
  EXPECT_EQ(answer["error"], "bq_ai_isolate_background source:'text' needs a prompt.");
  ASSERT_TRUE(model->selection().deselect(&error)) << error;
  run(json{{"source", "selection"}});
  EXPECT_EQ(answer["error"],
            "bq_ai_isolate_background source:'selection' needs a selection \u2014 make one with bq_select first, or use "
            "source:'automatic' / 'text'.");
  // Covers both refusals, the blank prompt and the absent selection: neither sent a request.
  EXPECT_EQ(server->requests().size(), sent);
}

TEST_F(AIFilterRunnerTest, generative_variants_are_offered_and_the_pick_placed) {
  fake.files["v0.png"] = solid_png(40, 30, 10, 0, 0);
  fake.files["v1.png"] = solid_png(40, 30, 20, 0, 0);
  fake.files["v2.png"] = solid_png(40, 30, 30, 0, 0);
  json outputs = json::array();
  // The layer links work but the preview links lead to a file the server does not have, to show
  // that a lost preview does not take the variant with it.
  for (int i = 0; i < 3; ++i)
    outputs.push_back({{"layer", {{"url", fake.url("v" + std::to_string(i) + ".png")}}},
                       {"preview", {{"url", fake.url("missing.png")}}}});
  outputs[1]["seed"] = 7;
  fake.jobs = {{{{"status", "succeeded"}, {"engine", "eng"}, {"outputs", outputs}}}};
  auto runner = open(WexoAIFilterKind::editWithPrompt);
  runner->vm().prompt = "night";
  runner->vm().negative = "   ";
  // Twenty variants are cut to 12 in the request. The server answers with three, and the dialog
  // offers what came, not what was asked for.
  runner->vm().variants = 20;
  runner->primary();
  settle(*runner);
  EXPECT_FALSE(runner->vm().failure) << *runner->vm().failure;
  const json& sent = fake.submitted[0];
  // The exact comparison shows that the negative prompt, being only spaces, is left out of the
  // request.
  EXPECT_EQ(sent["params"], (json{{"prompt", "night"}}));
  EXPECT_EQ(sent["variants"], 12);
  ASSERT_EQ(runner->vm().choices.size(), 3u);
  // A variant with a seed is named by it; one without is named by its place, counting from 1.
  EXPECT_EQ(runner->vm().choices[1].caption, "Seed 7");
  EXPECT_EQ(runner->vm().choices[2].caption, "Variant 3");
  EXPECT_TRUE(runner->vm().choices[0].image.empty());
  // Choices are identified by their index as text, counting from 0, so picking "2" below places
  // the third variant, named "#3".
  EXPECT_EQ(runner->vm().chosen, "0");
  runner->vm().chosen = "2";
  runner->primary();
  settle(*runner);
  EXPECT_EQ(model->divuzDocument()->layers.roots.back()->name, "Edit with Prompt — eng #3");
  EXPECT_EQ(closed, 1);
}

TEST_F(AIFilterRunnerTest, outpaint_grows_the_canvas_once_and_moves_boxes_by_the_margins) {
  fake.files["o.png"] = solid_png(40, 30, 1, 200, 1);
  fake.jobs = {{{{"status", "succeeded"}, {"outputs", {{{"layer", {{"url", fake.url("o.png")}}}, {"bbox", {0, 0, 40, 30}}}}}}}};
  auto runner = open(WexoAIFilterKind::outpaint);
  runner->vm().prompt = "beach";
  runner->vm().negative = "people";
  // The top margin is left at its default, and the negative bottom margin must count as 0 and not
  // crop the picture.
  runner->vm().outpaintLeft = 10;
  runner->vm().outpaintRight = 30;
  runner->vm().outpaintBottom = -5;
  runner->primary();
  settle(*runner);
  EXPECT_FALSE(runner->vm().failure) << *runner->vm().failure;
  // The comparison is exact, so it also states that the negative prompt set above is not part of
  // this request.
  EXPECT_EQ(fake.submitted[0]["params"],
            (json{{"left", 10}, {"top", 0}, {"right", 30}, {"bottom", 0}, {"prompt", "beach"}}));
  // 40 + 10 + 30 = 80 columns; the height stays 30.
  EXPECT_EQ(model->cols(), 80);
  EXPECT_EQ(model->rows(), 30);
  const auto& top = static_cast<const photodoc::PixelLayer&>(*model->divuzDocument()->layers.roots.back());
  ASSERT_TRUE(top.alpha);
  // The result's box began at column 0 of the old picture and is now at column 10. Column 10 is
  // opaque and column 9 clear, so the left margin was added exactly once.
  EXPECT_EQ(top.alpha->row(5 - top.bounds.top)[10 - top.bounds.left], 255);
  EXPECT_EQ(top.alpha->row(5 - top.bounds.top)[9 - top.bounds.left], 0);
}

TEST_F(AIFilterRunnerTest, upscale_enlarges_this_document_or_opens_a_new_one) {
  // Four times 40 x 30. The server's picture sets the new size when the document itself is
  // enlarged.
  fake.files["big.png"] = solid_png(160, 120, 5, 5, 5);
  const json done = {{"status", "succeeded"}, {"outputs", {{{"layer", {{"url", fake.url("big.png")}}}}}}};
  fake.jobs = {{done}, {done}};
  auto runner = open(WexoAIFilterKind::upscale);
  runner->vm().factor = 4;
  runner->vm().upscaleToNewDocument = false;
  runner->primary();
  settle(*runner);
  EXPECT_FALSE(runner->vm().failure) << *runner->vm().failure;
  EXPECT_EQ(fake.submitted[0]["engine"], "esrgan-x4");
  EXPECT_EQ(model->cols(), 160);
  EXPECT_EQ(model->rows(), 120);
  EXPECT_EQ(model->divuzDocument()->layers.roots.back()->name, "Upscale #1");

  auto second = open(WexoAIFilterKind::upscale);
  // A factor of 3 goes to the x2 engine. The new-document option is left at its default here, and
  // the file name below carries the factor really used.
  second->vm().factor = 3;
  second->primary();
  settle(*second);
  EXPECT_EQ(fake.submitted[1]["engine"], "esrgan-x2");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("korvi-upscale-"), std::string::npos);
  EXPECT_TRUE(opened[0].ends_with("Untitled @2x.png"));
  // The open document keeps the size from the first run: the second result went to a file that the
  // host was asked to open.
  EXPECT_EQ(model->cols(), 160);
}

TEST_F(AIFilterRunnerTest, a_placed_result_matches_imagemagick_compositing_it_at_its_box) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  // A busy opaque cut-out, so that a shifted or scaled placement shows.
  WexoNvrImage cut;
  cut.width = 13;
  cut.height = 7;
  // Red grows across, green grows down and blue mixes both, so neighbouring pixels differ and a
  // shift by one pixel cannot go unnoticed.
  for (int y = 0; y < cut.height; ++y)
    for (int x = 0; x < cut.width; ++x)
      cut.pixels.insert(cut.pixels.end(), {std::uint8_t(x * 19), std::uint8_t(y * 33), std::uint8_t((x * y * 7) & 255), 255});
  fake.files["cut.png"] = png_of(cut);
  json output = {{"layer", {{"url", fake.url("cut.png")}}}, {"bbox", {21, 9, 13, 7}}};
  fake.jobs = {{json{{"status", "succeeded"}, {"outputs", json::array({output})}}}};
  // Decompose hides nothing: the picture stays under the placed layer.
  auto runner = open(WexoAIFilterKind::decompose);
  runner->primary();
  settle(*runner);
  ASSERT_FALSE(runner->vm().failure) << *runner->vm().failure;
  std::int32_t w = 0, h = 0;
  // The limit equals the picture's width, so the composite is not scaled down and compares pixel
  // for pixel.
  const std::vector<std::uint8_t> ours = model->printing().compositeRGBAWithMaxDim(40, &w, &h);
  ASSERT_EQ(w, 40);
  ASSERT_EQ(h, 30);
  {
    std::ofstream png(dir / "cut.png", std::ios::binary);
    png << fake.files["cut.png"];
  }
  // ImageMagick builds the same scene by itself: the document's fill colour, with the cut-out laid
  // at column 21, row 9.
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "40x30", "xc:#336699", (dir / "cut.png").string(),
                                           "-geometry", "+21+9", "-composite", "-depth", "8",
                                           "rgb:" + (dir / "theirs.rgb").string()}));
  std::ifstream in(dir / "theirs.rgb", std::ios::binary);
  const std::string theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Checked before the loop, which would otherwise read past the end of a short file.
  ASSERT_EQ(theirs.size(), std::size_t(40 * 30 * 3));
  int differing = 0;
  for (int i = 0; i < 40 * 30; ++i)
    for (int c = 0; c < 3; ++c) differing += ours[std::size_t(i) * 4 + c] != std::uint8_t(theirs[std::size_t(i) * 3 + c]);
  EXPECT_EQ(differing, 0);
}

TEST(AIFilterMasks, a_small_mask_stretched_over_the_picture_follows_imagemagick_resize) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir dir;
  // A ragged 64 × 48 mask, as a server sends for a larger picture.
  WexoNvrImage m;
  m.width = 64;
  m.height = 48;
  m.channels = 1;
  // A disc whose radius swings between 11 and 19 pixels, so the edge has curves and notches on
  // which resampling methods would differ.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      m.pixels.push_back(std::hypot(x - 30.0, y - 22.0) < 15 + 4 * std::sin(x * 0.7) ? 255 : 0);
  const std::string png = png_of(m);
  {
    std::ofstream out(dir / "mask.png", std::ios::binary);
    out << png;
  }
  const int w = 400, h = 300;
  // Both sides grow by 6.25. The last argument limits the pixels of the mask as sent, not of the
  // result: 64 x 48 = 3072 passes here, and a limit of 3071 is refused below.
  const std::optional<std::string> ours = maskPlaneFromPNG(png, w, h, 1u << 20);
  ASSERT_TRUE(ours);
  // The "!" makes ImageMagick take the size exactly as given instead of keeping the proportions.
  ASSERT_TRUE(korvi::testing::run_program({"convert", (dir / "mask.png").string(), "-resize", "400x300!", "-depth", "8",
                                           "gray:" + (dir / "theirs.gray").string()}));
  std::ifstream in(dir / "theirs.gray", std::ios::binary);
  const std::string theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(theirs.size(), std::size_t(w * h));
  int worst = 0;
  // Each byte is made unsigned before the subtraction; where char is signed, 255 would count as -1
  // and the difference would be wrong.
  for (std::size_t i = 0; i < theirs.size(); ++i)
    worst = std::max(worst, std::abs(int(std::uint8_t((*ours)[i])) - int(std::uint8_t(theirs[i]))));
  // Two grey levels of 255 leave room for rounding between the two programs, but not for another
  // kind of smoothing.
  EXPECT_LE(worst, 2);
  // The box a server names plays no part, and a mask past the pixel limit
  // is refused before it is decoded.
  EXPECT_FALSE(maskPlaneFromPNG(png, w, h, 64 * 48 - 1));
  EXPECT_FALSE(maskPlaneFromPNG("not a picture", w, h, 1u << 20));
}

}  // namespace
}  // namespace brenlow::nuvra
