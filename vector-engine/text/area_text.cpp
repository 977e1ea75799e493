/*
 * Keeps area texts consistent with the scene after a transaction. sync_area_frames copies
 * position, size and transform from a touched text, or one whose frame was touched, onto its rect.
 * reflow_area_texts finds texts whose wrap targets moved or may have been removed, and calls the
 * installed hook for each. Both start from the ids the transaction has changed so far, and do
 * nothing when there are none.
 */
#include "vector-engine/text/area_text.h"

#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_links.h"

namespace svgscene {

namespace {

AreaTextReflowHook& reflow_hook() {
  static AreaTextReflowHook hook;
  return hook;
}

// "W,H" with both finite and above 0.
bool read_area_size(std::string_view text, double* w, double* h) {
  std::size_t used = 0;
  *w = leading_number(text, &used);
  // The comma must follow the first number directly: "120,80" gives 120 and 80, while "120 ,80" is
  // refused. Characters after the second number are ignored.
  if (used == 0 || used >= text.size() || text[used] != ',') return false;
  std::size_t used_h = 0;
  *h = leading_number(text.substr(used + 1), &used_h);
  return used_h > 0 && std::isfinite(*w) && std::isfinite(*h) && *w > 0 && *h > 0;
}

// Points into the scene tree, so it is valid only while the nodes stay where they are.
struct Placed {
  const Node* node;
  const Node* parent;
};

void collect_area_texts(const Node& node, std::vector<Placed>& texts,
                        std::unordered_map<std::string, Placed>& by_element_id) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    // Parents are visited before their children and try_emplace keeps the first entry, so a
    // duplicate id refers to its first element in document order.
    if (const Attr* id = child.find_attr("id")) by_element_id.try_emplace(id->value, Placed{&child, &node});
    if (is_framed_area_text(child)) texts.push_back({&child, &node});
    collect_area_texts(child, texts, by_element_id);
  }
}

IdSet touched_ids(const Transaction& txn) {
  IdSet ids;
  txn.changes.collect(ids);
  return ids;
}

struct WrapText {
  std::uint64_t id;
  std::vector<std::string> targets;
};

void collect_wrap_texts(const Node& node, std::uint64_t element_parent,
                        std::unordered_map<std::uint64_t, std::uint64_t>& parent_of,
                        std::unordered_map<std::string, std::uint64_t>& by_element_id, std::vector<WrapText>& texts) {
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    // Elements directly under the root get parent 0, which ends the upward walk in
    // reflow_area_texts.
    parent_of[child.id] = element_parent;
    if (const Attr* id = child.find_attr("id")) by_element_id.try_emplace(id->value, child.id);
    if (child.kind == ElementKind::text && child.find_attr("data-wexo-area") != nullptr) {
      if (const Attr* wrap = child.find_attr("data-wexo-wrap-targets"); wrap && !wrap->value.empty()) {
        std::vector<std::string> targets = split_id_refs(wrap->value);
        if (!targets.empty()) texts.push_back({child.id, std::move(targets)});
      }
    }
    collect_wrap_texts(child, child.id, parent_of, by_element_id, texts);
  }
}

// Unlike the other walks this one takes in nodes that aren't elements, so a touched text node
// isn't mistaken for a removed one.
void collect_ids(const Node& node, std::unordered_set<std::uint64_t>& ids) {
  ids.insert(node.id);
  for (const Node& child : node.children) collect_ids(child, ids);
}

}  // namespace

void set_area_text_reflow_hook(AreaTextReflowHook hook) { reflow_hook() = std::move(hook); }

bool has_area_text_reflow_hook() { return static_cast<bool>(reflow_hook()); }

bool is_framed_area_text(const Node& node) {
  return node.type == NodeType::element && node.kind == ElementKind::text &&
         node.find_attr("data-wexo-area-shape") != nullptr && node.find_attr("data-wexo-area") != nullptr;
}

bool has_framed_area_text(const Node& node) {
  if (is_framed_area_text(node)) return true;
  for (const Node& child : node.children) {
    if (has_framed_area_text(child)) return true;
  }
  return false;
}

void area_edit_number(const Node& frame, const std::string& name, double value, std::vector<AttrEdit>& queue) {
  // A missing attribute is queued at once; an existing one only when its number differs by more
  // than 1e-6, which avoids needless edits.
  if (const Attr* current = frame.find_attr(name)) {
    if (std::abs(leading_number(current->value) - value) <= 1e-6) return;
  }
  queue.push_back({frame.id, name, format_2dp(value)});
}

