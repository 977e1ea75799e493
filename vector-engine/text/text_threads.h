#pragma once

// Threaded text: area-text frames chained by "data-wexo-thread-next" through
// which one story flows. The story lives in the first frame's
// "data-wexo-text"; after a layout every frame holds the story from its own
// first character on. There are no back links: a frame's predecessor is
// found by searching the document (thread_prev_of, text_links.h). Every walk
// stops at the first frame it meets twice.
//
// The commands work through an editor opened on one frame with its measuring
// callback set; each opens its own undo step in the editor's transaction and
// leaves it for the caller's flush. A command that returns false has changed
// nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace svgscene {

class Scene;
class TextEditor;
class Transaction;

struct ThreadCaps {
  bool create = false;
  bool release = false;
  bool remove = false;

  bool operator==(const ThreadCaps&) const = default;
};

// The frame a frame links to; 0 without a link or when it dangles.
std::uint64_t thread_next_of(const Scene& scene, std::uint64_t id);
// The first frame of the thread, following predecessors; in a closed loop the
// frame where the walk comes round.
std::uint64_t thread_head(const Scene& scene, std::uint64_t id);
// A text element carrying "data-wexo-area".
bool is_area_text(const Scene& scene, std::uint64_t id);
// Has a successor, a predecessor, or a link at all (a dangling one counts).
bool is_threaded(const Scene& scene, std::uint64_t id);
// The element's "id", empty when it has none.
std::string element_id(const Scene& scene, std::uint64_t id);

// Which thread commands apply to a selection: Create for two or more
// unthreaded area texts, Release and Remove for one threaded area text.
ThreadCaps thread_caps(const Scene& scene, const std::vector<std::uint64_t>& ids);

// "Create Threaded Text": links the area texts in the order given (the
// editor's frame first) and joins their stories, one line feed apart.
bool thread_create(TextEditor& editor, const std::vector<std::uint64_t>& ids);
// "Release Threaded Text": takes the editor's frame out of its thread; the
// story stays with the other frames and the frame is left empty, or, for the
// first frame, passes whole to the next.
bool thread_release(TextEditor& editor);
// "Remove Threading": unlinks every frame of the thread, each keeping the
// text it showed and the last keeping the rest.
bool thread_remove(TextEditor& editor);
// Links `target`, with any frames that follow it, after the editor's frame
// and appends target's story to the thread's; a frame that followed the
// editor's frame before now follows target's last frame. Records into the
// caller's transaction, which the caller rolls back on false. Refused when
// target is inside another thread or the editor's frame follows it.
bool thread_attach(TextEditor& editor, std::uint64_t target, Transaction& tx);
// "Link Threaded Text": thread_attach in the editor's own new step.
bool thread_link(TextEditor& editor, std::uint64_t target);

}  // namespace svgscene
