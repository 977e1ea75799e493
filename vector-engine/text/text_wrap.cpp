/*
 * Makes an area text wrap around chosen objects and keeps both ends of that relation in step: the
 * id list on the text and the back link on each object. The make and release commands work out the
 * new list first and return false when it equals the old one, so no empty undo step is opened.
 * After that they flush the editor, edit both ends in a new step and write the layout. The reflow
 * functions at the end record into a transaction they are given instead.
 */
#include "vector-engine/text/text_wrap.h"

#include <algorithm>
#include <string>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/area_text.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_links.h"
#include "vector-engine/text/text_threads.h"

namespace svgscene {

namespace {

constexpr const char* kTargets = "data-wexo-wrap-targets";
constexpr const char* kBackLink = "data-wexo-wrap-text";
constexpr const char* kOffset = "data-wexo-wrap-offset";

bool is_element(const Node* n) { return n != nullptr && n->type == NodeType::element; }

std::string joined(const std::vector<std::string>& refs) {
  std::string list;
  for (const std::string& ref : refs) {
    if (!list.empty()) list += ' ';
    list += ref;
  }
  return list;
}

// Removes the back link of each listed object that names the text.
void drop_back_links(TextEditor& editor, const std::vector<std::string>& refs, const std::string& text_ref) {
  for (const std::string& ref : refs) {
    const std::uint64_t id = editor.findByAttrId(ref);
    const Node* object = editor.scene.find(id);
    if (object == nullptr || object->find_attr(kBackLink) == nullptr) continue;
    // With a text_ref, an object that by now names another text keeps its back link; with an empty
    // one the link goes whatever it names.
    if (!text_ref.empty() && normalize_id_ref(object->attr(kBackLink)) != text_ref) continue;
    editor.tx->set_attr(id, kBackLink, std::nullopt);
  }
}

}  // namespace

bool text_wrap_eligible(const Scene& scene, std::uint64_t id) {
  if (!is_area_text(scene, id)) return false;
  const Node* text = scene.find(id);
  // is_area_text has already found the node, so this lookup needs no null check. The mere presence
  // of "data-wexo-charstyles" disqualifies a text, even with an empty value.
  return text->find_attr("data-wexo-charstyles") == nullptr && text->attr("data-wexo-para-engine") != "skia";
}

TextWrapCaps text_wrap_caps(const Scene& scene, const std::vector<std::uint64_t>& ids) {
  std::size_t texts = 0;
  std::size_t objects = 0;
  bool other_text = false;
  std::uint64_t text = 0;
  for (std::uint64_t id : ids) {
    const Node* n = scene.find(id);
    if (!is_element(n)) continue;
    if (is_area_text(scene, id)) {
      ++texts;
      text = id;
    } else if (n->kind == ElementKind::text) {
      other_text = true;
    } else {
      ++objects;
    }
  }
  TextWrapCaps caps;
  caps.make = texts == 1 && objects >= 1 && !other_text && text_wrap_eligible(scene, text);
  caps.release = wrapped_text_of(scene, ids) != 0;
  return caps;
}

std::uint64_t wrapped_text_of(const Scene& scene, const std::vector<std::uint64_t>& ids) {
  // Two passes, so that a wrapping text among the ids wins over an object's back link even when
  // the object comes first.
  for (std::uint64_t id : ids) {
    if (is_area_text(scene, id) && !scene.find(id)->attr(kTargets).empty()) return id;
  }
  for (std::uint64_t id : ids) {
    const Node* n = scene.find(id);
    if (!is_element(n)) continue;
    const std::string back = n->attr(kBackLink);
    if (back.empty()) continue;
    const std::uint64_t text = resolve_id_ref(scene, back);
    if (text != 0 && is_area_text(scene, text)) return text;
  }
  return 0;
}

bool text_wrap_make(TextEditor& editor, const std::vector<std::uint64_t>& objects) {
  Scene& scene = editor.scene;
  if (!editor.editable || !editor.is_area || !editor.area_measure || !text_wrap_eligible(scene, editor.node_id)) {
    return false;
  }
  std::vector<std::uint64_t> targets;
  for (std::uint64_t id : objects) {
    if (id == 0 || id == editor.node_id || std::find(targets.begin(), targets.end(), id) != targets.end()) continue;
    const Node* n = scene.find(id);
    if (!is_element(n) || n->kind == ElementKind::text) continue;
    targets.push_back(id);
  }
  if (targets.empty()) return false;

  IdAllocator allocator(scene);
  std::vector<std::string> refs;
  for (std::uint64_t id : targets) refs.push_back(element_id(scene, id));
  std::string tref = element_id(scene, editor.node_id);
  const Node* text = scene.find(editor.node_id);
  const std::vector<std::string> before = split_id_refs(text->attr(kTargets));
  const bool all_named = std::none_of(refs.begin(), refs.end(), [](const std::string& r) { return r.empty(); });
  // Compares the joined strings, so the same objects in another order count as a change. A text or
  // object still without an id rules the shortcut out, since ids have yet to be written.
  if (!tref.empty() && all_named && text->find_attr(kTargets) != nullptr && text->attr(kTargets) == joined(refs)) {
    return false;
  }

  editor.flush();
  editor.tx.emplace(scene.begin("Make Text Wrap", false));
  Transaction& tx = *editor.tx;
  if (tref.empty()) {
    tref = allocator.next();
    tx.set_attr(editor.node_id, "id", tref);
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (refs[i].empty()) {
      refs[i] = allocator.next();
      tx.set_attr(targets[i], "id", refs[i]);
    }
    tx.set_attr(targets[i], kBackLink, tref);
  }
  // Objects left out of the new list no longer wrap this text.
  std::vector<std::string> dropped;
  // With "a b c" listed before and "b d" now, a and c are dropped.
  for (const std::string& ref : before) {
    if (std::find(refs.begin(), refs.end(), ref) == refs.end()) dropped.push_back(ref);
  }
  drop_back_links(editor, dropped, tref);
  tx.set_attr(editor.node_id, kTargets, joined(refs));
  tx.set_attr(editor.node_id, kOffset, "6");
  editor.write_area_layout();
  return true;
}

// Does not ask for text_wrap_eligible, so a text that has gained character styles since it was
// wrapped can still be released.
bool text_wrap_release(TextEditor& editor, const std::vector<std::uint64_t>& objects) {
  Scene& scene = editor.scene;
  if (!editor.editable || !editor.is_area || !editor.area_measure) return false;
  const Node* text = scene.find(editor.node_id);
  if (text == nullptr || text->attr(kTargets).empty()) return false;
  const std::vector<std::string> current = split_id_refs(text->attr(kTargets));
  if (current.empty()) return false;
  std::vector<std::string> released;
  if (objects.empty()) {
    released = current;
  } else {
    // The list holds ids, so an object without one cannot be in it. If only such objects are
    // given, nothing matches and the call returns false below; it does not fall back to releasing
    // all.
    for (std::uint64_t id : objects) {
      if (std::string ref = element_id(scene, id); !ref.empty()) released.push_back(std::move(ref));
    }
  }
  std::vector<std::string> keep;
  std::vector<std::string> gone;
  for (const std::string& ref : current) {
    const bool out = std::find(released.begin(), released.end(), ref) != released.end();
    (out ? gone : keep).push_back(ref);
  }
  if (keep.size() == current.size()) return false;

  editor.flush();
  editor.tx.emplace(scene.begin("Release Text Wrap", false));
  drop_back_links(editor, gone, {});
  // The gap goes together with the last object; while others remain it stays as it is and only the
  // list is rewritten.
  if (keep.empty()) {
    editor.tx->set_attr(editor.node_id, kTargets, std::nullopt);
    editor.tx->set_attr(editor.node_id, kOffset, std::nullopt);
  } else {
    editor.tx->set_attr(editor.node_id, kTargets, joined(keep));
  }
  editor.write_area_layout();
  return true;
}

bool area_wrap_reflow_fn(TextEditor& editor, Transaction& tx) {
  // An editor with a step of its own open is refused, because the layout has to land in the
  // caller's transaction.
  if (!editor.editable || !editor.is_area || !editor.area_measure || editor.tx) return false;
  // Resizing the text to the box it already has leaves the frame alone and runs the layout again.
  const AreaFrame box = editor.area_frame(editor.node_id);
  return editor.preview_area_resize(tx, box.x, box.y, box.w, box.h);
}

void install_area_wrap_reflow(AreaMeasureFn measure) {
  // The hook owns its copy of the measuring callback and builds a short-lived editor for each
  // call, so it holds on to no scene or editor between commits.
  set_area_text_reflow_hook([measure = std::move(measure)](Scene& scene, Transaction& tx, std::uint64_t text_id) {
    TextEditor editor(scene, text_id);
    editor.area_measure = measure;
    return area_wrap_reflow_fn(editor, tx);
  });
}

}  // namespace svgscene
