#include <cctype>
#include <cmath>
#include <filesystem>

#include <QPointer>

#include "Brenlow/doc-manager/Document.h"
#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDocWindowController.h"
#include "Brenlow/doc-manager/WexoMCPToolRoads.h"
#include "Brenlow/doc-manager/WexoNewDocumentController.h"
#include "Brenlow/doc-manager/WexoRasterCommandRoads.h"
#include "Brenlow/doc-manager/WexoScriptOpenRoad.h"
#include "Brenlow/models/mcp/mcp_output_paths.h"
#include "Brenlow/models/mcp/mcp_script_files.h"
#include "Brenlow/models/mcp/mcp_text_tool.h"
#include "Brenlow/models/window-controller/WexoProfileCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/main_queue.h"
#include "Brenlow/doc-manager/WexoWindowRoads.h"

namespace brenlow {

namespace {

// "#rrggbb" in lower case; `fallback` for anything else.
std::string hex_colour(std::string text, const char* fallback) {
  if (text.size() == 7 && text[0] == '#') {
    for (std::size_t i = 1; i < 7; ++i) {
      if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return fallback;
      text[i] = char(std::tolower(static_cast<unsigned char>(text[i])));
    }
    return text;
  }
  return fallback;
}

using json = nlohmann::json;

json refused(const std::string& error) { return {{"ok", false}, {"error", error}}; }

// A script's request is any JSON: a key of the wrong kind reads as absent.
bool flag(const json& request, const char* key) {
  return request.contains(key) && request[key].is_boolean() && request[key].get<bool>();
}

// A script's ask that outlives its run: the file or new document opens on
// the main queue once the run has ended, through the roads of File > Open
// and File > New. `check` only says whether it would be done.
json open_after_run(const std::string& tool, const json& args, const std::string& document_folder, bool check) {
  json request = args;
  request.erase("check");
  if (tool == "bq_open") {
    const json* path = args.contains("path") && args["path"].is_string() ? &args["path"] : nullptr;
    if (!path) return refused("app.open needs a File");
    std::string reason;
    const std::optional<std::filesystem::path> target =
        mcp_checked_input_path(path->get<std::string>(), mcp_output_roots(document_folder), &reason);
    if (!target) return refused("app.open: " + reason);
    request = {{"path", target->string()}};
  } else {
    const std::int64_t most = skiabridge::WexoDivuzModel::maxColumns();
    for (const char* side : {"width", "height"}) {
      if (!args.contains(side) || !args[side].is_number() || !(args[side].get<double>() >= 1) ||
          args[side].get<double>() > double(most)) {
        return refused(std::string("documents.add: the ") + side + " must be 1 to " + std::to_string(most) + " pixels");
      }
    }
  }
  if (!wexo_script_open_road()) {
    return refused(std::string(tool == "bq_open" ? "app.open" : "documents.add") + ": this window opens no documents");
  }
  if (check) return {{"ok", true}};
  platform::main_queue_post([tool, request] {
    const auto done = [tool](const json& answer) {
      if (!answer.value("ok", true)) {
        utilities::QiroLogger::shared().error("script " + tool + ": " + answer.value("error", std::string("refused")));
      }
    };
    if (wexo_script_open_road()) wexo_script_open_road()(tool, request, done);
  });
  return {{"ok", true}, {"after_run", true}};
}

// Save goes the File > Save road to the document's own file; close the
// File > Close road, with its review of unsaved changes.
json window_after_run(QPointer<Document> xdoc, const json& request) {
  const std::string what = request["after_run"].is_string() ? request["after_run"].get<std::string>() : std::string();
  const bool save = what == "save" || (what == "close" && flag(request, "save"));
  if (what != "save" && what != "close") return refused("unknown window request: " + what);
  if (!xdoc || xdoc->isClosed()) return refused("the document is no longer open");
  if (save && xdoc->fileURL().empty()) {
    return refused("the document has no file yet: save it once with File > Save As\u2026");
  }
  if (flag(request, "check")) return {{"ok", true}};
  QPointer<Document> document = xdoc;
  platform::main_queue_post([document, save, close = what == "close"] {
    if (!document || document->isClosed()) return;
    if (save) document->saveDocument();
    if (close && document && !document->isClosed()) document->performClose();
  });
  return {{"ok", true}, {"after_run", true}};
}

// A script's app.documents: the names of the open documents other than
// `self`, in the order the application holds them; the run's own document
// comes first in the list the script sees.
json other_documents(const Document* self) {
  json names = json::array();
  if (WexoNewDocumentController* documents = WexoNewDocumentController::shared()) {
    for (Document* other : documents->documents()) {
      if (other && other != self && !other->isClosed()) names.push_back(other->displayName());
    }
  }
  return {{"ok", true}, {"others", std::move(names)}};
}

// A layer's fill opacity, 0 to 100 (its pixels, not its style's effects),
// read, or set as the Blending Options step sets it. No outside tool has it.
json layer_fill(skiabridge::RasterSession& model, const json& args) {
  const bool has_id = args.contains("id") && args["id"].is_number_unsigned();
  const std::uint64_t id = has_id ? args["id"].get<std::uint64_t>() : model.layers().activeLayerId();
  const std::int64_t now = model.layers().fillOpacity(id);
  if (now < 0) return refused("fillOpacity: no layer has that id");
  if (!args.contains("fill")) return {{"ok", true}, {"fill", std::lround(double(now) * 100 / 255)}};
  const double fill = args["fill"].is_number() ? args["fill"].get<double>() : -1;
  if (!(fill >= 0 && fill <= 100)) return refused("fillOpacity must lie between 0 and 100");
  std::string error;
  if (!model.layers().setBlendingOptions(id, nullptr, -1, nullptr, &error, std::lround(fill * 255 / 100))) {
    return refused("fillOpacity: " + (error.empty() ? std::string("refused") : error));
  }
  return {{"ok", true}};
}

}  // namespace

WexoScriptOpenRoad& wexo_script_open_road() {
  static WexoScriptOpenRoad road;
  return road;
}

skiabridge::RasterSession* WexoDocManager::script_raster_model() {
  return divuz_model() && divuz_model()->hasDocument() ? divuz_model().get() : nullptr;
}

std::string WexoDocManager::document_folder() const {
  if (!vector_base_dir().empty()) return vector_base_dir();
  if (xdoc() && !xdoc()->fileURL().empty()) return xdoc()->fileURL().parent_path().string();
  return {};
}

// The name is what the window title shows, so a script names the document
// as the user sees it (a Save As renames it, a script's own saveAs does not).
WexoDocManager::ScriptDocument WexoDocManager::script_document() const {
  if (!xdoc()) return {};
  return {xdoc()->displayName(), xdoc()->scriptPath()};
}

std::string WexoDocManager::script_host_colour(bool background) const {
  return background ? hex_colour(svg_info_panel_sui_vm()->strokeHex.get(), "#ffffff")
                    : hex_colour(svg_info_panel_sui_vm()->fillHex.get(), "#000000");
}

nlohmann::json WexoDocManager::raster_tool(const std::string& tool, const nlohmann::json& args) {
  if (tool == "bq_open" || tool == "bq_new_document") {
    return open_after_run(tool, args, document_folder(), flag(args, "check"));
  }
  if (tool == "bq_documents") return other_documents(xdoc());
  if (tool == "bq_layer_fill") {
    if (!script_raster_model()) return refused("this window holds no raster document.");
    return layer_fill(*script_raster_model(), args);
  }
  // A text item's reading; its changes go through bq_text.
  if (tool == "bq_text_item") {
    if (!script_raster_model()) return refused("this window holds no raster document.");
    return mcp_type_layer_text(*script_raster_model(), args);
  }
  if (tool == "bq_convert_profile") {
    const bool named = args.contains("profile") && args["profile"].is_string();
    const bool has_intent = args.contains("intent") && args["intent"].is_number_integer();
    const std::int64_t intent = has_intent ? args["intent"].get<std::int64_t>() : 2;
    std::string error;
    if (!named) return refused("convertProfile needs the name of a profile");
    if (!roads().raster_command_roads().profileCommands().convertToNamed(args["profile"].get<std::string>(), intent,
                                                                         &error)) {
      return refused("convertProfile: " + error);
    }
    return {{"ok", true}};
  }
  return roads().mcp_tool_roads().dispatch(tool, args);
}

std::string WexoDocManager::script_file_request(const std::string& request) {
  // A save or close is a few bytes; an export carries the document's text.
  if (request.size() < 256) {
    const json r = json::parse(request, nullptr, false);
    if (r.is_object() && r.contains("after_run")) return window_after_run(xdoc(), r).dump();
    if (r.is_object() && r.contains("documents")) return other_documents(xdoc()).dump();
  }
  return mcp_script_file_reply(document_folder(), request);
}

}  // namespace brenlow
