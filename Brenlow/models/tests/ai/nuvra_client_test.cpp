/*
 * Drives a WexoNuvraClient end to end against an HTTP server on loopback, and checks both what the
 * client returns or throws and which requests the server recorded. The fixture points the client
 * at that server through user defaults, keeps tokens in an in-memory secret store and scales the
 * client's waits down. A test then sets a `custom` answer to change single routes, while the other
 * routes keep their plain replies. Tests that change the timing build a second client with it. The
 * last two tests work as a pair: one starts this same executable again inside a private keyring
 * session, which runs the other.
 */
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Brenlow/models/nuvra/WexoNuvraClient.h"
#include "Brenlow/models/nuvra/WexoNuvraDocument.h"
#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "testing/loopback_http_server.h"
#include "packages/utilities/app-support/secret_store.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/http_session.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

// AddressSanitizer's allocator interface; absent (null) in other builds.
extern "C" [[gnu::weak]] int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, std::size_t), void (*free_hook)(const volatile void*));

namespace brenlow::nuvra {
namespace {

using nlohmann::json;
using Server = korvi::testing::LoopbackHttpServer;
using Answer = Server::Answer;

// The buffer is zeroed and one byte is held back, so the name ends in a zero even if it fills the
// space. On failure "localhost" still names this machine, which is what the address test needs.
std::string ownHostName() {
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string("localhost");
}

// The identity service, the token service, the image server, its signed
// upload target and its output files, all on one loopback server. Routes
// not handled by a test's own answer get the server's plain replies.
struct NuvraFake {
  // Held for the whole of answer(), so the counters and putBody change under one request at a
  // time. The tests set the fields without it, between client calls; setting one during a call
  // would race with answer().
  std::mutex mutex;
  // Asked before the built-in routes; nullopt passes the request on to them. It runs with `mutex`
  // held and so must not lock it again. A request it answers itself leaves signUps, assets and
  // putBody as they were.
  std::function<std::optional<Answer>(const Server::Request&)> custom;
  // Numbers the tokens and the uid: the first sign-up gives id-secret-1, refresh/secret+1 and
  // user1. A test can thus tell from a token which sign-up it came from.
  int signUps = 0;
  int assets = 0;
  // The body of the latest upload, kept so that a test can hold its size and digest against what
  // the client declared.
  std::string putBody;
  // What a GET on an asset reports. Setting it to "processing" keeps the client polling until
  // something else answers "ready".
  std::string assetStatus = "ready";
  std::string gpuState = "ready";
  // Seconds as text, used by the sign-up answer alone. The renewal answer has a fixed 3600, so a
  // short value here ages the first token and not the renewed one.
  std::string expiresIn = "3600";
  std::string resultPNG;

  // The first matching route wins. `r.path` still carries the query string, so a route that gets
  // one, such as the sign-up with its key, must be matched by prefix and not by equality. Whatever
  // matches nothing gets a 404 with a JSON error.
  Answer answer(const Server::Request& r) {
    std::lock_guard lock(mutex);
    if (custom)
      if (std::optional<Answer> a = custom(r)) return *a;
    if (r.method == "POST" && r.path.starts_with("/identity/v1/accounts:signUp")) {
      ++signUps;
      return Answer(200, json{{"idToken", "id-secret-" + std::to_string(signUps)},
                              {"refreshToken", "refresh/secret+" + std::to_string(signUps)},
                              {"expiresIn", expiresIn},
                              {"localId", "user" + std::to_string(signUps)}}
                             .dump());
    }
    // The token service spells its fields with underscores, unlike the sign-up answer. Its
    // `user_id` differs from user1 on purpose, so that a renewal which overwrote the uid would
    // show.
    if (r.method == "POST" && r.path.starts_with("/token/v1/token"))
      return Answer(200, json{{"id_token", "id-renewed"}, {"refresh_token", "refresh-renewed"}, {"expires_in", "3600"},
                              {"user_id", "other"}}
                             .dump());
    if (r.path == "/v1/me") return Answer(200, R"({"uid":"user1","plan":{"engines":["*"]}})");
    if (r.path == "/v1/gpu") return Answer(200, json{{"state", gpuState}}.dump());
    if (r.path == "/v1/engines") return Answer(200, R"({"engines":[{"id":"e1","jobTypes":["erase"],"default":true}]})");
    // The asset id and its upload address share one number, so asset-2 uploads to /put/2. The
    // number in a returned id therefore tells how many assets have been created so far.
    if (r.method == "POST" && r.path == "/v1/assets") {
      ++assets;
      return Answer(200, json{{"assetId", "asset-" + std::to_string(assets)},
                              {"upload", {{"url", base + "/put/" + std::to_string(assets)}}}}
                             .dump());
    }
    if (r.path.starts_with("/put/")) {
      putBody = r.body;
      return Answer(200);
    }
    // Matches by suffix and with whatever method, for all asset ids. The asset status route below
    // is limited to GET, so the two do not collide.
    if (r.path.ends_with("/complete")) return Answer(200, "{}");
    if (r.method == "GET" && r.path.starts_with("/v1/assets/")) return Answer(200, json{{"status", assetStatus}}.dump());
    if (r.path == "/v1/masks") return Answer(200, R"({"maskId":"mask-1"})");
    if (r.path.starts_with("/out/")) return Answer(200, resultPNG);
    return Answer(404, R"({"error":{"code":"not_found","message":"no route"}})");
  }

  // The server's own address, filled in by SetUp because it is known only once the server exists.
  // Upload addresses are built from it.
  std::string base;
};

// Each test gets its own fake, server, defaults file and secret store, so tokens and recorded
// requests do not carry over from one test to the next.
class NuvraClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler reads `fake` on each request, so routes can be changed while the server runs. An
    // empty base address is a fatal failure here, which keeps GoogleTest from running the test
    // body at all.
    server = std::make_unique<Server>([this](const Server::Request& r) { return fake.answer(r); });
    fake.base = server->base_url();
    ASSERT_FALSE(fake.base.empty());
    configure(true);
  }

  // The server address carries a path that the client drops: requests arrive at /v1/me, not
  // /ignored/path/v1/me. The identity and token addresses keep theirs, which is how one port can
  // serve three services. Switched off, the server address is two spaces, so blank text has to
  // count as not set.
  void configure(bool on) {
    defaults.set("WexoNuvraServerURL", on ? fake.base + "/ignored/path" : "  ");
    defaults.set("WexoNuvraWebAPIKey", on ? "web key" : "");
    defaults.set("WexoNuvraIdentityURL", on ? fake.base + "/identity" : "");
    defaults.set("WexoNuvraTokenURL", on ? fake.base + "/token" : "");
  }

  // Scales the client's waits to a hundredth, so a limit of 40 seconds passes in 0.4 s and the
  // retry and polling tests stay quick.
  WexoNuvraClient::Timing fast() const {
    WexoNuvraClient::Timing t;
    t.scale = 0.01;
    return t;
  }

  // Built at first use, so a test can change the defaults or seed the secret store before the
  // client exists.
  WexoNuvraClient& client() {
    if (!client_) client_ = std::make_unique<WexoNuvraClient>(defaults, secrets, platform::HttpSession::shared(), timing);
    return *client_;
  }

