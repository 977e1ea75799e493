/*
 * Provides the sample document, resets the engine's settings and runs scripts on a scene parsed
 * from SVG text, which keeps its log and place between runs.
 */
#include "script_support.h"

#include "vector-engine/scene/svg_reader.h"

namespace svgscene::testing {

const char* const kLayeredDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
    "<g class=\"layer\"><title>Layer 1</title>"
    "<rect id=\"r\" x=\"10\" y=\"20\" width=\"30\" height=\"40\" fill=\"#ff0000\"/>"
    "<g id=\"g\" transform=\"translate(5 5)\"><circle cx=\"50\" cy=\"50\" r=\"10\"/></g>"
    "</g></svg>";

void use_source_assets() {
  set_script_asset_root(KORVI_SCRIPT_RESOURCES "/illustrator/", KORVI_SCRIPT_RESOURCES "/scripting_dom.js");
  set_photoshop_dom_path(KORVI_SCRIPT_RESOURCES "/photoshop_dom.js");
  set_script_time_limit(30);
  set_script_memory_limit(1024);
  // An empty host replaces one an earlier test installed, whose captured locals may be gone.
  set_dialog_host({});
  set_divuz_host({});
  set_file_host({});
}

ScriptScene::ScriptScene(const std::string& svg) : scene(std::make_unique<Scene>(parse_svg(svg))) {}

JsxResult ScriptScene::run(const std::string& source, const std::string& label) {
  // Lines are appended, so after two runs log holds both runs' output.
  return run_jsx(source, *scene, [this](const std::string& line) { log.push_back(line); }, {}, "", label, place);
}

}  // namespace svgscene::testing
