#pragma once

// The context of one script run and the helpers its native members share:
// node handles, pending nodes, and the conversions between script values
// and UTF-8 text. Internal to the script engine.

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/reference_scope.h"
#include "script-engine/run_jsx.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

// Handles from here on name pending nodes; scene ids must stay below.
inline constexpr std::uint64_t kPendingHandleBase = std::uint64_t(1) << 30;
// Deepest pending or scene subtree a member walks, copies or inserts.
inline constexpr int kScriptTreeDepthLimit = 512;

struct PendingNode {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::uint64_t parent = 0;
  std::vector<std::uint64_t> children;
  std::uint64_t scene_id = 0;
};

struct RunCtx {
  explicit RunCtx(Scene& s) : scene(s) {}
  Scene& scene;
  Transaction* transaction = nullptr;
  std::vector<PendingNode> pending;
  std::unique_ptr<IdAllocator> ids;
  ScriptLog log;
  std::uint64_t svg_root_id = 0;
  std::uint64_t current_layer_id = 0;
  std::vector<std::uint64_t> selection;
  // Whether the script chose the selection itself ("setSelection").
  bool selection_set = false;
  // Where image references may be read from: the document's folder and the
  // files the document linked before the run.
  std::string base_dir;
  std::set<std::string> linked_files;
  // The document's size when its scene tells none (a raster document's
  // paths); 0 when the scene's root says it.
  double page_width = 0, page_height = 0;
  // The name the document's window shows, and its file (empty until saved).
  std::string document_name;
  std::string document_path;
  // The hosts installed when the run started; empty ones give no bridge.
  ScriptDialogHost dialog_host;
  ScriptPhotoHost photo_host;
  ScriptFileHost file_host;
  // The raster History's cursor before the run's first step, as the raster
  // model told it; -1 while it made none (or no longer works there).
  std::int64_t host_start_cursor = -1;
  // What the script asks of its window once the run has succeeded (save,
  // close, open): each request with the host it goes to.
  struct AfterRun {
    bool photo = false;  // else the file host
    std::string request;
  };
  std::vector<AfterRun> after_run;
};

// What a handle names: a scene node, an unplaced pending node, or nothing.
struct ResolvedNode {
  Node* node = nullptr;
  PendingNode* pending = nullptr;
  std::uint64_t handle = 0;  // the pending handle when `pending` is set
  explicit operator bool() const { return node != nullptr || pending != nullptr; }
};

ResolvedNode resolve_handle(RunCtx& ctx, std::uint64_t handle);
// The element-child list of a handle: scene ids below a scene node, handles
// below an unplaced pending node.
std::vector<std::uint64_t> element_children(RunCtx& ctx, std::uint64_t handle);
// The effective text: all character data below the node, decoded.
std::string effText(RunCtx& ctx, std::uint64_t handle);
// The local name of the node's tag; empty for no node.
std::string handle_tag(RunCtx& ctx, std::uint64_t handle);
// getAttr's reading: none when absent.
std::optional<std::string> handle_attr(RunCtx& ctx, std::uint64_t handle, std::string_view name);

// The run context of the run in progress on this thread (null outside one).
RunCtx* current_run();

// ---- script values ----

// Text of a script value (its string conversion); empty for values that
// convert to none and for texts beyond the size a member accepts.
std::string js_text(JSContextRef ctx, JSValueRef value);
std::string js_string_text(JSStringRef string);
// A script string from UTF-8; text that is not valid UTF-8 gives "".
JSValueRef js_string(JSContextRef ctx, const std::string& utf8);
JSStringRef js_string_ref(const std::string& utf8);
bool valid_utf8(std::string_view text);
// The handle of a script value: its number, fractions cut; 0 for values
// that are no finite non-negative number.
std::uint64_t js_handle(JSContextRef ctx, JSValueRef value);
double js_number(JSContextRef ctx, JSValueRef value);
JSValueRef js_number_value(JSContextRef ctx, double number);
JSObjectRef js_array(JSContextRef ctx, const std::vector<JSValueRef>& items);
JSObjectRef js_number_array(JSContextRef ctx, const std::vector<double>& numbers);
void js_set(JSContextRef ctx, JSObjectRef object, const char* name, JSValueRef value);
JSValueRef js_get(JSContextRef ctx, JSObjectRef object, const char* name);
void js_add_function(JSContextRef ctx, JSObjectRef object, const char* name, JSObjectCallAsFunctionCallback call);
// The argument at `index`, undefined beyond the ones passed.
JSValueRef js_arg(JSContextRef ctx, std::size_t count, const JSValueRef arguments[], std::size_t index);

// ---- the scene object "__scene", its members in the order of its table ----

JSObjectRef make_scene_object(JSContextRef ctx);
// How many of the scene objects made (one a run) the engine has not
// collected yet: a run's global object that stays reachable keeps its own.
std::size_t scene_objects_alive();
// The bridges of the run's hosts that are installed.
void attach_host_objects(JSContextRef ctx, JSObjectRef global, const RunCtx& run);

// The files a run may read: inside the document's folder, and the links
// the user placed before the run wherever they lead. The scope refers to
// the run's own list of those links.
platform::ReferenceScope run_scope(const RunCtx& run);

// A run that failed after its synchronous part: the raster steps it made
// through the photo host are taken back to where it began. True when they were.
bool take_back_host_steps(RunCtx& run);
// A run that succeeded, its jobs too: what it asked of its window is sent.
void send_after_run(RunCtx& run);

// Members defined beside their own topics.
JSValueRef scene_bbox(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
JSValueRef scene_font_axes(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
JSValueRef scene_font_list(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
JSValueRef scene_text_runs(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
JSValueRef scene_set_text_runs(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
JSValueRef scene_raster_size(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
JSValueRef scene_raster_pixel(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
JSValueRef scene_raster_matrix(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
JSValueRef scene_raster_average(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);

// Adds the box of a handle to `box` (the "bbox" member's accumulation).
// With `world`, in document coordinates: every transform of the node and
// its ancestors applied to its outlines.
void accumulate_script_box(RunCtx& ctx, std::uint64_t handle, Rect& box, int depth = 0);
void accumulate_world_box(RunCtx& ctx, std::uint64_t handle, const Mat3& to_document, Rect& box, int depth = 0);
JSValueRef scene_world_box(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);

// Reads a file as UTF-8 and evaluates it; "cannot read <path>" into an empty
// `error` when it cannot be read. Exceptions go to `exception_sink`.
bool load_script_file(JSGlobalContextRef ctx, const std::string& path, std::string& error,
                      const std::function<void(JSValueRef)>& exception_sink);

}  // namespace svgscene