  // Matches by prefix, so "/v1/assets" also returns the status reads and the /complete calls;
  // callers take the first entry, filter by method or pass a longer prefix. The result is a copy
  // and does not grow, so a test asks again after further calls.
  std::vector<Server::Request> requestsTo(const std::string& prefix) const {
    std::vector<Server::Request> out;
    for (const auto& r : server->requests())
      if (r.path.starts_with(prefix)) out.push_back(r);
    return out;
  }

  // A 40 by 30 picture. Mode 3 is one the client accepts, and mode 4 gives the CMYK picture it
  // refuses. The check is an EXPECT because a fatal assertion cannot be used in a function that
  // returns a value.
  std::shared_ptr<skiabridge::WexoDivuzModel> picture(int mode = 3) {
    auto model = skiabridge::WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, mode, 1, 0x336699, &error)) << error;
    return model;
  }

  // Declaration order matters, as members are destroyed in reverse: the client goes before the
  // server it talks to, the server before the fake its handler reads, and the directory last,
  // after the defaults stored in it.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  // Shared with the client, so a test can plant a token beforehand or read the one kept, and a
  // second client can pick up the first one's session.
  std::shared_ptr<utilities::MemorySecretStore> secrets = std::make_shared<utilities::MemorySecretStore>();
  NuvraFake fake;
  std::unique_ptr<Server> server;
  WexoNuvraClient::Timing timing = fast();
  std::unique_ptr<WexoNuvraClient> client_;
  // For calls that are meant to run to their end. Tests that cancel use a task of their own, so
  // this one stays usable for the calls that follow.
  WexoNuvraTask task;
};

// The three entry points report a missing configuration in different ways: getJSON throws, the
// restore returns without counting as tried, and startTemporaryId leaves its sentence in
// lastError. None of them may reach the server.
TEST_F(NuvraClientTest, NotConfiguredSendsNothing) {
  configure(false);
  EXPECT_FALSE(client().isConfigured());
  try {
    client().getJSON<WexoNvrMe>(task, "/v1/me", "/v1/me", false);
    FAIL();
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.kind(), WexoNuvraError::Kind::notConfigured);
  }
  client().restoreSessionIfNeeded(task);
  // An attempt that could not start does not use up the restore, so it can still run once the
  // addresses are set.
  EXPECT_FALSE(client().restoreTried());
  client().startTemporaryId(task);
  EXPECT_EQ(client().lastError(), WexoNuvraError::notConfigured().description());
  EXPECT_TRUE(server->requests().empty());

  // A scheme-less address or a plain http address elsewhere is no address.
  configure(true);
  // The key and the other two addresses are valid here, so a false answer can come only from the
  // server address itself.
  for (const char* address : {"nuvra.example.com", "http://nuvra.example.com", "file:///tmp/x"}) {
    defaults.set("WexoNuvraServerURL", address);
    EXPECT_FALSE(client().isConfigured()) << address;
  }
}

// With an empty secret store the restore signs up, renews the short-lived token, then reads the
// account and the GPU state. The test follows the tokens through each step and then looks for them
// in the places where they must not appear.
TEST_F(NuvraClientTest, SignsUpRenewsAndKeepsTokensSecret) {
  // Capture and level are set before the first call, because the lines checked below are written
  // at debug level during the restore.
  korvi::testing::LogCapture log;
  platform::set_min_log_level(platform::LogLevel::Debug);
  fake.expiresIn = "30";  // shorter than the reuse margin: every request renews
  client().restoreSessionIfNeeded(task);
  ASSERT_EQ(client().uid(), "user1") << client().lastError().value_or("");
  EXPECT_FALSE(client().busy());
  const auto signUp = requestsTo("/identity/");
  ASSERT_EQ(signUp.size(), 1u);
  // The key is "web key" in the defaults; its space has to be escaped in the query.
  EXPECT_EQ(signUp[0].path, "/identity/v1/accounts:signUp?key=web%20key");
  EXPECT_EQ(json::parse(signUp[0].body), json::parse(R"({"returnSecureToken":true})"));

  // The account read after the sign-up already renewed the short-lived token.
  const auto renewals = requestsTo("/token/");
  ASSERT_FALSE(renewals.empty());
  // The slash and the plus of refresh/secret+1 arrive as %2F and %2B. Left bare, the plus would
  // read as a space in a form body and the token would no longer match.
  EXPECT_EQ(renewals[0].body, "grant_type=refresh_token&refresh_token=refresh%2Fsecret%2B1");
  EXPECT_EQ(renewals[0].headers.at("content-type"), "application/x-www-form-urlencoded");
  const auto me = requestsTo("/v1/me");
  ASSERT_EQ(me.size(), 1u);
  // The sign-up's own token was id-secret-1; finding id-renewed here shows that the renewal came
  // before the account was read.
  EXPECT_EQ(me[0].headers.at("authorization"), "Bearer id-renewed");
  EXPECT_EQ(client().uid(), "user1");  // a renewal never replaces a known uid
  // The renewal brought a new refresh token, and it has to replace the stored one, since the next
  // launch starts from what the store holds.
  EXPECT_EQ(secrets->read("org.korvi.Korvi.nuvra", "refreshToken"), "refresh-renewed");
  // The test has not asked for the GPU state, so the restore must have read it. The fatal check
  // guards the dereference on the next line.
  ASSERT_TRUE(client().gpu());
  EXPECT_EQ(client().gpu()->state, "ready");

  const auto engines = client().engines(task);
  ASSERT_EQ(engines.engines.size(), 1u);
  EXPECT_EQ(engines.engines[0].isDefault, true);

  EXPECT_TRUE(log.contains("DEBUG [Nuvra] temporary id created (uid user1)"));
  EXPECT_TRUE(log.any_starts_with("DEBUG [Nuvra] GET /v1/me → 200, "));
  EXPECT_FALSE(log.any_starts_with("DEBUG [Nuvra] GET /v1/gpu"));  // quiet
  // "secret" is part of both sign-up tokens and "renewed" of both renewed ones, so these words
  // cover all the tokens in play. The web key is looked for as written and as escaped in the
  // query.
  for (const std::string& line : log.lines())
    for (const char* secret : {"secret", "renewed", "web key", "web%20key"})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
  // Reads the defaults as they are on disk. The web key is expected there, because configure() put
  // it there, so the search is for the tokens' word alone.
  std::ifstream file(dir / "defaults.json");
  const std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(stored.find("secret"), std::string::npos);
}

