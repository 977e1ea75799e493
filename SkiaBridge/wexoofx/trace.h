#pragma once

// The host's diagnostic trace and the one road into a plug-in's main entry.
// The trace writes one file per plug-in in the "ofx" folder of the log
// folder; every action the host sends goes through call_action so that it is
// timed and logged the same way. Host log lines (sessions, renders) go to a
// block the interface may install, else to the console.

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "SkiaBridge/wexoofx/openfx/ofxCore.h"

namespace wexoofx {

extern bool trace_enabled;
// Guards the trace files, trace_plugin, current_action's readers,
// action_status_log and the property bookkeeping. Recursive: trace lines are
// written while it is held.
extern std::recursive_mutex trace_mutex;
// The plug-in the host works for; empty for the host itself.
extern std::string trace_plugin;
// The action being called; empty outside action calls.
extern std::string current_action;
// Trace key → action name → the plug-in's last answer, kept while tracing.
extern std::map<std::string, std::map<std::string, std::string>> action_status_log;

// Once per process: "Wexo_OFX_TRACE" set, non-empty and not "0" turns tracing
// on; otherwise the "HeskOFXTrace" user default decides.
void read_trace_switch();
// Decides the switch for good (environment and defaults no longer asked).
void set_trace_enabled(bool enabled);
// Writes one line to the current trace plug-in's file and the console. Call
// only while trace_enabled.
void trace(std::string_view message);
// The log folder's "ofx" folder.
std::filesystem::path trace_folder();
// "OK", "Failed", ... "ReplyDefault"; "Stat?" for anything else.
std::string_view short_status_name(int status);
// Calls the plug-in's main entry; while tracing, times and logs the call.
int call_action(const OfxPlugin* plugin, const char* action, const void* handle, OfxPropertySetHandle in_args,
                OfxPropertySetHandle out_args);
// One user-level line: to the installed block, else "[OFX] line" on the console.
void host_log(std::string_view line);
void set_host_log(std::function<void(const std::string&)> block);

}  // namespace wexoofx
