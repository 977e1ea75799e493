/*
 * Keeps the list of imported spot-colour libraries in step with a folder of JSON files, next to
 * two built-in ones made from tables. An import reads a swatch file, writes it as JSON and then
 * reloads the whole folder, so the list comes from what is on disk and not from the colours just
 * converted. Reading is forgiving by file: one that can't be read or decoded is left out and the
 * rest still load.
 */
#include "Brenlow/models/swatch-library/WexoSpotLibraryStore.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "Brenlow/models/swatch-library/WexoASEReader.h"
#include "Brenlow/models/swatch-library/spot_color_tables.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/set_error.h"
#include "platform/uuid.h"

namespace brenlow {

namespace {

using nlohmann::json;

// A library file holds a few thousand colours at most.
constexpr std::uintmax_t kMaxLibraryFileBytes = 16u << 20;

WexoSpotLibrary builtIn(const char* id, const char* name, const std::vector<WexoSpotColorRow>& rows) {
  WexoSpotLibrary library{id, name, {}, true};
  for (const WexoSpotColorRow& row : rows) library.colors.push_back({platform::random_uuid_text(), row.name, row.hex});
  return library;
}

// Gives nothing on any failure or when the file is over `limit`; the size is asked first so that a
// huge file is not loaded only to be refused.
std::optional<std::string> readBounded(const std::filesystem::path& file, std::uintmax_t limit) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > limit) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // Tests the file stream and not `text`: an empty file sets the fail bit on `text`, and should
  // still come back as an empty string.
  if (!in && !in.eof()) return std::nullopt;
  return text.str();
}

// All or nothing: one malformed colour refuses the whole library. The id comes from the name
// inside the JSON, not from the file's name.
std::optional<WexoSpotLibrary> decodeLibrary(const std::string& text) {
  const json parsed = json::parse(text, nullptr, false);
  // Text that does not parse gives a discarded value, which is no object and so fails here too.
  // Each contains() has to precede its [], which may not be used on a const object for a missing
  // key.
  if (!parsed.is_object() || !parsed.contains("name") || !parsed["name"].is_string() || !parsed.contains("colors") ||
      !parsed["colors"].is_array()) {
    return std::nullopt;
  }
  WexoSpotLibrary library;
  library.name = parsed["name"].get<std::string>();
  library.id = "ase:" + library.name;
  for (const json& colour : parsed["colors"]) {
    if (!colour.is_object() || !colour.contains("name") || !colour["name"].is_string() || !colour.contains("hex") ||
        !colour["hex"].is_string()) {
      return std::nullopt;
    }
    WexoSpotColor spot{platform::random_uuid_text(), colour["name"].get<std::string>(),
                       colour["hex"].get<std::string>()};
    for (auto [key, field] : {std::pair{"c", &spot.c}, {"m", &spot.m}, {"y", &spot.y}, {"k", &spot.k}}) {
      auto found = colour.find(key);
      if (found == colour.end()) continue;
      // An ink may be left out, but a null one is not a number and refuses the library.
      if (!found->is_number()) return std::nullopt;
      *field = found->get<double>();
    }
    library.colors.push_back(std::move(spot));
  }
  return library;
}

