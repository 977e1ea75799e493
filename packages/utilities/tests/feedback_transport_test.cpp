/*
 * Checks how a report travels from postReport to a delivery outcome and what is sent along with
 * it. The network tests start a loopback server, point the app-support settings at its address,
 * post a body and run the main queue until the callback brings the outcome. The requests recorded
 * by the server then show what went out and how often. The server has to exist before the
 * settings, which take its base URL. The last three tests need no server: they look at the device
 * id in the user defaults, the error report JSON and the metadata.
 */
#include <gtest/gtest.h>

#include <optional>

#include "packages/utilities/app-support/WexoFeedbackQueue.h"
#include "packages/utilities/app-support/feedback_transport.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "packages/utilities/tests/app_support_fixture.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/loopback_http_server.h"

namespace utilities {

namespace {

using korvi::testing::AppSupportSettings;
using korvi::testing::LoopbackHttpServer;
using Kind = WexoFeedbackDelivery::Kind;

// Posts one report and runs the main queue until its outcome arrives.
std::optional<WexoFeedbackDelivery> post(const std::string& body) {
  std::optional<WexoFeedbackDelivery> outcome;
  WexoFeedbackQueue::postReport(body, [&](const WexoFeedbackDelivery& d) { outcome = d; });
  // The outcome arrives through the main queue, so the test has to run that queue itself. If
  // nothing has come within 20 seconds the optional stays empty, which callers catch with
  // ASSERT_TRUE before they read it.
  platform::run_main_queue_until([&] { return outcome.has_value(); }, std::chrono::seconds(20));
  return outcome;
}

TEST(FeedbackTransport, answers_are_read_into_delivery_outcomes) {
  // Pairs a server answer with the outcome it must become. 200 and 201 are delivered, 408, 429,
  // 500 and 503 leave the report queued, and the other codes here fail for good, the redirect
  // included. For 401 and 404 the "error" text of a JSON body follows the sentence after a dash. A
  // body that is not JSON, such as "<html>", adds nothing, and 413 leaves its text out.
  struct Case {
    LoopbackHttpServer::Answer answer;
    WexoFeedbackDelivery outcome;
  } cases[] = {
      {{200, "{}"}, WexoFeedbackDelivery::delivered()},
      {{201, ""}, WexoFeedbackDelivery::delivered()},
      {{302, "", {{"Location", "https://elsewhere.invalid/"}}},
       WexoFeedbackDelivery::failedPermanent("the server rejected the report (HTTP 302)")},
      {{401, R"({"error":"unknown key"})"},
       WexoFeedbackDelivery::failedPermanent("the server refused this app\u2019s key (HTTP 401) \u2014 unknown key")},
      {{403, "forbidden"}, WexoFeedbackDelivery::failedPermanent("the server refused this app\u2019s key (HTTP 403)")},
      {{404, R"({"error":"no such route"})"},
       WexoFeedbackDelivery::failedPermanent("the server rejected the report (HTTP 404) \u2014 no such route")},
      {{404, "<html>"}, WexoFeedbackDelivery::failedPermanent("the server rejected the report (HTTP 404)")},
      {{408, ""}, WexoFeedbackDelivery::queued("the server is busy (HTTP 408) \u2014 will retry")},
      {{413, R"({"error":"too big"})"},
       WexoFeedbackDelivery::failedPermanent("the attachments are too large for the server (HTTP 413)")},
      {{429, ""}, WexoFeedbackDelivery::queued("too many reports in a short time \u2014 will retry (HTTP 429)")},
      {{500, ""}, WexoFeedbackDelivery::queued("the server is busy (HTTP 500) \u2014 will retry")},
      {{503, ""}, WexoFeedbackDelivery::queued("the server is busy (HTTP 503) \u2014 will retry")},
  };
  // Shared by the server's handler and the loop below: the handler answers with the row that next
  // points at. This works because post waits for the outcome before the loop moves on, so a
  // request meets its own row.
  std::size_t next = 0;
  LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) { return cases[next].answer; });
  AppSupportSettings settings(server.base_url());
  for (; next < std::size(cases); ++next) {
    std::optional<WexoFeedbackDelivery> outcome = post(R"({"type":"feedback","message":"100% \u00e9"})");
    ASSERT_TRUE(outcome) << "case " << next;
    EXPECT_EQ(outcome->kind, cases[next].outcome.kind) << "case " << next;
    EXPECT_EQ(outcome->reason, cases[next].outcome.reason) << "case " << next;
  }
  std::vector<LoopbackHttpServer::Request> requests = server.requests();
  // One request per row shows that the queued outcomes were not sent again while the loop ran. It
  // also guards the reads of requests[0] below.
  ASSERT_EQ(requests.size(), std::size(cases));
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/report");
  EXPECT_EQ(requests[0].headers["content-type"], "application/json");
  EXPECT_EQ(requests[0].headers["x-api-key"], "0123456789abcdef0123456789abcdef");
  // The raw string holds a percent sign and a backslash escape spelled out as six characters, so
  // equality shows that the body is neither percent-encoded nor unescaped on its way.
  EXPECT_EQ(requests[0].body, R"({"type":"feedback","message":"100% \u00e9"})");
}

