/*
 * Turns an exception's name and reason into a one-line summary and a longer report, keeps both in
 * static buffers and hands copies to an observer on a detached thread. Recording runs under
 * g_busy, so a nested or concurrent call returns at once and records nothing. g_last_time is
 * stored after the buffers are filled, and while it is 0 the getters return null. The pointers
 * they return lead into the shared buffers, whose text the next recording replaces.
 */
#include "Brenlow/WexoCrashContext.h"

#include <execinfo.h>

#include <QApplication>
#include <QMainWindow>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/main_queue.h"

namespace brenlow {

namespace {

constexpr int kThrowFrames = 48;
constexpr int kBacktracesPerSecond = 8;
constexpr std::size_t kFlatReason = 300;

std::atomic<bool> g_busy{false};
std::atomic<std::int64_t> g_last_time{0};
char g_summary[kCrashSummaryBytes] = {};
char g_details[kCrashDetailsBytes] = {};
// Both throttle values are touched only while g_busy is held, so plain integers are enough.
std::int64_t g_throttle_second = 0;
std::int32_t g_throttle_count = 0;
std::mutex g_handler_lock;
std::function<void(const std::string&, const std::string&)> g_handler;

// One byte is kept for the closing zero, and the cut moves back while the first byte left out is a
// continuation byte. With a capacity of 512 and a three-byte character starting at byte 510 of a
// longer text, the length goes from 511 to 510 and the whole character is dropped.
void copy_truncated(char* target, std::size_t capacity, const std::string& text) {
  std::size_t length = std::min(capacity - 1, text.size());
  // Never cut a UTF-8 sequence in two.
  while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  std::memcpy(target, text.data(), length);
  target[length] = '\0';
}

std::string flat_reason_of(std::string_view reason) {
  std::string text(reason);
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  // The limit counts bytes before the ellipsis: 301 ASCII characters become the first 300 plus the
  // ellipsis.
  if (text.size() > kFlatReason) {
    std::size_t cut = kFlatReason;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "…";
  }
  return text;
}

bool crash_on_main_thread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app ? app->thread() == QThread::currentThread() : platform::is_main_thread();
}

std::string crash_window_fact(const QWidget* window) {
  if (!window) return "(none)<->";
  std::string title = window->windowTitle().toStdString();
  if (title.empty()) title = "(untitled)";
  return title + "<" + window->metaObject()->className() + ">";
}

std::string crash_thread_name() {
  if (crash_on_main_thread()) return "main";
  std::ostringstream id;
  id << std::this_thread::get_id();
  return "thread " + id.str();
}

}  // namespace

std::string wexo_crash_window_facts() {
  if (!crash_on_main_thread()) return "(off main thread)";
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return "(no application)";
  QWidget* key = QApplication::activeWindow();
  QWidget* main = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    // The first visible main window is taken, and an active one found later replaces it.
    if (qobject_cast<QMainWindow*>(top) && top->isVisible() && (!main || top->isActiveWindow())) main = top;
  }
  std::string facts = "key=" + crash_window_fact(key) + " main=" + crash_window_fact(main);
  if (key && QApplication::focusWidget()) facts += std::string(" firstResponder=") + QApplication::focusWidget()->metaObject()->className();
  return facts;
}

void wexo_crash_context_record(std::string_view name, std::string_view reason) {
  if (g_busy.exchange(true)) return;
  const std::string flat_reason = reason.empty() ? std::string() : flat_reason_of(reason);
  const std::string summary = std::string(name) + ": " + flat_reason;
  std::string details = "name: " + std::string(name) + "\nreason: " + std::string(reason) + "\n";
  details += "thread: " + crash_thread_name() + "\n";
  details += "windows: " + wexo_crash_window_facts() + "\n";
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  bool backtrace_taken = true;
  if (now == g_throttle_second) {
    // The first call in a second sets the count to 1, so the eighth sees 7 here and still takes a
    // backtrace. The ninth sees 8, skips it and reports 9 exceptions.
    const std::int32_t before = g_throttle_count++;
    if (before >= kBacktracesPerSecond) {
      details += "throw backtrace: (skipped — " + std::to_string(g_throttle_count) + " exceptions in this second)\n";
      backtrace_taken = false;
    }
  } else {
    g_throttle_second = now;
    g_throttle_count = 1;
  }
  if (backtrace_taken) {
    details += "throw backtrace:\n";
    void* frames[kThrowFrames];
    const int count = ::backtrace(frames, kThrowFrames);
    char** symbols = ::backtrace_symbols(frames, count);
    for (int i = 0; symbols && i < count; ++i) details += std::string(symbols[i]) + "\n";
    std::free(symbols);
  }
  copy_truncated(g_summary, sizeof(g_summary), summary);
  copy_truncated(g_details, sizeof(g_details), details);
  g_last_time.store(now);
  std::function<void(const std::string&, const std::string&)> handler;
  {
    std::lock_guard lock(g_handler_lock);
    handler = g_handler;
  }
  // The thread outlives this call, so it captures its own copies of the handler and both texts.
  if (handler) std::thread([handler, summary, details] { handler(summary, details); }).detach();
  g_busy.store(false);
}

const char* wexo_crash_context_last_summary() { return g_last_time.load() == 0 ? nullptr : g_summary; }

const char* wexo_crash_context_last_details() { return g_last_time.load() == 0 ? nullptr : g_details; }

std::int64_t wexo_crash_context_seconds_since_last() {
  const std::int64_t last = g_last_time.load();
  if (last == 0) return -1;
  // A clock set back would give a negative age, which could be mistaken for the -1 of no
  // recording.
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(std::time(nullptr)) - last);
}

void wexo_crash_context_set_handler(std::function<void(const std::string&, const std::string&)> handler) {
  std::lock_guard lock(g_handler_lock);
  g_handler = std::move(handler);
}

}  // namespace brenlow
