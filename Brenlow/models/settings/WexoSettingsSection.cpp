/*
 * Keeps one constant table of section, title and symbol: the raw and symbol lookups index it by
 * the enumerator, and the reverse lookup scans it for an exact title.
 */
#include "Brenlow/models/settings/WexoSettingsSection.h"

namespace brenlow {

namespace {

using S = WexoSettingsSection;

// Rows must follow the order of the enumerators, because the lookups below use the enum's integer
// as the subscript: quickSave is 7 and has to find the eighth row.
constexpr WexoSettingsSectionSpec kSections[] = {
    {S::general, "General", "gearshape"},
    {S::interface, "Interface", "paintbrush"},
    {S::workspace, "Workspace", "macwindow.on.rectangle"},
    {S::tools, "Tools", "wrench.and.screwdriver"},
    {S::ai, "AI", "sparkles"},
    {S::mcp, "MCP Server", "terminal"},
    {S::debug, "Debug", "ladybug"},
    {S::quickSave, "Quick Save", "bolt"},
    {S::plugins, "Plug-ins", "puzzlepiece.extension"},
};

}  // namespace

std::span<const WexoSettingsSectionSpec> wexo_settings_sections() { return kSections; }

std::string_view wexo_settings_section_raw(WexoSettingsSection section) {
  return kSections[static_cast<int>(section)].raw;
}

std::string_view wexo_settings_section_symbol(WexoSettingsSection section) {
  return kSections[static_cast<int>(section)].symbol;
}

std::optional<WexoSettingsSection> wexo_settings_section_from_raw(std::string_view raw) {
  for (const WexoSettingsSectionSpec& spec : kSections) {
    if (spec.raw == raw) return spec.section;
  }
  return std::nullopt;
}

}  // namespace brenlow
