/*
 * Writes timed diagnostic lines to a file per plug-in and to the platform log, and wraps calls
 * into a plug-in's main entry so that they are timed. trace_plugin picks the file a line goes to,
 * and trace_mutex guards it together with the open files and the clock. call_action writes a line
 * before and after the call and keeps the answer in action_status_log. Host log lines take a
 * separate road with a mutex of their own.
 */
#include "SkiaBridge/wexoofx/trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace wexoofx {

bool trace_enabled = false;
std::recursive_mutex trace_mutex;
std::string trace_plugin;
std::string current_action;
std::map<std::string, std::map<std::string, std::string>> action_status_log;

namespace {

// Set by set_trace_enabled too, so a later read_trace_switch cannot undo an explicit choice.
bool switch_read = false;
// A file that could not be opened stays here as null, so opening is tried once per key.
std::map<std::string, std::FILE*> trace_files;
bool clock_started = false;
std::chrono::steady_clock::time_point clock_start;
std::mutex host_log_mutex;
std::shared_ptr<std::function<void(const std::string&)>> host_log_block;

void start_clock() {
  if (!clock_started) {
    clock_started = true;
    clock_start = std::chrono::steady_clock::now();
  }
}

// Replaces separators so the file stays directly in the trace folder: "a/b:c" becomes "a_b_c.log".
std::string file_name_for(const std::string& key) {
  std::string name = key.empty() ? "host" : key;
  for (char& c : name)
    if (c == '/' || c == ':' || c == '\\') c = '_';
  return name + ".log";
}

std::FILE* open_trace_file(const std::string& key) {
  std::error_code ec;
  std::filesystem::path folder = trace_folder();
  std::filesystem::create_directories(folder, ec);
  // Mode "w" drops what an earlier run wrote under the same name.
  std::FILE* file = std::fopen((folder / file_name_for(key)).c_str(), "w");
  if (!file) return nullptr;
  std::time_t now = std::time(nullptr);
  char date[64] = "?";
  if (std::tm tm{}; gmtime_r(&now, &tm)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S +0000", &tm);
  std::fprintf(file, "# OFX trace — %s — plug-in %s — %s\n", program_invocation_short_name,
               key.empty() ? "(host)" : key.c_str(), date);
  std::fputs("# columns: <seconds since the first traced line>  <what happened>\n", file);
  std::fputs("# MISS lines are written once per property name; everything else every time.\n", file);
  std::fflush(file);
  return file;
}

}  // namespace

void read_trace_switch() {
  std::lock_guard lock(trace_mutex);
  if (switch_read) return;
  switch_read = true;
  const char* env = std::getenv("Wexo_OFX_TRACE");
  // "0" does not force tracing off; like an unset variable it leaves the choice to the user
  // default.
  if (env && *env && std::string_view(env) != "0")
    trace_enabled = true;
  else
    trace_enabled = platform::UserDefaults::shared().get_bool("HeskOFXTrace", false);
}

void set_trace_enabled(bool enabled) {
  {
    std::lock_guard lock(trace_mutex);
    switch_read = true;
    trace_enabled = enabled;
  }
  if (enabled) trace("trace ON (+setOFXTraceEnabled:) — log folder " + trace_folder().string());
}

std::filesystem::path trace_folder() { return utilities::WexoLogFile::default_folders().log_folder / "ofx"; }

void trace(std::string_view message) {
  // Bounds the line, and with it the cast to int for the printed length.
  if (message.size() > 2047) message = message.substr(0, 2047);
  // Held for the whole line, so trace_plugin cannot change midway and lines of several threads do
  // not interleave.
  std::lock_guard lock(trace_mutex);
  const std::string key = trace_plugin;
  platform::log(platform::LogLevel::Debug, "", "[OFXTRACE " + (key.empty() ? std::string("host") : key) + "] " +
                                                   std::string(message));
  auto found = trace_files.find(key);
  if (found == trace_files.end()) found = trace_files.emplace(key, open_trace_file(key)).first;
  if (!found->second) return;
  start_clock();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - clock_start).count();
  std::string column = platform::format_fixed(seconds, 3);
  // Right-aligns the seconds: 1.5 becomes "1.500", then gets four spaces in front.
  if (column.size() < 9) column.insert(0, 9 - column.size(), ' ');
  std::fprintf(found->second, "%s  %.*s\n", column.c_str(), static_cast<int>(message.size()), message.data());
  // Flushed line by line, so the last line before a crash in the plug-in reaches the file.
  std::fflush(found->second);
}

std::string_view short_status_name(int status) {
  static constexpr std::string_view names[] = {"OK",          "Failed",        "ErrFatal",  "ErrUnknown",
                                               "ErrMissingHostFeature",        "ErrUnsupported",
                                               "ErrExists",   "ErrFormat",     "ErrMemory", "ErrBadHandle",
                                               "ErrBadIndex", "ErrValue",      "ReplyYes",  "ReplyNo",
                                               "ReplyDefault"};
  if (status < 0 || status > 14) return "Stat?";
  return names[status];
}

int call_action(const OfxPlugin* plugin, const char* action, const void* handle, OfxPropertySetHandle in_args,
                OfxPropertySetHandle out_args) {
  if (!plugin || !plugin->mainEntry) return kOfxStatErrBadHandle;
  if (!trace_enabled) return plugin->mainEntry(action, handle, in_args, out_args);
  const std::string name = action ? action : "?";
  trace("action  →     " + name);
  std::string saved;
  std::chrono::steady_clock::time_point started;
  {
    // Released again before mainEntry, so other threads can trace while the action runs.
    std::lock_guard lock(trace_mutex);
    // An action may be sent from within another; the outer name is put back afterwards.
    saved = current_action;
    current_action = name;
    start_clock();
    started = std::chrono::steady_clock::now();
  }
  int status = plugin->mainEntry(action, handle, in_args, out_args);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  std::string padded = name;
  if (padded.size() < 40) padded.append(40 - padded.size(), ' ');
  // Held across trace(), which locks again; this relies on the mutex being recursive.
  std::lock_guard lock(trace_mutex);
  current_action = saved;
  trace("action  ←     " + padded + " " + std::string(short_status_name(status)) + " (" + std::to_string(status) +
        ")  " + platform::format_fixed(ms, 2) + " ms");
  std::string answer(short_status_name(status));
  // Keeps unnamed answers apart: status 1000 is stored as "Stat?(1000)".
  if (answer == "Stat?") answer += "(" + std::to_string(status) + ")";
  action_status_log[trace_plugin][name] = answer;
  return status;
}

void host_log(std::string_view line) {
  std::shared_ptr<std::function<void(const std::string&)>> block;
  {
    std::lock_guard lock(host_log_mutex);
    // Copying the pointer and calling outside the lock lets the block log or replace itself, and
    // keeps it alive until it returns.
    block = host_log_block;
  }
  if (block && *block)
    (*block)(std::string(line));
  else
    platform::log(platform::LogLevel::Default, "", "[OFX] " + std::string(line));
}

void set_host_log(std::function<void(const std::string&)> block) {
  std::lock_guard lock(host_log_mutex);
  // An empty function is stored as null, which sends lines back to the console.
  host_log_block = block ? std::make_shared<std::function<void(const std::string&)>>(std::move(block)) : nullptr;
}

}  // namespace wexoofx
