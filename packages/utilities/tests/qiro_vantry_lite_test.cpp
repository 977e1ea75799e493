/*
 * Drives the analytics facade end to end against a loopback HTTPS backend and judges it by the
 * requests that arrive and the files left on disk. The fixture supplies real transport, scheduler
 * and file storage but an in-memory settings store, so each facade is built from collaborators()
 * and then switched on through enableAnalyticsSharing. Uploads happen in the background, so tests
 * poll the recorded requests before they assert on them. The fake keeps its requests for the whole
 * test, which is why helpers take a starting index. A last test hands the uploaded bodies to an
 * independent JSON Schema validator.
 */
#include <gtest/gtest.h>

#include <set>

#include "packages/utilities/app-support/QiroVantryLite.h"
#include "packages/utilities/app-support/WexoAnalyticsSetup.h"
#include "packages/utilities/tests/vantry_https_fake.h"
#include "packages/utilities/tests/vantry_memory_store.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace utilities {
namespace {

using korvi::testing::VantryHttpsFake;

class VantryFacade : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // A skip or a failed assertion here keeps the test body from running, so the tests can rely on
    // a working backend.
    if (fake.absent()) GTEST_SKIP() << "python3 or openssl is not installed";
    ASSERT_TRUE(fake.ready()) << "the loopback HTTPS backend did not start";
  }
  // The store member is read at the time of the call, so a test that wants a fresh one must
  // replace it before it asks for collaborators.
  QiroVantryLite::Collaborators collaborators() {
    QiroVantryLite::Collaborators c;
    c.transport = std::make_shared<HttpSessionVantryTransport>(platform::HttpSession::shared(), fake.caFile());
    c.scheduler = std::make_shared<ThreadVantryRetryScheduler>();
    c.keyValueStore = store;
    c.metadataProvider = [] {
      return VantryAppMetadata::make("org.korvi.Korvi", "1.0", "7", QiroVantryLite::sdkVersion, "12.5.0");
    };
    // Copied into both factories by value, so they do not depend on the fixture to find the
    // directory.
    const std::filesystem::path base = dir.path();
    c.queueStorageFactory = [base](const std::string& ns) {
      return std::make_shared<FileVantryQueueStorage>(ns, base);
    };
    // The same namespace and base as the event queue, with a file name of its own so that the two
    // do not overwrite each other.
    c.identityStorageFactory = [base](const std::string& ns) {
      return std::make_shared<FileVantryQueueStorage>(ns, base, "identity-v1.json");
    };
    // Three zero delays allow three retries after the first attempt, four requests in all, without
    // slowing the test.
    c.feedbackRetryDelays = {0, 0, 0};
    return c;
  }
  WexoAnalyticsBackend backend() const { return {fake.endpoint(), "test-key"}; }
  // Flattens the batches into one list of event names in arrival order, skipping requests before
  // fromRequest and those sent to other paths.
  std::vector<std::string> eventNames(std::size_t fromRequest = 0) const {
    std::vector<std::string> names;
    const auto requests = fake.requests();
    for (std::size_t i = fromRequest; i < requests.size(); ++i) {
      const nlohmann::json& r = requests[i];
      if (r["path"] != "/v1/events") continue;
      const nlohmann::json body = nlohmann::json::parse(r["body"].get<std::string>());
      for (const nlohmann::json& e : body["events"]) names.push_back(e["event_name"]);
    }
    return names;
  }
  // A loaded machine may send the launch events in more than one batch: wait for all of them.
  bool waitForEvents(std::size_t count, std::size_t fromRequest = 0) const {
    // Waits at most about ten seconds, 1000 rounds of 10 ms, and accepts more events than asked
    // for.
    for (int i = 0; i < 1000; ++i) {
      if (eventNames(fromRequest).size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool anyFileUnder() const {
    // A recursive iterator over an empty directory equals the end iterator at once. A subdirectory
    // with nothing in it counts as an entry too, so even creating a folder is noticed.
    return std::filesystem::recursive_directory_iterator(dir.path()) != std::filesystem::recursive_directory_iterator();
  }

  VantryHttpsFake fake;
  korvi::testing::TempDir dir;
  std::shared_ptr<MemoryVantryStore> store = std::make_shared<MemoryVantryStore>();
};

TEST_F(VantryFacade, with_sharing_off_nothing_is_configured_recorded_stored_or_sent) {
  QiroVantryLite facade(collaborators());
  EXPECT_FALSE(facade.isAnalyticsEnabled());
  EXPECT_EQ(configureAnalytics(facade, backend()), std::nullopt);
  trackFeature("document_open", facade);
  EXPECT_FALSE(facade.isConfigured());
  EXPECT_FALSE(facade.currentUserID().has_value());
  EXPECT_TRUE(store->texts.empty());
  // Absence cannot be polled for, so background work gets a moment in which it would have written
  // or sent something.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(anyFileUnder());
  EXPECT_TRUE(fake.requests().empty());
  // Invalid properties are refused whatever the switch.
  EXPECT_THROW(facade.track(VantryEventName::featureUsed, {{"", true}}), VantryError);
  // A build without a backend configures nothing even with sharing on.
  store->setFlag(QiroVantryLite::kEnabledKey, true);
  EXPECT_EQ(configureAnalytics(facade, {}), std::nullopt);
  EXPECT_FALSE(facade.isConfigured());
}

TEST_F(VantryFacade, turning_sharing_on_configures_and_uploads_launch_session_and_feature_events) {
  QiroVantryLite facade(collaborators());
  std::string err;
  ASSERT_TRUE(enableAnalyticsSharing(&err, facade, backend())) << err;
  // Must hold before the identifiers below are dereferenced, since they are empty on a facade that
  // is not configured.
  ASSERT_TRUE(facade.isConfigured());
  const std::string user = *facade.currentUserID();
  EXPECT_TRUE(isVersion4UUID(user));
  EXPECT_TRUE(isVersion4UUID(*facade.currentInstallationID()));
  ASSERT_TRUE(waitForEvents(3));
  // The order matters: the session opens before the launch events, which belong to it.
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"session_start", "first_launch", "app_launch"}));

  trackFeature("document_open", facade);
  facade.applicationDidHide();
  // Three launch events plus feature_used, app_background and session_end make six. The wait ends
  // after about ten seconds, and the size check below reports a shortfall.
  for (int i = 0; i < 400 && eventNames().size() < 6; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  // The events after the launch, from however many batches they went in.
  nlohmann::json batch = {{"events", nlohmann::json::array()}};
  for (const nlohmann::json& r : fake.requests()) {
    const nlohmann::json body = nlohmann::json::parse(r["body"].get<std::string>());
    for (const nlohmann::json& e : body["events"])
      if (e["event_name"] != "session_start" && e["event_name"] != "first_launch" && e["event_name"] != "app_launch")
        batch["events"].push_back(e);
  }
  ASSERT_EQ(batch["events"].size(), 3u);
  const nlohmann::json& feature = batch["events"][0];
  EXPECT_EQ(feature["event_name"], "feature_used");
  EXPECT_EQ(feature["properties"], (nlohmann::json{{"feature", "document_open"}}));
  EXPECT_EQ(feature["platform"], "linux");
  EXPECT_EQ(feature["distribution_channel"], "developer_id");
  EXPECT_EQ(feature["os_version"], "12.5.0");
  EXPECT_EQ(feature["user_id"], user);
  EXPECT_EQ(batch["events"][1]["event_name"], "app_background");
  EXPECT_EQ(batch["events"][2]["event_name"], "session_end");
  // The closing event still carries the session it ends, although the facade has no current
  // session afterwards.
  EXPECT_EQ(batch["events"][2]["session_id"], feature["session_id"]);
  EXPECT_TRUE(batch["events"][2]["properties"]["duration_ms"].is_number());
  const std::string at = feature["event_at"];
  // The date takes 10 characters, the T one and the time 8, filling indexes 0 to 18. The dot is
  // therefore at 19, and three millisecond digits and the Z bring the length to 24.
  EXPECT_EQ(at.size(), 24u);
  EXPECT_EQ(at.back(), 'Z');
  EXPECT_EQ(at[19], '.');
  EXPECT_FALSE(facade.currentSessionID().has_value());
  // A configured facade refuses to be configured again, here with a different key and service.
  EXPECT_THROW(facade.configure({fake.endpoint(), "k", VantryEnvironment::production, std::nullopt, "s", {}}, {}),
               VantryError);
}

