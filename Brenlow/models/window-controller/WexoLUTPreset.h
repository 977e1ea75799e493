#pragma once

// The Color Proof looks: film emulation profiles, creative and film-stock
// look tables, system colour spaces and a look file of the user's. The raw
// value is the stored and exchanged form of a preset; its prefix says the
// kind ("sys:", "lut:", "look:"; none for the film profiles and custom).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brenlow {

enum class WexoLUTPreset : std::uint8_t {
  filmDaylight,
  filmTungsten,
  lookBW,
  lookPortra400,
  lookKodachrome64,
  lookTriX400,
  stockFujiC200,
  stockFujiPro400H,
  stockFujiProvia100F,
  stockFujiVelvia100,
  stockFujiXTra400,
  stockKodakEktachrome100,
  stockKodakEktar100,
  stockKodakGold200,
  stockKodakKodachrome64,
  stockKodakPortra160,
  stockKodakPortra400,
  stockKodakPortra800,
  stockKodakPortra800Push1,
  stockKodakPortra800Push2,
  stockKodakUltraMax400,
  stockKodakVerita200D,
  stockKodakVision3_200T,
  stockKodakVision3_250D,
  stockKodakVision3_500T,
  stockKodakVision3_50D,
  sysSRGB,
  sysDisplayP3,
  sysAdobeRGB,
  sysRec709,
  sysRec2020,
  sysROMM,
  sysGenericRGB,
  custom,
};

// Where look files are found: the program's resources (profiles in
// "resourcex/profiles", look tables in "resourcex/luts" and
// "resourcex/luts/film") and the folder of system colour-space profiles.
struct WexoLookFolders {
  std::filesystem::path resources;
  std::filesystem::path system_profiles;
  // The installed program's folders.
  static WexoLookFolders standard();
};

// Every preset in menu order.
std::span<const WexoLUTPreset> lut_preset_all_cases();
std::string_view lut_preset_raw_value(WexoLUTPreset preset);
// Exact, case-sensitive match of a raw value.
std::optional<WexoLUTPreset> lut_preset_from_raw(std::string_view raw);
// The menu title; a system colour space is titled by its profile's
// description (read once per profile file), or by its name when the profile
// cannot be read.
std::string lut_preset_title(WexoLUTPreset preset, const WexoLookFolders& folders);
// The resource folder of a bundled look; empty for system spaces and custom.
std::string_view lut_preset_subdirectory(WexoLUTPreset preset);
// The profile path of a system colour space; none for other presets.
std::optional<std::filesystem::path> lut_preset_system_profile_path(WexoLUTPreset preset,
                                                                    const WexoLookFolders& folders);
// The look file when it exists; none for custom.
std::optional<std::filesystem::path> lut_preset_url(WexoLUTPreset preset, const WexoLookFolders& folders);

}  // namespace brenlow
