// The AI console's transport, key test and one-shot requests against
// loopback fakes of the providers and of the native backend.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoOpenAIClient.h"
#include "packages/utilities/app-support/secret_store.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/http_session.h"
#include "platform/user_defaults.h"
#include "testing/loopback_http_server.h"

namespace {

using brenlow::ai::WexoAIError;
using brenlow::ai::WexoAIPrefs;
using brenlow::ai::WexoAITask;
using brenlow::ai::WexoOpenAIClient;
using Provider = WexoAIPrefs::Provider;
using Answer = korvi::testing::LoopbackHttpServer::Answer;
using Request = korvi::testing::LoopbackHttpServer::Request;

// Drives the AI client over real HTTP against a loopback server that plays the provider or the
// native backend, then checks the result or error together with the requests the server recorded.
// Settings live in the process-wide user defaults, so SetUp wipes them before a test begins. A
// test then starts a server, calls pointAt for it, and calls resolved before a provider completion
// so that the request count stays exact. Separate tests at the end check model names and image
// sizes without a server.
class AITransport : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UserDefaults& d = platform::UserDefaults::shared();
    // Defaults left by an earlier test would otherwise choose the model, address or endpoint of
    // this one.
    for (const std::string& k : d.keys_with_prefix("WexoAI")) d.remove(k);
    for (const char* k : {"WexoFeedbackEndpoint", "WexoFeedbackIngestKey"}) d.remove(k);
    secrets = std::make_shared<utilities::MemorySecretStore>();
    // The last value is tiny here, so retries that log a wait of seconds pass almost at once; the
    // cancel test installs 1 instead, because it needs a wait long enough to interrupt.
    WexoAIPrefs::useStores({&d, secrets, &platform::HttpSession::shared(), 0.001});
    // The configuration cache is static and outlives a fixture, so a success in one test would
    // answer for the next without a request.
    WexoOpenAIClient::clearServerConfigCache();
  }
  // Replaces the stores with default ones, so neither this test's secret store nor its short waits
  // carry over.
  void TearDown() override { WexoAIPrefs::useStores({}); }

  // Points the three providers and the native endpoint at one server. Call it again for each new
  // server, since the address is stored as text and goes stale when the server changes.
  void pointAt(const korvi::testing::LoopbackHttpServer& server) {
    for (const char* raw : {"claude", "openai", "gemini"})
      platform::UserDefaults::shared().set(std::string("WexoAIBaseURL.") + raw, server.base_url());
    platform::UserDefaults::shared().set("WexoFeedbackEndpoint", server.base_url());
    platform::UserDefaults::shared().set("WexoFeedbackIngestKey", "ingest-key");
  }
  // A fresh resolution, so a completion asks for nothing but itself.
  void resolved(Provider p, const std::string& model) {
    platform::UserDefaults& d = platform::UserDefaults::shared();
    d.set("WexoAIResolvedModel." + WexoAIPrefs::rawValue(p), model);
    // The time is stored as seconds since the system clock's epoch, in a double; an old stamp
    // would not count as a fresh resolution.
    d.set("WexoAIResolvedModelAt." + WexoAIPrefs::rawValue(p),
          std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
  }
  // Builds the smallest useful POST. The ten-second limit keeps a server that never answers from
  // stalling the run.
  static platform::HttpRequest post(const std::string& url) {
    platform::HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.body = "{}";
    r.timeout = std::chrono::seconds(10);
    return r;
  }

  // Kept by the fixture so that a test can install the stores again with the same secrets and
  // change only the wait.
  std::shared_ptr<utilities::MemorySecretStore> secrets;
  // Googletest builds a new fixture for each test, so a task cancelled in one test does not affect
  // another.
  WexoAITask task;
};

// A server answering the listed replies in turn, the last one repeated.
std::function<Answer(const Request&)> inTurn(std::vector<Answer> answers) {
  // std::function copies its target, so the counter sits behind a shared pointer to keep copies of
  // the handler in step, and it is atomic because requests may be answered away from the test's
  // thread.
  auto next = std::make_shared<std::atomic<std::size_t>>(0);
  return [answers, next](const Request&) {
    std::size_t i = next->fetch_add(1);
    // With two answers, requests 0, 1 and 2 get answers 0, 1 and 1. The list needs at least one
    // answer, because size() - 1 wraps round at zero.
    return answers[std::min(i, answers.size() - 1)];
  };
}