// A stored token that the token service refuses must not leave the user without a session: the
// client signs up again, and the new refresh token takes the place of the stale one.
TEST_F(NuvraClientTest, RefusedSessionIsForgottenAndSignedUpAnew) {
  // Planted before the client is built, so the restore starts with a renewal instead of a sign-up.
  secrets->write("org.korvi.Korvi.nuvra", "refreshToken", "stale", "");
  fake.custom = [](const Server::Request& r) -> std::optional<Answer> {
    if (r.path.starts_with("/token/")) return Answer(400, R"({"error":{"message":"TOKEN_EXPIRED"}})");
    return std::nullopt;
  };
  client().restoreSessionIfNeeded(task);
  EXPECT_EQ(fake.signUps, 1);
  EXPECT_EQ(client().uid(), "user1");
  EXPECT_EQ(secrets->read("org.korvi.Korvi.nuvra", "refreshToken"), "refresh/secret+1");
  const auto me = requestsTo("/v1/me");
  ASSERT_FALSE(me.empty());
  // The last account read carries the sign-up's token as it came, since that token lasts 3600
  // seconds and needs no renewal.
  EXPECT_EQ(me.back().headers.at("authorization"), "Bearer id-secret-1");

  // A refused sign-up leaves a sentence and lets the next restore try again.
  WexoNuvraClient other(defaults, std::make_shared<utilities::MemorySecretStore>(), platform::HttpSession::shared(),
                        timing);
  // The second client has an empty store of its own, so it goes straight to the sign-up and meets
  // this 400. The error carries the code "unauthenticated", not the "http_400" that the request
  // table below expects for a plain 400.
  fake.custom = [](const Server::Request& r) -> std::optional<Answer> {
    if (r.path.starts_with("/identity/")) return Answer(400, R"({"error":{"message":""}})");
    return std::nullopt;
  };
  other.restoreSessionIfNeeded(task);
  EXPECT_EQ(other.lastError(), "Nuvra (400 unauthenticated): temporary id refused");
  EXPECT_FALSE(other.restoreTried());
  EXPECT_FALSE(other.uid());
}

