/*
 * Links area-text frames into threads and takes threads apart by editing the link and story
 * attributes, then has the editor lay the affected frames out again. The lookups read the scene
 * alone and use 0 for "no frame"; the commands are built on them. Creating, releasing and removing
 * check everything and read the ids and stories they need before they open their step. Links and
 * stories are written before reflow_thread runs, as the layout works from them.
 */
#include "vector-engine/text/text_threads.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_links.h"
#include "vector-engine/text/text_preparation.h"

namespace svgscene {

namespace {

constexpr const char* kNext = "data-wexo-thread-next";

// The decoded "data-wexo-text" of a node; empty when it or the attribute is missing.
std::string stored_story(const Scene& scene, std::uint64_t id) {
  const Node* n = scene.find(id);
  return n != nullptr ? decode_char_refs(n->attr("data-wexo-text")) : std::string();
}

bool has_link(const Scene& scene, std::uint64_t id) {
  const Node* n = scene.find(id);
  // Tests the attribute's text, not its target: a dangling link gives 0 from thread_next_of, just
  // like no link, and this tells the two apart.
  return n != nullptr && !n->attr(kNext).empty();
}

// Commits whatever the editor has open, then opens the command's own step.
Transaction& open_step(TextEditor& editor, const char* label) {
  // Flushing has to come first, because emplace replaces whatever transaction the editor still
  // holds.
  editor.flush();
  editor.tx.emplace(editor.scene.begin(label, false));
  return *editor.tx;
}

// The frames reached from `start` by following links, `start` first.
std::vector<std::uint64_t> walk_forward(const Scene& scene, std::uint64_t start) {
  std::vector<std::uint64_t> frames;
  std::unordered_set<std::uint64_t> passed;
  // insert reports false for a frame already passed, which ends a closed loop: A to B to A gives
  // A, B.
  for (std::uint64_t cur = start; cur != 0 && passed.insert(cur).second; cur = thread_next_of(scene, cur)) {
    frames.push_back(cur);
  }
  return frames;
}

}  // namespace

std::uint64_t thread_next_of(const Scene& scene, std::uint64_t id) {
  const Node* n = scene.find(id);
  if (n == nullptr) return 0;
  const std::string next = n->attr(kNext);
  return next.empty() ? 0 : resolve_id_ref(scene, next);
}

std::uint64_t thread_head(const Scene& scene, std::uint64_t id) {
  std::unordered_set<std::uint64_t> passed;
  for (std::uint64_t cur = id;;) {
    // From C with the predecessors B, then A, then B again, the walk returns B.
    if (!passed.insert(cur).second) return cur;
    const std::uint64_t prev = thread_prev_of(scene, cur);
    if (prev == 0) return cur;
    cur = prev;
  }
}

bool is_area_text(const Scene& scene, std::uint64_t id) {
  const Node* n = scene.find(id);
  return n != nullptr && n->type == NodeType::element && n->kind == ElementKind::text &&
         n->find_attr("data-wexo-area") != nullptr;
}

bool is_threaded(const Scene& scene, std::uint64_t id) {
  if (scene.find(id) == nullptr) return false;
  return thread_next_of(scene, id) != 0 || thread_prev_of(scene, id) != 0 || has_link(scene, id);
}

std::string element_id(const Scene& scene, std::uint64_t id) {
  const Node* n = scene.find(id);
  return n != nullptr ? n->attr("id") : std::string();
}

ThreadCaps thread_caps(const Scene& scene, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> given;
  std::copy_if(ids.begin(), ids.end(), std::back_inserter(given), [](std::uint64_t id) { return id != 0; });
  ThreadCaps caps;
  if (given.size() >= 2) {
    caps.create = true;
    for (std::uint64_t id : given) {
      if (!is_area_text(scene, id) || is_threaded(scene, id)) {
        caps.create = false;
        break;
      }
    }
  }
  caps.release = caps.remove = given.size() == 1 && is_area_text(scene, given[0]) && is_threaded(scene, given[0]);
  return caps;
}

bool thread_create(TextEditor& editor, const std::vector<std::uint64_t>& ids) {
  Scene& scene = editor.scene;
  if (!editor.is_area || !editor.area_measure || ids.size() < 2 || ids[0] != editor.node_id) return false;
  for (std::uint64_t id : ids) {
    if (!is_area_text(scene, id) || is_threaded(scene, id)) return false;
  }
  IdAllocator allocator(scene);
  std::vector<std::string> refs;
  std::string story;
  for (std::uint64_t id : ids) {
    refs.push_back(element_id(scene, id));
    const std::string own = stored_story(scene, id);
    // Frames without a story add no line feed, so "A", an empty story and "B" join to A and B on
    // two lines with no blank one between.
    if (own.empty()) continue;
    if (!story.empty()) story += '\n';
    story += own;
  }

  Transaction& tx = open_step(editor, "Create Threaded Text");
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Every missing id is filled in before the first link is written, since a link is the id of
    // the following frame.
    if (!refs[i].empty()) continue;
    refs[i] = allocator.next();
    tx.set_attr(ids[i], "id", refs[i]);
  }
  for (std::size_t i = 0; i + 1 < ids.size(); ++i) tx.set_attr(ids[i], kNext, refs[i + 1]);
  tx.set_attr(ids[0], "data-wexo-text", xml_escape(story));
  editor.reflow_thread(editor.node_id, tx);
  return true;
}