TEST(FeedbackTransport, a_dropped_connection_waits_for_a_retry) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Answer::dropped(); });
  AppSupportSettings settings(server.base_url());
  std::optional<WexoFeedbackDelivery> outcome = post("{}");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, Kind::queued);
  // Searching backwards from index 0 can match only at the start, so this tests a prefix. The rest
  // of the reason describes the particular network failure and is left open.
  EXPECT_EQ(outcome->reason.rfind("network error \u2014 ", 0), 0u) << outcome->reason;
}

TEST(FeedbackTransport, nothing_is_sent_without_a_usable_https_address_and_a_key) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Answer{}; });
  AppSupportSettings settings(" \n" + server.base_url() + "\t ");
  // This post sets the count to one request, the baseline for the cases below that must add none.
  ASSERT_TRUE(post("{}"));
  EXPECT_EQ(server.requests().size(), 1u) << "a value with surrounding blanks is used trimmed";

  // A blank address, a blank key or plain http to another host leaves the report queued. Text that
  // is no URL, or a scheme other than http and https, fails for good.
  struct Case {
    const char* endpoint;
    const char* key;
    Kind kind;
    const char* reason_start;
  } cases[] = {
      {"  \n ", "k", Kind::queued, "no app-support server is set up"},
      {"https://support.example.com", " ", Kind::queued, "no app-support server is set up"},
      {"http://support.example.com", "k", Kind::queued, "the app-support server address does not use https"},
      {"not a url", "k", Kind::failedPermanent, "the endpoint is misconfigured"},
      {"ftp://support.example.com", "k", Kind::failedPermanent, "the endpoint is misconfigured"},
  };
  for (const Case& c : cases) {
    settings.set(c.endpoint, c.key);
    // These cases call postReport directly instead of post, since post would run the main queue
    // and hide an outcome that came late.
    std::optional<WexoFeedbackDelivery> outcome;
    WexoFeedbackQueue::postReport("{}", [&](const WexoFeedbackDelivery& d) { outcome = d; });
    // Without a request the answer comes at once.
    ASSERT_TRUE(outcome) << c.endpoint;
    EXPECT_EQ(outcome->kind, c.kind) << c.endpoint;
    EXPECT_EQ(outcome->reason.rfind(c.reason_start, 0), 0u) << outcome->reason;
  }
  // The settings still hold the ftp address of the last case, so the error report path must send
  // nothing either and the count stays at 1.
  postErrorReport(makeErrorReportBody("x", std::nullopt, "h", "dead-path"));
  EXPECT_EQ(server.requests().size(), 1u);

  // Plain http to this machine is judged by where the host goes, however
  // the address spells it.
  const std::string port = server.base_url().substr(server.base_url().rfind(':') + 1);
  for (const std::string& endpoint : {"http://[::ffff:127.0.0.1]:" + port, "http://0.0.0.0:" + port}) {
    settings.set(endpoint, "k");
    std::optional<WexoFeedbackDelivery> outcome = post("{}");
    ASSERT_TRUE(outcome) << endpoint;
    EXPECT_EQ(outcome->kind, Kind::delivered) << endpoint << ": " << outcome->reason;
  }
  // One request came from the trimmed address and one from each of the two spellings, which makes
  // three.
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST(FeedbackTransport, device_id_is_made_once_and_kept) {
  // An empty stored text counts as no id, so the next call has to make one and store it.
  platform::UserDefaults::shared().set("WexoDeviceId", "");
  std::string id = feedbackDeviceId();
  // A UUID in text form has 32 hex digits and 4 hyphens. Index 14 comes after 8 digits, a hyphen,
  // 4 digits and a hyphen, and holds the version, here 4 for a random id.
  ASSERT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  for (char c : id) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-') << id;
  EXPECT_EQ(feedbackDeviceId(), id);
  EXPECT_EQ(platform::UserDefaults::shared().get_string("WexoDeviceId", ""), id);
  platform::UserDefaults::shared().remove("WexoDeviceId");
}