// One row for each kind of answer, with the error it must become and the number of requests it may
// cost. The same GPU request is used throughout, so the answer is the only thing that changes.
TEST_F(NuvraClientTest, RequestCoreOutcomes) {
  // Signs up first, so that the rows measure the GPU request and not the making of a session.
  client().startTemporaryId(task);
  ASSERT_TRUE(client().uid());
  std::string body;
  // `status` is 0 where the error is not an API error, even if the server did answer. `message` is
  // null where the text depends on the transport; then only the start of the description is
  // compared. `tries` counts the requests that must reach the server.
  struct Case {
    const char* what;
    Answer answer;
    WexoNuvraError::Kind kind;
    long status;
    const char* code;
    const char* message;
    std::size_t tries;
  };
  const std::string big(300, 'x');
  Answer trickle(200, R"({"state":"ready"})");
  // The body has 17 bytes, so at 150 ms each it takes about 2.5 s. That is longer than the scaled
  // time limit, and the row expects it to be retried like a dropped connection.
  trickle.byte_delay = std::chrono::milliseconds(150);
  Answer huge(200, "{");
  // Declares 2^40 bytes but holds one. The declared size alone must be enough for the refusal,
  // without waiting for a body that will not come.
  huge.content_length = std::size_t(1) << 40;
  const char* kTooLarge = "Nuvra sent an answer larger than 8.4 MB, the most Korvi takes for this request.";
  // The plain 503 and the lost or slow connections are tried three times; the 4xx answers,
  // unreadable bodies and oversize bodies once. The GPU row is a 503 as well, so its message is
  // what sets it apart. A missing code becomes "http_" and the status, a missing message becomes
  // the body, and a decoding error names the type asked for. The oversize body is 9437184 bytes,
  // above the 8.4 MB named in the message.
  const Case cases[] = {
      {"404 not JSON", Answer(404, "plain words"), WexoNuvraError::Kind::api, 404, "http_404", "plain words", 1},
      {"code without message", Answer(409, R"({"error":{"code":"busy"}})"), WexoNuvraError::Kind::api, 409, "busy",
       R"({"error":{"code":"busy"}})", 1},
      {"message without code", Answer(400, R"({"error":{"message":"bad"}})"), WexoNuvraError::Kind::api, 400, "http_400",
       "bad", 1},
      {"server error retried", Answer(503, R"({"error":{"code":"down","message":"later"}})"), WexoNuvraError::Kind::api,
       503, "down", "later", 3},
      {"GPU starting never retried", Answer(503, R"({"error":{"message":"GPU starting, about 2 min"}})"),
       WexoNuvraError::Kind::gpuStarting, 0, "", "GPU starting, about 2 min", 1},
      {"cut-off JSON", Answer(200, R"({"state":"rea)"), WexoNuvraError::Kind::decoding, 0, "", "WexoNvrGpuStatus", 1},
      {"empty 2xx", Answer(204, ""), WexoNuvraError::Kind::decoding, 0, "", "WexoNvrGpuStatus", 1},
      {"dropped connection", Answer::dropped(), WexoNuvraError::Kind::transport, 0, "", nullptr, 3},
      // Every try would get the same answer again.
      {"oversize body", Answer(200, std::string(9 << 20, ' ')), WexoNuvraError::Kind::transport, 0, "", kTooLarge, 1},
      {"huge declared size", huge, WexoNuvraError::Kind::transport, 0, "", kTooLarge, 1},
      {"slow trickle", trickle, WexoNuvraError::Kind::transport, 0, "", nullptr, 3},
  };
  for (const Case& c : cases) {
    // The server's list runs over the whole test, so each row counts from where the list stood
    // before it.
    const std::size_t before = requestsTo("/v1/gpu").size();
    // Holds `c` by reference. That refers into `cases`, which lives to the end of the test, so the
    // answer stays valid until the next row replaces it.
    fake.custom = [&](const Server::Request& r) -> std::optional<Answer> {
      if (r.path == "/v1/gpu") return c.answer;
      return std::nullopt;
    };
    try {
      client().getJSON<WexoNvrGpuStatus>(task, "/v1/gpu", "/v1/gpu", true);
      // Not fatal, unlike FAIL, so one row that wrongly succeeds does not hide the rows after it.
      ADD_FAILURE() << c.what;
    } catch (const WexoNuvraError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.what;
      EXPECT_EQ(e.status(), c.status) << c.what;
      EXPECT_EQ(e.code(), c.code) << c.what;
      if (c.message) EXPECT_EQ(e.message(), c.message) << c.what;
      if (c.kind == WexoNuvraError::Kind::transport && !c.message)
        EXPECT_TRUE(e.description().starts_with("Nuvra could not be reached: ")) << c.what;
    }
    EXPECT_EQ(requestsTo("/v1/gpu").size() - before, c.tries) << c.what;
  }
  // Any 2xx status counts as success, not 200 alone: a 299 with a readable body is decoded as
  // usual.
  fake.custom = [](const Server::Request& r) -> std::optional<Answer> {
    if (r.path == "/v1/gpu") return Answer(299, R"({"state":"ready"})");
    return std::nullopt;
  };
  EXPECT_EQ(client().getJSON<WexoNvrGpuStatus>(task, "/v1/gpu", "/v1/gpu", true).state, "ready");
}

// The reply would take 200 bytes at 50 ms, about 10 seconds. The cancel comes after 300 ms, and
// the call has to end within 3 seconds and report a cancel rather than a transport error.
TEST_F(NuvraClientTest, CancellingStopsASlowReplyAndTheRetries) {
  client().startTemporaryId(task);
  Answer trickle(200, std::string(200, ' '));
  trickle.byte_delay = std::chrono::milliseconds(50);
  fake.custom = [&](const Server::Request& r) -> std::optional<Answer> {
    if (r.path == "/v1/gpu") return trickle;
    return std::nullopt;
  };
  // At full scale the client's own time limits are long, so they do not end the request before the
  // cancel does.
  timing.scale = 1;
  WexoNuvraClient slow(defaults, secrets, platform::HttpSession::shared(), timing);
  // Fetches the token now, so that the 300 ms below are spent inside the slow reply and not in a
  // renewal.
  slow.validIdToken(task);
  WexoNuvraTask mine;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    mine.cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  try {
    slow.getJSON<WexoNvrGpuStatus>(mine, "/v1/gpu", "/v1/gpu", true);
    ADD_FAILURE();
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.kind(), WexoNuvraError::Kind::cancelled);
  }
  // Joined before `mine` goes out of scope, since the thread holds a reference to it, and
  // destroying a thread that is still joinable would end the program.
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// Follows one upload from the asset's creation through PUT, /complete and polling to the ready
// list, then checks when the cached id may be used again.
TEST_F(NuvraClientTest, UploadsOncePerUnchangedPicture) {
  client().startTemporaryId(task);
  auto model = picture();
  // The first status read falls through to this "processing" and the second is answered "ready" by
  // the custom route, so exactly two polls are expected.
  fake.assetStatus = "processing";
  int polls = 0;
  fake.custom = [&](const Server::Request& r) -> std::optional<Answer> {
    if (r.method == "GET" && r.path == "/v1/assets/asset-1" && ++polls >= 2) return Answer(200, R"({"status":"ready"})");
    return std::nullopt;
  };
  const std::string first = client().ensureUploadedAsset(task, *model);
  EXPECT_EQ(first, "asset-1");
  EXPECT_EQ(polls, 2);
  const auto created = requestsTo("/v1/assets");
  // The first request with this prefix is the one that created the asset; the /complete call and
  // the status reads come later in the list.
  const json body = json::parse(created[0].body);
  EXPECT_EQ(body["filename"], "Untitled.png");
  EXPECT_EQ(body["mime"], "image/png");
  EXPECT_EQ(body["bytes"], fake.putBody.size());
  // The digest checked from outside with sha256sum over the received bytes.
  std::ofstream(dir / "put.png", std::ios::binary) << fake.putBody;
  const std::string command = "sha256sum '" + (dir / "put.png").string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  // sha256sum prints the 64 hex digits first and the file name after them, so reading 64 bytes
  // takes the digest alone. The 65th byte stays zero and ends the string.
  char digest[65] = {};
  ASSERT_EQ(std::fread(digest, 1, 64, pipe), 64u);
  ::pclose(pipe);
  EXPECT_EQ(body["sha256"], std::string(digest));
  const auto put = requestsTo("/put/");
  ASSERT_EQ(put.size(), 1u);
  // The upload address is signed by itself, so the user's bearer token must not travel with it.
  EXPECT_EQ(put[0].headers.count("authorization"), 0u);
  EXPECT_EQ(put[0].headers.at("content-type"), "image/png");
  EXPECT_EQ(requestsTo("/v1/assets/asset-1/complete").size(), 1u);
  EXPECT_EQ(client().readyAssets().front(), "asset-1");

  // The unchanged picture costs no request at all, not even a status read.
  const std::size_t before = server->requests().size();
  EXPECT_EQ(client().ensureUploadedAsset(task, *model), "asset-1");
  EXPECT_EQ(server->requests().size(), before);

  // Edit, undo, another edit: each picture is a new one, never the cached one.
  std::string error;
  skiabridge::WexoDivuzFillOptions fill;
  fill.use = 3;
  ASSERT_TRUE(model->selection().selectRect({2, 2, 5, 5}, 0, 0, false, &error)) << error;
  ASSERT_TRUE(model->fillStroke().fillWithOptions(fill, &error)) << error;
  // From here on assets are ready at the first status read, as the polling part is done.
  fake.custom = nullptr;
  fake.assetStatus = "ready";
  EXPECT_EQ(client().ensureUploadedAsset(task, *model), "asset-2");
  ASSERT_TRUE(model->undo());
  // Undoing the fill does not bring asset-1 or asset-2 back: the cache follows the state of the
  // document and does not recognise an earlier picture.
  EXPECT_EQ(client().ensureUploadedAsset(task, *model), "asset-3");
  fill.use = 4;
  ASSERT_TRUE(model->fillStroke().fillWithOptions(fill, &error)) << error;
  EXPECT_EQ(client().ensureUploadedAsset(task, *model), "asset-4");

  // A cached id that fell off the ready list is not trusted.
  defaults.remove("WexoNuvraReadyAssets");
  // The ready list lives in the user defaults. With it gone, the same unedited picture is uploaded
  // once more as asset-5.
  EXPECT_EQ(client().ensureUploadedAsset(task, *model), "asset-5");
}

TEST_F(NuvraClientTest, ReadyListAndRefusedPictures) {
  // One more than the list holds. The newest id goes to the front, so id200 leads, id1 is last and
  // id0 has dropped off.
  for (int i = 0; i < 201; ++i) client().markAssetReady("id" + std::to_string(i));
  auto list = client().readyAssets();
  ASSERT_EQ(list.size(), 200u);
  EXPECT_EQ(list.front(), "id200");
  EXPECT_EQ(list.back(), "id1");
  // Marking a known id again moves it to the front; the count below shows that it is not listed
  // twice.
  client().markAssetReady("id198");
  list = client().readyAssets();
  EXPECT_EQ(list.front(), "id198");
  EXPECT_EQ(std::count(list.begin(), list.end(), "id198"), 1);

  client().startTemporaryId(task);
  // A model with no document in it, as opposed to picture(), which creates one.
  auto empty = skiabridge::WexoDivuzModel::create();
  auto cmyk = picture(4);
  for (auto* model : {empty.get(), cmyk.get()}) {
    // Both pictures are turned down before anything is sent, so no asset is created on the server
    // for a picture that cannot be used.
    const std::size_t before = server->requests().size();
    try {
      client().ensureUploadedAsset(task, *model);
      ADD_FAILURE();
    } catch (const WexoNuvraError& e) {
      EXPECT_EQ(e.kind(), WexoNuvraError::Kind::document);
      EXPECT_EQ(e.description(), model == empty.get() ? "Open a picture first."
                                                      : "Nuvra cannot work on a CMYK picture. Convert it with Image ▸ "
                                                        "Mode ▸ RGB Color first.");
    }
    EXPECT_EQ(server->requests().size(), before);
  }
}

TEST_F(NuvraClientTest, UploadTicketsAreCheckedAndTheirHeadersFiltered) {
  client().startTemporaryId(task);
  // Turns the thrown error into a value, so a test can check either outcome; nullopt means that
  // the upload went through.
  const auto sendTo = [&](WexoNvrUploadTicket ticket) -> std::optional<WexoNuvraError> {
    try {
      client().uploadToTicket(task, ticket, "PNGBYTES", "image/png");
    } catch (const WexoNuvraError& e) {
      return e;
    }
    return std::nullopt;
  };
  for (const char* url : {"", "file:///etc/passwd", "http://example.com/upload", "ftp://x/y"}) {
    const std::size_t before = server->requests().size();
    std::optional<WexoNuvraError> e = sendTo(WexoNvrUploadTicket{url, std::nullopt, std::nullopt});
    ASSERT_TRUE(e) << url;
    EXPECT_EQ(e->code(), "invalid_argument") << url;
    EXPECT_EQ(server->requests().size(), before);
  }
  // The ticket's method and its harmless header are used as given. The headers that carry
  // credentials or name the host are dropped, as they are the client's own to set.
  WexoNvrUploadTicket ticket{fake.base + "/put/t", std::string("POST"),
                             std::map<std::string, std::string>{{"x-goog-meta", "1"},
                                                                {"Authorization", "Bearer stolen"},
                                                                {"Host", "evil.example"},
                                                                {"Cookie", "c=1"},
                                                                {"Proxy-Authorization", "p"}}};
  EXPECT_FALSE(sendTo(ticket));
  auto put = requestsTo("/put/t");
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(put[0].method, "POST");
  EXPECT_EQ(put[0].body, "PNGBYTES");
  EXPECT_EQ(put[0].headers.at("x-goog-meta"), "1");
  // A request has a Host header in any case, so the check is that it does not hold the ticket's
  // value.
  EXPECT_EQ(put[0].headers.at("host").find("evil"), std::string::npos);
  // The content type is missing although the call passed image/png: once a ticket brings headers
  // of its own, the client adds none. The upload test above, whose ticket has no headers, does see
  // image/png.
  for (const char* dropped : {"authorization", "cookie", "proxy-authorization", "content-type"})
    EXPECT_EQ(put[0].headers.count(dropped), 0u) << dropped;
}

TEST_F(NuvraClientTest, WarmUpAndMasks) {
  client().startTemporaryId(task);
  korvi::testing::LogCapture log;
  // The space in the id must be escaped within the path, and with no engine chosen the body is an
  // empty object rather than one with a null engine.
  client().warmUp(task, "a b", std::nullopt);
  client().warmUp(task, "a b", std::string("e1"));
  const auto warm = requestsTo("/v1/assets/a%20b/warmup");
  ASSERT_EQ(warm.size(), 2u);
  EXPECT_EQ(json::parse(warm[0].body), json::object());
  EXPECT_EQ(json::parse(warm[1].body), json::parse(R"({"engine":"e1"})"));
  fake.custom = [](const Server::Request& r) -> std::optional<Answer> {
    if (r.path.ends_with("/warmup")) return Answer(500, "{}");
    return std::nullopt;
  };
  client().warmUp(task, "x", std::nullopt);  // never fails its caller
  EXPECT_EQ(requestsTo("/v1/assets/x/warmup").size(), 1u);
  EXPECT_TRUE(log.any_starts_with("WARN [Nuvra] warmup: Nuvra (500 http_500)"));
  fake.custom = nullptr;

  // A picture with nothing selected has no mask to send, so the call fails before it reaches
  // /v1/masks.
  auto model = picture();
  try {
    client().uploadSelectionMask(task, *model, "asset-1");
    ADD_FAILURE();
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.description(), "Select the part of the picture to work on first.");
  }
  EXPECT_TRUE(requestsTo("/v1/masks").empty());
  std::string error;
  ASSERT_TRUE(model->selection().selectRect({5, 5, 10, 8}, 0, 0, false, &error)) << error;
  EXPECT_EQ(client().uploadSelectionMask(task, *model, "asset 1").maskId, "mask-1");
  // Sent a second time only to compare the two content types: each form gets a boundary of its
  // own.
  client().uploadSelectionMask(task, *model, "asset 1");
  const auto masks = requestsTo("/v1/masks");
  ASSERT_EQ(masks.size(), 2u);
  const std::string type = masks[0].headers.at("content-type");
  ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=korvi-nvr-"));
  EXPECT_NE(type, masks[1].headers.at("content-type"));
  const std::string boundary = type.substr(type.find('=') + 1);
  // The ten characters are "korvi-nvr-"; 36 more make the boundary differ from form to form.
  EXPECT_EQ(boundary.size(), 10u + 36u);
  const std::string& body = masks[0].body;
  // A part starts with two dashes before the boundary, and the form ends with two more after it; a
  // parser needs both to find the end.
  EXPECT_TRUE(body.starts_with("--" + boundary + "\r\n"));
  EXPECT_TRUE(body.ends_with("\r\n--" + boundary + "--\r\n"));

  // The form read back by python3-multipart, and the mask an 8-bit grey PNG.
  if (std::system("/usr/bin/python3 -c 'import multipart' 2>/dev/null") != 0) GTEST_SKIP() << "python3-multipart absent";
  std::ofstream(dir / "form", std::ios::binary) << body;
  // The parser leaves the file object at its end, hence the seek before reading. A failed assert
  // makes Python end with a nonzero status, which the caller checks. The third argument receives
  // the PNG for the check with identify.
  const std::string script = "import sys, io, multipart\n"
                             "data = open(sys.argv[1], 'rb').read()\n"
                             "out = {}\n"
                             "def on_field(f): out[f.field_name] = f.value\n"
                             "def on_file(f):\n"
                             "    f.file_object.seek(0); out[f.field_name] = (f.file_name, f.file_object.read())\n"
                             "multipart.parse_form({'Content-Type': 'multipart/form-data; boundary=' + sys.argv[2],\n"
                             "    'Content-Length': str(len(data))}, io.BytesIO(data), on_field, on_file)\n"
                             "assert out[b'assetId'] == b'asset 1', out\n"
                             "name, png = out[b'file']\n"
                             "assert name == b'mask.png', name\n"
                             "open(sys.argv[3], 'wb').write(png)\n";
  // The temporary stream is closed at the end of the statement, so the script is complete on disk
  // before Python opens it.
  std::ofstream(dir / "form.py") << script;
  const std::string run = "/usr/bin/python3 '" + (dir / "form.py").string() + "' '" + (dir / "form").string() + "' '" +
                          boundary + "' '" + (dir / "mask.png").string() + "'";
  ASSERT_EQ(std::system(run.c_str()), 0);
  // Optional: without ImageMagick the form has still been checked, and just this last look at the
  // PNG is left out.
  if (std::system("command -v identify >/dev/null 2>&1") == 0) {
    FILE* pipe = ::popen(("identify -format '%[channels] %z %w %h' '" + (dir / "mask.png").string() + "'").c_str(), "r");
    ASSERT_TRUE(pipe);
    char out[128] = {};
    [[maybe_unused]] std::size_t n = std::fread(out, 1, sizeof out - 1, pipe);
    ::pclose(pipe);
    // The mask has the size of the whole picture, 40 by 30, and not that of the selected
    // rectangle.
    EXPECT_EQ(std::string(out), "gray 8 40 30");
  }
}