void sync_area_frames(Scene& scene, Transaction& txn) {
  if (txn.frames_placed || !has_framed_area_text(scene.root)) return;
  std::vector<Placed> texts;
  std::unordered_map<std::string, Placed> by_element_id;
  collect_area_texts(scene.root, texts, by_element_id);
  const IdSet touched = touched_ids(txn);
  if (touched.empty()) return;

  std::vector<AttrEdit> queue;
  for (const Placed& text : texts) {
    const Node& t = *text.node;
    auto frame_it = by_element_id.find(std::string(id_ref_without_hash(t.attr("data-wexo-area-shape"))));
    if (frame_it == by_element_id.end() || frame_it->second.node->kind != ElementKind::rect) continue;
    const Node& frame = *frame_it->second.node;
    std::string owner = frame.attr("data-wexo-area-text");
    // A rect that names another text as its owner is left alone; one that names none is accepted.
    if (!owner.empty() && id_ref_without_hash(owner) != t.attr("id")) continue;
    // Both must have the same parent, because x, y and transform are copied as they are and mean
    // the same only in one coordinate system.
    if (frame_it->second.parent != text.parent) continue;
    if (!touched.contains(t.id) && !touched.contains(frame.id)) continue;
    double w = 0;
    double h = 0;
    if (!read_area_size(t.attr("data-wexo-area"), &w, &h)) continue;
    // The rect sits half a unit inside the area on each side: an area at 10 with width 100 gives x
    // 10.5 and width 99, ending at 109.5. Width and height don't go below 1.
    double x = t.num_attr("x", 0) + 0.5;
    double y = t.num_attr("y", 0) + 0.5;
    if (!std::isfinite(x) || !std::isfinite(y)) continue;

    area_edit_number(frame, "x", x, queue);
    area_edit_number(frame, "y", y, queue);
    area_edit_number(frame, "width", std::max(w - 1, 1.0), queue);
    area_edit_number(frame, "height", std::max(h - 1, 1.0), queue);
    std::optional<std::string> text_transform = t.attr_opt("transform");
    // Compared as optionals, so a text without a transform also queues an edit without a value for
    // a rect that has one.
    if (text_transform != frame.attr_opt("transform")) queue.push_back({frame.id, "transform", text_transform});
  }
  // Applied after the loop, so each text is compared with the scene as it was before these edits
  // and the node pointers are no longer needed.
  for (const AttrEdit& edit : queue) {
    std::optional<std::string_view> value;
    if (edit.value) value = *edit.value;
    txn.set_attr(edit.node_id, edit.name, value);
  }
}

void reflow_area_texts(Scene& scene, Transaction& txn) {
  if (!has_area_text_reflow_hook()) return;
  std::unordered_map<std::uint64_t, std::uint64_t> parent_of;
  std::unordered_map<std::string, std::uint64_t> by_element_id;
  std::vector<WrapText> texts;
  collect_wrap_texts(scene.root, 0, parent_of, by_element_id, texts);
  if (texts.empty()) return;
  const IdSet touched = touched_ids(txn);
  if (touched.empty()) return;

  std::unordered_set<std::uint64_t> present;
  collect_ids(scene.root, present);
  // A touched id that is no longer in the tree means that something was removed; id 0 is not
  // counted.
  bool nothing_removed = true;
  for (std::uint64_t id : touched) {
    if (id != 0 && !present.contains(id)) nothing_removed = false;
  }
  // True when the element or one of its ancestors was touched, since a change to a group can move
  // the target inside it.
  auto moved = [&](std::uint64_t id) {
    for (std::uint64_t at = id; at != 0;) {
      if (touched.contains(at)) return true;
      auto up = parent_of.find(at);
      at = up == parent_of.end() ? 0 : up->second;
    }
    return false;
  };
  // Collected by id before the first hook call, because the hook receives the scene and
  // transaction and may change what the maps describe.
  std::vector<std::uint64_t> due;
  for (const WrapText& text : texts) {
    for (const std::string& target : text.targets) {
      auto found = by_element_id.find(target);
      // A target that can't be found makes its text due only if this transaction removed
      // something, which may have been that target. Otherwise a stale reference would cause a
      // reflow on each change.
      bool needs = found == by_element_id.end() ? !nothing_removed : moved(found->second);
      if (needs) {
        due.push_back(text.id);
        // One moved target is enough; stopping here keeps the text from being listed twice.
        break;
      }
    }
  }
  for (std::uint64_t id : due) reflow_hook()(scene, txn, id);
}

}  // namespace svgscene
