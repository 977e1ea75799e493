// Both feedback bodies as a peer reads them: the app-support report the
// Feedback window and palette send, and the analytics backend's feedback the
// package's form sends, each checked against a JSON Schema by python3's
// jsonschema, with the pictures they carry read back by ImageMagick.

#include <gtest/gtest.h>

#include <fstream>

#include "packages/utilities/app-support/QiroVantryLite.h"
#include "packages/utilities/app-support/VantryFeedbackComposerModel.h"
#include "packages/utilities/app-support/feedback_payload.h"
#include "packages/utilities/tests/vantry_https_fake.h"
#include "packages/utilities/tests/vantry_memory_store.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace utilities {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A 2 × 2 PNG.
constexpr const char* kPngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==";

// The top level and the context stay open to further keys, while an image may hold its three and
// no more. log_tail may be absent but not longer than 2000 characters. contentEncoding is an
// annotation that the validator does not enforce, so the test decodes the picture itself.
constexpr const char* kReportSchema = R"({
  "type": "object",
  "required": ["type", "app", "bundle", "version", "os", "message", "ts", "build_type", "repo", "context", "images"],
  "properties": {
    "type": {"const": "feedback"},
    "app": {"const": "Korvi"},
    "bundle": {"type": "string", "minLength": 1},
    "version": {"type": "string"},
    "os": {"type": "string"},
    "message": {"type": "string", "minLength": 1},
    "ts": {"type": "number"},
    "build_type": {"type": "string"},
    "repo": {"type": "string"},
    "context": {
      "type": "object",
      "required": ["source", "appName", "bundle", "version", "engine", "locale"],
      "properties": {
        "source": {"enum": ["palette", "window"]},
        "log_tail": {"type": "string", "maxLength": 2000}
      }
    },
    "images": {
      "type": "array",
      "items": {
        "type": "object",
        "required": ["name", "mime", "dataB64"],
        "additionalProperties": false,
        "properties": {"name": {"type": "string", "minLength": 1}, "mime": {"type": "string"},
                       "dataB64": {"type": "string", "contentEncoding": "base64"}}
      }
    }
  }
})";

// Closed at the top level and in its attachments, so an unexpected key there fails. session_id and
// identifier_for_vendor may be null or left out. The id pattern asks for 36 characters, lowercase
// hex or hyphens, without fixing where the hyphens stand.
constexpr const char* kAnalyticsSchema = R"({
  "type": "object",
  "additionalProperties": false,
  "required": ["attachments", "bundle_id", "client_context", "installation_id", "request_id", "text", "user_id"],
  "properties": {
    "attachments": {
      "type": "array", "maxItems": 3,
      "items": {"type": "object", "additionalProperties": false, "required": ["data_base64", "name", "type"],
                "properties": {"data_base64": {"type": "string"}, "name": {"type": "string", "minLength": 1},
                               "type": {"type": "string"}}}
    },
    "bundle_id": {"type": "string"},
    "client_context": {"type": "object", "required": ["platform"]},
    "installation_id": {"type": "string", "pattern": "^[0-9a-f-]{36}$"},
    "request_id": {"type": "string", "pattern": "^[0-9a-f-]{36}$"},
    "session_id": {"type": ["string", "null"]},
    "identifier_for_vendor": {"type": ["string", "null"]},
    "text": {"type": "string", "minLength": 1, "maxLength": 8000},
    "user_id": {"type": "string"}
  }
})";

// Gives a test its own temporary folder and two outside readers, one for the JSON and one for a
// picture. GoogleTest builds a new fixture object per test, so files of the same name do not meet.
class FeedbackBodies : public ::testing::Test {
 protected:
  // The import is tried in a real interpreter, because python3 can be present without the module.
  // A skip raised here keeps the test body from running.
  void SetUp() override {
    if (!korvi::testing::program_on_path("python3") ||
        !korvi::testing::run_program({"python3", "-c", "import jsonschema"})) {
      GTEST_SKIP() << "python3-jsonschema is not installed";
    }
  }
  // Validates `body` against `schema`; the peer's complaint on failure.
  std::string validate(const std::string& schema, const nlohmann::json& body) {
    // Both streams are temporaries that close at the end of their statement, so the files are
    // complete before python3 opens them.
    std::ofstream(dir / "schema.json") << schema;
    std::ofstream(dir / "body.json") << body.dump();
    std::string error;
    // After -c, the schema path is sys.argv[1] and the body path sys.argv[2], so the order of the
    // two arguments matters. A mismatch raises in Python, which ends the program with a failure
    // and leaves the complaint in error.
    const bool ok = korvi::testing::run_program(
        {"python3", "-c",
         "import json,sys,jsonschema; jsonschema.validate(json.load(open(sys.argv[2])), json.load(open(sys.argv[1])))",
         (dir / "schema.json").string(), (dir / "body.json").string()},
        {}, &error);
    // An empty string stands for a valid body, which lets a caller compare with "" and see the
    // complaint printed when that fails.
    return ok ? std::string() : error;
  }
  // What `identify` reads from one base64 picture.
  std::string identify(const std::string& base64) {
    if (!korvi::testing::program_on_path("identify")) return "no identify";
    std::string bytes;
    EXPECT_TRUE(platform::base64_decode_strict(base64, &bytes));
    const fs::path file = dir / "picture";
    std::ofstream(file, std::ios::binary) << bytes;
    std::string out;
    std::string error;
    // The format prints the type and the pixel size, so the 2 × 2 picture reads as "PNG 2x2".
    // Getting there takes a decodable header, not just intact base64.
    if (!korvi::testing::run_program_output({"identify", "-format", "%m %wx%h", file.string()}, &out, {}, &error)) {
      return "identify failed: " + error;
    }
    return out;
  }
  korvi::testing::TempDir dir;
};