// The bytes this thread allocates in blocks of a mebibyte or more while a
// count lives, seen through AddressSanitizer's allocation hook; other threads
// (the transfer's, the server's) are left out. Without the sanitizer nothing
// is counted and `available` says so.
class LargeAllocations {
 public:
  // Counting is switched on last, once the owner and the zeroed count are in place, so the hook
  // does not work with values from an earlier count.
  LargeAllocations() {
    owner_ = ::pthread_self();
    counted_.store(0);
    counting_.store(true);
  }
  // Stops the counting but leaves the hooks installed; on_malloc then passes each call by.
  ~LargeAllocations() { counting_.store(false); }
  // The state is shared by all objects of the class, so the end of a copy would stop the count of
  // the original.
  LargeAllocations(const LargeAllocations&) = delete;
  LargeAllocations& operator=(const LargeAllocations&) = delete;

  // The static local installs the hooks once for the whole process, however often this is called.
  // The symbol is weak and null without the sanitizer, so it must be tested before it is called.
  static bool available() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                  __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
    return installed;
  }
  // The sum of all large blocks asked for, including those already freed, so it shows a
  // short-lived copy too.
  std::size_t bytes() const { return counted_.load(); }

 private:
  // Runs inside the allocator, so it must not allocate anything itself. Only blocks of 1048576
  // bytes or more count, which leaves out the small strings and buffers of an ordinary request.
  static void on_malloc(const volatile void*, std::size_t size) {
    if (size >= (std::size_t(1) << 20) && counting_.load() && ::pthread_equal(owner_, ::pthread_self()))
      counted_.fetch_add(size);
  }
  static void on_free(const volatile void*) {}

  // Static because the hooks are plain function pointers and get no object passed to them.
  static inline std::atomic<bool> counting_{false};
  static inline std::atomic<std::size_t> counted_{0};
  // Not atomic itself: it is written before `counting_` is set, and on_malloc reads it only after
  // seeing `counting_` true. Changing either order would let another thread read it too early.
  static inline pthread_t owner_{};
};

