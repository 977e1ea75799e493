// libFuzzer target for the text editor: the bytes are read as SVG text, and
// each text element (the first 32) is opened in an editor, its styles and
// area records read, laid out with a fixed-width measure and written back,
// typed into, moved through by word, case-changed and queried for its caret,
// then rolled back. Reading, laying out, editing and writing must end,
// whatever the attributes and the bytes of the text say.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/text/text_editor.h"

namespace {

void collect_texts(const svgscene::Node& node, std::vector<std::uint64_t>& ids) {
  std::vector<const svgscene::Node*> stack{&node};
  while (!stack.empty() && ids.size() < 32) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (n->type == svgscene::NodeType::element && n->kind == svgscene::ElementKind::text) ids.push_back(n->id);
    for (auto child = n->children.rbegin(); child != n->children.rend(); ++child) stack.push_back(&*child);
  }
}

double half_em(const std::string& s, const svgscene::AreaFont& font) {
  return static_cast<double>(s.size()) * font.size / 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  svgscene::Scene scene(svgscene::parse_svg(text));
  std::vector<std::uint64_t> ids;
  collect_texts(scene.root, ids);
  for (std::uint64_t id : ids) {
    svgscene::TextEditor editor(scene, id);
    if (!editor.editable) continue;
    editor.area_measure = half_em;
    (void)editor.char_style_report(0, editor.count());
    (void)editor.encode_char_styles();
    if (editor.count() > 1) editor.apply_char_style(1, editor.count(), {{"fw", "bold"}, {"bs", "super"}});
    else {
      editor.ensure_tx();
      editor.write_back();
    }
    if (editor.tx) editor.tx->rollback();
    editor.tx.reset();

    const std::size_t middle = editor.count() / 2;
    editor.set_selection(middle, editor.count());
    editor.move_horizontal(0, 3);
    editor.move_horizontal(1, 2);
    editor.insert_text("\xC3\x9F \xCE\xA3.");
    editor.delete_backward();
    editor.set_selection(0, middle);
    (void)editor.change_case(middle % 2 == 0 ? "upper" : "title");
    (void)editor.change_case("sentence");
    (void)editor.area_caret_rect();
    (void)editor.area_hit_caret(3, 40);
    (void)editor.area_selection_rects();
    if (editor.tx) editor.tx->rollback();
    editor.tx.reset();
  }
  return 0;
}
