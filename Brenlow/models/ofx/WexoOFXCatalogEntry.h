#pragma once

// One plug-in of the OpenFX store's catalogue and the reader of the
// catalogue document ("formatVersion", "plugins"). The document comes from
// the network, so its size is checked before it is read and an entry whose
// digest is not 64 hexadecimal digits is dropped.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace brenlow {

struct WexoOFXCatalogEntry {
  std::string id;
  std::string name;
  std::string summary;
  std::string licence;
  std::string sourceURL;
  std::string licenceURL;
  std::string version;
  std::string assetURL;
  std::string sha256;
  std::vector<std::string> bundleNames;
  std::optional<std::string> notes;
  std::optional<std::string> homepageURL;

  bool operator==(const WexoOFXCatalogEntry&) const = default;

  // The home page when it is a valid address, else the source address;
  // none when neither is an absolute http(s) address.
  std::optional<std::string> link() const;
  nlohmann::json to_json() const;
};

namespace WexoOFXCatalog {

// Far above any real catalogue.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t(4) << 20;

// The accepted entries, in document order, or none when the document is
// refused as a whole (not JSON, a missing or mistyped required key, a newer
// format). Dropped entries and refusals are logged. `listed` (optional)
// receives how many entries the document lists, the dropped ones included.
std::optional<std::vector<WexoOFXCatalogEntry>> parse(const std::string& bytes, std::size_t* listed = nullptr);

// An absolute http or https address; the store opens nothing else.
bool is_web_address(const std::string& text);
// An address the store fetches from: https, or http to this machine only.
bool is_fetchable_address(const std::string& text);

}  // namespace WexoOFXCatalog

}  // namespace brenlow
