/*
 * Takes in what plug-ins say and answers their progress, timeline and dialog calls. A message
 * passes from a variadic suite entry to post_message, which formats it, finds its owner and has
 * store_message number, file and announce it; a question then goes on to ask. messages_since and
 * failure_text read the store back by serial. The maps are shared under message_mutex, which is
 * released before anything is logged or announced, while the question hook has its own mutex.
 * Progress calls are only traced, the timeline has the single time 0, and dialog requests are
 * queued for the main thread.
 */
#include "SkiaBridge/wexoofx/message_store.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "SkiaBridge/wexoofx/effect.h"
#include "SkiaBridge/wexoofx/registry.h"
#include "SkiaBridge/wexoofx/suite_table.h"
#include "SkiaBridge/wexoofx/trace.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/numbers.h"

namespace wexoofx {

// Messages whose owner is unknown are filed under the empty identifier.
std::map<std::string, std::vector<MessageRecord>> posted_messages;
// Holds one message per plug-in; a new one replaces the last.
std::map<std::string, MessageRecord> persistent_messages;
// Incremented before use, so the first message is 1 and asking for everything after 0 misses
// nothing.
std::uint64_t message_serial = 0;
std::map<const void*, std::string> handle_owners;
// Atomic because ask reads it without taking message_mutex.
std::atomic<bool> render_in_progress{false};

namespace {

constexpr size_t kMaxPostedPerPlugin = 64;
// The 11323 days from 1970 to 2001, times 86400 seconds.
constexpr double kUnixTo2001 = 978307200.0;

std::mutex hook_mutex;
// Shared ownership lets ask keep the hook alive while calling it, even if set_question_hook
// replaces it meanwhile.
std::shared_ptr<QuestionHook> question_hook;

void announce_change() { platform::NotificationCenter::shared().post("WexoOFXMessagesDidChange"); }

// Formats into a stack buffer first and allocates only if the text does not fit. Each pass works
// on a copy of args, because vsnprintf uses up the list it is given. A null format gives an empty
// string.
std::string format_text(const char* format, va_list args) {
  if (!format) return {};
  char buffer[1024];
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  // On a formatting error the raw format string is returned, so the message is not lost.
  if (needed < 0) return format;
  // The terminator needs a byte too: 1023 characters fit in the buffer, 1024 take the second pass.
  if (static_cast<size_t>(needed) < sizeof buffer) return std::string(buffer, static_cast<size_t>(needed));
  std::string text(static_cast<size_t>(needed), '\0');
  va_copy(copy, args);
  std::vsnprintf(text.data(), text.size() + 1, format, copy);
  va_end(copy);
  return text;
}

// Decides in order: no hook means No; off the main thread the caller gets an immediate status
// without waiting; on the main thread the hook is run. hook_mutex is released before the hook
// runs, so the hook may itself call set_question_hook.
int ask(const std::string& owner, const std::string& text) {
  std::shared_ptr<QuestionHook> hook;
  {
    std::lock_guard lock(hook_mutex);
    hook = question_hook;
  }
  if (!hook || !*hook) {
    if (trace_enabled) trace("message QUESTION answered ReplyNo — nobody is here to be asked (no running application)");
    return kOfxStatReplyNo;
  }
  if (!platform::is_main_thread()) {
    // A thread off the main thread may hold the host locks the main thread
    // needs: never wait on it.
    if (render_in_progress.load(std::memory_order_acquire)) return kOfxStatFailed;
    if (trace_enabled) trace("message QUESTION answered with the default reply — asked off the main thread");
    return kDefaultQuestionReply;
  }
  return (*hook)(text, owner.empty() ? std::string() : "OpenFX plug-in: " + owner) ? kOfxStatReplyYes
                                                                                    : kOfxStatReplyNo;
}

// Returns post_message's result unchanged, which is how the reply to a question reaches the
// plug-in.
OfxStatus message_entry(void* handle, const char* type, const char* id, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int status = post_message(handle, type, id, format, args, false);
  va_end(args);
  return status;
}

OfxStatus persistent_entry(void* handle, const char* type, const char* id, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int status = post_message(handle, type, id, format, args, true);
  va_end(args);
  return status;
}

OfxStatus clear_persistent_entry(void* handle) {
  // Looked up before the lock below, since plugin_for_handle takes message_mutex itself.
  std::string owner = plugin_for_handle(handle);
  bool erased = false;
  {
    std::lock_guard lock(message_mutex);
    erased = persistent_messages.erase(owner) > 0;
  }
  // Announced only if something was removed; the plug-in gets OK either way.
  if (erased) announce_change();
  return kOfxStatOK;
}

void trace_progress(const char* what, const std::string& label, double value) {
  if (!trace_enabled) return;
  char line[512];
  // A label too long for the buffer is cut here; the value is appended afterwards, so it always
  // survives.
  std::snprintf(line, sizeof line, "progress %-6s %-40s ", what, label.c_str());
  trace(line + platform::format_fixed(value, 3));
}

OfxStatus progress_start_v1(void*, const char* label) {
  trace_progress("start", label ? label : "", 0.0);
  return kOfxStatOK;
}
OfxStatus progress_start_v2(void*, const char* message, const char* message_id) {
  std::string label = message ? message : "";
  if (message_id && *message_id) label += std::string(" [") + message_id + "]";
  trace_progress("start", label, 0.0);
  return kOfxStatOK;
}
// OK tells the plug-in to carry on; no progress call here reports a cancel.
OfxStatus progress_update(void*, double progress) {
  trace_progress("update", "", progress);
  return kOfxStatOK;
}
OfxStatus progress_end(void*) {
  trace_progress("end", "", 1.0);
  return kOfxStatOK;
}

OfxStatus get_time(void*, double* time) {
  if (!time) return kOfxStatErrBadHandle;
  *time = 0;
  if (trace_enabled) trace("timeline getTime → 0 (this host renders one still frame)");
  return kOfxStatOK;
}
OfxStatus goto_time(void*, double time) {
  // Only exactly 0 succeeds; even 0.5 is refused.
  bool ok = time == 0;
  if (trace_enabled)
    trace("timeline gotoTime(" + platform::format_fixed(time, 3) + ") → " + (ok ? "OK" : "Failed") +
          " — there is one frame and it is frame 0");
  return ok ? kOfxStatOK : kOfxStatFailed;
}
OfxStatus get_time_bounds(void*, double* first, double* last) {
  if (!first || !last) return kOfxStatErrBadHandle;
  *first = *last = 0;
  if (trace_enabled) trace("timeline getTimeBounds → [0, 0]");
  return kOfxStatOK;
}

OfxStatus request_dialog(void* user_data) {
  std::string id;
  {
    std::lock_guard lock(message_mutex);
    // The caller is identified now, because the scope stack may differ by the time the queued
    // block runs. The innermost scope wins over current_plugin.
    id = plugin_scope_stack().empty() ? current_plugin : plugin_scope_stack().back();
  }
  if (trace_enabled) trace("dialog  request from '" + id + "' — queued for the main thread as OfxActionDialog");
  // The id is copied, but user_data is only a pointer: the plug-in must keep what it points to
  // alive until the action arrives.
  platform::main_queue_post([id, user_data] {
    // Both locks stay held through the plug-in's action. Code needing both must take
    // registry_mutex first as well, or the two can deadlock.
    std::lock_guard registry(registry_mutex);
    std::lock_guard instance(instance_mutex);
    // Looked up again by id rather than captured as a pointer, which a re-scan in between could
    // leave dangling.
    FoundPlugin* found = find_plugin(id);
    if (found && found->plugin && found->plugin->mainEntry) {
      PluginScope scope(id);
      call_action(found->plugin, kOfxActionDialog, user_data, nullptr, nullptr);
    } else if (trace_enabled) {
      trace("dialog  DROPPED — '" + id + "' is no longer loaded (a re-scan came first)");
    }
  });
  return kOfxStatOK;
}

OfxStatus notify_redraw_pending() {
  if (trace_enabled) trace("dialog  notifyRedrawPending → ReplyDefault");
  return kOfxStatReplyDefault;
}

}  // namespace

// These tables are filled by position, so entries must follow the struct's field order. Swapping
// the first two here would still compile, as their signatures match.
const OfxMessageSuiteV2 message_suite = {message_entry, persistent_entry, clear_persistent_entry};
const OfxProgressSuiteV1 progress_suite_v1 = {progress_start_v1, progress_update, progress_end};
const OfxProgressSuiteV2 progress_suite_v2 = {progress_start_v2, progress_update, progress_end};
const OfxTimeLineSuiteV1 timeline_suite = {get_time, goto_time, get_time_bounds};
const OfxDialogSuiteV1 dialog_suite = {request_dialog, notify_redraw_pending};

// An empty function removes the hook, after which questions are answered No.
void set_question_hook(QuestionHook hook) {
  std::lock_guard lock(hook_mutex);
  question_hook = hook ? std::make_shared<QuestionHook>(std::move(hook)) : nullptr;
}

// Tries the handle's recorded owner, then the innermost plug-in scope, then current_plugin. An
// unknown handle falls through like a null one. Returns a copy, as the entry may change once the
// lock is gone.
std::string plugin_for_handle(const void* handle) {
  std::lock_guard lock(message_mutex);
  if (handle) {
    auto found = handle_owners.find(handle);
    if (found != handle_owners.end()) return found->second;
  }
  if (!plugin_scope_stack().empty()) return plugin_scope_stack().back();
  return current_plugin;
}

void store_message(const std::string& plugin_id, const std::string& type, const std::string& message_id,
                   const std::string& text, bool persistent) {
  {
    std::lock_guard lock(message_mutex);
    MessageRecord record{plugin_id, type, message_id, text, persistent, 0, ++message_serial};
    record.date =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - kUnixTo2001;
    if (persistent) {
      persistent_messages[plugin_id] = std::move(record);
    } else {
      auto& list = posted_messages[plugin_id];
      list.push_back(std::move(record));
      // Drops the oldest: with 65 records, end minus 64 is the second, so one is erased.
      if (list.size() > kMaxPostedPerPlugin) list.erase(list.begin(), list.end() - kMaxPostedPerPlugin);
    }
  }
  const std::string tail = std::string(persistent ? " (persistent)" : "") + " " + text;
  platform::log(platform::LogLevel::Default, "", "[OFX " + type + "]" + tail);
  if (trace_enabled) {
    char head[64];
    std::snprintf(head, sizeof head, "message %-8s", type.c_str());
    trace(head + tail);
  }
  announce_change();
}

// Every message is stored, questions included, before any asking. A missing or empty type becomes
// OfxMessageMessage, and a persistent question is stored but never asked.
int post_message(const void* handle, const char* type, const char* message_id, const char* format, va_list args,
                 bool persistent) {
  std::string text = format_text(format, args);
  std::string kind = type && *type ? type : "OfxMessageMessage";
  std::string owner = plugin_for_handle(handle);
  store_message(owner, kind, message_id ? message_id : "", text, persistent);
  if (!persistent && kind == "OfxMessageQuestion") return ask(owner, text);
  return kOfxStatOK;
}

std::vector<MessageRecord> messages_since(const std::string& identifier, std::uint64_t serial) {
  std::vector<MessageRecord> found;
  std::lock_guard lock(message_mutex);
  auto collect = [&](const std::string& id) {
    if (auto posted = posted_messages.find(id); posted != posted_messages.end())
      for (const auto& record : posted->second)
        if (record.serial > serial) found.push_back(record);
    if (auto standing = persistent_messages.find(id); standing != persistent_messages.end())
      if (standing->second.serial > serial) found.push_back(standing->second);
  };
  collect(identifier);
  // Skipped for an empty identifier, which would otherwise collect the unattributed messages
  // twice.
  if (!identifier.empty()) collect("");
  // Posted, standing and unattributed messages were gathered list by list; the serial restores the
  // order in which they were said.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.serial < b.serial; });
  return found;
}

std::string failure_text(const std::string& what, int status, const std::string& plugin_id,
                         std::uint64_t since_serial) {
  std::string text =
      what + " (status " + std::string(status_name(status)) + ", " + std::to_string(status) + ")";
  std::vector<MessageRecord> said = messages_since(plugin_id, since_serial);
  if (!said.empty()) {
    text += ". The plug-in said:";
    for (const auto& record : said) text += "\n" + record.text;
    return text;
  }
  // Reached only when nothing newer than the serial was found, so a standing message quoted here
  // normally predates the failed call. messages_since has released the lock by now.
  std::lock_guard lock(message_mutex);
  auto standing = persistent_messages.find(plugin_id);
  if (standing != persistent_messages.end() && !standing->second.text.empty())
    return text + ". The plug-in's standing message is:\n" + standing->second.text;
  return text + ". The plug-in gave no message.";
}

// message_serial is not reset, so a serial a reader saved earlier still works as a starting point.
void clear_messages() {
  {
    std::lock_guard lock(message_mutex);
    posted_messages.clear();
    persistent_messages.clear();
    handle_owners.clear();
  }
  announce_change();
}

HandleAttribution::~HandleAttribution() {
  if (!handle_) return;
  std::lock_guard lock(message_mutex);
  // Erasing is harmless if clear_messages already dropped the entry.
  handle_owners.erase(handle_);
}

}  // namespace wexoofx
