/*
 * Answers a plug-in's request for a table of host functions, and implements the memory and
 * multithread tables itself. fetch_suite scans a fixed list for an exact name and version and,
 * while tracing, logs the hit or miss. multi_thread marks each worker it starts through two
 * thread-local values, which thread_index, is_spawned_thread and nested multi_thread calls read
 * back. Mutex handles are heap-allocated recursive mutexes behind an opaque pointer, so the
 * plug-in must pair create with destroy and lock with unlock.
 */
#include "SkiaBridge/wexoofx/suite_table.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "SkiaBridge/wexoofx/image_effect_suite.h"
#include "SkiaBridge/wexoofx/message_store.h"
#include "SkiaBridge/wexoofx/parameter_suite.h"
#include "SkiaBridge/wexoofx/property_set.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/worker_pool.h"

namespace wexoofx {

namespace {

struct SuiteRow {
  std::string_view name;
  int version;
  const void* table;
  // Refused in pre-widening mode.
  bool widened;
};

// Both versions of OfxMessageSuite share a table, because version 2 adds its functions after the
// one version 1 has.
const SuiteRow kServedSuites[] = {
    {"OfxPropertySuite", 1, &property_suite, false},
    {"OfxParameterSuite", 1, &parameter_suite, false},
    {"OfxImageEffectSuite", 1, &image_effect_suite, false},
    {"OfxMemorySuite", 1, &memory_suite, false},
    {"OfxMultiThreadSuite", 1, &multithread_suite, false},
    {"OfxMessageSuite", 1, &message_suite, false},
    {"OfxMessageSuite", 2, &message_suite, false},
    {"OfxProgressSuite", 1, &progress_suite_v1, true},
    {"OfxProgressSuite", 2, &progress_suite_v2, true},
    {"OfxTimeLineSuite", 1, &timeline_suite, true},
    {"OfxDialogSuite", 1, &dialog_suite, true},
    {"OfxParametricParameterSuite", 1, &parametric_suite, true},
};

unsigned hardware_threads() {
  // The library returns 0 when it cannot tell, which is reported as one thread.
  unsigned count = std::thread::hardware_concurrency();
  return count <= 1 ? 1 : count;
}

OfxStatus memory_alloc(void*, size_t bytes, void** out) {
  if (!out) return kOfxStatErrBadHandle;
  *out = std::malloc(bytes);
  // malloc may answer a request for 0 bytes with null, which is not a failure.
  return *out || bytes == 0 ? kOfxStatOK : kOfxStatErrMemory;
}

OfxStatus memory_free(void* block) {
  std::free(block);
  return kOfxStatOK;
}

// The worker of a multiThread call: its index and count; nested calls run
// inline on the calling worker.
thread_local unsigned worker_index = 0;
thread_local bool worker_spawned = false;

OfxStatus multi_thread(OfxThreadFunctionV1 func, unsigned int threads, void* custom) {
  if (!func) return kOfxStatErrBadHandle;
  const unsigned n = threads < 1 ? 1 : threads;
  // Inline calls leave worker_index alone: when worker 2 asks for 3 threads, func gets 0, 1 and 2
  // while thread_index still says 2.
  if (n == 1 || worker_spawned) {
    for (unsigned i = 0; i < n; ++i) func(i, n, custom);
    return kOfxStatOK;
  }
  // Exactly n threads: a plug-in may wait inside one for all the others.
  std::vector<std::thread> workers;
  // Reserved before the first thread starts, so emplace_back never has to reallocate while workers
  // run.
  workers.reserve(n);
  try {
    for (unsigned i = 0; i < n; ++i)
      workers.emplace_back([=] {
        // The thread is new and ends after func, so neither value needs resetting.
        worker_index = i;
        worker_spawned = true;
        func(i, n, custom);
      });
  } catch (const std::system_error&) {
    // Destroying a std::thread that is still joinable ends the process, so the workers already
    // started are joined first.
    for (std::thread& worker : workers) worker.join();
    return kOfxStatFailed;
  }
  for (std::thread& worker : workers) worker.join();
  return kOfxStatOK;
}

OfxStatus num_cpus(unsigned int* out) {
  if (out) *out = hardware_threads();
  return kOfxStatOK;
}

// A thread that multi_thread did not start reads 0.
OfxStatus thread_index(unsigned int* out) {
  if (out) *out = worker_index;
  return kOfxStatOK;
}

int is_spawned_thread() { return worker_spawned ? 1 : 0; }

std::recursive_mutex* as_mutex(OfxMutexHandle handle) { return reinterpret_cast<std::recursive_mutex*>(handle); }

OfxStatus mutex_create(OfxMutexHandle* out, int) {
  if (!out) return kOfxStatErrBadHandle;
  *out = reinterpret_cast<OfxMutexHandle>(new std::recursive_mutex);
  return kOfxStatOK;
}

OfxStatus mutex_destroy(const OfxMutexHandle handle) {
  // Deleting null does nothing, so a null handle is accepted here, unlike in lock and unlock.
  delete as_mutex(handle);
  return kOfxStatOK;
}

OfxStatus mutex_lock(const OfxMutexHandle handle) {
  if (!handle) return kOfxStatErrBadHandle;
  as_mutex(handle)->lock();
  return kOfxStatOK;
}

OfxStatus mutex_unlock(const OfxMutexHandle handle) {
  if (!handle) return kOfxStatErrBadHandle;
  as_mutex(handle)->unlock();
  return kOfxStatOK;
}

OfxStatus mutex_try_lock(const OfxMutexHandle handle) {
  if (!handle) return kOfxStatErrBadHandle;
  // Fails while another thread holds the mutex; the holder itself may take it again and then owes
  // one more unlock.
  return as_mutex(handle)->try_lock() ? kOfxStatOK : kOfxStatFailed;
}

}  // namespace

const OfxMemorySuiteV1 memory_suite = {memory_alloc, memory_free};
const OfxMultiThreadSuiteV1 multithread_suite = {multi_thread,  num_cpus,     thread_index,
                                                 is_spawned_thread, mutex_create, mutex_destroy,
                                                 mutex_lock,    mutex_unlock, mutex_try_lock};

const void* fetch_suite(OfxPropertySetHandle, const char* name, int version) {
  // Keeps a string_view from being built on a null pointer.
  std::string_view wanted = name ? name : "";
  const void* table = nullptr;
  for (const SuiteRow& row : kServedSuites)
    if (row.name == wanted && row.version == version && !(row.widened && pre_widening_mode)) {
      table = row.table;
      break;
    }
  if (trace_enabled) {
    std::string shown = wanted.empty() ? std::string("(null)") : std::string(wanted);
    trace(std::string(table ? "fetchSuite ok  " : "fetchSuite MISS") + " " + shown + " v" + std::to_string(version));
    if (!table) note_missing_feature("suite " + shown + " v" + std::to_string(version));
  }
  return table;
}

std::string_view status_name(int status) {
  static constexpr std::string_view names[] = {
      "",
      "kOfxStatFailed",
      "kOfxStatErrFatal",
      "kOfxStatErrUnknown",
      "kOfxStatErrMissingHostFeature",
      "kOfxStatErrUnsupported",
      "kOfxStatErrExists",
      "kOfxStatErrFormat",
      "kOfxStatErrMemory",
      "kOfxStatErrBadHandle",
      "kOfxStatErrBadIndex",
      "kOfxStatErrValue",
      "kOfxStatReplyYes",
      "kOfxStatReplyNo",
      "kOfxStatReplyDefault"};
  // The blank first name keeps index equal to status, so 9 gives kOfxStatErrBadHandle. kOfxStatOK,
  // 0, counts as unnamed here.
  if (status >= 1 && status <= 14) return names[status];
  if (status == 1000) return "kOfxStatErrImageFormat";
  return "an unnamed status";
}

}  // namespace wexoofx
