/*
 * Exercises, with no plug-in loaded, the function tables that an OpenFX plug-in gets from its host
 * by name and version. The first test sends a list of name and version pairs through fetch_suite
 * twice, once as normal and once with the global pre_widening_mode set, then compares the tables
 * and entries it got. The other tests check the text given for status codes and call the
 * threading, mutex and memory entries directly. The mode flag is process-wide, so each row puts it
 * back to false before the next lookup.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "SkiaBridge/wexoofx/openfx/ofxDialog.h"
#include "SkiaBridge/wexoofx/openfx/ofxProgress.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/suite_table.h"

TEST(OfxSuiteTable, serves_each_suite_at_its_versions_and_narrows_in_pre_widening_mode) {
  struct Row {
    const char* name;
    int version;
    bool served;
    bool served_narrowed;
  };
  // An unknown version gets null rather than the nearest lower one (message 3), and names match
  // case-sensitively (ofxpropertysuite).
  for (const Row& row : {Row{"OfxPropertySuite", 1, true, true}, Row{"OfxPropertySuite", 2, false, false},
                         Row{"OfxParameterSuite", 1, true, true}, Row{"OfxImageEffectSuite", 1, true, true},
                         Row{"OfxMemorySuite", 1, true, true}, Row{"OfxMultiThreadSuite", 1, true, true},
                         Row{"OfxMessageSuite", 1, true, true}, Row{"OfxMessageSuite", 2, true, true},
                         Row{"OfxMessageSuite", 3, false, false}, Row{"OfxProgressSuite", 1, true, false},
                         Row{"OfxProgressSuite", 2, true, false}, Row{"OfxTimeLineSuite", 1, true, false},
                         Row{"OfxDialogSuite", 1, true, false}, Row{"OfxParametricParameterSuite", 1, true, false},
                         Row{"OfxInteractSuite", 1, false, false}, Row{"ofxpropertysuite", 1, false, false}}) {
    SCOPED_TRACE(std::string(row.name) + " v" + std::to_string(row.version));
    EXPECT_EQ(wexoofx::fetch_suite(nullptr, row.name, row.version) != nullptr, row.served);
    wexoofx::pre_widening_mode = true;
    EXPECT_EQ(wexoofx::fetch_suite(nullptr, row.name, row.version) != nullptr, row.served_narrowed);
    wexoofx::pre_widening_mode = false;
  }
  // One table can answer both versions because the V2 struct starts with the V1 message entry and
  // only appends to it.
  EXPECT_EQ(wexoofx::fetch_suite(nullptr, "OfxMessageSuite", 1), wexoofx::fetch_suite(nullptr, "OfxMessageSuite", 2));
  EXPECT_EQ(wexoofx::fetch_suite(nullptr, nullptr, 1), nullptr);
  auto v1 = static_cast<const OfxProgressSuiteV1*>(wexoofx::fetch_suite(nullptr, "OfxProgressSuite", 1));
  auto v2 = static_cast<const OfxProgressSuiteV2*>(wexoofx::fetch_suite(nullptr, "OfxProgressSuite", 2));
  // V2's progressStart takes one more argument than V1's, so the two tables need separate start
  // functions but can share the update.
  EXPECT_NE(reinterpret_cast<const void*>(v1->progressStart), reinterpret_cast<const void*>(v2->progressStart));
  EXPECT_EQ(v1->progressUpdate, v2->progressUpdate);
}

TEST(OfxSuiteTable, names_statuses_for_failure_texts) {
  // Zero is kOfxStatOK, not a failure, so it gets the same generic text as unknown codes.
  EXPECT_EQ(wexoofx::status_name(0), "an unnamed status");
  EXPECT_EQ(wexoofx::status_name(1), "kOfxStatFailed");
  EXPECT_EQ(wexoofx::status_name(14), "kOfxStatReplyDefault");
  EXPECT_EQ(wexoofx::status_name(15), "an unnamed status");
  EXPECT_EQ(wexoofx::status_name(1000), "kOfxStatErrImageFormat");
  EXPECT_EQ(wexoofx::status_name(-3), "an unnamed status");
}

TEST(OfxSuiteTable, multithread_runs_every_asked_call_in_a_thread_of_its_own_and_waits_for_all) {
  const auto& mt = wexoofx::multithread_suite;
  struct Seen {
    std::mutex mutex;
    std::set<unsigned> indexes;
    std::set<unsigned> counts;
  } seen;
  auto body = [](unsigned index, unsigned count, void* arg) {
    auto* s = static_cast<Seen*>(arg);
    std::lock_guard lock(s->mutex);
    s->indexes.insert(index);
    s->counts.insert(count);
  };
  // Asking for 0 threads still makes one call, with index 0 and count 1.
  EXPECT_EQ(mt.multiThread(body, 0, &seen), kOfxStatOK);
  EXPECT_EQ(seen.indexes, std::set<unsigned>{0});
  EXPECT_EQ(seen.counts, std::set<unsigned>{1});
  seen.indexes.clear();
  seen.counts.clear();
  // Plug-ins may wait inside one call for all the others, so none is dropped.
  EXPECT_EQ(mt.multiThread(body, 64, &seen), kOfxStatOK);
  // A set drops duplicates, so 64 entries prove that no index was handed out twice.
  EXPECT_EQ(seen.indexes.size(), 64u);
  EXPECT_EQ(seen.counts, std::set<unsigned>{64});
  // Inside a worker its index and spawned answers are its own; nested calls run inline.
  struct Worker {
    std::mutex mutex;
    std::set<unsigned> indexes;
    int spawned = 0;
    int nested = 0;
  } worker;
  // The nested lambda captures nothing and gets a null argument, so it can reach the worker only
  // through a static.
  static Worker* current = nullptr;
  current = &worker;
  auto outer = [](unsigned, unsigned, void* arg) {
    auto* w = static_cast<Worker*>(arg);
    // 99 is outside 0 to 2, so an index left unwritten would show up in the set.
    unsigned index = 99;
    wexoofx::multithread_suite.multiThreadIndex(&index);
    const int spawned = wexoofx::multithread_suite.multiThreadIsSpawnedThread();
    // This must come before w->mutex is taken: the nested calls run on this thread and lock the
    // same non-recursive mutex.
    wexoofx::multithread_suite.multiThread(+[](unsigned i, unsigned n, void*) {
      (void)i;
      (void)n;
      std::lock_guard lock(current->mutex);
      ++current->nested;
    }, 2, nullptr);
    std::lock_guard lock(w->mutex);
    w->indexes.insert(index);
    w->spawned += spawned;
  };
  EXPECT_EQ(mt.multiThread(outer, 3, &worker), kOfxStatOK);
  EXPECT_EQ(worker.indexes, (std::set<unsigned>{0, 1, 2}));
  EXPECT_EQ(worker.spawned, 3);
  // Three workers each ask for two nested calls: 3 * 2 = 6.
  EXPECT_EQ(worker.nested, 6);
  EXPECT_EQ(mt.multiThreadIsSpawnedThread(), 0);

  OfxMutexHandle mutex = nullptr;
  ASSERT_EQ(mt.mutexCreate(&mutex, 0), kOfxStatOK);
  EXPECT_EQ(mt.mutexLock(mutex), kOfxStatOK);
  EXPECT_EQ(mt.mutexTryLock(mutex), kOfxStatOK);  // recursive
  // Joined before the unlocks below, so the mutex is still held when the other thread tries it.
  std::thread other([&] { EXPECT_EQ(mt.mutexTryLock(mutex), kOfxStatFailed); });
  other.join();
  // One unlock for the lock and one for the successful try.
  mt.mutexUnLock(mutex);
  mt.mutexUnLock(mutex);
  EXPECT_EQ(mt.mutexDestroy(mutex), kOfxStatOK);

  void* block = nullptr;
  EXPECT_EQ(wexoofx::memory_suite.memoryAlloc(nullptr, 64, &block), kOfxStatOK);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(wexoofx::memory_suite.memoryFree(block), kOfxStatOK);
  EXPECT_EQ(wexoofx::memory_suite.memoryAlloc(nullptr, 64, nullptr), kOfxStatErrBadHandle);
}
