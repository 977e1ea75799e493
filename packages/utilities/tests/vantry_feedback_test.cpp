// Feedback values and their limits, the redaction of diagnostic logs, and
// the client's submissions and deliveries against a loopback HTTPS backend
// that answers from a script.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>

#include "packages/utilities/app-support/QiroVantryLite.h"
#include "packages/utilities/app-support/VantryFeedbackClient.h"
#include "packages/utilities/tests/vantry_https_fake.h"
#include "packages/utilities/tests/vantry_memory_store.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "testing/temp_dir.h"

namespace utilities {
namespace {

using korvi::testing::VantryHttpsFake;
using Kind = VantryFeedbackError::Kind;
namespace fs = std::filesystem;

// Returns the feedback error that f throws, or nullopt when f returns normally. An exception of
// another type passes through and fails the test, so it cannot be mistaken for an expected error.
template <class F>
std::optional<VantryFeedbackError> errorOf(F&& f) {
  try {
    f();
  } catch (const VantryFeedbackError& e) {
    return e;
  }
  return std::nullopt;
}

TEST(VantryFeedbackValues, attachments_check_name_then_emptiness_then_type_then_size) {
  const std::string nameRule =
      "Attachment names must be 1...120 UTF-16 code units without path separators or control characters";
  struct Case {
    std::string name, type;
    std::size_t bytes;
    std::optional<VantryFeedbackError> error;
  };
  // Names are measured in UTF-16 code units: 119 letters plus an emoji are 120 characters but 121
  // units, because the emoji takes a surrogate pair, so that name is refused. The empty image/tiff
  // row breaks two rules and reports emptiness, which fixes the order of those two checks. Types
  // are compared with case, so IMAGE/PNG is unsupported.
  const std::vector<Case> cases = {
      {std::string(120, 'a'), "image/png", 1, std::nullopt},
      {" leading space.png", "image/png", 1, std::nullopt},
      {std::string(119, 'a') + "\xF0\x9F\x98\x80", "image/png", 1, VantryFeedbackError(Kind::invalidAttachment, nameRule)},
      {std::string(121, 'a'), "image/png", 1, VantryFeedbackError(Kind::invalidAttachment, nameRule)},
      {"", "image/png", 1, VantryFeedbackError(Kind::invalidAttachment, nameRule)},
      {"a\tb", "image/png", 1, VantryFeedbackError(Kind::invalidAttachment, nameRule)},
      {"a\nb", "image/png", 1, VantryFeedbackError(Kind::invalidAttachment, nameRule)},
      {"a\x7f", "image/png", 1, VantryFeedbackError(Kind::invalidAttachment, nameRule)},
      {"a/b", "image/png", 1, VantryFeedbackError(Kind::invalidAttachment, nameRule)},
      {"a\\b", "image/png", 1, VantryFeedbackError(Kind::invalidAttachment, nameRule)},
      {"x.tiff", "image/tiff", 0, VantryFeedbackError(Kind::invalidAttachment, "Attachments must not be empty")},
      {"x.png", "IMAGE/PNG", 1, VantryFeedbackError(Kind::invalidAttachment, "Unsupported attachment type: IMAGE/PNG")},
      {"x.png", "image/png", VantryFeedbackAttachment::kMaximumBytes, std::nullopt},
      {"x.png", "image/png", VantryFeedbackAttachment::kMaximumBytes + 1, VantryFeedbackError(Kind::attachmentsTooLarge)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.type);
    EXPECT_EQ(errorOf([&] { VantryFeedbackAttachment(c.name, c.type, std::string(c.bytes, 'x')); }), c.error);
  }
  EXPECT_EQ(VantryFeedbackAttachment(" leading space.png", "image/png", "x").name(), " leading space.png");
  EXPECT_EQ(VantryFeedbackAttachment::importableContentTypes(),
            (std::vector<std::string>{"application/pdf", "image/heic", "image/heif", "image/jpeg", "image/png",
                                      "text/html", "text/plain"}));
  // Extensions are matched without regard to case. TIFF has no entry here although a paste accepts
  // it, because a paste converts TIFF to PNG before it builds the attachment.
  EXPECT_EQ(VantryFeedbackAttachment::mimeType("JPEG"), "image/jpeg");
  EXPECT_EQ(VantryFeedbackAttachment::mimeType("tif"), std::nullopt);
}

TEST(VantryFeedbackValues, error_sentences_and_the_attachment_list_limits) {
  EXPECT_EQ(VantryFeedbackError(Kind::rejected, {}, 503).errorDescription(), "The server rejected feedback (HTTP 503).");
  EXPECT_EQ(VantryFeedbackError(Kind::invalidText).errorDescription(), "Feedback must contain 1...8000 UTF-16 code units.");
  EXPECT_EQ(VantryFeedbackError(Kind::invalidContext, "why").errorDescription(), "why");
  EXPECT_EQ(VantryFeedbackError(Kind::retryExhausted).errorDescription(),
            "Feedback could not be delivered after bounded retries.");
  // The limit is 15728640 bytes and divides evenly, so three attachments of 5242880 bytes fill it
  // exactly and must still pass.
  const std::size_t third = VantryFeedbackAttachment::kMaximumBytes / 3;
  std::vector<VantryFeedbackAttachment> list(3, VantryFeedbackAttachment("a.txt", "text/plain", std::string(third, 'x')));
  EXPECT_EQ(errorOf([&] { validateAttachmentList(list); }), std::nullopt);
  EXPECT_EQ(errorOf([&] { validateAttachmentList({}); }), std::nullopt);
  auto four = list;
  // The extra byte also takes the total over the size limit, so getting tooManyAttachments shows
  // that the count is checked before the sizes.
  four.emplace_back("b.txt", "text/plain", "x");
  EXPECT_EQ(errorOf([&] { validateAttachmentList(four); }), VantryFeedbackError(Kind::tooManyAttachments));
  // The total is now 15728641 bytes. Each attachment is far below the limit by itself, so it is
  // the sum that is refused.
  list[2] = VantryFeedbackAttachment("a.txt", "text/plain", std::string(third + 1, 'x'));
  EXPECT_EQ(errorOf([&] { validateAttachmentList(list); }), VantryFeedbackError(Kind::attachmentsTooLarge));
}

TEST(VantryFeedbackValues, files_become_attachments_named_and_typed_by_their_file_within_the_budget) {
  korvi::testing::TempDir dir;
  // Each temporary stream is closed at the end of its statement, so the bytes are on disk before
  // contentsOf reads them.
  std::ofstream(dir / "Shot.PNG") << "png bytes";
  std::ofstream(dir / "app.log") << "log line";
  std::ofstream(dir / "scan.tiff") << "tiff";
  fs::create_directory(dir / "folder.png");
  const VantryFeedbackAttachment shot = VantryFeedbackAttachment::contentsOf(dir / "Shot.PNG");
  EXPECT_EQ(shot.name(), "Shot.PNG");
  EXPECT_EQ(shot.mimeType(), "image/png");
  EXPECT_EQ(shot.data(), "png bytes");
  EXPECT_EQ(VantryFeedbackAttachment::contentsOf(dir / "app.log").mimeType(), "text/plain");
  EXPECT_EQ(errorOf([&] { VantryFeedbackAttachment::contentsOf(dir / "scan.tiff"); }),
            VantryFeedbackError(Kind::invalidAttachment, "Unsupported attachment extension"));
  // The folder has an accepted extension, so it gets past the extension check and is then reported
  // as too large. A missing path is different: the filesystem_error comes through unchanged, and
  // callers have to handle both kinds of exception.
  EXPECT_EQ(errorOf([&] { VantryFeedbackAttachment::contentsOf(dir / "folder.png"); }),
            VantryFeedbackError(Kind::attachmentsTooLarge));
  EXPECT_THROW(VantryFeedbackAttachment::contentsOf(dir / "missing.png"), fs::filesystem_error);

  // Three files of 5242880 bytes add up to exactly kMaximumBytes, so the full budget admits them
  // and a budget one byte smaller refuses them. The budget is the caller's and may be far lower,
  // as the 100 bytes below show.
  const std::string five_mib(5u << 20, 'p');
  for (const char* name : {"1.png", "2.png", "3.png"}) std::ofstream(dir / name, std::ios::binary) << five_mib;
  const std::vector<fs::path> three = {dir / "1.png", dir / "2.png", dir / "3.png"};
  EXPECT_EQ(VantryFeedbackAttachment::load(three, VantryFeedbackAttachment::kMaximumBytes).size(), 3u);
  EXPECT_EQ(errorOf([&] { VantryFeedbackAttachment::load(three, VantryFeedbackAttachment::kMaximumBytes - 1); }),
            VantryFeedbackError(Kind::attachmentsTooLarge));
  EXPECT_EQ(errorOf([&] { VantryFeedbackAttachment::load({dir / "1.png"}, 100); }),
            VantryFeedbackError(Kind::attachmentsTooLarge));
  // Four names are refused before any file is looked at, even missing ones.
  EXPECT_EQ(errorOf([&] { VantryFeedbackAttachment::load({dir / "a", dir / "b", dir / "c", dir / "d"}, 1u << 30); }),
            VantryFeedbackError(Kind::tooManyAttachments));
}

TEST(VantryFeedbackValues, contexts_check_device_model_then_count_then_each_field) {
  const VantryFeedbackError model(Kind::invalidContext, "Device model must be 1...50 UTF-16 code units");
  const VantryFeedbackError name(Kind::invalidContext, "Invalid custom field name");
  // An empty device model is refused although a missing one is allowed: nullopt means that no
  // model is given, while a string that is present must have 1 to 50 units.
  EXPECT_EQ(errorOf([] { VantryFeedbackContext(std::string()); }), model);
  EXPECT_EQ(errorOf([] { VantryFeedbackContext(std::string(51, 'm')); }), model);
  EXPECT_EQ(errorOf([] { VantryFeedbackContext(std::string(50, 'm')); }), std::nullopt);
  VantryProperties many;
  // All 21 names are also invalid because they start with a hyphen. The expected error is the one
  // about the count, so the count must be checked before any single field.
  for (int i = 0; i < 21; ++i) many["-bad" + std::to_string(i)] = true;
  EXPECT_EQ(errorOf([&] { VantryFeedbackContext(std::nullopt, std::nullopt, many); }),
            VantryFeedbackError(Kind::invalidContext, "Feedback supports at most 20 custom fields"));
  struct Case {
    std::string field;
    VantryPropertyValue value;
    std::optional<VantryFeedbackError> error;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // A name starts with a letter and goes on with letters, digits or underscores, up to 40
  // characters. NaN and the infinities are refused; JSON has no way to write them.
  const std::vector<Case> cases = {
      {"a", true, std::nullopt},
      {"a1_2", 1.5, std::nullopt},
      {std::string(40, 'k'), std::string(200, 's'), std::nullopt},
      {std::string(41, 'k'), true, name},
      {"1a", true, name},
      {"_a", true, name},
      {"a-b", true, name},
      {"nan", std::nan(""), VantryFeedbackError(Kind::invalidContext, "Custom field numbers must be finite")},
      {"inf", -inf, VantryFeedbackError(Kind::invalidContext, "Custom field numbers must be finite")},
      {"long", std::string(201, 's'),
       VantryFeedbackError(Kind::invalidContext, "Custom field strings must not exceed 200 UTF-16 code units")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(errorOf([&] { VantryFeedbackContext(std::nullopt, std::nullopt, {{c.field, c.value}}); }), c.error);
  }
  EXPECT_EQ(errorOf([] { VantryFeedbackContext(std::nullopt, std::nullopt, {}); }), std::nullopt);
}

TEST(VantryFeedbackRedaction, diagnostics_lose_controls_secrets_addresses_and_home_folders) {
  struct Case {
    std::string in, out;
  };
  // Tab, newline and carriage return stay, while other control characters and invisible ones such
  // as U+200B and U+00AD go. Just the escape byte of a terminal sequence is removed, so its "[0m"
  // remains as text. A secret's key keeps its spelling but its separator becomes "=", so "Token:t"
  // turns into "Token=[REDACTED]". An invalid byte becomes U+FFFD, while valid accented text is
  // left alone.
  const std::vector<Case> cases = {
      {"a\tb\nc\rd\x01\x1b[0m\u200Be\u00ADf", "a\tb\nc\rd[0mef"},
      {"mail Jane.Doe+x@Example.co.uk now", "mail [EMAIL REDACTED] now"},
      {"see https://example.org/a?b=c next", "see [URL REDACTED] next"},
      {"GET http://h/x", "GET [URL REDACTED]"},
      {"Authorization: Bearer abc.def-123", "Authorization=[REDACTED] [REDACTED]"},
      {"API_KEY = k123 and Token:t and apikey=1", "API_KEY=[REDACTED] and Token=[REDACTED] and apikey=[REDACTED]"},
      {"password=hunter2 Secret: s Cookie: c=1 session=42", "password=[REDACTED] Secret=[REDACTED] Cookie=[REDACTED] session=[REDACTED]"},
      {"opened /home/alice/Pictures/cat.jpg", "opened /home/[REDACTED]/Pictures/cat.jpg"},
      {"caf\xC3\xA9 \xFF ok", "caf\xC3\xA9 \xEF\xBF\xBD ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sanitizeDiagnosticLog(c.in), c.out);
  }
  // Skipped when HOME is unset or a single character such as "/", where there is no home folder
  // name to replace. For a home below /home, the "~" also shows that this replacement wins over
  // the general /home/[REDACTED] one.
  if (const char* home = std::getenv("HOME"); home && std::string_view(home).size() > 1) {
    EXPECT_EQ(sanitizeDiagnosticLog(std::string("in ") + home + "/notes.txt"), "in ~/notes.txt");
  }

  const std::string exact(VantryFeedbackClient::kMaximumDiagnosticBytes, 'a');
  EXPECT_EQ(sanitizeDiagnosticLog(exact), exact);
  // The cut keeps the first 524256 bytes and adds a 26-byte marker, newline included, which makes
  // 524282 bytes. The text of exactly the maximum size above gets no marker.
  const std::string cut = sanitizeDiagnosticLog(std::string(600000, 'a'));
  EXPECT_EQ(cut, std::string(524256, 'a') + "\n[TRUNCATED BY VANTRYLITE]");
  // A character cut in two at the limit becomes one replacement character.
  const std::string wide = sanitizeDiagnosticLog(std::string(524255, 'a') + std::string(40000, '\xC3').replace(1, 1, "\xA9"));
  EXPECT_EQ(wide.substr(524255, 3), "\xEF\xBF\xBD");
}

// A client over the fake backend whose ids, clock and waits the test sets.
class VantryFeedbackDelivery : public ::testing::Test {
 protected:
  // A skip or a fatal failure here keeps the test body from running, so the tests can use the
  // endpoint without checking it again. Missing programs skip the test, while a backend that fails
  // to start is an error.
  void SetUp() override {
    if (fake.absent()) GTEST_SKIP() << "python3 or openssl is not installed";
    ASSERT_TRUE(fake.ready()) << "the loopback HTTPS backend did not start";
  }
  // Gives a fresh Setup that a test changes before it builds a client. The sleep and log callbacks
  // hold this fixture's pointer, so a client must not be used after the fixture is gone.
  VantryFeedbackClient::Setup setup() {
    VantryFeedbackClient::Setup s;
    // The extra slash checks the joining of paths: the request must still arrive at "/f", not
    // "//f".
    s.endpoint = fake.endpoint() + "/";
    s.apiKey = "feedback-key";
    s.metadata = VantryAppMetadata::make("org.korvi.Korvi", "1.0", "7", QiroVantryLite::sdkVersion, "12.5.0");
    s.userID = "8c3f7d5e-1b2a-4c6d-9e8f-0a1b2c3d4e5f";
    s.installationID = "0f1e2d3c-4b5a-4968-8776-655443322110";
    s.transport = std::make_shared<HttpSessionVantryTransport>(platform::HttpSession::shared(), fake.caFile());
    // The same upper-case id comes back on each call, so submissions have a known request id; the
    // tests expect it in lower case.
    s.uuid = [] { return std::string("9A8B7C6D-5E4F-4A3B-8C2D-1E0F9A8B7C6D"); };
    // Three delays allow four attempts: the first one and a retry after each delay.
    s.retryDelays = {1, 2, 4};
    // Records the wait and returns at once, so the tests can check the delays without spending
    // seven seconds on them.
    s.sleep = [this](double seconds) {
      std::lock_guard lock(mutex);
      waits.push_back(seconds);
    };
    s.log = std::make_shared<VantryLog>(VantryLog::Sink{
        [this](const std::string& m) { note("debug " + m); }, [this](const std::string& m) { note("info " + m); },
        [this](const std::string& m) { note("error " + m); }});
    return s;
  }
  void note(const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  }
  // Waits up to 200 * 10 ms, about two seconds, for at least count lines, since a line may arrive
  // after the call that caused it has returned. On timeout it returns what is there, so the
  // comparison fails and shows the lines that did come.
  std::vector<std::string> logLines(std::size_t count) {
    for (int i = 0; i < 200; ++i) {
      {
        // The lock ends with this block, before the sleep; held any longer, it would keep note()
        // from adding the awaited lines.
        std::lock_guard lock(mutex);
        if (lines.size() >= count) return lines;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(mutex);
    return lines;
  }
  // Builds the body of a server receipt. A client accepts it when the status is "ok" and the id
  // equals the request id of the submission.
  static std::string receipt(const std::string& status, const std::string& id) {
    return nlohmann::json{{"status", status}, {"feedback", {{"feedback_id", id}}}}.dump();
  }

  VantryHttpsFake fake;
  // Held by the sleep and log callbacks while they append to waits and lines.
  std::mutex mutex;
  std::vector<double> waits;
  std::vector<std::string> lines;
};

TEST_F(VantryFeedbackDelivery, submissions_check_text_stamp_identity_and_attach_redacted_diagnostics_last) {
  VantryFeedbackClient::Setup s = setup();
  s.sessionID = [] { return std::optional<std::string>("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"); };
  std::optional<std::string> diagnostics = "user me@example.com\x01";
  bool fail = false;
  // Captures by reference, so changing diagnostics or fail below changes what the same client gets
  // at its next submission.
  s.diagnosticLogProvider = [&]() -> std::optional<std::string> {
    if (fail) throw std::runtime_error("no log");
    return diagnostics;
  };
  s.distributionChannel = VantryDistributionChannel::unknown;
  const VantryFeedbackClient client(s);
  // The third text has 7999 + 2 = 8001 UTF-16 units, one too many. The last would be a single
  // letter if trimmed, but its 8002 units are counted with the spaces, so it is refused as well.
  for (const std::string& text : {std::string(" \n\t "), std::string(), std::string(7999, 'x') + "\xF0\x9F\x98\x80",
                                  std::string(8001, ' ') + "x"})
    EXPECT_EQ(errorOf([&] { client.makeSubmission(text, {}, false, std::nullopt); }),
              VantryFeedbackError(Kind::invalidText));
  EXPECT_EQ(client.makeSubmission(std::string(8000, 'x'), {}, false, std::nullopt).text().size(), 8000u);

  const VantryFeedbackAttachment shot("shot.png", "image/png", "png");
  const VantryFeedbackSubmission made =
      client.makeSubmission("  it broke  ", {shot}, true,
                            VantryFeedbackContext("ThinkPad", VantryDistributionChannel::development, {{"mode", std::string("rgb")}}));
  EXPECT_EQ(made.text(), "  it broke  ");
  EXPECT_EQ(made.requestID(), "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");
  EXPECT_EQ(made.sessionID(), "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
  ASSERT_EQ(made.attachments().size(), 2u);
  // The diagnostics come after the user's own attachments and are already redacted: the address is
  // replaced and the trailing control character is gone.
  EXPECT_EQ(made.attachments()[1], VantryFeedbackAttachment("diagnostics.txt", "text/plain", "user [EMAIL REDACTED]"));
  // The channel in the context wins over the one in the setup; a context without a channel takes
  // the setup's value, as the next check shows.
  EXPECT_EQ(made.context().distributionChannel, VantryDistributionChannel::development);
  EXPECT_EQ(made.context().deviceModel, "ThinkPad");
  EXPECT_EQ(client.makeSubmission("x", {}, false, VantryFeedbackContext()).context().distributionChannel,
            VantryDistributionChannel::unknown);
  EXPECT_EQ(client.makeSubmission("x", {}, false, VantryFeedbackContext()).context().customFields, std::nullopt);

  const std::vector<VantryFeedbackAttachment> three(3, shot);
  // Three attachments are allowed, but the diagnostics would be a fourth. With an empty log
  // nothing is added and the same three pass.
  EXPECT_EQ(errorOf([&] { client.makeSubmission("x", three, true, std::nullopt); }),
            VantryFeedbackError(Kind::tooManyAttachments));
  diagnostics = "";
  EXPECT_EQ(client.makeSubmission("x", three, true, std::nullopt).attachments().size(), 3u);
  // This log is not empty until redaction removes all of its characters. The emptiness check must
  // therefore look at the redacted text, or an empty attachment would be built and refused.
  diagnostics = "\x01\x02\u200B";
  EXPECT_EQ(client.makeSubmission("x", {}, true, std::nullopt).attachments().size(), 0u);
  // A provider that throws makes the whole submission fail, so the user is not left believing that
  // the log was attached. Without the diagnostics flag the same provider does no harm.
  fail = true;
  EXPECT_EQ(errorOf([&] { client.makeSubmission("x", {}, true, std::nullopt); }),
            VantryFeedbackError(Kind::diagnosticsFailed));
  EXPECT_EQ(client.makeSubmission("x", {}, false, std::nullopt).attachments().size(), 0u);
}

TEST_F(VantryFeedbackDelivery, the_request_is_byte_exact_and_a_matching_receipt_in_any_case_is_accepted) {
  VantryFeedbackClient::Setup s = setup();
  s.metadata.identifierForVendor = std::nullopt;
  const VantryFeedbackClient client(s);
  // The receipt repeats the id in upper case, while the submission holds it in lower case. The
  // match ignores case, and the result is given in lower case.
  fake.setScript(nlohmann::json::array({{{"status", 201}, {"body", receipt("ok", "9A8B7C6D-5E4F-4A3B-8C2D-1E0F9A8B7C6D")}}}));
  const VantryFeedbackSubmission made = client.makeSubmission(
      "Hi \"there\"", {VantryFeedbackAttachment("a b.txt", "text/plain", "hello")}, false,
      VantryFeedbackContext(std::nullopt, std::nullopt, {{"Zoom", 2.0}, {"dark", true}}));
  EXPECT_EQ(client.send(made).feedbackID, "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");
  const auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"], "/f");
  EXPECT_EQ(requests[0]["headers"]["x-api-key"], "feedback-key");
  EXPECT_EQ(requests[0]["headers"]["content-type"], "application/json");
  EXPECT_FALSE(requests[0]["headers"].contains("cookie"));
  // Keys are in byte order, which puts "Zoom" before "dark", and 2.0 is written as 2. A missing
  // session id is written as null, but a missing identifier for vendor is left out altogether.
  const std::string expected =
      R"({"attachments":[{"data_base64":"aGVsbG8=","name":"a b.txt","type":"text/plain"}],)"
      R"("bundle_id":"org.korvi.Korvi","client_context":{"app_version":"1.0","build_number":"7",)"
      R"("custom_fields":{"Zoom":2,"dark":true},"device_family":"other","os_version":"12.5.0","platform":"linux",)"
      R"("sdk_version":"1.5.2"},"installation_id":"0f1e2d3c-4b5a-4968-8776-655443322110",)"
      R"("request_id":"9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d","session_id":null,"text":"Hi \"there\"",)"
      R"("user_id":"8c3f7d5e-1b2a-4c6d-9e8f-0a1b2c3d4e5f"})";
  EXPECT_EQ(requests[0]["body"], expected);
  EXPECT_EQ(VantryFeedbackClient::encodeBody(made), expected);
  EXPECT_EQ(logLines(2), (std::vector<std::string>{"debug Sending feedback; attempt=1", "info Feedback accepted"}));

  // With an identifier for vendor it is written; the key is never logged.
  s.metadata.identifierForVendor = "vendor-1";
  const std::string body = VantryFeedbackClient::encodeBody(VantryFeedbackClient(s).makeSubmission("x", {}, false, {}));
  EXPECT_NE(body.find(R"("identifier_for_vendor":"vendor-1")"), std::string::npos);
  for (const std::string& line : logLines(2)) EXPECT_EQ(line.find("feedback-key"), std::string::npos);
}

TEST_F(VantryFeedbackDelivery, answers_decide_between_retry_and_the_final_error) {
  const VantryFeedbackClient client(setup());
  const std::string id = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";
  struct Case {
    const char* what;
    nlohmann::json script;
    std::size_t requests;
    VantryFeedbackError error;
  };
  // Each script has one entry, which the fake repeats for all attempts. Conflicts, other refusals
  // and redirects end after one request, while a 503, a bad receipt or a broken transfer uses all
  // four. After the last attempt a bad receipt keeps its own error and the others become
  // retryExhausted. The huge answer is 1024 * 2048 bytes, or 2 MiB, and counts as a failed
  // transfer, not as a bad receipt.
  const std::vector<Case> cases = {
      {"409", {{{"status", 409}}}, 1, VantryFeedbackError(Kind::conflict)},
      {"400", {{{"status", 400}}}, 1, VantryFeedbackError(Kind::rejected, {}, 400)},
      {"204", {{{"status", 204}}}, 1, VantryFeedbackError(Kind::rejected, {}, 204)},
      {"302 not followed", {{{"status", 302}, {"headers", {{"Location", "/f2"}}}}}, 1,
       VantryFeedbackError(Kind::rejected, {}, 302)},
      {"503", {{{"status", 503}}}, 4, VantryFeedbackError(Kind::retryExhausted)},
      {"200 not ok", {{{"status", 200}, {"body", receipt("queued", id)}}}, 4, VantryFeedbackError(Kind::invalidReceipt)},
      {"200 other id", {{{"status", 200}, {"body", receipt("ok", "0" + std::string(id).substr(1))}}}, 4,
       VantryFeedbackError(Kind::invalidReceipt)},
      {"garbage", {{{"status", 200}, {"body", "{not json"}}}, 4, VantryFeedbackError(Kind::invalidReceipt)},
      {"cut", {{{"cut", true}}}, 4, VantryFeedbackError(Kind::retryExhausted)},
      {"huge answer", {{{"status", 200}, {"body", std::string(1024, 'x')}, {"repeat", 2048}}}, 4,
       VantryFeedbackError(Kind::retryExhausted)},
  };
  const VantryFeedbackSubmission made = client.makeSubmission("x", {}, false, std::nullopt);
  // The fake keeps its requests across scripts, so each case counts from where the previous one
  // ended.
  std::size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.setScript(c.script);
    waits.clear();
    EXPECT_EQ(errorOf([&] { client.send(made); }), c.error);
    const auto requests = fake.requests();
    EXPECT_EQ(requests.size() - seen, c.requests);
    // Every retry must send the same bytes as the first attempt, request id included, so that the
    // server can recognise a repeat.
    for (std::size_t k = seen; k < requests.size(); ++k) EXPECT_EQ(requests[k]["body"], requests[seen]["body"]);
    seen = requests.size();
    EXPECT_EQ(waits, (c.requests == 4 ? std::vector<double>{1, 2, 4} : std::vector<double>{}));
  }
  // A server that failed and then answers keeps the one request id.
  fake.setScript({{{"status", 503}}, {{"status", 200}, {"body", receipt("ok", id)}}});
  EXPECT_EQ(client.send(made).feedbackID, id);
}

TEST_F(VantryFeedbackDelivery, retries_log_each_attempt_and_stale_or_unsendable_requests_stop_early) {
  {
    fake.setScript({{{"status", 503}}});
    const VantryFeedbackClient client(setup());
    EXPECT_EQ(errorOf([&] { client.send(client.makeSubmission("x", {}, false, std::nullopt)); }),
              VantryFeedbackError(Kind::retryExhausted));
    // Four attempts with three scheduled retries between them and one final error make eight
    // lines; no retry is announced after the last attempt.
    const std::vector<std::string> expected = {
        "debug Sending feedback; attempt=1", "debug Feedback retry scheduled", "debug Sending feedback; attempt=2",
        "debug Feedback retry scheduled",    "debug Sending feedback; attempt=3", "debug Feedback retry scheduled",
        "debug Sending feedback; attempt=4", "error Feedback delivery failed"};
    EXPECT_EQ(logLines(expected.size()), expected);
  }
  VantryFeedbackClient::Setup s = setup();
  // No delays means a single attempt, and its failure is still reported as retryExhausted.
  s.retryDelays = {};
  const std::size_t before = fake.requests().size();
  const VantryFeedbackClient once(s);
  EXPECT_EQ(errorOf([&] { once.send(once.makeSubmission("x", {}, false, std::nullopt)); }),
            VantryFeedbackError(Kind::retryExhausted));
  EXPECT_EQ(fake.requests().size(), before + 1);

  // A submission of other ids is stale and sends nothing.
  VantryFeedbackClient::Setup other = setup();
  other.userID = "11111111-2222-4333-8444-555555555555";
  // Made by a client with another user id, then handed to one whose own id differs; the sending
  // client compares the ids before it opens a connection.
  const VantryFeedbackSubmission old = VantryFeedbackClient(other).makeSubmission("x", {}, false, std::nullopt);
  EXPECT_EQ(errorOf([&] { once.send(old); }), VantryFeedbackError(Kind::staleSubmission));
  // Plain http is refused below HTTP: nothing reaches any server.
  VantryFeedbackClient::Setup plain = setup();
  plain.endpoint = "http://127.0.0.1:9";
  plain.retryDelays = {};
  const VantryFeedbackClient insecure(plain);
  EXPECT_EQ(errorOf([&] { insecure.send(insecure.makeSubmission("x", {}, false, std::nullopt)); }),
            VantryFeedbackError(Kind::retryExhausted));
  // The count is still the one from the single attempt above, so neither the stale submission nor
  // the plain http one reached the backend.
  EXPECT_EQ(fake.requests().size(), before + 1);
}

TEST_F(VantryFeedbackDelivery, the_facade_sends_feedback_once_configured_and_refuses_it_after_an_erasure_as_stale) {
  platform::mark_main_thread();
  QiroVantryLite::Collaborators c;
  c.transport = std::make_shared<HttpSessionVantryTransport>(platform::HttpSession::shared(), fake.caFile());
  c.scheduler = std::make_shared<ThreadVantryRetryScheduler>();
  c.keyValueStore = std::make_shared<MemoryVantryStore>();
  c.metadataProvider = [] { return VantryAppMetadata::make("org.korvi.Korvi", "1.0", "7", "1.5.2", "12.5.0"); };
  // Declared before the facade and so destroyed after it, which keeps the folder in place for as
  // long as the facade may use its storage.
  korvi::testing::TempDir dir;
  const fs::path base = dir.path();
  c.queueStorageFactory = [base](const std::string& ns) { return std::make_shared<FileVantryQueueStorage>(ns, base); };
  // Identity gets a file name of its own within the same namespace and folder, while the queue
  // storage uses its class's default name.
  c.identityStorageFactory = [base](const std::string& ns) {
    return std::make_shared<FileVantryQueueStorage>(ns, base, "identity-v1.json");
  };
  c.feedbackRetryDelays = {};
  QiroVantryLite facade(c);
  // Nothing is configured yet, so there is no client to prepare feedback with, and the call
  // throws.
  EXPECT_THROW(facade.prepareFeedback("x", {}, false, std::nullopt), VantryError);
  VantryConfiguration configuration;
  configuration.endpoint = fake.endpoint();
  configuration.apiKey = "k";
  configuration.keychainService = "org.korvi.Korvi.analytics";
  configuration.diagnosticLogProvider = [] { return std::optional<std::string>("log"); };
  facade.configure(configuration, std::nullopt);
  EXPECT_TRUE(facade.canAttachDiagnosticLogs());
  const VantryFeedbackSubmission made = facade.prepareFeedback("x", {}, true, std::nullopt);
  ASSERT_EQ(made.attachments().size(), 1u);
  EXPECT_EQ(made.userID(), facade.currentUserID());
  // Set after the submission is made, because the receipt has to repeat a request id that is not
  // known earlier.
  fake.setScript({{{"status", 200}, {"body", receipt("ok", made.requestID())}}});
  EXPECT_EQ(facade.submitFeedback(made).feedbackID, made.requestID());
  fake.setScript({{{"status", 200}, {"body", R"({"status":"deleted"})"}}});
  EXPECT_TRUE(facade.requestDataErasure().deleted);
  // The same submission was accepted a moment ago, so its content is not the cause: it still
  // carries the identity from before the erasure.
  EXPECT_EQ(errorOf([&] { facade.submitFeedback(made); }), VantryFeedbackError(Kind::staleSubmission));
}

}  // namespace
}  // namespace utilities
