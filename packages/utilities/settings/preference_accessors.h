#pragma once

// The settings that code all over the application reads, each with the one
// accessor that holds its key and the value a missing key stands for. They
// read the process's user defaults afresh on every call.

#include <optional>
#include <string_view>

namespace utilities {

// "WexoMCPExternalControl": off when absent (outside control of the running
// application needs the user's consent), else the lenient switch reading.
bool mcpExternalControlEnabled();
// "WexoSendDiagnosticLogs": on when absent, else the lenient switch reading.
bool sendDiagnosticLogsEnabled();
// "WexoPrefTabbedDocuments": the stored boolean; on for none or another kind.
bool tabbedDocumentsPreferred();

enum class WexoAppAppearance { system, light, dark };
// "WexoPrefAppearance": exactly "light" or "dark"; anything else is system.
WexoAppAppearance appAppearance();
// Stores the choice (system removes the key); applying it is the interface's job.
void store_app_appearance(WexoAppAppearance appearance);

enum class WexoAppLanguage { system, english, japanese, italian, spanish, german, chineseSimplified };
// "", "en", "ja", "it", "es", "de", "zh-Hans".
std::string_view wexo_app_language_raw(WexoAppLanguage language);
std::optional<WexoAppLanguage> wexo_app_language_from_raw(std::string_view raw);
// The first code of the application's own "AppleLanguages", matched whole,
// then by its first two "-" pieces, then by its first piece; else system.
WexoAppLanguage appLanguage();
// System removes "AppleLanguages"; any other stores a list of its code alone.
// Takes effect at the next launch.
void setAppLanguage(WexoAppLanguage language);

}  // namespace utilities
