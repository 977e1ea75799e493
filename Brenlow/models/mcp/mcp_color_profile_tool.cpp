/*
 * Reads, assigns or converts the colour profile of a raster document. A request enters at
 * mcp_bq_color_profile; for assign and convert, mcp_resolve_profile first turns its arguments into
 * profile bytes and a name, or an error, and a facade step then changes the document. Every
 * refusal over arguments comes before that step, so a bad name or path leaves the document alone.
 * Successful answers are built from the model last, which makes them show the state after the
 * change.
 */
#include "Brenlow/models/mcp/mcp_color_profile_tool.h"

#include <algorithm>
#include <filesystem>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/atomic_file.h"

namespace brenlow {

namespace {

using json = nlohmann::json;
using skiabridge::ModesAndProfiles;

// Far above any real profile; a larger file is not one.
constexpr std::size_t kMaxProfileBytes = std::size_t{64} << 20;
// Used as the working profile's name in answers when its data yields no description.
constexpr const char* kWorkingFallbackName = "sRGB IEC61966-2.1";

// The whole file, or the reason it gave none (after the path).
std::optional<std::vector<std::uint8_t>> profile_file(const std::filesystem::path& path, std::string* why) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  // The limit, 64 << 20 = 67,108,864 bytes, is handed to the reader itself. `error` may come back
  // empty on failure, hence the general wording kept for that case.
  if (!platform::read_file(path, &bytes, &error, kMaxProfileBytes)) {
    *why = error.empty() ? std::string("it could not be read") : error;
    return std::nullopt;
  }
  // An empty file can be read without an error, so it needs its own test. Let through, it would
  // reach assign as an empty vector, the same value assign passes to remove the tag.
  if (bytes.empty()) {
    *why = "the file is empty";
    return std::nullopt;
  }
  return bytes;
}

std::string working_name() {
  const std::string description = ModesAndProfiles::profileDescription(ModesAndProfiles::workingRGBProfileData());
  return description.empty() ? std::string(kWorkingFallbackName) : description;
}

}  // namespace

// Callers must test `error` before `bytes`: a failed read leaves `bytes` unset too. With neither
// "path" nor "profile" given, the choice comes back with no bytes, no name and no error, which
// assign and convert each treat in their own way.
WexoMCPProfileChoice mcp_resolve_profile(const json& args,
                                         const std::vector<skiabridge::WexoDivuzICCProfileInfo>& installed) {
  WexoMCPProfileChoice choice;
  if (const std::optional<std::string> path = mcp_arg_string(args, "path")) {
    const std::filesystem::path file = mcp_expand_tilde(*path);
    std::string why;
    choice.bytes = profile_file(file, &why);
    if (!choice.bytes) {
      choice.error = "bq_color_profile: " + file.string() + " could not be read (" + why + ").";
      return choice;
    }
    choice.name = ModesAndProfiles::profileDescription(*choice.bytes);
    // A profile without a description is named after its file: "/profiles/Wide.icc" gives "Wide".
    if (choice.name.empty()) choice.name = file.stem().string();
    return choice;
  }
  if (const std::optional<std::string> profile = mcp_arg_string(args, "profile")) {
    if (mcp_same_ignoring_case(*profile, "working")) {
      const std::vector<std::uint8_t>& working = ModesAndProfiles::workingRGBProfileData();
      if (!working.empty()) choice.bytes = working;
      choice.name = working_name();
      return choice;
    }
    // The first match wins, so of two installed names that differ only in case the earlier one in
    // the list is used.
    const auto entry = std::find_if(installed.begin(), installed.end(), [&](const skiabridge::WexoDivuzICCProfileInfo& p) {
      return mcp_same_ignoring_case(p.name, *profile);
    });
    if (entry == installed.end()) {
      choice.error = "bq_color_profile: no installed RGB profile named '" + *profile + "' (action:'get' lists them).";
      return choice;
    }
    std::string why;
    choice.bytes = profile_file(entry->path, &why);
    if (!choice.bytes) {
      choice.error = "bq_color_profile: the profile file " + entry->path + " could not be read (" + why + ").";
      return choice;
    }
    choice.name = ModesAndProfiles::profileDescription(*choice.bytes);
    // Here the name from the installed list stands in for a missing description, not the file's
    // stem as above.
    if (choice.name.empty()) choice.name = entry->name;
  }
  return choice;
}

