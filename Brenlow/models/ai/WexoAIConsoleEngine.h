#pragma once

// What the AI console asks of a document window's editor engine; the
// window's engine answers through an adapter (the engine folder sits above
// this one). Main thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenlow::ai {

struct WexoAITool;

// The kind of document a window holds: the agent's tools run differently
// in each (WexoAITool's roads).
enum class WexoAIWindow : std::uint8_t { vector, raster };

// One run of an agent tool's script.
struct WexoAIToolScriptRun {
  bool ok = false;
  std::string output;
  std::optional<std::string> error;
  std::optional<std::string> value;
  // Stopped at its time limit; the document was left as it was.
  bool timed_out = false;
};

// A script of the Scripts palette's library.
struct WexoAILibraryScript {
  std::filesystem::path path;
  std::string display_name;
  bool demo = false;
  std::string file_name() const { return path.filename().string(); }
};

// The Scripts palette's library as the agent's native tools reach it.
class WexoAIScriptLibrary {
 public:
  virtual ~WexoAIScriptLibrary() = default;
  virtual std::vector<WexoAILibraryScript> entries() = 0;
  // By file name, file name without extension or display name, any case.
  virtual std::optional<WexoAILibraryScript> find(const std::string& name) = 0;
  // A user script; false with the library's sentence in `error`. Replacing
  // one moves the old file to the Trash first.
  virtual bool save(const std::string& name, const std::string& source, bool overwrite,
                    std::filesystem::path* saved, std::string* error) = 0;
};

class WexoAIConsoleEngine {
 public:
  virtual ~WexoAIConsoleEngine() = default;
  // The document's SVG text; none when it cannot be read.
  virtual std::optional<std::string> document_svg() = 0;
  // Imports the markup into the current layer as one undo step.
  virtual void import_svg(std::string_view markup) = 0;
  // Replaces the whole document by the markup.
  virtual void set_svg_string(std::string_view svg) = 0;
  // The import as one undo step; false when nothing was imported.
  virtual bool import_svg_step(std::string_view markup) {
    import_svg(markup);
    return true;
  }
  // The document swapped for a width × height page holding the markup, as
  // one undo step; false, the document untouched, when nothing imports.
  // An engine without that step empties the page, then imports.
  virtual bool replace_document(std::string_view markup, double width, double height);
  // A tool's script on the document (a raster document's paths overlay),
  // unattended: no dialogs, stopped and rolled back after `seconds`; what
  // it changes is one undo step labelled `label`. A window that cannot run
  // scripts answers the error "no webview".
  virtual WexoAIToolScriptRun run_tool_script(const std::string& script, double seconds, const std::string& label);
  virtual WexoAIWindow window() { return WexoAIWindow::vector; }
  // A tool the vector engine answers with its own command (the tool's
  // `command`): the tool's result object, whatever it changed one undo step
  // labelled `label`. None where the window has no vector document to run
  // it on.
  virtual std::optional<nlohmann::json> run_engine_tool(const WexoAITool& /*tool*/, const nlohmann::json& /*arguments*/,
                                                        const std::string& /*label*/) {
    return std::nullopt;
  }
  // The Scripts palette's library; none where the window has none.
  virtual WexoAIScriptLibrary* script_library() { return nullptr; }
};

}  // namespace brenlow::ai
