/*
 * Describes the Color Proof presets from one constant table and turns a preset into its stored raw
 * value, its title and the path of its look file. Lookups by preset go through row(), which uses
 * the enum value as a table index, and the row's kind then decides how the title, folder and
 * extension are formed. For bundled looks the title is also the file name, while system spaces
 * take their file name from the raw value and their title from the profile itself. Profile
 * descriptions sit in a cache shared by the whole process behind a mutex; everything else is
 * constant or computed on each call.
 */
#include "Brenlow/models/window-controller/WexoLUTPreset.h"

#include <map>
#include <mutex>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "raster-colour/lcms_objects.h"

namespace brenlow {

namespace {

// Picks the branch in the title, folder and path functions. Stock and system rows carry a
// four-character prefix in their raw value, which those functions cut off to get the name.
enum class LookKind { film_profile, look, stock, system, custom };

struct PresetRow {
  WexoLUTPreset preset;
  // The stored form, matched exactly by lut_preset_from_raw. For stock and system rows the part
  // after the prefix is also the file name without its extension, so a change here affects both
  // saved values and file lookup.
  std::string_view raw;
  // Fixed titles; empty where the title comes from the raw value or a profile.
  std::string_view title;
  LookKind kind;
};

// Rows must stand in the enum's declaration order, because row() indexes by enum value: lookBW has
// value 2 and so must be the third row. Titles of film and look rows must match the names of the
// files on disk.
constexpr PresetRow kPresets[] = {
    {WexoLUTPreset::filmDaylight, "film-daylight", "Film Daylight", LookKind::film_profile},
    {WexoLUTPreset::filmTungsten, "film-tungsten", "Film Tungsten", LookKind::film_profile},
    {WexoLUTPreset::lookBW, "look:bw", "Black & White", LookKind::look},
    {WexoLUTPreset::lookPortra400, "look:kodak-portra-400", "Kodak Portra 400", LookKind::look},
    {WexoLUTPreset::lookKodachrome64, "look:kodak-kodachrome-64", "Kodak Kodachrome 64", LookKind::look},
    {WexoLUTPreset::lookTriX400, "look:kodak-tri-x-400", "Kodak Tri-X 400", LookKind::look},
    {WexoLUTPreset::stockFujiC200, "lut:Fuji C200", "", LookKind::stock},
    {WexoLUTPreset::stockFujiPro400H, "lut:Fuji Pro 400H", "", LookKind::stock},
    {WexoLUTPreset::stockFujiProvia100F, "lut:Fuji Provia 100F", "", LookKind::stock},
    {WexoLUTPreset::stockFujiVelvia100, "lut:Fuji Velvia 100", "", LookKind::stock},
    {WexoLUTPreset::stockFujiXTra400, "lut:Fuji X-Tra 400", "", LookKind::stock},
    {WexoLUTPreset::stockKodakEktachrome100, "lut:Kodak Ektachrome 100", "", LookKind::stock},
    {WexoLUTPreset::stockKodakEktar100, "lut:Kodak Ektar 100", "", LookKind::stock},
    {WexoLUTPreset::stockKodakGold200, "lut:Kodak Gold 200", "", LookKind::stock},
    {WexoLUTPreset::stockKodakKodachrome64, "lut:Kodak Kodachrome 64", "", LookKind::stock},
    {WexoLUTPreset::stockKodakPortra160, "lut:Kodak Portra 160", "", LookKind::stock},
    {WexoLUTPreset::stockKodakPortra400, "lut:Kodak Portra 400", "", LookKind::stock},
    {WexoLUTPreset::stockKodakPortra800, "lut:Kodak Portra 800", "", LookKind::stock},
    {WexoLUTPreset::stockKodakPortra800Push1, "lut:Kodak Portra 800 +1", "", LookKind::stock},
    {WexoLUTPreset::stockKodakPortra800Push2, "lut:Kodak Portra 800 +2", "", LookKind::stock},
    {WexoLUTPreset::stockKodakUltraMax400, "lut:Kodak UltraMax 400", "", LookKind::stock},
    {WexoLUTPreset::stockKodakVerita200D, "lut:Kodak Verita 200D", "", LookKind::stock},
    {WexoLUTPreset::stockKodakVision3_200T, "lut:Kodak Vision3 200T (2383)", "", LookKind::stock},
    {WexoLUTPreset::stockKodakVision3_250D, "lut:Kodak Vision3 250D (2383)", "", LookKind::stock},
    {WexoLUTPreset::stockKodakVision3_500T, "lut:Kodak Vision3 500T (2383)", "", LookKind::stock},
    {WexoLUTPreset::stockKodakVision3_50D, "lut:Kodak Vision3 50D (2383)", "", LookKind::stock},
    {WexoLUTPreset::sysSRGB, "sys:sRGB Profile", "", LookKind::system},
    {WexoLUTPreset::sysDisplayP3, "sys:Display P3", "", LookKind::system},
    {WexoLUTPreset::sysAdobeRGB, "sys:AdobeRGB1998", "", LookKind::system},
    {WexoLUTPreset::sysRec709, "sys:ITU-709", "", LookKind::system},
    {WexoLUTPreset::sysRec2020, "sys:ITU-2020", "", LookKind::system},
    {WexoLUTPreset::sysROMM, "sys:ROMM RGB", "", LookKind::system},
    {WexoLUTPreset::sysGenericRGB, "sys:Generic RGB Profile", "", LookKind::system},
    {WexoLUTPreset::custom, "custom", "Custom", LookKind::custom},
};

// The order callers list the presets in. Nothing here indexes this array, so its order matters for
// presentation alone.
constexpr WexoLUTPreset kAllCases[] = {
    WexoLUTPreset::filmDaylight,           WexoLUTPreset::filmTungsten,           WexoLUTPreset::lookBW,
    WexoLUTPreset::lookPortra400,          WexoLUTPreset::lookKodachrome64,       WexoLUTPreset::lookTriX400,
    WexoLUTPreset::stockFujiC200,          WexoLUTPreset::stockFujiPro400H,       WexoLUTPreset::stockFujiProvia100F,
    WexoLUTPreset::stockFujiVelvia100,     WexoLUTPreset::stockFujiXTra400,       WexoLUTPreset::stockKodakEktachrome100,
    WexoLUTPreset::stockKodakEktar100,     WexoLUTPreset::stockKodakGold200,      WexoLUTPreset::stockKodakKodachrome64,
    WexoLUTPreset::stockKodakPortra160,    WexoLUTPreset::stockKodakPortra400,    WexoLUTPreset::stockKodakPortra800,
    WexoLUTPreset::stockKodakPortra800Push1, WexoLUTPreset::stockKodakPortra800Push2,
    WexoLUTPreset::stockKodakUltraMax400,  WexoLUTPreset::stockKodakVerita200D,   WexoLUTPreset::stockKodakVision3_200T,
    WexoLUTPreset::stockKodakVision3_250D, WexoLUTPreset::stockKodakVision3_500T, WexoLUTPreset::stockKodakVision3_50D,
    WexoLUTPreset::sysSRGB,                WexoLUTPreset::sysDisplayP3,           WexoLUTPreset::sysAdobeRGB,
    WexoLUTPreset::sysRec709,              WexoLUTPreset::sysRec2020,             WexoLUTPreset::sysROMM,
    WexoLUTPreset::sysGenericRGB,          WexoLUTPreset::custom,
};

// Catches a preset added to one array and forgotten in the other. It compares lengths only, so the
// order of the rows has to be kept by hand.
static_assert(std::size(kPresets) == std::size(kAllCases));

const PresetRow& row(WexoLUTPreset preset) { return kPresets[static_cast<std::size_t>(preset)]; }

// True for a regular file, false for a folder or a missing path. The error_code overload makes a
// failed query come back as false instead of an exception.
bool file_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Descriptions of system profiles, read once per file for the process.
std::string cached_profile_description(const std::filesystem::path& path) {
  // Held for the whole call, file read included, so two threads asking for the same profile do not
  // both read it.
  static std::mutex lock;
  // Allocated once and never freed, so no destructor runs on it at exit while another static or
  // thread might still ask for a title.
  static std::map<std::filesystem::path, std::string>* cache = new std::map<std::filesystem::path, std::string>();
  std::lock_guard guard(lock);
  auto found = cache->find(path);
  if (found != cache->end()) return found->second;
  std::string description;
  std::string bytes;
  // Real profiles are at most a few megabytes.
  if (platform::read_file(path, &bytes, nullptr, std::size_t(64) << 20)) {
    auto profile = photodoc::color::lcms::open_profile(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    description = photodoc::color::lcms::description(profile.get());
  }
  // Stored even when the read failed and the description is empty, so an unreadable profile is not
  // tried again until the program restarts.
  cache->emplace(path, description);
  return description;
}

}  // namespace

// System profiles resolve to the same folder as the film profiles, since lut_preset_subdirectory
// gives "resourcex/profiles" for those under the same resources root.
WexoLookFolders WexoLookFolders::standard() {
  std::filesystem::path resources = platform::resources_dir();
  // The colour-space profiles made at build time sit among the program's own.
  return {resources, resources / "resourcex" / "profiles"};
}

std::span<const WexoLUTPreset> lut_preset_all_cases() { return kAllCases; }

// The view points into the constant table, so it stays valid for the life of the program.
std::string_view lut_preset_raw_value(WexoLUTPreset preset) { return row(preset).raw; }

// Scans the table from the top; an unknown value, such as one with different letter case, gives
// nullopt and leaves the fallback to the caller.
std::optional<WexoLUTPreset> lut_preset_from_raw(std::string_view raw) {
  for (const PresetRow& r : kPresets) {
    if (r.raw == raw) return r.preset;
  }
  return std::nullopt;
}

std::string lut_preset_title(WexoLUTPreset preset, const WexoLookFolders& folders) {
  const PresetRow& r = row(preset);
  switch (r.kind) {
    case LookKind::film_profile:
    case LookKind::look:
    case LookKind::custom:
      return std::string(r.title);
    case LookKind::stock:
      // Drops "lut:", so "lut:Fuji C200" gives "Fuji C200". lut_preset_url builds the file name
      // from this same text.
      return std::string(r.raw.substr(4));
    case LookKind::system: {
      std::string name(r.raw.substr(4));
      std::optional<std::filesystem::path> path = lut_preset_system_profile_path(preset, folders);
      std::string description = path ? cached_profile_description(*path) : std::string();
      // The name without "sys:" stands in when the profile gave no description, so "sys:Display
      // P3" still shows as "Display P3".
      return description.empty() ? name : description;
    }
  }
  return {};
}

// Relative to the resources folder. System spaces have a folder of their own in WexoLookFolders,
// and custom has no bundled file, so both give an empty view.
std::string_view lut_preset_subdirectory(WexoLUTPreset preset) {
  switch (row(preset).kind) {
    case LookKind::film_profile:
      return "resourcex/profiles";
    case LookKind::stock:
      return "resourcex/luts/film";
    case LookKind::look:
      return "resourcex/luts";
    case LookKind::system:
    case LookKind::custom:
      return {};
  }
  return {};
}

std::optional<std::filesystem::path> lut_preset_system_profile_path(WexoLUTPreset preset,
                                                                    const WexoLookFolders& folders) {
  const PresetRow& r = row(preset);
  if (r.kind != LookKind::system) return std::nullopt;
  // Builds the path without checking the disk: "sys:ITU-709" becomes "ITU-709.icc" in the system
  // profile folder. lut_preset_url does the existence check.
  return folders.system_profiles / (std::string(r.raw.substr(4)) + ".icc");
}

std::optional<std::filesystem::path> lut_preset_url(WexoLUTPreset preset, const WexoLookFolders& folders) {
  const PresetRow& r = row(preset);
  if (r.kind == LookKind::custom) return std::nullopt;
  std::filesystem::path path;
  if (r.kind == LookKind::system) {
    // The optional always holds a value here, as it is empty only for kinds other than system. The
    // title cannot serve as the file name in this branch because it may be the profile's
    // description.
    path = *lut_preset_system_profile_path(preset, folders);
  } else {
    const char* extension = r.kind == LookKind::film_profile ? ".icc" : ".cube";
    // For example, filmDaylight gives "resourcex/profiles/Film Daylight.icc" and stockFujiC200
    // gives "resourcex/luts/film/Fuji C200.cube", both under resources.
    path = folders.resources / std::filesystem::path(std::string(lut_preset_subdirectory(preset))) /
           (lut_preset_title(preset, folders) + extension);
  }
  if (!file_exists(path)) return std::nullopt;
  return path;
}

}  // namespace brenlow
