#pragma once

// An editor engine and info-panel delegate that record what the text
// palettes send, and answer attribute reads with a dictionary the test sets.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/text/WexoCharacterPaletteVM.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"

namespace brenlow::testing {

class RecordingTextEngine : public WexoEditorEngine, public SVGInfoPanelVMProtocol {
 public:
  void setActivePaintTarget(SVGPanelEnumColorType) override {}
  void js_text_get_attrs(TextAttrsCompletion completion) override {
    ++reads;
    if (completion) completion(attributes);
  }
  bool js_text_set_char_a(const nlohmann::json& options, std::string* = nullptr) override {
    chars.push_back(options);
    return true;
  }
  void js_text_set_para_a(const nlohmann::json& options) override { paras.push_back(options); }
  void preview_font_variations(std::string_view settings) override { previews.emplace_back(settings); }
  void end_font_variation_preview(const std::optional<std::string>& settings) override {
    commits.push_back(settings.value_or("<none>"));
  }
  void set_font_family(std::string family) override { calls.push_back("family " + family); }
  void set_font_size(std::int64_t size) override { calls.push_back("size " + std::to_string(size)); }
  void nudge_font_size(double delta) override { calls.push_back("nudge " + nlohmann::json(delta).dump()); }
  void set_font_bold_italic(bool bold, bool italic) override {
    calls.push_back(std::string("bold ") + (bold ? "1" : "0") + " italic " + (italic ? "1" : "0"));
  }

  // Every send and delegate call, in one list.
  std::size_t sent() const { return chars.size() + paras.size() + calls.size() + previews.size() + commits.size(); }

  nlohmann::json attributes = nlohmann::json::object();
  int reads = 0;
  std::vector<nlohmann::json> chars;
  std::vector<nlohmann::json> paras;
  std::vector<std::string> calls;
  std::vector<std::string> previews;
  std::vector<std::string> commits;
};

// A window as the palettes see it: its model with the engine as delegate,
// the engine as the active document's, and character sends going straight
// to the engine (what the application's apply path ends in).
struct TextPaletteWindow {
  std::shared_ptr<RecordingTextEngine> engine = std::make_shared<RecordingTextEngine>();
  std::shared_ptr<SVGInfoPanelVM> panel = std::make_shared<SVGInfoPanelVM>();
  std::optional<bool> selection_has_text = false;

  TextPaletteWindow() { panel->svg_info_delegatex = engine; }

  WexoTextPaletteEnvironment environment() {
    WexoTextPaletteEnvironment env;
    env.panel = [this] { return panel; };
    env.engine = [this]() -> std::shared_ptr<WexoEditorEngine> { return engine; };
    env.sendCharacter = [this](const nlohmann::json& options) { engine->js_text_set_char_a(options); };
    env.selectionHasText = [this] { return selection_has_text; };
    return env;
  }
};

}  // namespace brenlow::testing
