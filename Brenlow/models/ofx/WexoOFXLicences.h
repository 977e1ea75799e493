#pragma once

// The licences the user accepted per catalogue entry (user default
// "WexoOFXStoreAcceptedLicences": entry id to the licence text accepted) and
// the plain-language summary shown before the first download.

#include <string>

#include "Brenlow/models/ofx/WexoOFXCatalogEntry.h"

namespace brenlow::WexoOFXLicences {

inline constexpr const char* kAcceptedKey = "WexoOFXStoreAcceptedLicences";

std::string licenceSummary(const std::string& licence);
// Accepted under exactly the entry's current licence text.
bool isLicenceAccepted(const WexoOFXCatalogEntry& entry);
void acceptLicence(const WexoOFXCatalogEntry& entry);

}  // namespace brenlow::WexoOFXLicences