TEST_F(FeedbackBodies, TheAppSupportReportPassesItsSchemaAndItsPicturesRead) {
  std::string png;
  ASSERT_TRUE(platform::base64_decode_strict(kPngBase64, &png));
  WexoFeedbackAttachment shot;
  shot.id = "1";
  shot.name = "shot.png";
  shot.mime = "image/png";
  shot.data = png;
  // The builder returns nothing when it refuses an attachment, so the result is checked before it
  // is dereferenced.
  const std::optional<nlohmann::json> body = buildFeedbackPayload("the ruler jumps", {shot}, "window");
  ASSERT_TRUE(body);
  EXPECT_EQ(validate(kReportSchema, *body), "");
  EXPECT_EQ(identify((*body)["images"][0]["dataB64"].get<std::string>()), "PNG 2x2");
  // The schema can fail: a body without its message is refused.
  nlohmann::json broken = *body;
  broken.erase("message");
  EXPECT_NE(validate(kReportSchema, broken), "");
}

// Sends through the real path: the form hands its text and picture to the facade, which posts them
// over HTTPS to a local fake, and the body is then read back from the requests the fake recorded.
// Stores and queue files are test-owned, so nothing lands in the user's own data.
TEST_F(FeedbackBodies, TheFormsAnalyticsFeedbackPassesItsSchema) {
  korvi::testing::VantryHttpsFake fake;
  // Missing programs skip the test, but a fake that has its programs and still does not come up is
  // a failure.
  if (fake.absent()) GTEST_SKIP() << "python3 or openssl is not installed";
  ASSERT_TRUE(fake.ready());
  // This thread runs the main queue further down, so it is marked as the main one before any of
  // the objects are built.
  platform::mark_main_thread();
  QiroVantryLite::Collaborators c;
  // The transport gets the fake's own CA file so that it can verify the certificate the fake
  // presents.
  c.transport = std::make_shared<HttpSessionVantryTransport>(platform::HttpSession::shared(), fake.caFile());
  c.scheduler = std::make_shared<ThreadVantryRetryScheduler>();
  c.keyValueStore = std::make_shared<MemoryVantryStore>();
  c.metadataProvider = [] { return VantryAppMetadata::make("org.korvi.Korvi", "1.0", "7", "1.5.2", "12.5.0"); };
  // The path is copied and both lambdas capture it by value, so they hold no reference to a local.
  // The two storages share folder and namespace; the separate file name given to the identity one
  // keeps them apart.
  const fs::path base = dir.path();
  c.queueStorageFactory = [base](const std::string& ns) { return std::make_shared<FileVantryQueueStorage>(ns, base); };
  c.identityStorageFactory = [base](const std::string& ns) {
    return std::make_shared<FileVantryQueueStorage>(ns, base, "identity-v1.json");
  };
  // An empty list leaves no retry delay for the test to sit through.
  c.feedbackRetryDelays = {};
  auto facade = std::make_shared<QiroVantryLite>(c);
  VantryConfiguration configuration;
  configuration.endpoint = fake.endpoint();
  configuration.apiKey = "k";
  configuration.keychainService = "org.korvi.Korvi.analytics";
  // The facade is configured before the form is built on it, so the endpoint and key are in place
  // when send runs.
  facade->configure(configuration, std::nullopt);

  std::string png;
  ASSERT_TRUE(platform::base64_decode_strict(kPngBase64, &png));
  fs::create_directories(dir / "tmp");
  VantryFeedbackComposerModel form(facade, "the ruler jumps", {VantryFeedbackAttachment("shot.png", "image/png", png)},
                                   std::nullopt, nullptr, dir / "tmp");
  form.send();
  // Any request satisfies this wait, and it need not be the feedback one. The second wait runs the
  // main queue until the form leaves its sending state, whether that ends in success or failure.
  ASSERT_TRUE(fake.waitForRequests(1, 20s));
  ASSERT_TRUE(platform::run_main_queue_until(
      [&] { return form.state().kind != VantryFeedbackComposerModel::State::Kind::sending; }, 20s));
  // Starts as null and is filled from a request to "/f", so the is_object check also catches the
  // case where no feedback arrived.
  nlohmann::json body;
  for (const nlohmann::json& r : fake.requests())
    if (r["path"] == "/f") body = nlohmann::json::parse(r["body"].get<std::string>());
  ASSERT_TRUE(body.is_object());
  EXPECT_EQ(validate(kAnalyticsSchema, body), "");
  EXPECT_EQ(identify(body["attachments"][0]["data_base64"].get<std::string>()), "PNG 2x2");
  nlohmann::json broken = body;
  // One character over the schema's maximum of 8000, to show that the length rule is enforced.
  broken["text"] = std::string(8001, 'x');
  EXPECT_NE(validate(kAnalyticsSchema, broken), "");
}

}  // namespace
}  // namespace utilities
