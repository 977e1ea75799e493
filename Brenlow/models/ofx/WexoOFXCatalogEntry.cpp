/*
 * Turns the bytes of a catalogue document into checked entries, and an entry back into JSON.
 * Reading goes in two passes: the first demands the right shape of every plug-in and refuses the
 * whole document at the first missing or mistyped key, the second drops single entries whose
 * values cannot be used and counts them. The small readers throw `CatalogueRefusal` for a shape
 * error; `parse` catches it along with the JSON library's own exceptions, so its caller gets no
 * value and the log gets a line. The address checks are the ones the store and the installer ask
 * before a fetch.
 */
#include "Brenlow/models/ofx/WexoOFXCatalogEntry.h"

#include <nlohmann/json.hpp>

#include "packages/utilities/logging/QiroLogger.h"
#include "platform/http_session.h"

namespace brenlow {

namespace {

void catalogue_warn(const std::string& line) { utilities::QiroLogger::shared().log(line, utilities::qirolog_level::Warn); }

// Refuses by exception inside the reader only; `parse` turns it into a log line.
struct CatalogueRefusal {
  std::string reason;
};

// The returned reference points into `object` and dies with the parsed document. A key that holds
// null is still found; the type check of the caller is what refuses it.
const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) throw CatalogueRefusal{std::string("the key \"") + key + "\" is missing"};
  return *found;
}

std::string required_text(const nlohmann::json& object, const char* key) {
  const nlohmann::json& value = member(object, key);
  if (!value.is_string()) throw CatalogueRefusal{std::string("\"") + key + "\" is not a text"};
  return value.get<std::string>();
}

// An absent key and a null both read as none, but a value of another type refuses the whole
// document: "notes": 5 is an error, not a missing note.
std::optional<std::string> optional_text(const nlohmann::json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw CatalogueRefusal{std::string("\"") + key + "\" is not a text"};
  return found->get<std::string>();
}

WexoOFXCatalogEntry read_entry(const nlohmann::json& object) {
  if (!object.is_object()) throw CatalogueRefusal{"a plug-in is not an object"};
  WexoOFXCatalogEntry e;
  e.id = required_text(object, "id");
  e.name = required_text(object, "name");
  e.summary = required_text(object, "summary");
  e.licence = required_text(object, "licence");
  e.sourceURL = required_text(object, "sourceURL");
  e.licenceURL = required_text(object, "licenceURL");
  e.version = required_text(object, "version");
  e.assetURL = required_text(object, "assetURL");
  e.sha256 = required_text(object, "sha256");
  const nlohmann::json& names = member(object, "bundleNames");
  if (!names.is_array()) throw CatalogueRefusal{"\"bundleNames\" is not a list"};
  // An empty list passes here and costs only this entry later, in the second pass of `parse`.
  for (const nlohmann::json& name : names) {
    if (!name.is_string()) throw CatalogueRefusal{"\"bundleNames\" holds something that is not a text"};
    e.bundleNames.push_back(name.get<std::string>());
  }
  e.notes = optional_text(object, "notes");
  e.homepageURL = optional_text(object, "homepageURL");
  return e;
}