TEST_F(VantryFacade, erasure_reports_the_true_outcome_and_leaves_sharing_off) {
  // Each row holds the backend's scripted answers and the error expected from them. No failure
  // means the call returns normally, and status stays 0 unless the error carries an HTTP code.
  struct Case {
    const char* what;
    nlohmann::json script;
    std::optional<VantryDataErasureError::Kind> failure;
    long status;
  } cases[] = {
      {"confirmed after retries",
       {{{"status", 503}}, {{"status", 503}}, {{"status", 503}}, {{"status", 200}, {"body", "{\"status\":\"deleted\"}"}}},
       std::nullopt, 0},
      {"retries used up", {{{"status", 503}}}, VantryDataErasureError::Kind::retryExhausted, 0},
      {"refused key", {{{"status", 401}}}, VantryDataErasureError::Kind::rejected, 401},
      {"unconfirmed", {{{"status", 200}, {"body", "{\"status\":\"queued\"}"}}},
       VantryDataErasureError::Kind::invalidReceipt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store makes the sharing switch start from unset in each case, while the directory with
    // the queue and identity files is the same for all of them.
    store = std::make_shared<MemoryVantryStore>();
    // Launch uploads must be accepted first; with the previous case's script still in place they
    // would meet its error answers.
    fake.setScript({{{"ack", true}}});
    // The backend keeps the earlier cases' requests: wait for this facade's launch events.
    const std::size_t earlier = fake.requests().size();
    QiroVantryLite facade(collaborators());
    ASSERT_TRUE(enableAnalyticsSharing(nullptr, facade, backend()));
    const std::string user = *facade.currentUserID();
    const std::string installation = *facade.currentInstallationID();
    ASSERT_TRUE(waitForEvents(3, earlier));
    // Lets a late launch upload arrive before the count is taken, because requests[before] has to
    // be the erasure request.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::size_t before = fake.requests().size();
    // Set only after the launch events are in, so that they do not use up answers meant for the
    // erasure.
    fake.setScript(c.script);
    std::optional<VantryDataErasureError::Kind> failure;
    long status = 0;
    try {
      // Success returns a receipt and every other outcome throws, so failure and status keep their
      // initial values exactly when the erasure is confirmed.
      EXPECT_TRUE(facade.requestDataErasure().deleted);
    } catch (const VantryDataErasureError& e) {
      failure = e.kind();
      status = e.statusCode();
    }
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(status, c.status);
    // Checked for failed erasures as well: sharing goes off whatever the backend answers.
    EXPECT_FALSE(facade.isAnalyticsEnabled());
    const auto requests = fake.requests();
    ASSERT_GT(requests.size(), before);
    const nlohmann::json& erasure = requests[before];
    EXPECT_EQ(erasure["path"], "/v1/data-erasure");
    EXPECT_EQ(erasure["headers"]["x-api-key"], "test-key");
    // The body must name the identifiers read before the call, since a confirmed erasure replaces
    // both.
    EXPECT_EQ(nlohmann::json::parse(erasure["body"].get<std::string>()),
              (nlohmann::json{{"installation_id", installation}, {"user_id", user}}));
    if (!c.failure) {
      // Three 503 answers and the final 200 make four requests, which uses the whole retry
      // allowance.
      EXPECT_EQ(requests.size() - before, 4u);
      EXPECT_NE(*facade.currentInstallationID(), installation);
      EXPECT_NE(*facade.currentUserID(), user);
      EXPECT_TRUE(isVersion4UUID(*facade.currentInstallationID()));
    }
    // Off: nothing more is recorded or kept.
    trackFeature("document_save", facade);
    // The event queue's file must not exist, neither left over from before the erasure nor
    // recreated by the event just tracked.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "VantryLite" / "org.korvi.Korvi" / "events-v1.json"));
  }
}

TEST_F(VantryFacade, the_host_user_id_is_kept_as_a_uuid) {
  platform::UserDefaults& defaults = platform::UserDefaults::shared();
  // The empty text stands for a missing key, which is removed and not stored as an empty string.
  // The other value is present but malformed, and both must be replaced.
  for (const char* stored : {"", "not a uuid"}) {
    if (*stored) defaults.set("WexoVantryUserID", stored);
    else defaults.remove("WexoVantryUserID");
    const std::string id = wexoHostVantryUserID();
    EXPECT_TRUE(isVersion4UUID(id));
    EXPECT_EQ(defaults.get_string("WexoVantryUserID", ""), id);
    // A second call must return the stored identifier, or the same user would get a new one each
    // time.
    EXPECT_EQ(wexoHostVantryUserID(), id);
  }
  // These defaults are shared by the whole process, so the key is not left for other tests.
  defaults.remove("WexoVantryUserID");
}

}  // namespace
}  // namespace utilities