TEST(FeedbackTransport, error_report_bodies_cut_message_and_stack_and_name_the_channel) {
  // Both texts are longer than their limits: 2500 characters are cut to 2000 and 9000 to 8000.
  std::string message(2500, 'm');
  std::string stack(9000, 's');
  nlohmann::json body = makeErrorReportBody(message, stack, "studio-pc", "native-save");
  for (const char* key : {"type", "app", "bundle", "version", "os", "message", "ts", "build_type", "repo", "context"})
    EXPECT_TRUE(body.contains(key)) << key;
  EXPECT_EQ(body["type"], "error");
  EXPECT_EQ(body["app"], "Korvi");
  EXPECT_EQ(body["message"].get<std::string>().size(), 2000u);
  EXPECT_EQ(body["stack"].get<std::string>().size(), 8000u);
  EXPECT_TRUE(body["ts"].is_number_integer());
  // The exact size pins the set of context fields, so adding or dropping one has to be matched
  // here.
  EXPECT_EQ(body["context"].size(), 7u);
  EXPECT_EQ(body["context"]["channel"], "native-save");
  EXPECT_EQ(body["context"]["host"], "studio-pc");
  EXPECT_EQ(body["context"]["engine"], "skia");
  // An empty stack leaves the key out instead of sending an empty text.
  EXPECT_FALSE(makeErrorReportBody("m", "", "h", "c").contains("stack"));
  std::string channel = feedbackBuildChannel();
  EXPECT_TRUE(channel == "dev" || channel == "beta" || channel == "release");
}

TEST(FeedbackTransport, metadata_carries_the_interface_facts_and_the_log_tail) {
  platform::mark_main_thread();
  WexoLogFile::shared().add("INFO", "launch");
  // The tail must already hold the line when the metadata is built, so the test waits for the log
  // writer first.
  WexoLogFile::shared().wait_until_written();
  // The provider returns one key that the metadata takes over and one that it drops, which shows
  // that its object is not merged in whole.
  set_feedback_interface_facts([] { return nlohmann::json{{"screen", "1512x982@2x"}, {"other", 1}}; });
  nlohmann::json m = feedbackMetadata();
  // The provider is process-wide, so it is taken away again before other tests build metadata.
  set_feedback_interface_facts(nullptr);
  EXPECT_EQ(m["appName"], "Korvi");
  EXPECT_EQ(m["engine"], "skia");
  EXPECT_TRUE(m.contains("locale"));
  EXPECT_EQ(m["screen"], "1512x982@2x");
  EXPECT_FALSE(m.contains("other"));
  EXPECT_FALSE(m.contains("doc"));
  ASSERT_TRUE(m.contains("log_tail"));
  EXPECT_NE(m["log_tail"].get<std::string>().find("[INFO] launch"), std::string::npos);
}

}  // namespace

}  // namespace utilities
