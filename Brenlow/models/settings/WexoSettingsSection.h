#pragma once

// The nine sections of the Settings window, in sidebar order. A section's raw
// value is its English title; only an exact raw value names a section.

#include <optional>
#include <span>
#include <string_view>

namespace brenlow {

enum class WexoSettingsSection { general, interface, workspace, tools, ai, mcp, debug, quickSave, plugins };

struct WexoSettingsSectionSpec {
  WexoSettingsSection section;
  std::string_view raw;
  // The system symbol the sidebar row shows.
  std::string_view symbol;
};

std::span<const WexoSettingsSectionSpec> wexo_settings_sections();
std::string_view wexo_settings_section_raw(WexoSettingsSection section);
std::string_view wexo_settings_section_symbol(WexoSettingsSection section);
std::optional<WexoSettingsSection> wexo_settings_section_from_raw(std::string_view raw);

}  // namespace brenlow