namespace utilities {
namespace {

// The wire tables as a JSON Schema, for a validator that is not ours.
constexpr const char* kBatchSchema = R"JSON({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object", "required": ["events"], "additionalProperties": false,
  "properties": {"events": {"type": "array", "minItems": 1, "maxItems": 20, "items": {"$ref": "#/$defs/payload"}}},
  "$defs": {
    "uuid4": {"type": "string", "pattern": "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"},
    "uuid": {"type": "string", "pattern": "^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"},
    "short": {"type": "string", "maxLength": 50},
    "payload": {
      "type": "object", "additionalProperties": false,
      "required": ["bundle_id", "environment", "event_at", "event_id", "event_name", "installation_id",
                   "platform", "schema_version", "user_id"],
      "properties": {
        "schema_version": {"const": 1},
        "event_id": {"$ref": "#/$defs/uuid"},
        "event_at": {"type": "string", "pattern": "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[.][0-9]{3}Z$"},
        "bundle_id": {"type": "string", "minLength": 1},
        "event_name": {"type": "string", "pattern": "^[a-z][a-z0-9_]{0,63}$"},
        "user_id": {"$ref": "#/$defs/uuid4"},
        "installation_id": {"$ref": "#/$defs/uuid4"},
        "identifier_for_vendor": {"type": "string"},
        "session_id": {"$ref": "#/$defs/uuid"},
        "environment": {"enum": ["production", "sandbox", "unknown"]},
        "distribution_channel": {"enum": ["tf", "app_store", "development", "developer_id", "ad_hoc", "enterprise", "unknown"]},
        "platform": {"type": "string", "minLength": 1},
        "app_version": {"$ref": "#/$defs/short"}, "build_number": {"$ref": "#/$defs/short"},
        "sdk_version": {"$ref": "#/$defs/short"}, "os_version": {"$ref": "#/$defs/short"},
        "device_family": {"enum": ["iphone", "ipad", "mac", "other"]},
        "product_id": {"type": "string"}, "transaction_id": {"type": "string"},
        "original_transaction_id": {"type": "string"},
        "price": {"type": "string", "pattern": "^(0|[1-9][0-9]{0,28})([.][0-9]{1,9})?$"},
        "currency": {"type": "string", "pattern": "^[A-Z]{3}$"},
        "properties": {"type": "object", "maxProperties": 20,
                       "propertyNames": {"minLength": 1, "maxLength": 64},
                       "additionalProperties": {"type": ["string", "number", "boolean"]}}
      }
    }
  }
})JSON";

