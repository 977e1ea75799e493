/*
 * Reads a file from disk and places it as a layer of the document, then reports the layer's id,
 * name, kind and bounds. The facade judges from the bytes and the file name whether it becomes a
 * smart object, which takes a placement and then a commit, or a pixel layer, which takes one call.
 * Both ways join again to settle the name and build the reply.
 */
#include "Brenlow/models/mcp/mcp_place_tool.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/atomic_file.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::RasterSession;

// A placed file larger than this is read nowhere.
constexpr std::uintmax_t kMaxPlacedBytes = std::uintmax_t(256) << 20;

}  // namespace

json mcp_bq_place(RasterSession& model, const json& args) {
  const std::optional<std::string> path = mcp_arg_string(args, "path");
  if (!path) return mcp_refusal("bq_place: `path` is required.");
  const std::filesystem::path file(mcp_expand_tilde(*path));
  std::error_code ec;
  // The error_code overloads keep file system failures from throwing; here a failure simply counts
  // as no file.
  if (!std::filesystem::is_regular_file(file, ec)) return mcp_refusal("bq_place: no file at " + file.string());
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  // `ec` is tested first because a failed file_size returns the largest possible value, which
  // would be reported as a file over the limit. The failure is caught by the read check below
  // instead.
  if (!ec && size > kMaxPlacedBytes) return mcp_refusal("bq_place: " + file.string() + " is larger than 256 MB.");
  std::vector<std::uint8_t> bytes;
  if (ec || !platform::read_file(file, &bytes, nullptr, std::size_t(kMaxPlacedBytes))) {
    return mcp_refusal("bq_place: could not read " + file.string() + ".");
  }
  const std::string file_name = file.filename().string();
  skiabridge::SmartObjects& smart = model.smartObjects();
  const bool smart_object = skiabridge::SmartObjects::placeMakesSmartObject(bytes, file_name);
  // The asked name goes in with the placement, under the file's extension
  // the facade reads the kind from, so that naming is no step of its own.
  const std::optional<std::string> wanted = mcp_arg_string(args, "name");
  // For photo.png and the name "Logo" this offers "Logo.png".
  const std::string offered = wanted ? *wanted + file.extension().string() : file_name;
  std::string error;
  std::uint64_t id = 0;
  if (smart_object) {
    const std::string linked = file.string();
    id = smart.placeSmartObjectData(bytes, offered, &linked, &error);
    if (id == 0) return mcp_refusal("bq_place: " + (error.empty() ? std::string("the file could not be placed") : error));
    if (!smart.commitPlacedSmartObject(id, &error)) {
      // No placement box waits for a client that cannot see it.
      std::string ignored;
      // Cancelling writes to its own string, so `error` still tells why the commit was refused.
      smart.cancelPlacedSmartObject(id, &ignored);
      return mcp_refusal("bq_place: " + (error.empty() ? std::string("the placement could not be committed") : error));
    }
  } else {
    id = smart.placeImageData(bytes, offered, &error);
    if (id == 0) return mcp_refusal("bq_place: " + (error.empty() ? std::string("the image could not be placed") : error));
  }
  std::optional<skiabridge::WexoDivuzLayerInfo> info = model.layers().layerInfo(id);
  // The name is read back from the layer, as the facade may have changed the offered one.
  std::string name = info ? info->name : file_name;
  // A name the placement could not carry (folders in it) is set after.
  if (wanted && name != *wanted) {
    std::string ignored;
    // A refused rename does not fail the placement; the reply then gives the name the layer really
    // has.
    if (model.layers().renameLayer(id, *wanted, &ignored)) name = *wanted;
  }
  utilities::WexoDebugLog::log("mcp", "bq_place \u2014 " + name + (smart_object ? " (smart object)" : " (pixel layer)"));
  json reply = {{"ok", true},
                {"layer_id", id},
                {"name", name},
                {"kind", smart_object ? "smart_object" : "pixel"},
                {"smart_object", smart_object},
                {"step", "Place"},
                {"undo_label", model.undoLabel()}};
  // Read again so the reply describes the layer after any renaming; without layer info "bounds" is
  // left out.
  info = model.layers().layerInfo(id);
  if (info) reply["bounds"] = mcp_rect_result(info->x, info->y, info->width, info->height);
  return reply;
}

}  // namespace brenlow
