#pragma once

// The document window's side of its second editor window: opening it beside
// the document window on the same master, the handlers of its canvas and
// rulers, and its closing, which records `gpu_window_open` and leaves the
// document open. Every handler holds the window controller weakly and does
// nothing once it is gone. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brenlow {

class WexoWindowSession;

// Creates the window on first use, wires it and shows it beside the document
// window, then binds it to the master; records `gpu_window_open` as true.
void open_gpu_window(WexoWindowSession& window);
void ensure_gpu_window(WexoWindowSession& window);
void bind_gpu_window(WexoWindowSession& window);
void gpu_window_closed(const std::weak_ptr<WexoWindowSession>& window);
// The vector document now shows: its rulers get their origin, and the second
// window reopens when the settings say it was open.
void vector_document_shown(WexoWindowSession& window);
// The ruler origin in both windows' rulers.
void push_ruler_origin_to_both(WexoWindowSession& window);

// The second canvas's editor actions: "toggle:rulers", "open:gradient",
// "editoriginal:" and a link id of the Links list, and the window's rows.
void handle_gpu_editor_action(WexoWindowSession& window, const std::string& action);

// The nine write-backs replay an edit of a canvas without a master into the
// web editor page. Every canvas here edits the master and no page exists, so
// each reports its dead path (once per run, where it has one), changes
// nothing and answers its log line, which ends " ok=false".
namespace gpu_write_back {
std::string move(const std::vector<std::string>& nids, double dx, double dy);
std::string set_attr(const std::vector<std::string>& nids, const std::string& attribute, const std::string& value);
std::string resize(const std::vector<std::string>& nids, double sx, double sy, double anchorX, double anchorY);
std::string rotate(const std::vector<std::string>& nids, double angle);
std::string path_edit(const std::string& nid, const std::string& segs, const std::string& grip, std::int64_t ctrlNum,
                      double dx, double dy, bool linked, const std::string& label);
std::string path_op(const std::string& nid, const std::string& segs, const std::string& op, double num1, double num2);
std::string text_edit_begin(const std::string& nid, std::int64_t caret);
std::string text_edit(const std::string& nid, const std::string& text, std::int64_t caret);
std::string text_edit_end(const std::string& nid);
}  // namespace gpu_write_back

}  // namespace brenlow