TEST_F(VantryFacade, uploaded_bodies_validate_against_the_wire_schema) {
  // The import runs in a separate process, and its exit status tells whether the validator module
  // is available.
  if (std::system("python3 -c 'import jsonschema' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-jsonschema is not installed";
  QiroVantryLite facade(collaborators());
  ASSERT_TRUE(enableAnalyticsSharing(nullptr, facade, backend()));
  trackFeature("document_save", facade);
  facade.applicationDidHide();
  // Waits for the same six events as above, so that launch, feature and session bodies are all
  // among those validated.
  for (int i = 0; i < 400 && eventNames().size() < 6; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  const auto requests = fake.requests();
  ASSERT_FALSE(requests.empty());
  // The temporary stream closes at the end of the statement, so the file is complete before Python
  // opens it. The same holds for the bodies below.
  std::ofstream(dir / "schema.json") << kBatchSchema;
  // Each request body becomes a file of its own, so every batch is checked separately against the
  // limit of 1 to 20 events.
  for (std::size_t i = 0; i < requests.size(); ++i) {
    std::ofstream(dir / ("body-" + std::to_string(i) + ".json")) << requests[i]["body"].get<std::string>();
  }
  // The script sits inside single quotes for the shell and so uses only double quotes itself. The
  // folder is passed as an argument. A schema error or the first invalid body raises an exception,
  // which makes Python exit with a nonzero status.
  const std::string check =
      "python3 -c 'import glob, json, sys, jsonschema\n"
      "folder = sys.argv[1]\n"
      "schema = json.load(open(folder + \"/schema.json\"))\n"
      "jsonschema.Draft202012Validator.check_schema(schema)\n"
      "for name in sorted(glob.glob(folder + \"/body-*.json\")):\n"
      "    jsonschema.validate(json.load(open(name)), schema, cls=jsonschema.Draft202012Validator)\n' '" +
      dir.path().string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

}  // namespace
}  // namespace utilities