// A SHA-256 is 32 bytes, so 64 digits. Both letter cases pass because the installer lowers the
// digest before it compares.
bool is_hex_digest(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// A bundle name becomes a path in the plug-in folder: one plain component.
bool is_plain_bundle_name(const std::string& name) {
  // A JSON text can carry a zero byte, which would cut the path short in a system call.
  // "Blur.ofx.bundle" passes, "../Blur.ofx.bundle" does not.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

std::optional<std::string> WexoOFXCatalogEntry::link() const {
  if (homepageURL && !homepageURL->empty() && WexoOFXCatalog::is_web_address(*homepageURL)) return homepageURL;
  if (WexoOFXCatalog::is_web_address(sourceURL)) return sourceURL;
  return std::nullopt;
}

nlohmann::json WexoOFXCatalogEntry::to_json() const {
  nlohmann::ordered_json out;
  out["id"] = id;
  out["name"] = name;
  out["summary"] = summary;
  out["licence"] = licence;
  out["sourceURL"] = sourceURL;
  out["licenceURL"] = licenceURL;
  out["version"] = version;
  out["assetURL"] = assetURL;
  out["sha256"] = sha256;
  out["bundleNames"] = bundleNames;
  // An absent optional leaves its key out, which `optional_text` reads back as none.
  if (notes) out["notes"] = *notes;
  if (homepageURL) out["homepageURL"] = *homepageURL;
  // The round trip through text converts the ordered type to the return type. `dump` throws when a
  // field is not valid UTF-8.
  return nlohmann::json::parse(out.dump());
}

namespace WexoOFXCatalog {

bool is_web_address(const std::string& text) { return platform::parse_http_url(text).has_value(); }

bool is_fetchable_address(const std::string& text) { return platform::reaches(text, platform::HttpReach::own_server); }

std::optional<std::vector<WexoOFXCatalogEntry>> parse(const std::string& bytes, std::size_t* listed) {
  // Tested before the parser allocates anything for the text: 4194304 bytes still pass, one more
  // is refused.
  if (bytes.size() > kMaxDocumentBytes) {
    catalogue_warn("OFX store: catalogue is not valid JSON for this build — it is larger than " +
                   std::to_string(kMaxDocumentBytes) + " bytes");
    return std::nullopt;
  }
  std::vector<WexoOFXCatalogEntry> read;
  try {
    nlohmann::json document = nlohmann::json::parse(bytes);
    if (!document.is_object()) throw CatalogueRefusal{"the document is not an object"};
    const nlohmann::json& version = member(document, "formatVersion");
    if (!version.is_number_integer()) throw CatalogueRefusal{"\"formatVersion\" is not an integer"};
    const nlohmann::json& plugins = member(document, "plugins");
    if (!plugins.is_array()) throw CatalogueRefusal{"\"plugins\" is not a list"};
    // Only the type of "updated" is checked; the value is not kept.
    if (auto updated = document.find("updated"); updated != document.end() && !updated->is_string() && !updated->is_null())
      throw CatalogueRefusal{"\"updated\" is not a text"};
    // A throw from one entry leaves the loop and refuses the document, however many good entries
    // came before it.
    for (const nlohmann::json& p : plugins) read.push_back(read_entry(p));
    const long long format = version.get<long long>();
    if (format > 1) {
      catalogue_warn("OFX store: catalogue formatVersion " + std::to_string(format) +
                     " is newer than this build understands");
      return std::nullopt;
    }
  } catch (const CatalogueRefusal& refusal) {
    catalogue_warn("OFX store: catalogue is not valid JSON for this build — " + refusal.reason);
    return std::nullopt;
  } catch (const nlohmann::json::exception& e) {
    catalogue_warn(std::string("OFX store: catalogue is not valid JSON for this build — ") + e.what());
    return std::nullopt;
  }
  // Counted before the filter, and left untouched when the document is refused. The store compares
  // it with the kept list: 3 listed and 0 kept is a failure, 0 listed and 0 kept is a valid empty
  // catalogue.
  if (listed) *listed = read.size();
  std::vector<WexoOFXCatalogEntry> kept;
  std::size_t dropped = 0;
  for (WexoOFXCatalogEntry& e : read) {
    bool names_ok = !e.bundleNames.empty();
    // One bad name drops the whole entry, so a plug-in is not offered with part of its bundles.
    for (const std::string& n : e.bundleNames) names_ok = names_ok && is_plain_bundle_name(n);
    // The asset address only has to be non-empty here; `installPlugin` checks whether it may be
    // fetched.
    if (!e.assetURL.empty() && is_hex_digest(e.sha256) && names_ok && !e.id.empty()) {
      kept.push_back(std::move(e));
    } else {
      ++dropped;
    }
  }
  if (dropped > 0)
    catalogue_warn("OFX store: " + std::to_string(dropped) +
                   " catalogue entr(ies) skipped — no asset, no digest or no bundle name");
  return kept;
}

}  // namespace WexoOFXCatalog

}  // namespace brenlow