TEST_F(AITransport, transient_statuses_are_retried_by_the_rules_of_the_method) {
  struct Case {
    const char* name;
    std::string method;
    std::vector<Answer> answers;
    // Counts what the server must have received, the first try included.
    std::size_t requests;
    long status;
  };
  // With three tries allowed, 503 and 429 are sent again even for a POST, a 500 only for a GET,
  // and a 401 not at all, although a 200 stands ready behind it.
  const std::vector<Case> cases = {
      {"503 then 200", "POST", {Answer(503, "busy"), Answer(200, "{\"ok\":1}")}, 2, 200},
      {"three 500s to a GET", "GET", {Answer(500, "x")}, 3, 500},
      // A POST that may have been carried out is not sent again on a 500.
      {"500 to a POST", "POST", {Answer(500, "x")}, 1, 500},
      {"429 to a POST", "POST", {Answer(429, "x"), Answer(429, "x"), Answer(200, "{}")}, 3, 200},
      {"401 at once", "POST", {Answer(401, "{}"), Answer(200, "{}")}, 1, 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case starts the answers and the recorded requests from nothing.
    korvi::testing::LoopbackHttpServer server(inTurn(c.answers));
    korvi::testing::LogCapture log;
    platform::HttpRequest r = post(server.base_url() + "/x");
    r.method = c.method;
    if (c.method == "GET") r.body.clear();
    WexoOpenAIClient::Reply reply = WexoOpenAIClient::send(task, r, 3);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(server.requests().size(), c.requests);
    // Only this case checks the log. Three tries leave two retries, hence 1/2, and the wait may
    // come out as 2 or 3 seconds, so either line passes.
    if (std::string(c.name) == "503 then 200") {
      const std::vector<std::string> lines = log.lines();
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_TRUE(lines[0] == "WARN [AIConsole] HTTP 503 (transient) \u2014 retry 1/2 in 2s" ||
                  lines[0] == "WARN [AIConsole] HTTP 503 (transient) \u2014 retry 1/2 in 3s")
          << lines[0];
    }
  }
}

TEST_F(AITransport, retry_after_is_honoured_up_to_a_minute) {
  // A wish of 120 seconds is cut to exactly 60, while a wish of 1 second does not shorten the
  // ordinary first wait of 2 to 3 seconds.
  for (auto [after, low, high] : {std::tuple{"120", 60, 60}, std::tuple{"1", 2, 3}}) {
    korvi::testing::LoopbackHttpServer server(
        inTurn({Answer(429, "", {{"Retry-After", after}}), Answer(200, "{}")}));
    korvi::testing::LogCapture log;
    EXPECT_EQ(WexoOpenAIClient::send(task, post(server.base_url() + "/x"), 3).status, 200);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix = "WARN [AIConsole] HTTP 429 (transient) \u2014 retry 1/2 in ";
    ASSERT_TRUE(lines[0].starts_with(prefix)) << lines[0];
    // std::stoi stops at the first character that is not a digit, so the unit after the number
    // does no harm.
    const int w = std::stoi(lines[0].substr(prefix.size()));
    EXPECT_GE(w, low);
    EXPECT_LE(w, high);
  }
}

TEST_F(AITransport, post_json_turns_refusals_into_sentences) {
  struct Case {
    Answer answer;
    long status;
    std::string sentence;
    // Defaults to one request; only the 503 case overrides it, because that status is retried for
    // a POST until the three tries are used up.
    std::size_t sent = 1;
  };
  // The detail comes from error.message, or from error itself when that is a string, and otherwise
  // falls back to the status. Even 201 is refused, so success here is not the whole 2xx range.
  const std::vector<Case> cases = {
      {Answer(401, R"({"error":{"message":"invalid x-api-key"}})"), 401, "AI (401): invalid x-api-key"},
      {Answer(400, "[1,2]"), 400, "AI (400): HTTP 400"},
      {Answer(404, R"({"error":"no such model"})"), 404, "AI (404): no such model"},
      {Answer(201, "{}"), 201, "AI (201): HTTP 201"},
      // Sent once, so the sentence claims no retry.
      {Answer(500, R"({"error":{"message":"overloaded"}})"), 500,
       "AI (500): overloaded \u2014 a temporary problem upstream; try again in a moment"},
      {Answer(503, R"({"error":{"message":"overloaded"}})"), 503,
       "AI (503): overloaded \u2014 temporary congestion upstream (already retried); try again in a moment", 3},
  };
  for (const Case& c : cases) {
    // Gives the same answer to any number of tries, so the count of requests alone shows whether
    // the client retried.
    korvi::testing::LoopbackHttpServer server([&](const Request&) { return c.answer; });
    try {
      WexoOpenAIClient::postJSON(task, server.base_url() + "/v1/messages", {{"x-api-key", "k"}}, {{"a", 1}});
      ADD_FAILURE() << c.sentence;
    } catch (const WexoAIError& e) {
      EXPECT_EQ(e.kind(), WexoAIError::Kind::http);
      EXPECT_EQ(e.status(), c.status);
      EXPECT_EQ(std::string(e.what()), c.sentence);
    }
    EXPECT_EQ(server.requests().size(), c.sent) << c.sentence;
  }
  // Echoes the content type and body it received, so the reply itself shows what postJSON put on
  // the wire.
  korvi::testing::LoopbackHttpServer ok([](const Request& r) {
    return Answer(200, nlohmann::json{{"type", r.headers.at("content-type")}, {"body", r.body}}.dump());
  });
  nlohmann::json reply = WexoOpenAIClient::postJSON(task, ok.base_url() + "/x", {}, {{"b", true}});
  EXPECT_EQ(reply["type"], "application/json");
  EXPECT_EQ(reply["body"], "{\"b\":true}");
}

TEST_F(AITransport, network_failures_become_one_sentence_naming_the_host_twice) {
  // Built by hand, because the wording depends only on the fields of the response and needs no
  // network.
  platform::HttpResponse refused;
  refused.transport_error = "Failed to connect";
  refused.failure = platform::HttpTransportFailure::cannot_connect;
  EXPECT_EQ(WexoOpenAIClient::networkErrorMessage(refused, std::string("https://api.example.org/v1/x")),
            "Network error: could not reach api.example.org \u2014 the connection was refused. Check your internet "
            "connection, and any VPN, proxy or firewall that may block api.example.org, then try again.");
  platform::HttpResponse offline = refused;
  offline.failure = platform::HttpTransportFailure::not_connected;
  // Without a URL there is no host to name, so the general phrase must fill both places in the
  // sentence.
  const std::string sentence = WexoOpenAIClient::networkErrorMessage(offline, std::nullopt);
  EXPECT_NE(sentence.find("could not reach the AI endpoint \u2014 this computer appears to be offline."),
            std::string::npos);
  EXPECT_NE(sentence.find("may block the AI endpoint, then"), std::string::npos);
  // Transient by CURLcode: a time-out is, a cancelled transfer, a refused
  // certificate and a computer without any network are not.
  struct Transient {
    int code;
    platform::HttpTransportFailure failure;
    bool transient;
  };
  // Code 7 appears twice with opposite results: a refused connection may recover, a missing
  // network will not. The code alone therefore cannot decide; the failure kind counts too.
  for (const Transient& t : std::vector<Transient>{
           {28, platform::HttpTransportFailure::timed_out, true},                 // CURLE_OPERATION_TIMEDOUT
           {6, platform::HttpTransportFailure::cannot_find_host, true},           // CURLE_COULDNT_RESOLVE_HOST
           {56, platform::HttpTransportFailure::connection_lost, true},           // CURLE_RECV_ERROR
           {7, platform::HttpTransportFailure::cannot_connect, true},             // CURLE_COULDNT_CONNECT
           {7, platform::HttpTransportFailure::not_connected, false},             // ... without a route
           {42, platform::HttpTransportFailure::other, false},                    // CURLE_ABORTED_BY_CALLBACK
           {60, platform::HttpTransportFailure::secure_connection_failed, false}, // CURLE_PEER_FAILED_VERIFICATION
           {0, platform::HttpTransportFailure::other, false}}) {
    // Starts from the refused response so that the error text stays set while the code and kind
    // vary.
    platform::HttpResponse r = refused;
    r.transport_code = t.code;
    r.failure = t.failure;
    EXPECT_EQ(WexoOpenAIClient::isTransientTransportError(r), t.transient) << t.code;
  }
  // The shared table of transient codes must leave out an aborted transfer too, or a cancel could
  // be taken for a reason to try again.
  EXPECT_EQ(platform::transient_url_error_codes().count(42), 0u);

  // A port nobody listens on: refused before anything was sent, so retried.
  std::string closed;
  {
    // The server lives only to obtain a port that was free; it is gone at the closing brace, and
    // its address then refuses connections.
    korvi::testing::LoopbackHttpServer gone([](const Request&) { return Answer(200); });
    closed = gone.base_url();
  }
  korvi::testing::LogCapture log;
  try {
    // This is a POST, yet it may be repeated, because a refused connection proves that the request
    // never reached a server.
    WexoOpenAIClient::send(task, post(closed + "/ai"), 3);
    ADD_FAILURE();
  } catch (const WexoAIError& e) {
    EXPECT_EQ(e.kind(), WexoAIError::Kind::api);
    EXPECT_NE(std::string(e.what()).find("could not reach 127.0.0.1 \u2014 the connection was refused."),
              std::string::npos)
        << e.what();
  }
  // Both retries must be logged: three tries in all, with a wait before the second and the third.
  EXPECT_TRUE(log.any_starts_with("WARN [AIConsole] transport failure cannot-connect reaching 127.0.0.1 \u2014 retry 1/2"));
  EXPECT_TRUE(log.any_starts_with("WARN [AIConsole] transport failure cannot-connect reaching 127.0.0.1 \u2014 retry 2/2"));
}

TEST_F(AITransport, a_post_that_may_have_arrived_is_not_sent_again) {
  // The server takes the request and hangs up without an answer.
  korvi::testing::LoopbackHttpServer server([](const Request&) { return Answer::dropped(); });
  // Three tries are allowed, but the server already holds the request when the connection drops.
  // Sending it again could carry it out twice, so the failure is reported after one.
  EXPECT_THROW(WexoOpenAIClient::send(task, post(server.base_url() + "/ai"), 3), WexoAIError);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(AITransport, a_slow_trickle_or_an_oversize_body_ends_with_a_failure_not_a_hang) {
  // Fifty bytes sent 100 ms apart take about five seconds. Data never stops for long, so only a
  // limit on the whole transfer can end this, not one on silence.
  Answer slow(200, std::string(50, 'x'));
  slow.byte_delay = std::chrono::milliseconds(100);
  korvi::testing::LoopbackHttpServer trickle([&](const Request&) { return slow; });
  platform::HttpRequest r = post(trickle.base_url() + "/x");
  r.timeout = std::chrono::milliseconds(500);
  const auto start = std::chrono::steady_clock::now();
  // One try only, so the time measured is that of a single timeout; the four-second bound leaves
  // room for a slow machine yet stays below the five seconds of the full body.
  EXPECT_THROW(WexoOpenAIClient::send(task, r, 1), WexoAIError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));

  korvi::testing::LoopbackHttpServer big([](const Request&) { return Answer(200, std::string(4096, 'y')); });
  platform::HttpRequest q = post(big.base_url() + "/x");
  // The body of 4096 bytes passes this limit of 1024. Another try would bring the same body, so
  // one request is expected although three tries are allowed.
  q.max_response_bytes = 1024;
  EXPECT_THROW(WexoOpenAIClient::send(task, q, 3), WexoAIError);
  EXPECT_EQ(big.requests().size(), 1u);
}

TEST_F(AITransport, a_cancelled_task_stops_during_the_retry_wait) {
  // Installs the stores again with full-length waits; with the fixture's tiny value the retries
  // could be over before the cancel arrived.
  WexoAIPrefs::useStores({&platform::UserDefaults::shared(), secrets, &platform::HttpSession::shared(), 1});
  korvi::testing::LoopbackHttpServer server([](const Request&) { return Answer(503); });
  std::thread canceller([&] {
    // Waiting for the first request makes sure the cancel comes after sending began. The
    // five-second limit lets the thread end even if no request arrives.
    server.wait_for_requests(1, std::chrono::seconds(5));
    task.cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  try {
    WexoOpenAIClient::send(task, post(server.base_url() + "/x"), 3);
    ADD_FAILURE();
  } catch (const WexoAIError& e) {
    EXPECT_EQ(e.kind(), WexoAIError::Kind::cancelled);
  }
  // The thread uses the server and the task by reference, so it must finish before either goes
  // away.
  canceller.join();
  // The shortest first wait is 2 seconds, so ending within 1.5 shows that the cancel broke into
  // the wait instead of being noticed after it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(AITransport, key_test_reads_the_providers_answer) {
  struct Case {
    Provider provider;
    std::string key;
    Answer answer;
    // Empty means the key was accepted; otherwise it holds the text for the user.
    std::optional<std::string> result;
  };
  // A message in the body wins, whether error is an object or a string. Without one, 403 gives the
  // sentence about the key and 429 only its status. The spaces round the first key must be
  // trimmed.
  const std::vector<Case> cases = {
      {Provider::claude, "  sk-ant  ", Answer(200, "{\"data\":[]}"), std::nullopt},
      {Provider::claude, "k", Answer(401, R"({"error":{"message":"invalid x-api-key"}})"), "invalid x-api-key"},
      {Provider::openai, "k", Answer(403, ""), "Invalid or unauthorized key (HTTP 403)."},
      {Provider::gemini, "k", Answer(429, "slow down"), "HTTP 429."},
      {Provider::gemini, "k", Answer(404, R"({"error":"gone"})"), "gone"},
  };
  for (const Case& c : cases) {
    korvi::testing::LoopbackHttpServer server([&](const Request&) { return c.answer; });
    pointAt(server);
    EXPECT_EQ(WexoOpenAIClient::testKey(task, c.provider, c.key), c.result);
    // One request even for the 429, so a key test does not go through the retries that a
    // completion gets.
    ASSERT_EQ(server.requests().size(), 1u);
    const Request r = server.requests()[0];
    EXPECT_EQ(r.method, "GET");
    if (c.provider == Provider::claude) {
      EXPECT_EQ(r.path, "/v1/models");
      // The header must carry the trimmed key.
      EXPECT_EQ(r.headers.at("x-api-key"), c.key == "k" ? "k" : "sk-ant");
      EXPECT_EQ(r.headers.at("anthropic-version"), "2023-06-01");
    } else if (c.provider == Provider::openai) {
      EXPECT_EQ(r.headers.at("authorization"), "Bearer k");
    } else {
      EXPECT_EQ(r.path, "/v1beta/models");
      EXPECT_EQ(r.headers.at("x-goog-api-key"), "k");
    }
  }
  korvi::testing::LoopbackHttpServer none([](const Request&) { return Answer(200); });
  pointAt(none);
  // The native provider gets the same sentence, which shows that the blank check comes before the
  // check for the provider. A key of spaces and a newline counts as blank.
  for (Provider p : {Provider::native, Provider::claude, Provider::openai, Provider::gemini})
    EXPECT_EQ(WexoOpenAIClient::testKey(task, p, " \n "), "Enter a key first.");
  EXPECT_EQ(WexoOpenAIClient::testKey(task, Provider::native, "k"),
            "Native uses the server key \u2014 nothing to test here.");
  // Neither a blank key nor the native provider may cause a request.
  EXPECT_TRUE(none.requests().empty());
}

TEST_F(AITransport, keys_are_never_sent_over_plain_http_to_another_host) {
  // The address is plain http to a host that is not this machine, so the client must refuse before
  // it sends the key.
  platform::UserDefaults::shared().set("WexoAIBaseURL.claude", "http://api.example.org");
  std::optional<std::string> text = WexoOpenAIClient::testKey(task, Provider::claude, "secret-key");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("does not use https"), std::string::npos);
  // The refusal is shown to the user, so it must not repeat the key.
  EXPECT_EQ(text->find("secret-key"), std::string::npos);
  // With the model already resolved, the refusal must come from the completion itself and not from
  // a model lookup before it.
  resolved(Provider::claude, "claude-opus-5");
  try {
    WexoOpenAIClient::complete(task, Provider::claude, "secret-key", "", "hi", {});
    ADD_FAILURE();
  } catch (const WexoAIError& e) {
    EXPECT_EQ(e.kind(), WexoAIError::Kind::api);
  }
}

// Plain http goes to a model server on this machine however its address is
// written, since the host is judged by where it resolves.
TEST_F(AITransport, a_local_model_server_is_reached_by_any_spelling_of_this_machine) {
  korvi::testing::LoopbackHttpServer server([](const Request&) { return Answer(200, "{\"data\":[]}"); });
  // Takes the digits after the last colon; the first colon belongs to the scheme.
  const std::string port = server.base_url().substr(server.base_url().rfind(':') + 1);
  char own[256] = {};
  // Passing one byte less than the buffer holds keeps the final zero in place, so the name ends
  // properly even if it is cut.
  ASSERT_EQ(gethostname(own, sizeof own - 1), 0);
  const std::vector<std::string> bases = {"http://[::ffff:127.0.0.1]:" + port, "http://[::ffff:7f00:1]:" + port,
                                          "http://0.0.0.0:" + port, "http://" + std::string(own) + ":" + port};
  for (const std::string& base : bases) {
    platform::UserDefaults::shared().set("WexoAIBaseURL.openai", base);
    EXPECT_EQ(WexoOpenAIClient::testKey(task, Provider::openai, "k"), std::nullopt) << base;
  }
  // One request per spelling shows that none was refused before sending.
  EXPECT_EQ(server.requests().size(), bases.size());
}

TEST_F(AITransport, completions_speak_each_providers_form) {
  std::vector<brenlow::ai::WexoAIAttachment> image = {{"image/png", "iVBO"}};
  struct Case {
    Provider provider;
    std::string system;
    std::vector<brenlow::ai::WexoAIAttachment> attachments;
    std::string path;
    // Compared as a parsed tree, so the order of keys does not matter here, but a missing or
    // additional field does.
    nlohmann::json expectedBody;
    std::string reply;
    std::string text;
  };
  // Claude takes the system text as a field of its own and the image before the text. OpenAI takes
  // it as the first message and the image after the text, as a data URL. Gemini names the model in
  // the path. An empty system text leaves its field out, and reply parts without text are skipped
  // while the rest are joined.
  const std::vector<Case> cases = {
      {Provider::claude, "sys", {}, "/v1/messages",
       {{"model", "claude-opus-5"}, {"max_tokens", 64000}, {"system", "sys"},
        {"messages", {{{"role", "user"}, {"content", "draw"}}}}},
       R"({"content":[{"type":"text","text":"A"},{"type":"tool_use"},{"type":"text","text":"B"}]})", "AB"},
      {Provider::claude, "", image, "/v1/messages",
       {{"model", "claude-opus-5"}, {"max_tokens", 64000},
        {"messages", {{{"role", "user"}, {"content", {{{"type", "image"}, {"source", {{"type", "base64"}, {"media_type", "image/png"}, {"data", "iVBO"}}}},
                                                       {{"type", "text"}, {"text", "draw"}}}}}}}},
       R"({"content":[{"type":"text","text":"ok"}]})", "ok"},
      {Provider::openai, "sys", image, "/v1/chat/completions",
       {{"model", "gpt-5.6"},
        {"messages", {{{"role", "system"}, {"content", "sys"}},
                      {{"role", "user"}, {"content", {{{"type", "text"}, {"text", "draw"}},
                                                      {{"type", "image_url"}, {"image_url", {{"url", "data:image/png;base64,iVBO"}}}}}}}}}},
       R"({"choices":[{"message":{"content":"hello"}}]})", "hello"},
      {Provider::gemini, "", {}, "/v1beta/models/gemini-3.1-pro-preview:generateContent",
       {{"contents", {{{"parts", {{{"text", "draw"}}}}}}}},
       R"({"candidates":[{"content":{"parts":[{"text":"x"},{"inline_data":{}},{"text":"y"}]}}]})", "xy"},
      {Provider::gemini, "sys", {}, "/v1beta/models/gemini-3.1-pro-preview:generateContent",
       {{"contents", {{{"parts", {{{"text", "draw"}}}}}}}, {"system_instruction", {{"parts", {{{"text", "sys"}}}}}}},
       R"({"candidates":[{"content":{"parts":[{"text":"z"}]}}]})", "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    korvi::testing::LoopbackHttpServer server([&](const Request&) { return Answer(200, c.reply); });
    pointAt(server);
    // The built-in model is stored as the resolved one, so the literal model names in the cases
    // must match builtInModel and change with it.
    resolved(c.provider, WexoAIPrefs::builtInModel(c.provider));
    EXPECT_EQ(WexoOpenAIClient::complete(task, c.provider, " key ", c.system, "draw", c.attachments), c.text);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, c.path);
    EXPECT_EQ(nlohmann::json::parse(server.requests()[0].body), c.expectedBody);
  }
}

TEST_F(AITransport, unusable_completions_are_refused) {
  struct Case {
    Provider provider;
    std::string reply;
    WexoAIError::Kind kind;
    // Every string starts with an empty one, so an empty value here leaves the wording unchecked.
    std::string start;
  };
  // All of these arrive with status 200, so the content must be judged. A reply stopped at
  // max_tokens is refused even though it has text, since half an SVG is of no use; null, empty,
  // missing and cut-off content count as a bad response.
  const std::vector<Case> cases = {
      {Provider::claude, R"({"stop_reason":"max_tokens","content":[{"type":"text","text":"<svg"}]})",
       WexoAIError::Kind::api, "Reply truncated: the model hit its output limit (max_tokens)."},
      {Provider::openai, R"({"choices":[{"message":{"content":null}}]})", WexoAIError::Kind::badResponse, ""},
      {Provider::openai, R"({"choices":[{"message":{"content":""}}]})", WexoAIError::Kind::badResponse, ""},
      {Provider::gemini, R"({"candidates":[{"finishReason":"SAFETY","content":{}}]})", WexoAIError::Kind::badResponse, ""},
      {Provider::claude, R"({"content":[{"type":"text","text":"cut)", WexoAIError::Kind::badResponse, ""},
  };
  for (const Case& c : cases) {
    korvi::testing::LoopbackHttpServer server([&](const Request&) { return Answer(200, c.reply); });
    pointAt(server);
    resolved(c.provider, WexoAIPrefs::builtInModel(c.provider));
    try {
      WexoOpenAIClient::complete(task, c.provider, "k", "", "u", {});
      ADD_FAILURE() << c.reply;
    } catch (const WexoAIError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.reply;
      EXPECT_TRUE(std::string(e.what()).starts_with(c.start)) << e.what();
    }
  }
  // A model id that would change the address is refused before anything is sent.
  korvi::testing::LoopbackHttpServer server([](const Request&) { return Answer(200, "{}"); });
  pointAt(server);
  // Gemini's model goes into the path, where these dots, slashes and question mark would lead
  // elsewhere. The resolved model below is well formed, so only this choice can cause the refusal.
  platform::UserDefaults::shared().set("WexoAIModelChoice.gemini", "../../admin?x=1");
  resolved(Provider::gemini, "gemini-3.1-pro-preview");
  EXPECT_THROW(WexoOpenAIClient::complete(task, Provider::gemini, "k", "", "u", {}), WexoAIError);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AITransport, native_backend_completion_and_its_errors) {
  std::vector<Request> seen;
  struct Case {
    std::vector<Answer> answers;
    // Empty marks a case that must throw, with the text given in error.
    std::optional<std::string> content;
    std::string error;
  };
  // A fractional ms is cut, so 1234.9 becomes 1234. A limit that is not a number falls back to 50.
  // The 502 sentence claims no retry, unlike that of a retried 503, and a page that is not JSON
  // leaves only the status as detail.
  const std::vector<Case> cases = {
      {{Answer(200, R"({"content":"done","ms":1234.9})")}, "done", ""},
      {{Answer(429, R"({"error":"daily_limit","limit":20})")}, std::nullopt,
       "Daily AI limit reached (20 calls/day). Try again tomorrow."},
      {{Answer(403, R"({"error":"daily_limit","limit":"many"})")}, std::nullopt,
       "Daily AI limit reached (50 calls/day). Try again tomorrow."},
      {{Answer(503, R"({"error":"ai_not_configured"})")}, std::nullopt,
       "AI is not configured on the server (missing Anthropic/OpenAI key on Render for this model)."},
      {{Answer(502, "<html>")}, std::nullopt,
       "AI (502): HTTP 502 \u2014 a temporary problem upstream; try again in a moment"},
      {{Answer(200, R"({"content":""})")}, std::nullopt, "The model returned no usable content."},
      {{Answer(200, R"({"content":"cut)")}, std::nullopt, "The model returned no usable content."},
  };
  for (const Case& c : cases) {
    korvi::testing::LoopbackHttpServer server(inTurn(c.answers));
    pointAt(server);
    try {
      WexoOpenAIClient::NativeReply reply =
          WexoOpenAIClient::nativeComplete(task, "", "S", "U", false, {}, std::nullopt);
      // A case that expects an error fails here if the call returns normally.
      ASSERT_TRUE(c.content);
      EXPECT_EQ(reply.content, *c.content);
      EXPECT_EQ(reply.ms, 1234);
    } catch (const WexoAIError& e) {
      EXPECT_FALSE(c.content);
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    // Asks for at least one request and not exactly one, because the 503 case may be sent more
    // than once; the first one is enough to check the form.
    ASSERT_FALSE(server.requests().empty());
    const Request r = server.requests()[0];
    EXPECT_EQ(r.path, "/ai");
    EXPECT_EQ(r.headers.at("x-api-key"), "ingest-key");
    EXPECT_FALSE(r.headers.at("x-device-id").empty());
    // The empty model, the false flag, the empty image list and the absent purpose must be left
    // out altogether, not sent as empty values.
    EXPECT_EQ(nlohmann::json::parse(r.body), (nlohmann::json{{"system", "S"}, {"user", "U"}}));
  }
  korvi::testing::LoopbackHttpServer server([](const Request&) { return Answer(200, R"({"content":"x"})"); });
  pointAt(server);
  // The opposite of the cases above: with each option given, each one must appear in the body
  // under its own name.
  WexoOpenAIClient::nativeComplete(task, "claude-x", "S", "U", true, {{"image/jpeg", "AAA"}}, std::string("script"));
  EXPECT_EQ(nlohmann::json::parse(server.requests()[0].body),
            (nlohmann::json{{"system", "S"}, {"user", "U"}, {"model", "claude-x"}, {"system_custom", true},
                            {"purpose", "script"}, {"images", {{{"mime", "image/jpeg"}, {"dataB64", "AAA"}}}}}));
  // The native provider of a one-shot request ignores the key and asks for "auto".
  EXPECT_EQ(WexoOpenAIClient::complete(task, Provider::native, "ignored", "S", "U", {}), "x");
  // Index 1 is the second request to this server, after the nativeComplete call above.
  EXPECT_EQ(nlohmann::json::parse(server.requests()[1].body)["model"], "auto");
  EXPECT_EQ(server.requests()[1].body.find("ignored"), std::string::npos);
}

// The body goes out as the very bytes of the request's tree dumped whole,
// whatever the user text holds; each try of a retried request sends it again.
TEST_F(AITransport, request_bodies_are_the_dumped_tree_for_any_user_text) {
  // Covers what JSON must escape (quotes, backslashes, control characters), what it leaves alone
  // (slash and 0x7f), and UTF-8 of two to four bytes up to U+10FFFF. The text framed by control
  // characters must travel as ordinary text, both as user text and as system text.
  const std::vector<std::string> texts = {
      "plain",
      "",
      "quote \" backslash \\ slash / controls \x01\x08\t\n\x0b\x0c\r\x1f del \x7f",
      "\xc3\xa9 \xe2\x82\xac \xef\xbf\xbf \xf0\x9f\x8e\xa8 \xf4\x8f\xbf\xbf",
      "\x01\x02user text\x02\x01",
      "<svg width=\"10\"><path d=\"M0 0\"/></svg>\n\nUser request: add a border",
      // Long enough to go out in many slices, with characters of every
      // length and escapes falling across the cuts.
      [] {
        std::string t;
        // Each round adds 0 to 6 letters and then the same 13 bytes, so the multi-byte characters
        // and escapes keep moving against any fixed slice size. The text grows to at least 307200
        // bytes.
        for (int i = 0; t.size() < (std::size_t{300} << 10); ++i)
          t += std::string(static_cast<std::size_t>(i % 7), 'x') + "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xa8\"\\\n\x01";
        return t;
      }(),
  };
  const std::vector<std::string> systems = {"S", "\x01\x02user text\x02\x01"};
  std::vector<brenlow::ai::WexoAIAttachment> image = {{"image/png", "iVBO"}};
  for (const std::string& system : systems) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(testing::PrintToString(system) + " " + testing::PrintToString(text));
      // One server serves both calls: 503, then 200, then 200 again for the third request. The
      // reply holds both the native content and the OpenAI choices, so it suits either reader.
      korvi::testing::LoopbackHttpServer server(
          inTurn({Answer(503, "{}"), Answer(200, R"({"content":"x","choices":[{"message":{"content":"x"}}]})")}));
      pointAt(server);
      WexoOpenAIClient::nativeComplete(task, "claude-x", system, text, true, image, std::nullopt);
      // Bytes are compared here, not trees. nlohmann's default object keeps its keys sorted, so
      // the order in which they are written here does not matter, but the client must send them
      // sorted too.
      const std::string native = nlohmann::json{{"system", system}, {"user", text}, {"model", "claude-x"},
                                                {"system_custom", true},
                                                {"images", {{{"mime", "image/png"}, {"dataB64", "iVBO"}}}}}
                                     .dump();
      // The 503 forces a second try, which must carry the full body again and not only what was
      // left unread after the first.
      ASSERT_EQ(server.requests().size(), 2u);
      EXPECT_EQ(server.requests()[0].body, native);
      EXPECT_EQ(server.requests()[1].body, native);
      resolved(Provider::openai, "gpt-5.6");
      WexoOpenAIClient::complete(task, Provider::openai, "k", system, text, image);
      const std::string openai =
          nlohmann::json{{"model", "gpt-5.6"},
                         {"messages", {{{"role", "system"}, {"content", system}},
                                       {{"role", "user"},
                                        {"content", {{{"type", "text"}, {"text", text}},
                                                     {{"type", "image_url"},
                                                      {"image_url", {{"url", "data:image/png;base64,iVBO"}}}}}}}}}}
              .dump();
      // The last answer was a 200, so the completion adds exactly one request to the two before
      // it.
      ASSERT_EQ(server.requests().size(), 3u);
      EXPECT_EQ(server.requests()[2].body, openai);
    }
  }
}

// A body made as it goes out travels as the same request as the body given
// whole: the same bytes, an announced length and no chunks; a cancel while it
// is read ends the request as cancelled.
TEST_F(AITransport, a_streamed_body_is_sent_as_the_whole_body_would_be) {
  // A body stream that gives at most piece_ bytes per read, however large the buffer, so the
  // sender has to cope with short reads. It counts its restarts and can call a hook during a read.
  class Pieces final : public platform::HttpBodyStream {
   public:
    Pieces(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {}
    // The length has to be known before the first read, because it is announced in the
    // Content-Length header.
    std::uint64_t size() const override { return text_.size(); }
    void restart() override {
      at_ = 0;
      ++restarts;
    }
    std::size_t read(char* buffer, std::size_t capacity) override {
      // Takes the smallest of the room offered, the piece size and the rest; at the end the rest
      // is 0, and a read of 0 bytes marks the end of the body.
      const std::size_t n = std::min({capacity, piece_, text_.size() - at_});
      std::copy_n(text_.data() + at_, n, buffer);
      at_ += n;
      // Runs after the bytes are copied, so a cancel raised here arrives while the transfer is
      // under way.
      if (on_read) on_read();
      return n;
    }
    std::function<void()> on_read;
    int restarts = 0;

   private:
    std::string text_;
    std::size_t piece_;
    std::size_t at_ = 0;
  };
  korvi::testing::LoopbackHttpServer server([](const Request&) { return Answer(200, "ok"); });
  std::string text;
  // Counting upwards makes neighbouring pieces differ, so a lost, repeated or swapped piece
  // changes the text. It grows to at least 1 MiB, which takes over a thousand reads of 1000 bytes.
  for (int i = 0; text.size() < (std::size_t{1} << 20); ++i) text += std::to_string(i) + ",";
  for (const std::string& method : {"POST", "PUT"}) {
    SCOPED_TRACE(method);
    // The server keeps the requests of both rounds, so the second method's pair starts at index 2.
    const std::size_t first = server.requests().size();
    platform::HttpRequest whole = post(server.base_url() + "/a");
    whole.method = method;
    whole.headers = {{"Content-Type", "application/json"}};
    whole.body = text;
    platform::HttpRequest streamed = whole;
    // The copy has the same headers and method, so the body's source is the only difference
    // between the two requests.
    streamed.body.clear();
    auto pieces = std::make_shared<Pieces>(text, 1000);
    streamed.body_stream = pieces;
    EXPECT_EQ(platform::HttpSession::shared().perform(whole).status, 200);
    EXPECT_EQ(platform::HttpSession::shared().perform(streamed).status, 200);
    const std::vector<Request> got = server.requests();
    ASSERT_EQ(got.size(), first + 2);
    const Request& a = got[first];
    const Request& b = got[first + 1];
    EXPECT_EQ(b.method, method);
    // Compared inside EXPECT_TRUE so that a failure prints the size and not a megabyte of text.
    EXPECT_TRUE(b.body == text) << b.body.size();
    // Equality with the whole-body request catches any header that streaming alone would add or
    // drop.
    EXPECT_EQ(b.headers, a.headers);
    EXPECT_EQ(b.headers.count("transfer-encoding"), 0u);
    EXPECT_EQ(b.headers.at("content-length"), std::to_string(text.size()));
    // The sender must rewind the stream before it reads; more than one restart is allowed.
    EXPECT_GE(pieces->restarts, 1);
  }
  platform::HttpRequest cancelled = post(server.base_url() + "/c");
  cancelled.body.clear();
  // Shared by the request and the hook, and atomic so that it may be set and read on different
  // threads.
  auto flag = std::make_shared<std::atomic<bool>>(false);
  cancelled.cancel = flag;
  auto pieces = std::make_shared<Pieces>(text, 1000);
  // The first read already sets the flag, when at most 1000 bytes of more than a million have been
  // handed over.
  pieces->on_read = [flag] { flag->store(true); };
  cancelled.body_stream = pieces;
  const platform::HttpResponse response = platform::HttpSession::shared().perform(cancelled);
  EXPECT_TRUE(response.cancelled);
  // No answer was received, so there is no status to report beside the cancelled mark.
  EXPECT_EQ(response.status, 0);
}

// Text that is not well-formed UTF-8 fails as the dump of the whole tree
// fails, and nothing is sent.
TEST_F(AITransport, malformed_user_text_fails_like_the_dumped_tree) {
  // In order: a byte that UTF-8 never uses, an overlong slash, a surrogate, a sequence cut short,
  // a value above U+10FFFF, overlong forms of four and three bytes, and a lone continuation byte.
  const std::vector<std::string> texts = {"ok \xff", "\xc0\xaf", "a\xed\xa0\x80", "cut \xe2\x82", "\xf4\x90\x80\x80",
                                          "\xf0\x8f\xbf\xbf", "\xe0\x9f\xbf", "\x80"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    // The expected wording comes from the library's own dump of the same text, so the test does
    // not depend on how the library phrases it.
    std::string expected;
    try {
      (void)nlohmann::json{{"system", "S"}, {"user", text}}.dump();
    } catch (const nlohmann::json::exception& e) {
      expected = e.what();
    }
    // Confirms that the dump did throw; with an empty expectation the comparison below would mean
    // nothing.
    ASSERT_FALSE(expected.empty());
    korvi::testing::LoopbackHttpServer server([](const Request&) { return Answer(200, R"({"content":"x"})"); });
    pointAt(server);
    try {
      WexoOpenAIClient::nativeComplete(task, "", "S", text, false, {}, std::nullopt);
      ADD_FAILURE() << "sent";
    } catch (const nlohmann::json::exception& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_TRUE(server.requests().empty());
  }
}

TEST_F(AITransport, native_backend_without_an_address_is_not_configured) {
  try {
    // SetUp removed the endpoint and pointAt was not called, so there is no address to send to.
    WexoOpenAIClient::nativeComplete(task, "auto", "", "u", false, {}, std::nullopt);
    ADD_FAILURE();
  } catch (const WexoAIError& e) {
    EXPECT_EQ(e.kind(), WexoAIError::Kind::api);
  }
  // The same lack of an address gives an empty result here, where a completion throws.
  EXPECT_FALSE(WexoOpenAIClient::fetchServerConfig(task));
}

TEST_F(AITransport, server_configuration_is_cached_after_the_first_success) {
  // The second answer tests the clean-up: ids are trimmed, a repeated id is dropped, a blank or
  // missing label becomes the id, and the entry 3, not being an object, is skipped.
  auto replies = std::make_shared<std::vector<Answer>>(std::vector<Answer>{
      Answer(500, "{}"),
      Answer(200, R"({"model":"","system_prompt_version":"7","default":"","options":[
        {"id":" fast "},{"id":"fast","label":"Dup"},{"id":"deep","label":"  ","position":-1},3]})")});
  korvi::testing::LoopbackHttpServer server(inTurn(*replies));
  pointAt(server);
  // A failure must not be cached, or the next call could never obtain the configuration.
  EXPECT_FALSE(WexoOpenAIClient::fetchServerConfig(task));
  std::optional<WexoOpenAIClient::ServerConfig> config = WexoOpenAIClient::fetchServerConfig(task);
  ASSERT_TRUE(config);
  // Empty strings in the reply count as absent values.
  EXPECT_FALSE(config->model);
  EXPECT_FALSE(config->defaultSpeed);
  EXPECT_EQ(config->promptVersion, "7");
  // Ordered by position, so deep at -1 comes before fast, which gave no position and gets 0.
  const std::vector<brenlow::ai::WexoAISpeedOption> expected = {{"deep", "deep", -1}, {"fast", "fast", 0}};
  EXPECT_EQ(config->speedOptions, expected);
  EXPECT_TRUE(WexoOpenAIClient::fetchServerConfig(task));
  // Three calls but two requests: the failed one and the first success; the third call was
  // answered from the cache.
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[0].path, "/ai/config");
  EXPECT_EQ(server.requests()[0].headers.at("x-api-key"), "ingest-key");
}

TEST(AINativeModel, normalised_choices) {
  // Choices are trimmed and put in lower case. No choice, a space inside, a family name that
  // occurs twice or a family the backend does not take, such as gemini, all end as auto.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "auto"},         {"  Claude-Opus-5 \n", "claude-opus-5"}, {"claude-opus 5", "auto"},
      {"claude-claude-x", "auto"}, {"claude-opus-4-1", "claude-opus-4-1"}, {"GPT-5", "gpt-5"},
      {"gpt-5-gpt-4", "auto"},        {"O4-mini", "o4-mini"},                  {"gemini-2", "auto"},
      {"AUTO", "auto"},
  };
  for (const auto& [choice, expected] : cases) EXPECT_EQ(brenlow::ai::normalizedNativeModel(choice), expected);
  EXPECT_TRUE(brenlow::ai::isToolOrReasoningRejection("Tools are not supported"));
  EXPECT_FALSE(brenlow::ai::isToolOrReasoningRejection(""));
}

TEST(AIAttachment, the_largest_pixel_representation_sizes_an_attachment) {
  using brenlow::ai::attachmentPixelSize;
  using brenlow::ai::WexoAIImageRepresentation;
  using brenlow::ai::WexoAIPixelSize;
  struct Case {
    const char* what;
    std::vector<WexoAIImageRepresentation> reps;
    WexoAIPixelSize expected;
  };
  // The fallback when no representation has two positive sides.
  const WexoAIPixelSize points{64, 48};
  // 100 by 100 and 200 by 50 both cover 10000 pixels, so the earlier one stays; 300 by 50 covers
  // 15000 and wins. A zero or negative side rules a representation out, however long its other
  // side.
  const std::vector<Case> cases = {
      {"equal areas: the first", {{100, 100}, {200, 50}}, {100, 100}},
      {"the larger area", {{100, 100}, {300, 50}}, {300, 50}},
      {"empty sides are skipped", {{0, 500}, {500, -1}, {10, 20}}, {10, 20}},
      {"no bitmap: the point size", {}, points},
      {"only empty ones: the point size", {{0, 0}}, points},
  };
  for (const Case& c : cases) EXPECT_EQ(attachmentPixelSize(c.reps, points), c.expected) << c.what;
}

}  // namespace