// Leaves out the colour ids, which are made anew on reading, and the inks that are not set. Bytes
// that are not UTF-8 are replaced, as dump would otherwise throw.
std::string encodeLibrary(const std::string& name, const std::vector<WexoSpotColor>& colors) {
  json list = json::array();
  for (const WexoSpotColor& colour : colors) {
    json entry = {{"name", colour.name}, {"hex", colour.hex}};
    for (auto [key, field] : {std::pair{"c", &colour.c}, {"m", &colour.m}, {"y", &colour.y}, {"k", &colour.k}}) {
      if (*field) entry[key] = **field;
    }
    list.push_back(std::move(entry));
  }
  return json{{"name", name}, {"colors", std::move(list)}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The file name of a library: "/" and NUL removed (a name of one folder
// level, never a path), refused when empty or hidden.
std::optional<std::string> libraryFileName(const std::string& name) {
  std::string safe;
  for (char ch : name) {
    if (ch == '/') {
      safe += '-';
    } else if (ch != '\0') {
      safe += ch;
    }
  }
  // Tested after the replacement, so "/Reds" passes as "-Reds.json", while a NUL before a dot does
  // not hide the dot.
  if (safe.empty() || safe.front() == '.') return std::nullopt;
  return safe + ".json";
}

// Compares by Unicode case folding; names that differ only in case are equal, so neither comes
// before the other.
bool caselessBefore(const std::string& a, const std::string& b) {
  return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT) < 0;
}

}  // namespace

// The reload here runs before anyone can have set onChange, so the first load is not announced.
WexoSpotLibraryStore::WexoSpotLibraryStore(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {
  reload();
}

WexoSpotLibraryStore::WexoSpotLibraryStore()
    : WexoSpotLibraryStore([]() -> std::optional<std::filesystem::path> {
        const std::filesystem::path support = platform::application_support_dir();
        if (support.empty()) return std::nullopt;
        return support / "SpotLibraries";
      }()) {}

const std::vector<WexoSpotLibrary>& WexoSpotLibraryStore::builtInLibraries() {
  // A function-local static, so the random colour ids made by builtIn stay the same for the life
  // of the process.
  static const std::vector<WexoSpotLibrary> libraries = {
      builtIn("css", "CSS / X11 Named Colors", cssNamedColorRows()),
      builtIn("werner", "Werner's Nomenclature (1814)", wernerColorRows()),
  };
  return libraries;
}

std::vector<WexoSpotLibrary> WexoSpotLibraryStore::allLibraries() const {
  std::vector<WexoSpotLibrary> all = builtInLibraries();
  all.insert(all.end(), imported_.begin(), imported_.end());
  return all;
}

std::optional<std::filesystem::path> WexoSpotLibraryStore::libraryFolder() const {
  if (!folder_) return std::nullopt;
  std::error_code ec;
  // The folder is returned even when it could not be made; the error then shows up in the
  // directory iterator or in the write.
  std::filesystem::create_directories(*folder_, ec);
  return folder_;
}

// Builds the new list aside and swaps it in at the end. Every reload gives the imported colours
// new ids, so an id held from before no longer finds its colour.
void WexoSpotLibraryStore::reload() {
  std::vector<WexoSpotLibrary> found;
  if (std::optional<std::filesystem::path> folder = libraryFolder()) {
    std::error_code ec;
    // The error code forms keep the iterator from throwing. An error ends the walk, and the
    // libraries found up to then are kept.
    for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (utilities::ascii_lowercased(it->path().extension().string()) != ".json") continue;
      std::optional<std::string> text = readBounded(it->path(), kMaxLibraryFileBytes);
      if (!text) continue;
      std::optional<WexoSpotLibrary> library = decodeLibrary(*text);
      if (library && !library->colors.empty()) found.push_back(std::move(*library));
    }
  }
  // Directory order is unspecified, hence the sort; names equal but for case stay in the order
  // they were found.
  std::stable_sort(found.begin(), found.end(),
                   [](const WexoSpotLibrary& a, const WexoSpotLibrary& b) { return caselessBefore(a.name, b.name); });
  imported_ = std::move(found);
  // Called after the assignment, so a listener that asks for imported() sees the new list.
  if (onChange) onChange();
}

std::optional<std::string> WexoSpotLibraryStore::importLibrary(const std::filesystem::path& file, std::string* err) {
  std::optional<std::string> bytes = readBounded(file, kMaxImportBytes);
  if (!bytes) {
    platform::set_error(err, "The file could not be read, or is larger than 64 MB.");
    return std::nullopt;
  }
  // Only a view of `bytes`, which must stay alive until the entries have been read.
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  const std::vector<WexoASEReader::Entry> entries = WexoASEReader::entries(data, file.filename().string());
  if (entries.empty()) {
    platform::set_error(err, "The file holds no colours.");
    return std::nullopt;
  }
  std::vector<WexoSpotColor> colors;
  for (const WexoASEReader::Entry& entry : entries) {
    WexoSpotColor colour{platform::random_uuid_text(), entry.name, entry.hex};
    if (entry.cmyk) {
      colour.c = entry.cmyk->c;
      colour.m = entry.cmyk->m;
      colour.y = entry.cmyk->y;
      colour.k = entry.cmyk->k;
    }
    colors.push_back(std::move(colour));
  }
  // The file's stem is both the library's name and the source of its file name, so a second import
  // with the same stem is written to the same path.
  const std::string name = file.stem().string();
  std::optional<std::string> fileName = libraryFileName(name);
  std::optional<std::filesystem::path> folder = libraryFolder();
  // When both are missing, the message about the folder is the one given.
  if (!fileName || !folder) {
    platform::set_error(err, folder ? "The library's name cannot name a file." : "There is no folder for libraries.");
    return std::nullopt;
  }
  if (!platform::write_file_atomically(*folder / *fileName, encodeLibrary(name, colors), err)) return std::nullopt;
  reload();
  return "ase:" + name;
}

}  // namespace brenlow
