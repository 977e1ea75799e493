/*
 * Drives the event queue end to end against a loopback HTTPS backend whose answers are scripted.
 * The fixture builds queues over file storage in a temporary directory, a real HTTP transport and
 * a scheduler that skips the waiting. A test enqueues or preloads events, waits until the backend
 * has counted enough requests, lets the queue settle, and then compares the snapshot, the stored
 * file and the recorded requests. A script must be set before the flush it is to answer, and
 * request counts keep growing through a test. One test swaps in storage that refuses writes and a
 * transport that never answers.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <mutex>

#include "packages/utilities/app-support/VantryEventQueue.h"
#include "packages/utilities/tests/vantry_https_fake.h"
#include "testing/temp_dir.h"

namespace utilities {
namespace {

using korvi::testing::VantryHttpsFake;

// The user both of the queues and, by default, of the payloads. They have to match, because
// enqueue throws for an event that carries another user's id.
const char* kUser = "6ba7b810-9dad-41d1-80b4-00c04fd430c8";

// Runs retries at once and keeps the delays asked for.
class ImmediateScheduler final : public VantryRetryScheduler {
 public:
  void schedule(double delay, std::function<void()> work) override {
    {
      // The inner block releases the lock before the work starts, since that work may itself
      // schedule another retry.
      std::lock_guard lock(mutex);
      delays.push_back(delay);
    }
    // A separate thread keeps the work out of the caller's stack, so a retry can't re-enter a
    // queue that is still in the middle of scheduling it.
    std::thread(std::move(work)).detach();
  }
  // Returns a copy made under the lock, because retries append from their own threads.
  std::vector<double> taken() {
    std::lock_guard lock(mutex);
    return delays;
  }
  std::mutex mutex;
  std::vector<double> delays;
};

// The number n travels as a property, so a test can tell which events remain and in what order;
// the event id is fresh on every call.
VantryEventPayload payload(int n, const std::string& user = kUser) {
  VantryEventPayload p;
  p.eventId = vantryNewUUID();
  p.eventAt = vantryTimestamp(std::chrono::system_clock::now());
  p.bundleId = "org.korvi.Korvi";
  p.eventName = "feature_used";
  p.userId = user;
  p.installationId = "1c5e9a0f-2b6d-4e8c-a1f3-7d9b0c2e4f61";
  p.platform = "linux";
  p.properties = VantryProperties{{"n", static_cast<double>(n)}};
  return p;
}

// The recorded request holds its body as a string, so that string has to be parsed as JSON in its
// own right.
std::size_t eventsIn(const nlohmann::json& request) {
  return nlohmann::json::parse(request.at("body").get<std::string>()).at("events").size();
}

class VantryQueue : public ::testing::Test {
 protected:
  // Missing tools skip the test, but a backend that fails to start is an error. Storage and
  // transport are created only after both checks, so makeQueue depends on this having run through.
  // The transport gets the fake's CA file so that it can verify the loopback certificate.
  void SetUp() override {
    if (fake.absent()) GTEST_SKIP() << "python3 or openssl is not installed";
    ASSERT_TRUE(fake.ready()) << "the loopback HTTPS backend did not start";
    storage = std::make_shared<FileVantryQueueStorage>("org.korvi.Korvi", dir.path());
    transport = std::make_shared<HttpSessionVantryTransport>(platform::HttpSession::shared(), fake.caFile());
  }
  // Queues made within one test share storage, transport and scheduler, so a second queue restores
  // what the first one wrote. An empty endpoint means the fake backend's own.
  std::unique_ptr<VantryEventQueue> makeQueue(bool enabled = true, std::string endpoint = {}) {
    return std::make_unique<VantryEventQueue>(endpoint.empty() ? fake.endpoint() : endpoint, "test-key", storage,
                                              transport, std::make_shared<VantryClock>(), scheduler, enabled, kUser,
                                              std::make_shared<VantryLog>());
  }
  // Waits until the queue has no upload running and no retry armed.
  VantryEventQueue::Snapshot settled(VantryEventQueue& queue) {
    VantryEventQueue::Snapshot s;
    // Polls for at most 400 times 25 ms, about 10 seconds, and then returns the last snapshot even
    // if the queue is still busy, leaving the caller's expectations to fail. A queue that has not
    // begun its upload also looks idle, so tests that expect a request wait for it at the backend
    // first.
    for (int i = 0; i < 400; ++i) {
      s = queue.snapshot();
      if (s.inFlight == 0 && !s.retryScheduled) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return s;
  }
  // A missing file counts as 0, the same as a file with an empty event list.
  std::size_t storedEvents() {
    auto bytes = storage->load();
    return bytes ? nlohmann::json::parse(*bytes).at("events").size() : 0;
  }

  // Members are destroyed in reverse order, so the backend and the directory, declared first,
  // outlast the fixture's own handles to storage and transport.
  VantryHttpsFake fake;
  korvi::testing::TempDir dir;
  std::shared_ptr<FileVantryQueueStorage> storage;
  std::shared_ptr<HttpSessionVantryTransport> transport;
  std::shared_ptr<ImmediateScheduler> scheduler = std::make_shared<ImmediateScheduler>();
};

TEST_F(VantryQueue, the_tenth_event_uploads_an_acknowledged_batch_with_the_key) {
  auto queue = makeQueue();
  for (int i = 0; i < 9; ++i) queue->enqueue(payload(i));
  EXPECT_EQ(storedEvents(), 9u);
  // Nine events are one short of the upload threshold. The pause gives an upload started too early
  // time to reach the backend before the check that nothing came.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(fake.requests().empty());
  queue->enqueue(payload(9));
  ASSERT_TRUE(fake.waitForRequests(1, std::chrono::seconds(10)));
  EXPECT_TRUE(settled(*queue).events.empty());
  const nlohmann::json r = fake.requests().at(0);
  EXPECT_EQ(r["path"], "/v1/events");
  EXPECT_EQ(r["headers"]["x-api-key"], "test-key");
  EXPECT_EQ(r["headers"]["content-type"], "application/json");
  EXPECT_EQ(eventsIn(r), 10u);
  EXPECT_EQ(storedEvents(), 0u);
}

TEST_F(VantryQueue, queued_events_survive_a_killed_process) {
  // What a killed process leaves is what is on disk when each enqueue
  // returns: a second queue reads the file while the first still lives, its
  // destructor never having run. (Forking a process of this many threads
  // could hang the child on a lock another thread held.)
  auto first = makeQueue();
  for (int i = 0; i < 7; ++i) first->enqueue(payload(i));
  // The file is laid out as the package's one serialisation writes it.
  const std::optional<std::string> bytes = storage->load();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(vantryEncode(nlohmann::json::parse(*bytes)), *bytes);
  auto queue = makeQueue();
  const auto s = queue->snapshot();
  ASSERT_EQ(s.events.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(s.events[i].payload.properties->at("n"), VantryPropertyValue(double(i)));
}

// Writes the queue's file directly instead of going through enqueue, so the count may exceed the
// queue's capacity and no upload is triggered. The payloads are numbered from 0, oldest first, and
// the 3 attempts let a test see that restoring resets them.
void storeEvents(VantryQueueStorage& storage, int count) {
  nlohmann::json events = nlohmann::json::array();
  for (int i = 0; i < count; ++i)
    events.push_back({{"attempts", 3},
                      {"payload", vantryPayloadJSON(payload(i))},
                      {"queued_at", vantryReferenceSeconds(std::chrono::system_clock::now())}});
  storage.save(vantryEncode({{"events", events}, {"version", 1}}));
}

TEST_F(VantryQueue, a_413_halves_the_batch_until_one_event_goes) {
  storeEvents(*storage, 20);
  // Four refusals for size, then an acknowledgement. The sixth request has no entry of its own and
  // is still expected to be acknowledged.
  fake.setScript({{{"status", 413}}, {{"status", 413}}, {{"status", 413}}, {{"status", 413}}, {{"ack", true}}});
  auto queue = makeQueue();
  queue->requestFlush();
  ASSERT_TRUE(fake.waitForRequests(6, std::chrono::seconds(20)));
  const auto s = settled(*queue);
  std::vector<std::size_t> sizes;
  for (const nlohmann::json& r : fake.requests()) sizes.push_back(eventsIn(r));
  // The batch halves, rounding down: 20, 10, 5, 2, 1. Once the single event is accepted the limit
  // returns to its maximum, so the remaining 19 go in one request instead of one by one.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{20, 10, 5, 2, 1, 19}));
  EXPECT_TRUE(s.events.empty());
  EXPECT_EQ(s.batchLimit, VantryEventQueue::kMaxBatch);

  // A single event the backend finds too large is dropped for good.
  fake.setScript({{{"status", 413}}});
  queue->enqueue(payload(0));
  queue->requestFlush();
  // The seventh request in all: setting a new script does not restart the count.
  ASSERT_TRUE(fake.waitForRequests(7, std::chrono::seconds(10)));
  EXPECT_TRUE(settled(*queue).events.empty());
}

TEST_F(VantryQueue, five_failures_suspend_uploads_until_a_flush_and_nothing_is_lost) {
  struct Case {
    const char* what;
    nlohmann::json answer;
  } cases[] = {
      {"503", {{"status", 503}}},
      {"429", {{"status", 429}}},
      {"garbage JSON", {{"status", 200}, {"body", "{not json"}}},
      {"short acknowledgement", {{"status", 200}, {"body", "{\"accepted\":1}"}}},
      {"cut connection", {{"cut", true}}},
      {"huge answer", {{"status", 200}, {"body", "0123456789abcdef"}, {"repeat", 131072}}},
  };
  // Answers with status 200 count as failures too when the body is wrong: broken JSON, an accepted
  // count of 1 for a batch of 3, or 16 bytes repeated 131072 times, which makes 2 MiB.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs an empty start. A file left behind would be restored by the next queue, and
    // old delays would spoil the count of four.
    storage->remove();
    scheduler->delays.clear();
    fake.setScript(nlohmann::json::array({c.answer}));
    auto queue = makeQueue(false);
    queue->setEnabled(true);
    for (int i = 0; i < 3; ++i) queue->enqueue(payload(i));
    // The backend's log runs on across the cases, so each one counts from where it began.
    const std::size_t before = fake.requests().size();
    queue->requestFlush();
    // The flush makes the first attempt and four retries follow it.
    ASSERT_TRUE(fake.waitForRequests(before + 5, std::chrono::seconds(30)));
    auto s = settled(*queue);
    EXPECT_TRUE(s.suspended);
    EXPECT_EQ(s.events.size(), 3u);
    EXPECT_EQ(storedEvents(), 3u);
    const auto delays = scheduler->taken();
    // Four delays for five failures: the fifth suspends the queue instead of arming another retry.
    ASSERT_EQ(delays.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      // The shift gives lower bounds of 2, 4, 8 and 16 seconds for the four retries, and each
      // delay may exceed its bound by up to half a second.
      EXPECT_GE(delays[i], double(2 << i));
      EXPECT_LE(delays[i], double(2 << i) + 0.5);
    }
    // Leaves time for an unwanted sixth attempt to show up before the count is compared again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(fake.requests().size(), before + 5);
    fake.setScript({{{"ack", true}}});
    // An explicit flush lifts the suspension, and the three kept events then go out.
    queue->requestFlush();
    ASSERT_TRUE(fake.waitForRequests(before + 6, std::chrono::seconds(10)));
    EXPECT_TRUE(settled(*queue).events.empty());
  }
}

TEST_F(VantryQueue, a_redirect_is_not_followed_and_drops_the_batch) {
  // The target lies on the same backend, so following the redirect would show up as a second
  // recorded request.
  fake.setScript({{{"status", 302}, {"headers", {{"Location", "/elsewhere"}}}}});
  auto queue = makeQueue();
  for (int i = 0; i < 2; ++i) queue->enqueue(payload(i));
  queue->requestFlush();
  ASSERT_TRUE(fake.waitForRequests(1, std::chrono::seconds(10)));
  // The queue treats the redirect as final: the two events are dropped, not kept for a retry.
  EXPECT_TRUE(settled(*queue).events.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(fake.requests().size(), 1u);
  EXPECT_EQ(fake.requests()[0]["path"], "/v1/events");
}

TEST_F(VantryQueue, cookies_the_backend_sets_are_never_sent_back) {
  fake.setScript({{{"ack", true}, {"headers", {{"Set-Cookie", "track=1; Path=/"}}}}});
  auto queue = makeQueue();
  queue->enqueue(payload(0));
  queue->requestFlush();
  ASSERT_TRUE(fake.waitForRequests(1, std::chrono::seconds(10)));
  // The first upload has to finish before the next event is queued, so that the second event
  // travels in a later request, one that could carry the cookie.
  settled(*queue);
  queue->enqueue(payload(1));
  queue->requestFlush();
  ASSERT_TRUE(fake.waitForRequests(2, std::chrono::seconds(10)));
  for (const nlohmann::json& r : fake.requests()) EXPECT_FALSE(r["headers"].contains("cookie"));
}

TEST_F(VantryQueue, a_plain_http_endpoint_sends_nothing_and_keeps_the_events) {
  auto queue = makeQueue(true, "http://127.0.0.1:9");
  queue->enqueue(payload(0));
  queue->requestFlush();
  const auto s = settled(*queue);
  EXPECT_EQ(s.events.size(), 1u);
  // The refused endpoint is handled as a failed upload, so the queue asks for at least one retry
  // and keeps the event instead of dropping it.
  EXPECT_GE(scheduler->taken().size(), 1u);
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(VantryQueue, switching_off_empties_the_queue_and_deletes_its_file) {
  auto queue = makeQueue();
  for (int i = 0; i < 3; ++i) queue->enqueue(payload(i));
  ASSERT_TRUE(std::filesystem::exists(storage->fileURL()));
  queue->setEnabled(false);
  EXPECT_FALSE(std::filesystem::exists(storage->fileURL()));
  // While the queue is off, enqueue neither throws nor stores, and it must not bring the deleted
  // file back.
  queue->enqueue(payload(9));
  EXPECT_TRUE(queue->snapshot().events.empty());
  EXPECT_FALSE(std::filesystem::exists(storage->fileURL()));
}

// Keeps the file in memory and refuses writes while told to.
class RefusingStorage final : public VantryQueueStorage {
 public:
  std::optional<std::string> load() override { return bytes; }
  void save(const std::string& b) override {
    // Throws before the bytes are touched, so a refused save leaves the earlier contents whole.
    if (refusing) throw std::runtime_error("disk full");
    bytes = b;
  }
  void remove() override { bytes.reset(); }
  std::optional<std::string> bytes;
  bool refusing = false;
};

// Holds every batch unanswered, so the first batch stays in flight.
class HoldingTransport final : public VantryTransport {
 public:
  // The callbacks are kept but not called, so no upload ever completes and no events leave the
  // queue through an acknowledgement.
  void send(platform::HttpRequest, std::function<void(VantryTransportResult)> done) override {
    held.push_back(std::move(done));
  }
  std::vector<std::function<void(VantryTransportResult)>> held;
};

TEST_F(VantryQueue, a_refused_write_leaves_the_queue_as_it_was) {
  const auto ids = [](VantryEventQueue& queue) {
    std::vector<std::string> out;
    for (const auto& e : queue.snapshot().events) out.push_back(e.payload.eventId);
    return out;
  };
  // A short queue, and a full one whose next event drops the oldest event not in flight.
  for (const int count : {5, static_cast<int>(VantryEventQueue::kCapacity)}) {
    SCOPED_TRACE(count);
    auto refusing = std::make_shared<RefusingStorage>();
    auto holding = std::make_shared<HoldingTransport>();
    // Built by hand instead of with makeQueue, which would use the fixture's file storage and real
    // transport.
    VantryEventQueue queue(fake.endpoint(), "test-key", refusing, holding, std::make_shared<VantryClock>(), scheduler,
                           true, kUser, std::make_shared<VantryLog>());
    for (int i = 0; i < count; ++i) queue.enqueue(payload(i));
    const std::vector<std::string> before = ids(queue);
    // Both the ids in memory and the bytes in storage are recorded, since a refused write must
    // change neither.
    const std::string file = *refusing->bytes;
    refusing->refusing = true;
    try {
      queue.enqueue(payload(1000));
      ADD_FAILURE() << "a refused write was reported as queued";
    } catch (const VantryError& e) {
      EXPECT_EQ(e.kind(), VantryError::Kind::persistenceFailed);
    }
    EXPECT_EQ(ids(queue), before);
    EXPECT_EQ(*refusing->bytes, file);
    refusing->refusing = false;
    const VantryEventPayload next = payload(1001);
    queue.enqueue(next);
    std::vector<std::string> expected = before;
    // Five events stay below the upload threshold, while a full queue has long since started a
    // batch that the transport holds.
    const std::size_t inFlight = queue.snapshot().inFlight;
    if (count == static_cast<int>(VantryEventQueue::kCapacity)) {
      ASSERT_GT(inFlight, 0u);
      // Events in flight sit at the front, so the oldest one that may be dropped is at index
      // inFlight. With 10 in flight, that would be the eleventh event.
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(inFlight));
    }
    expected.push_back(next.eventId);
    EXPECT_EQ(ids(queue), expected);
    EXPECT_EQ(nlohmann::json::parse(*refusing->bytes).at("events").size(), expected.size());
  }
}

TEST_F(VantryQueue, limits_and_foreign_files_are_enforced_at_the_edges) {
  {
    auto queue = makeQueue(false);
    queue->setEnabled(true);
    VantryEventPayload big = payload(0);
    big.properties.reset();
    const std::size_t bare = vantryEncodeBatch({&big}).size();
    // One property holding a long string: grow it to exactly 64 KiB of batch.
    big.properties = VantryProperties{{"s", std::string()}};
    // The size of the batch with an empty string in place. Each added x is one byte of JSON, so
    // the string may grow by the limit minus this size and land exactly on the limit.
    const std::size_t withEmpty = vantryEncodeBatch({&big}).size();
    ASSERT_GT(withEmpty, bare);
    big.properties = VantryProperties{{"s", std::string(VantryEventQueue::kMaxBodyBytes - withEmpty, 'x')}};
    ASSERT_EQ(vantryEncodeBatch({&big}).size(), VantryEventQueue::kMaxBodyBytes);
    // The string is far longer than the 200 units that event validation allows. The queue accepts
    // it, as its own check here is on the encoded size.
    EXPECT_NO_THROW(queue->enqueue(big));
    big.properties = VantryProperties{{"s", std::string(VantryEventQueue::kMaxBodyBytes - withEmpty + 1, 'x')}};
    try {
      queue->enqueue(big);
      ADD_FAILURE() << "an oversized event was queued";
    } catch (const VantryError& e) {
      EXPECT_EQ(e.description(), "A single encoded event exceeds 64 KiB");
    }
    // A payload for a user other than the queue's is refused.
    EXPECT_THROW(queue->enqueue(payload(1, "1c5e9a0f-2b6d-4e8c-a1f3-7d9b0c2e4f61")), VantryError);
  }
  // 150 stored events restore as the newest 100; version 2 or junk start empty.
  storeEvents(*storage, 150);
  {
    auto queue = makeQueue(false);
    EXPECT_FALSE(std::filesystem::exists(storage->fileURL()));  // off: nothing kept
  }
  storeEvents(*storage, 150);
  {
    auto queue = makeQueue();
    const auto s = queue->snapshot();
    ASSERT_EQ(s.events.size(), 100u);
    // Events 0 to 49 are dropped to get from 150 down to 100, so number 50 is now the oldest.
    EXPECT_EQ(s.events.front().payload.properties->at("n"), VantryPropertyValue(50.0));
    // The file said 3 attempts; restoring starts the count afresh.
    EXPECT_EQ(s.events.front().attempts, 0);
  }
  const std::string stored = *storage->load();
  nlohmann::json foreign = nlohmann::json::parse(stored);
  // Only the version differs from a file the queue accepts, so the version alone must cause the
  // refusal.
  foreign["version"] = 2;
  for (const std::string& bad : {vantryEncode(foreign), std::string("{junk")}) {
    storage->save(bad);
    auto queue = makeQueue();
    EXPECT_TRUE(queue->snapshot().events.empty());
    // An unreadable file is deleted, not just ignored.
    EXPECT_FALSE(std::filesystem::exists(storage->fileURL()));
  }
}

}  // namespace
}  // namespace utilities