json mcp_color_profile_result(const json& extra, const skiabridge::RasterSession& model) {
  // "tagged" is judged by the stored profile bytes rather than by the name, so it is true only
  // when the document really carries profile data.
  return mcp_merged({{"ok", true},
                 {"profile", model.iccProfileName()},
                 {"tagged", !model.iccProfileData().empty()},
                 {"title_profile", model.titleProfileName()},
                 {"mode", mcp_mode_key(model.mode())}},
                extra);
}

json mcp_bq_color_profile(skiabridge::RasterSession& model, const json& args,
                          const std::vector<skiabridge::WexoDivuzICCProfileInfo>& installed) {
  const std::string action = mcp_lowered(mcp_arg_string(args, "action").value_or("get"));
  if (action == "get") {
    json list = json::array();
    for (const skiabridge::WexoDivuzICCProfileInfo& p : installed) list.push_back({{"name", p.name}, {"path", p.path}});
    return mcp_color_profile_result({{"installed", std::move(list)}, {"working", working_name()}}, model);
  }
  // Unknown actions are turned away before resolving, so no profile file is read for them.
  if (action != "assign" && action != "convert") {
    return mcp_refusal("bq_color_profile: unknown action '" + action + "' \u2014 get, assign or convert.");
  }
  const WexoMCPProfileChoice choice = mcp_resolve_profile(args, installed);
  // This test has to come first. A file that could not be read also leaves `bytes` unset, and
  // assign below would take that as a request to untag the document.
  if (choice.error) return mcp_refusal(*choice.error);
  if (action == "assign") {
    // Assign without a profile means removing the tag: the facade then gets an empty vector and an
    // empty name.
    const bool untag = !choice.bytes;
    std::string reason;
    // The lambda writes its failure text to the captured `reason` and ignores its own string
    // argument, so the refusal below is worded from `reason`.
    const json step = mcp_facade_step("Assign Profile", model, json::object(),
                                      [&](skiabridge::RasterSession& m, std::string*) {
                                        return m.modes().assignICCProfile(
                                            choice.bytes.value_or(std::vector<std::uint8_t>{}),
                                            untag ? std::string() : choice.name, &reason);
                                      });
    if (!step.value("ok", false)) return mcp_refusal("bq_color_profile assign: " + mcp_reason_or_refused(reason));
    utilities::WexoDebugLog::log("mcp", "bq_color_profile assign \u2014 " + (untag ? std::string("untagged") : choice.name));
    // The step's own members are kept and the note added; all of them are then laid over the
    // profile state read from the changed model.
    json own = step;
    own["note"] = untag ? "the document is now UNTAGGED (Don't Color Manage): its pixels are read as the working sRGB"
                        : "the tag only \u2014 not one pixel was converted";
    return mcp_color_profile_result(own, model);
  }
  // Unlike assign, convert has no meaning without a destination. This test also guards the
  // dereference of `choice.bytes` in the lambda below.
  if (!choice.bytes) {
    return mcp_refusal(
        "bq_color_profile convert: a destination is required \u2014 `profile` ('working' or an installed profile's "
        "name) or `path` of an .icc file.");
  }
  // Out-of-range intents are clamped rather than refused: 7 becomes 3, -1 becomes 0. The clamped
  // value is the one recorded with the step, used for the conversion and logged.
  const std::int64_t intent = std::clamp<std::int64_t>(mcp_arg_int(args, "intent").value_or(2), 0, 3);
  std::string reason;
  const json step = mcp_facade_step("Convert to Profile", model, {{"intent", intent}},
                                    [&](skiabridge::RasterSession& m, std::string*) {
                                      return m.modes().convertToICCProfile(*choice.bytes, choice.name, intent, &reason);
                                    });
  if (!step.value("ok", false)) return mcp_refusal("bq_color_profile convert: " + mcp_reason_or_refused(reason));
  utilities::WexoDebugLog::log("mcp", "bq_color_profile convert \u2014 " + choice.name + " (intent " +
                                          std::to_string(intent) + ")");
  json own = step;
  own["note"] = "every pixel layer's colour planes were converted and the tag replaced \u2014 ONE History step.";
  return mcp_color_profile_result(own, model);
}

}  // namespace brenlow