// A mask goes out as the form around the PNG's own bytes: every try sends the
// whole form (a retry starts it again), and the calling thread never builds
// a body of the PNG's size.
TEST_F(NuvraClientTest, AMaskFormGoesOutAroundThePNGWithoutACopy) {
  // Signing up before the count starts keeps those requests out of it.
  client().startTemporaryId(task);
  std::vector<std::uint8_t> bytes(std::size_t(6) << 20);
  // Spreads the values instead of filling with one byte, so a form with a piece lost or shifted
  // would not match. The bytes need not be a real PNG, as uploadMask sends them as they are.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  const auto png = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  int tries = 0;
  // The first try gets a 503, which the client retries, and the second falls through to the fake's
  // normal answer.
  fake.custom = [&tries](const Server::Request& r) -> std::optional<Answer> {
    if (r.path == "/v1/masks" && ++tries == 1) return Answer(503, "{}");
    return std::nullopt;
  };
  // Asked before the count begins, because the first call installs the hooks.
  const bool counted = LargeAllocations::available();
  std::size_t large = 0;
  {
    // Lives just for the upload. The expected form built further down is itself larger than 6 MiB
    // and would otherwise be counted too.
    LargeAllocations count;
    EXPECT_EQ(client().uploadMask(task, "asset 1", png).maskId, "mask-1");
    large = count.bytes();
  }
  // The limit is 3 MiB, half of the 6 MiB body: a copy of the PNG would pass it, while a few
  // transfer buffers may stay under it.
  if (counted) EXPECT_LT(large, png->size() / 2) << "a body of the PNG's size was built";
  const auto masks = requestsTo("/v1/masks");
  ASSERT_EQ(masks.size(), 2u);
  const std::string type = masks[0].headers.at("content-type");
  // Rebuilds the form's head and tail with the boundary the client picked, so the whole body can
  // be compared byte for byte although the boundary changes from form to form.
  const WexoNuvraClient::MaskForm form = WexoNuvraClient::maskForm(type.substr(type.find('=') + 1), "asset 1");
  const std::string whole = form.head + std::string(png->begin(), png->end()) + form.tail;
  for (const auto& mask : masks) {
    EXPECT_EQ(mask.headers.at("content-type"), type);
    // The full length is declared up front on both tries and no chunked transfer is used. An equal
    // length and body on the second try show that the retry began again at the head of the form.
    EXPECT_EQ(mask.headers.at("content-length"), std::to_string(whole.size()));
    EXPECT_EQ(mask.headers.count("transfer-encoding"), 0u);
    // Compared with == inside EXPECT_TRUE so that a mismatch prints two sizes and not megabytes of
    // bytes.
    EXPECT_TRUE(mask.body == whole) << mask.body.size() << " of " << whole.size() << " bytes";
  }
}

// Follows one job all the way: submitted, refused while the GPU starts, sent again once it is
// ready, polled to success, downloaded and placed as a layer.
TEST_F(NuvraClientTest, JobThroughAGpuStartWithOneResendThenPlaced) {
  client().startTemporaryId(task);
  auto model = picture();
  WexoNvrImage red{4, 2, 4, std::vector<std::uint8_t>(4 * 2 * 4, 0)};
  // Each pixel has four bytes; setting the first and the fourth to 255 gives opaque red.
  for (std::size_t i = 0; i < red.pixels.size(); i += 4) red.pixels[i] = red.pixels[i + 3] = 255;
  const auto png = WexoNuvraDocument::pngData(red, 72);
  ASSERT_TRUE(png);
  fake.resultPNG.assign(png->begin(), png->end());
  fake.gpuState = "starting";
  int submissions = 0, polls = 0, gpuReads = 0;
  // The GPU reads "starting" once from the fake and "ready" from the second read on, which lets
  // the client send the job again. The job then reports "running" twice before it succeeds.
  fake.custom = [&](const Server::Request& r) -> std::optional<Answer> {
    if (r.method == "POST" && r.path == "/v1/jobs" && ++submissions == 1)
      return Answer(503, R"({"error":{"code":"unavailable","message":"GPU starting, about a minute"}})");
    // The id holds dots and slashes, so the polling address shows whether the client escapes it.
    if (r.method == "POST" && r.path == "/v1/jobs") return Answer(200, R"({"jobId":"../jobs/x","status":"queued"})");
    if (r.path == "/v1/gpu" && ++gpuReads >= 2) return Answer(200, R"({"state":"ready"})");
    if (r.method == "GET" && r.path.starts_with("/v1/jobs/")) {
      if (++polls < 3) return Answer(200, R"({"jobId":"../jobs/x","status":"running"})");
      return Answer(200, json{{"jobId", "../jobs/x"},
                              {"type", "erase"},
                              {"status", "succeeded"},
                              {"outputs", {{{"layer", {{"url", fake.base + "/out/1.png"}}}, {"bbox", {8, 4, 16, 8}}}}}}
                             .dump());
    }
    return std::nullopt;
  };
  WexoNvrJobRequest request;
  request.type = "erase";
  request.assetId = "asset-1";
  request.idempotencyKey = "first-key";
  std::vector<std::string> seen;
  const WexoNvrJob job =
      client().submitAndFollowJob(task, request, [&](const WexoNvrJob& j) { seen.push_back(j.status.value_or("")); });
  EXPECT_EQ(job.status, "succeeded");
  EXPECT_EQ(submissions, 2);
  const auto submitted = requestsTo("/v1/jobs");
  // The prefix also matches the polling reads, so the submissions are picked out by their method.
  std::vector<json> bodies;
  for (const auto& r : submitted)
    if (r.method == "POST") bodies.push_back(json::parse(r.body));
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0]["idempotencyKey"], "first-key");
  // The second submission needs a key of its own, so that it counts as a new job and not as a
  // repeat of the refused one. With the keys removed, the two bodies must be equal.
  EXPECT_NE(bodies[1]["idempotencyKey"], "first-key");
  bodies[1].erase("idempotencyKey");
  bodies[0].erase("idempotencyKey");
  EXPECT_EQ(bodies[0], bodies[1]);
  EXPECT_EQ(seen.front(), "failed");  // the GPU refusal reaches the caller as a job
  EXPECT_EQ(seen.back(), "succeeded");
  // The id is one path segment: it cannot climb out of /v1/jobs/.
  EXPECT_FALSE(requestsTo("/v1/jobs/..%2Fjobs%2Fx").empty());

  const WexoNvrJobOutput& output = job.outputs->front();
  const std::string bytes =
      client().download(task, *output.layer->url, "layer", WexoNuvraDocument::downloadLimit(*model)).bytes();
  // Output addresses, like upload addresses, are fetched without the user's token.
  EXPECT_EQ(requestsTo("/out/1.png").front().headers.count("authorization"), 0u);
  const std::int64_t layers = model->layerCount();
  // Output 0 of an erase job gives the layer name "Remove Object #1", so the number shown is the
  // index plus one.
  const std::uint64_t id = WexoNuvraDocument::applyNuvraResultToDocument(bytes, output.bboxRect(),
                                                                         job.resultFileName(0, std::nullopt), *model, 0);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(model->layerCount(), layers + 1);
  EXPECT_EQ(model->activeLayerName(), "Remove Object #1");
  // Placing the result is a single undo step: one undo brings the old layer count back.
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(model->layerCount(), layers);
}

