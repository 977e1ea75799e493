#pragma once

// Runs one script against one vector scene on JavaScriptCore. Every run gets
// a fresh context holding the native scene object "__scene", a logger and,
// while the application has installed them, a dialog bridge and a photo
// bridge; the object-model scripts are loaded into it when the script may
// use them (model_globals.h), and everything the
// script changes is one undo step of the scene (or nothing, when it changed
// nothing). A run that fails (the script threw, or its object models did, or
// a promise it made was rejected with nothing to handle it) is rolled back
// whole, and so is one stopped past its time limit or its memory budget.
// Promise jobs a script leaves run after it within the same limits, for a
// bounded number of rounds (one for a text that names no promise:
// model_globals.h); jobs still running after them stop the run too. The
// engine offers no WebAssembly (its loops cannot be stopped).
//
// Synchronous on the caller's thread, which owns the scene; one run at a
// time per thread (a run asked for while one is in progress is refused).

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vector-engine/scene/scene.h"

namespace svgscene {

struct JsxResult {
  bool ok = false;
  std::string value;
  std::string output;
  std::string error;
  bool committed = false;
  std::int32_t changes = 0;
  std::string label;
};

struct DialogRequest {
  std::int32_t kind = 0;  // 0 alert, 1 confirm, 2 prompt
  std::string message;
  std::string default_text;
};

struct DialogResponse {
  bool accepted = false;
  bool has_text = false;
  std::string text;
};

using ScriptLog = std::function<void(const std::string&)>;
using ScriptDialogHost = std::function<DialogResponse(const DialogRequest&)>;
using ScriptPhotoHost = std::function<std::string(const std::string&)>;
// Writes the files a vector script exports or saves: the request is JSON
// with "path", "format" ("png", "svg" or "pdf"), "svg" (the document's
// text, its references already confined to what the run may read: each one
// a data URL, or gone) and "scale"; the reply JSON with "ok" and, on
// refusal, "error".
using ScriptFileHost = std::function<std::string(const std::string&)>;

// What a caller knows beyond the scene: the document's folder, in which
// relative image references resolve (none: they are not read), the
// document's size when the scene's root does not carry it (a raster
// document's pixels; 0 lets the root tell), the document's name as its
// window shows it (empty: "Untitled") and its file (empty: never saved).
struct JsxRunPlace {
  std::string base_dir;
  double width = 0;
  double height = 0;
  std::string name;
  std::string path;
};

JsxResult run_jsx(const std::string& source, Scene& scene, ScriptLog log, const std::vector<std::uint64_t>& selection,
                  const std::string& current_layer, const std::string& step_label);
JsxResult run_jsx(const std::string& source, Scene& scene, ScriptLog log, const std::vector<std::uint64_t>& selection,
                  const std::string& current_layer, const std::string& step_label, const JsxRunPlace& place);

// While it lives, the runs on its thread are an agent's tool runs: they run
// unattended, so they get a time limit of their own and none of the dialog,
// photo and file hosts. It keeps what its last run left: whether the run
// was stopped at that limit (and rolled back), and the selection when the
// run set one. One scope at a time per thread.
class ToolRunScope {
 public:
  explicit ToolRunScope(double seconds);
  ~ToolRunScope();
  ToolRunScope(const ToolRunScope&) = delete;
  ToolRunScope& operator=(const ToolRunScope&) = delete;

  double seconds() const { return seconds_; }
  bool timed_out() const { return timed_out_; }
  // Scene ids, in the order the script chose them.
  const std::optional<std::vector<std::uint64_t>>& selection() const { return selection_; }

  // The run's report, from the engine.
  void finish_run(bool timed_out, std::optional<std::vector<std::uint64_t>> selection) {
    timed_out_ = timed_out;
    selection_ = std::move(selection);
  }
  static ToolRunScope* current();

 private:
  double seconds_;
  bool timed_out_ = false;
  std::optional<std::vector<std::uint64_t>> selection_;
  ToolRunScope* outer_;
};

// While it lives, the runs on its thread end, rolled back, once `stop`
// turns true; any thread may set it (a caller outside the application that
// went away). One scope at a time per thread.
class RunStopScope {
 public:
  explicit RunStopScope(const std::atomic<bool>* stop);
  ~RunStopScope();
  RunStopScope(const RunStopScope&) = delete;
  RunStopScope& operator=(const RunStopScope&) = delete;

  // The flag of the scope on this thread; null outside one.
  static const std::atomic<bool>* current();

 private:
  const std::atomic<bool>* outer_;
};

// Makes, on the caller's thread, the fresh context its next run starts
// from, so that the run need not: a caller that expects another run soon
// calls it once a run's answer has gone. The next bounded run of the thread
// takes it, while the configuration and the files it was made from are
// unchanged (else that run makes its own); scripts see no difference.
// Nothing while a run is in progress. True when one is ready.
bool prepare_next_run();

// Process-wide configuration, written on the main thread between runs. A
// run keeps the hosts installed when it started until it ends: a run asked
// for during one of its dialogs may set or clear them without reaching it.
void set_script_asset_root(const std::string& illustrator_dir, const std::string& shim_path);
// The raster model's file; its type layers' file ("photoshop_type.js") and
// its actions file ("photoshop_actions.js") lie beside it.
void set_photoshop_dom_path(const std::string& path);
void set_dialog_host(ScriptDialogHost host);
void set_divuz_host(ScriptPhotoHost host);
// Installed for the runs on a vector document; tool runs never get it.
void set_file_host(ScriptFileHost host);
// CPU seconds a run may take, its promise jobs included; 0 or less means
// no limit.
void set_script_time_limit(double seconds);
double script_time_limit();
// Megabytes by which the process's resident memory may grow during a run
// (default 1024); 0 or less means no budget.
void set_script_memory_limit(double megabytes);
double script_memory_limit();

// The text node content standing for a plain string: "&", "<" and ">"
// escaped, every other byte unchanged.
std::string escape_text(const std::string& text);

// The box of a scene node as the scene object's "bbox" member gives it:
// x, y, width, height in the node's own user space; zeros when empty.
void script_bbox(Scene& scene, std::uint64_t id, double* x, double* y, double* width, double* height);

// The box of a text element's text laid out as one line, in its own user
// space, measured as "bbox" measures text; all 0 when nothing is laid out
// (no text, no text engine) or the node is no text element.
struct TextLayoutBox {
  double x = 0, y = 0, width = 0, height = 0;
};
TextLayoutBox text_layout_box(Scene& scene, std::uint64_t id);

}  // namespace svgscene