bool thread_release(TextEditor& editor) {
  Scene& scene = editor.scene;
  const std::uint64_t frame = editor.node_id;
  if (!editor.is_area || !editor.area_measure || !is_area_text(scene, frame)) return false;
  const std::uint64_t prev = thread_prev_of(scene, frame);
  const std::uint64_t next = thread_next_of(scene, frame);
  if (prev == 0 && next == 0 && !has_link(scene, frame)) return false;
  // Still in its escaped form, so it is handed on below as it stands; another xml_escape would
  // escape its character references a second time.
  const std::string kept = scene.find(frame)->attr("data-wexo-text");

  Transaction& tx = open_step(editor, "Release Threaded Text");
  // In a thread A, B, C, releasing B links A to C, and releasing C leaves B without a link.
  // Releasing A has no link to mend, but the story it holds must move to B.
  if (prev != 0) {
    if (next != 0) tx.set_attr(prev, kNext, element_id(scene, next));
    else tx.set_attr(prev, kNext, std::nullopt);
  } else if (next != 0) {
    tx.set_attr(next, "data-wexo-text", kept);
  }
  tx.set_attr(frame, kNext, std::nullopt);
  // A frame whose only tie was a dangling link has no other frame to leave its text with, so it
  // keeps it.
  if (prev != 0 || next != 0) tx.set_attr(frame, "data-wexo-text", "");
  if (prev != 0) editor.reflow_thread(thread_head(scene, prev), tx);
  else if (next != 0) editor.reflow_thread(next, tx);
  editor.reflow_thread(frame, tx);
  return true;
}

bool thread_remove(TextEditor& editor) {
  Scene& scene = editor.scene;
  if (!editor.is_area || !editor.area_measure || !is_area_text(scene, editor.node_id)) return false;
  const std::uint64_t head = thread_head(scene, editor.node_id);
  std::vector<std::uint64_t> chain;
  std::vector<AreaFrame> frames;
  std::vector<AreaAttrs> attrs;
  for (std::uint64_t id : walk_forward(scene, head)) {
    if (!is_area_text(scene, id)) break;
    chain.push_back(id);
    frames.push_back(editor.area_frame(id));
    attrs.push_back(editor.area_attrs(id));
  }
  if (chain.size() < 2 && !(chain.size() == 1 && has_link(scene, chain[0]))) return false;
  // The layout is computed while the head still holds the whole story and before any attribute
  // changes; it tells how much of the story each frame shows.
  const AreaThreadReflow layout =
      reflow_area_thread(stored_story(scene, head), frames, attrs, editor.area_measure, nullptr);

  Transaction& tx = open_step(editor, "Remove Threading");
  // The last frame is left out: its attribute already holds the story from its own first character
  // on, which is the rest it should keep.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    std::string shown;
    if (i < layout.frames.size()) {
      const AreaFrameFlow& flow = layout.frames[i];
      shown = flow.text.substr(0, std::min<std::size_t>(flow.fit_end, flow.text.size()));
    }
    tx.set_attr(chain[i], "data-wexo-text", xml_escape(shown));
  }
  // All links go before the first layout, so that no frame is laid out as part of what is left of
  // the thread.
  for (std::uint64_t id : chain) tx.set_attr(id, kNext, std::nullopt);
  for (std::uint64_t id : chain) editor.reflow_thread(id, tx);
  return true;
}

bool thread_attach(TextEditor& editor, std::uint64_t target, Transaction& tx) {
  Scene& scene = editor.scene;
  const std::uint64_t frame = editor.node_id;
  if (!editor.is_area || !editor.area_measure || target == 0 || target == frame) return false;
  if (!is_area_text(scene, frame) || !is_area_text(scene, target)) return false;
  const std::vector<std::uint64_t> joining = walk_forward(scene, target);
  if (std::find(joining.begin(), joining.end(), frame) != joining.end()) return false;
  const std::uint64_t prev = thread_prev_of(scene, target);
  // Unless the editor's own frame precedes it, the target has to be the first of its thread. Its
  // attribute then holds the whole story of the joining frames, which is what gets appended to the
  // head's.
  if (prev != 0 && prev != frame) return false;
  const std::uint64_t successor = thread_next_of(scene, frame);
  if (successor == target) return false;
  // The frame that followed the editor's frame moves behind the joining
  // frames instead of being cut off with a stale part of the story.
  if (successor != 0 && std::find(joining.begin(), joining.end(), successor) != joining.end()) return false;
  const std::uint64_t head = thread_head(scene, frame);

  std::string tid = element_id(scene, target);
  if (tid.empty()) {
    tid = IdAllocator(scene).next();
    tx.set_attr(target, "id", tid);
  }
  if (const std::string t = stored_story(scene, target); !t.empty() && target != head) {
    const std::string h = stored_story(scene, head);
    tx.set_attr(head, "data-wexo-text", xml_escape(h.empty() ? t : h + '\n' + t));
  }
  // With A linked to B and T to U joining after A, the links become A to T, T to U and U to B.
  if (successor != 0) tx.set_attr(joining.back(), kNext, element_id(scene, successor));
  tx.set_attr(frame, kNext, tid);
  editor.reflow_thread(head, tx);
  return true;
}

bool thread_link(TextEditor& editor, std::uint64_t target) {
  // Refuses while a step is open instead of flushing it as the other commands do, so the rollback
  // below undoes this attempt alone.
  if (!editor.is_area || !editor.area_measure || editor.tx) return false;
  editor.tx.emplace(editor.scene.begin("Link Threaded Text", false));
  if (thread_attach(editor, target, *editor.tx)) return true;
  editor.tx->rollback();
  editor.tx.reset();
  return false;
}

}  // namespace svgscene