// Three ways for a job to end without a result: the deadline passes, the user stops it, or the
// answer has no id to follow.
TEST_F(NuvraClientTest, JobsThatNeverFinishOrAreStopped) {
  client().startTemporaryId(task);
  int cancels = 0;
  fake.custom = [&](const Server::Request& r) -> std::optional<Answer> {
    // The id comes under "id" here and under "jobId" in the test above; the client takes either.
    if (r.method == "POST" && r.path == "/v1/jobs") return Answer(200, R"({"id":"j1","status":"queued"})");
    if (r.method == "GET" && r.path == "/v1/jobs/j1") return Answer(200, R"({"id":"j1","status":"queued"})");
    if (r.path == "/v1/jobs/j1/cancel") {
      ++cancels;
      return Answer(200, "{}");
    }
    return std::nullopt;
  };
  timing.jobDeadline = 40;  // 0.4 s at the test's scale
  WexoNuvraClient quick(defaults, secrets, platform::HttpSession::shared(), timing);
  WexoNvrJobRequest request;
  request.type = "upscale";
  request.assetId = "a";
  try {
    // The update callback may be null when the caller has no use for the progress.
    quick.submitAndFollowJob(task, request, nullptr);
    ADD_FAILURE();
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.kind(), WexoNuvraError::Kind::transport);
    EXPECT_EQ(e.description(), "Nuvra did not finish the job in time.");
  }
  // Giving up on the deadline also tells the server to cancel the job, and does so once.
  EXPECT_EQ(cancels, 1);

  // Stopped by the user while it follows: cancelled, and nothing more polled.
  WexoNuvraTask mine;
  std::size_t polls = 0;
  // Cancels from inside the callback, at the second update. The job stays queued on the server, so
  // the cancel is what ends the call, and the count must stay at two.
  const WexoNuvraClient::JobUpdate stopAfterTwo = [&](const WexoNvrJob&) {
    if (++polls == 2) mine.cancel();
  };
  try {
    client().submitAndFollowJob(mine, request, stopAfterTwo);
    ADD_FAILURE();
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.kind(), WexoNuvraError::Kind::cancelled);
  }
  EXPECT_EQ(polls, 2u);

  // No id to follow; a refused cancel is only logged.
  fake.custom = [&](const Server::Request& r) -> std::optional<Answer> {
    if (r.method == "POST" && r.path == "/v1/jobs") return Answer(200, R"({"status":"running"})");
    if (r.path.ends_with("/cancel")) return Answer(404, "{}");
    return std::nullopt;
  };
  try {
    client().submitAndFollowJob(task, request, nullptr);
    ADD_FAILURE();
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.description(), "Nuvra sent an answer this build cannot read: a job with no id cannot be followed");
  }
  korvi::testing::LogCapture log;
  // cancelJob does not throw on the 404. The log line holds just the first eight characters of the
  // id, "j2-long-".
  client().cancelJob("j2-long-id");
  EXPECT_TRUE(log.any_starts_with("WARN [Nuvra] cancel j2-long-: Nuvra (404 http_404)"));
}

// The body is 5000 bytes: a limit of 4096 must stop it, and one of 8192 must let all of it
// through. Addresses that cannot be used are reported as invalid_argument, not as a failed
// transfer.
TEST_F(NuvraClientTest, DownloadsAreCappedAndOnlyFromUsableAddresses) {
  client().startTemporaryId(task);
  fake.resultPNG = std::string(5000, 'x');
  try {
    client().download(task, fake.base + "/out/big", "layer", 4096);
    ADD_FAILURE();
  } catch (const WexoNuvraError& e) {
    EXPECT_EQ(e.kind(), WexoNuvraError::Kind::transport);
  }
  for (const char* address : {"", "file:///etc/passwd", "http://example.com/x"}) {
    try {
      client().download(task, address, "layer", 4096);
      ADD_FAILURE() << address;
    } catch (const WexoNuvraError& e) {
      EXPECT_EQ(e.code(), "invalid_argument") << address;
    }
  }
  EXPECT_EQ(client().download(task, fake.base + "/out/ok", "layer", 8192).size(), 5000u);
}

