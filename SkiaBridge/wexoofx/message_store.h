#pragma once

// The process-wide store of what plug-ins said through the message suite,
// numbered by a serial so the interface can fetch everything since its last
// look, with the failure sentence that quotes it; and the message, progress,
// timeline and dialog suites. Questions reach a hook the interface installs;
// without one, or off the main thread, the default reply stands.

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SkiaBridge/wexoofx/openfx/ofxDialog.h"
#include "SkiaBridge/wexoofx/openfx/ofxMessage.h"
#include "SkiaBridge/wexoofx/openfx/ofxProgress.h"
#include "SkiaBridge/wexoofx/openfx/ofxTimeLine.h"

namespace wexoofx {

struct MessageRecord {
  std::string plugin_id;
  std::string type;
  std::string message_id;
  std::string text;
  bool persistent = false;
  // Seconds since 1 January 2001 00:00 UTC.
  double date = 0;
  std::uint64_t serial = 0;
};

// All guarded by message_mutex (effect.h).
extern std::map<std::string, std::vector<MessageRecord>> posted_messages;
extern std::map<std::string, MessageRecord> persistent_messages;
extern std::uint64_t message_serial;
extern std::map<const void*, std::string> handle_owners;
extern std::atomic<bool> render_in_progress;

// The reply a question gets when nobody can be asked at once.
inline constexpr int kDefaultQuestionReply = kOfxStatReplyNo;

// Asks the user a yes/no question on the main thread; true for Yes. `detail`
// names the plug-in ("" when unknown).
using QuestionHook = std::function<bool(const std::string& text, const std::string& detail)>;
void set_question_hook(QuestionHook hook);

std::string plugin_for_handle(const void* handle);
void store_message(const std::string& plugin_id, const std::string& type, const std::string& message_id,
                   const std::string& text, bool persistent);
int post_message(const void* handle, const char* type, const char* message_id, const char* format, va_list args,
                 bool persistent);
// Messages of the plug-in (and unattributed ones) newer than `serial`, oldest first.
std::vector<MessageRecord> messages_since(const std::string& identifier, std::uint64_t serial);
// "<what> (status <name>, <n>)" followed by what the plug-in said since the serial.
std::string failure_text(const std::string& what, int status, const std::string& plugin_id,
                         std::uint64_t since_serial);
// Empties the store and the handle owners, then announces it (each scan does).
void clear_messages();

// Removes one handle's owner entry when destroyed.
class HandleAttribution {
 public:
  explicit HandleAttribution(const void* handle) : handle_(handle) {}
  ~HandleAttribution();
  HandleAttribution(const HandleAttribution&) = delete;
  HandleAttribution& operator=(const HandleAttribution&) = delete;

 private:
  const void* handle_;
};

extern const OfxMessageSuiteV2 message_suite;
extern const OfxProgressSuiteV1 progress_suite_v1;
extern const OfxProgressSuiteV2 progress_suite_v2;
extern const OfxTimeLineSuiteV1 timeline_suite;
extern const OfxDialogSuiteV1 dialog_suite;

}  // namespace wexoofx