// Addresses the server hands out reach the configured server itself or
// another machine over https; never plain http elsewhere, nor another
// service of this machine.
TEST_F(NuvraClientTest, ServerGivenAddressesReachOnlyTheConfiguredServerOrHttpsElsewhere) {
  client().startTemporaryId(task);
  fake.resultPNG = "PNG";
  // Plays another service on this machine, on a port of its own. Whatever request reaches it is
  // recorded and fails the check below.
  Server other([](const Server::Request&) { return Answer(200, "PNG"); });
  ASSERT_FALSE(other.base_url().empty());
  // Looks for the last colon, as the one after "http" comes first.
  const std::string port = fake.base.substr(fake.base.rfind(':') + 1);
  const std::string otherPort = other.base_url().substr(other.base_url().rfind(':') + 1);
  // The https entries matter most: https to another machine is allowed, so each of them would pass
  // if its host were not recognised as this machine. The entries with the fake's own port show
  // that a matching port is not enough.
  const std::string refused[] = {
      other.base_url() + "/out/x",                      // another service of this machine
      "http://127.0.0.2:" + port + "/out/x",            // another loopback address, the same port
      "http://localhost:" + otherPort + "/out/x",       // this machine by name
      "https://127.0.0.1:" + otherPort + "/out/x",      // https does not make this machine another
      "http://[::1]:" + otherPort + "/out/x",
      "http://2130706434:" + port + "/out/x",           // 127.0.0.2 in one number
      // This machine by where the host goes, not by its text.
      "https://0.0.0.0:" + otherPort + "/out/x",
      "https://[::ffff:127.0.0.1]:" + otherPort + "/out/x",
      "https://[::ffff:7f00:1]:" + otherPort + "/out/x",
      "https://localhost.:" + otherPort + "/out/x",
      "https://" + ownHostName() + ":" + otherPort + "/out/x",
  };
  // Gives the error's code, or "(taken)" if the address was accepted, so a failed check says what
  // happened.
  const auto refusal = [&](const std::function<void()>& attempt) -> std::string {
    try {
      attempt();
    } catch (const WexoNuvraError& e) {
      return e.code();
    }
    return "(taken)";
  };
  for (const std::string& address : refused) {
    EXPECT_EQ(refusal([&] { client().download(task, address, "layer", 4096); }), "invalid_argument") << address;
    EXPECT_EQ(refusal([&] { client().uploadToTicket(task, WexoNvrUploadTicket{address, std::nullopt, std::nullopt},
                                                    "PNGBYTES", "image/png"); }),
              "invalid_argument")
        << address;
  }
  // An error could also come after a request had gone out; the empty list shows that none arrived.
  EXPECT_TRUE(other.requests().empty());
  EXPECT_EQ(client().download(task, fake.base + "/out/ok", "layer", 4096).view(), "PNG");

  // With a server elsewhere, nothing it hands out reaches this machine.
  defaults.set("WexoNuvraServerURL", "https://nuvra.example.test/api");
  // The same client took this address a moment ago and now refuses it, so the configured server is
  // looked up at each call and not kept from the start.
  EXPECT_EQ(refusal([&] { client().download(task, fake.base + "/out/ok", "layer", 4096); }), "invalid_argument");
  EXPECT_EQ(refusal([&] { client().uploadToTicket(task, WexoNvrUploadTicket{fake.base + "/put/t", std::nullopt,
                                                                          std::nullopt},
                                                  "PNGBYTES", "image/png"); }),
            "invalid_argument");
  // The one request is the accepted download from before the change of server.
  EXPECT_EQ(requestsTo("/out/").size(), 1u);
  EXPECT_TRUE(requestsTo("/put/").empty());

  // Checks the rule directly, with no client or network: whether `url`, handed out by `service`,
  // may be used.
  struct Case {
    const char* url;
    const char* service;
    bool usable;
  };
  // https to another machine passes whatever the service is, even with none set. Plain http passes
  // only for the configured loopback host and port, where a missing port counts as 80. This
  // machine is refused over https when the service is elsewhere.
  const Case cases[] = {
      {"https://storage.example.test/put?sig=1", "https://nuvra.example.test/api", true},
      {"https://NUVRA.example.test:443/out/a.png", "https://nuvra.example.test", true},
      {"http://nuvra.example.test/out/a.png", "https://nuvra.example.test", false},
      {"http://storage.example.test/put", "https://nuvra.example.test", false},
      {"https://localhost/out/a.png", "https://nuvra.example.test", false},
      {"https://127.0.0.1:8443/out/a.png", "https://nuvra.example.test", false},
      {"http://127.0.0.1:8080/out/a.png", "http://127.0.0.1:8080/base", true},
      {"http://127.0.0.1:8081/out/a.png", "http://127.0.0.1:8080", false},
      {"http://127.0.0.1/out/a.png", "http://127.0.0.1:80", true},
      {"https://storage.example.test/put", "http://localhost:8080", true},
      {"https://storage.example.test/put", "", true},
      {"http://127.0.0.1:8080/out/a.png", "", false},
      {"file:///etc/passwd", "http://127.0.0.1:8080", false},
      {"ftp://127.0.0.1:8080/x", "http://127.0.0.1:8080", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::is_usable_supplied_url(c.url, c.service), c.usable) << c.url << " from " << c.service;
}

// Runs inside a private bus with gnome-keyring's Secret Service (see below).
TEST_F(NuvraClientTest, TheSessionOutlivesTheLaunchInTheSecretService) {
  // The variable is set by the test below, which starts this one in a session of its own, so an
  // ordinary run does not touch the user's keyring.
  if (!std::getenv("KORVI_NUVRA_KEYRING_SESSION")) GTEST_SKIP() << "runs inside its own keyring session";
  std::shared_ptr<utilities::SecretStore> keyring = utilities::SecretServiceStore::makeIfReachable();
  ASSERT_TRUE(keyring);
  korvi::testing::LogCapture log;
  platform::set_min_log_level(platform::LogLevel::Debug);
  {
    // The first client is gone at the end of this block, so the second can learn of the session
    // only through the keyring.
    WexoNuvraClient first(defaults, keyring, platform::HttpSession::shared(), timing);
    first.restoreSessionIfNeeded(task);
    ASSERT_EQ(first.uid(), "user1") << first.lastError().value_or("");
  }
  EXPECT_EQ(keyring->read("org.korvi.Korvi.nuvra", "refreshToken"), "refresh/secret+1");
  // The next launch renews the kept session instead of signing up again.
  WexoNuvraClient second(defaults, keyring, platform::HttpSession::shared(), timing);
  second.restoreSessionIfNeeded(task);
  // Still one sign-up after two clients, and the renewal below carries the token that the first
  // one stored.
  EXPECT_EQ(fake.signUps, 1);
  EXPECT_EQ(requestsTo("/token/").back().body, "grant_type=refresh_token&refresh_token=refresh%2Fsecret%2B1");
  EXPECT_EQ(keyring->read("org.korvi.Korvi.nuvra", "refreshToken"), "refresh-renewed");
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find("refresh"), std::string::npos) << line;
  // Neither the keyring's own files nor ours hold a token in the clear.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  // HOME is the temporary directory given by the test below, so the search covers the keyring
  // files of this session and not the user's.
  ASSERT_FALSE(home.empty());
  for (const std::string& where : {home, dir.path().string()}) {
    // -a makes grep read binary files as text, so keyring files are searched as well. It ends with
    // 0 when it finds a match, which is the status the check rules out.
    const std::string grep = "grep -rqa -e 'refresh-renewed' -e 'refresh/secret' '" + where + "'";
    EXPECT_NE(std::system(grep.c_str()), 0) << where;
  }
  keyring->remove("org.korvi.Korvi.nuvra", "refreshToken");
  EXPECT_FALSE(keyring->read("org.korvi.Korvi.nuvra", "refreshToken"));
}

// Runs the test above in a child process, with a message bus, a keyring and a home directory of
// its own, and passes if the child does.
TEST(NuvraKeyring, APrivateKeyringSessionKeepsTheToken) {
  if (std::getenv("KORVI_NUVRA_KEYRING_SESSION")) GTEST_SKIP() << "the session itself";
  if (std::system("command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null") != 0)
    GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
  korvi::testing::TempDir home;
  // HOME and XDG_DATA_HOME keep the new keyring inside the temporary directory, and the password
  // to unlock it comes through the pipe. The child is started through this process's /proc entry,
  // with the pid written out because "self" would mean the shell. The entry stays valid because
  // system() waits for the child to end.
  const std::string run =
      "HOME='" + home.path().string() + "' XDG_DATA_HOME='" + (home / "data").string() +
      "' KORVI_NUVRA_KEYRING_SESSION=1 dbus-run-session -- sh -c '"
      "printf korvi | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "
      "exec /proc/" + std::to_string(::getpid()) +
      "/exe --gtest_filter=NuvraClientTest.TheSessionOutlivesTheLaunchInTheSecretService'";
  EXPECT_EQ(std::system(run.c_str()), 0);
}

}  // namespace
}  // namespace brenlow::nuvra
