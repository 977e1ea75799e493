#pragma once

// Document depth and the 16-bit twins of its pixel layers. Every 8-bit
// operation edits the proxies; these keep the twins in step with them.

#include <cstdint>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// Converts to 8 or 16 bits. To 16, layers without complete twins get them;
// when one fails, the twins made by this call are dropped again and the
// document stays 8-bit (false). To 8, all twins go; no pixel changes.
bool convert_depth(DivuzDocument& document, std::int32_t depth);

// Repairs twins after a history step or an import: rebuilds twins that no
// longer match their proxies in a 16-bit document, drops any twin in an
// 8-bit one. Returns the number of layers changed.
std::int32_t ensure_deep_consistent(DivuzDocument& document);

// Rebuilds every twin of a 16-bit document from its proxies; returns the
// number of layers rebuilt (0 for an 8-bit document).
std::int32_t rederive_deep_from_proxy(DivuzDocument& document);

}  // namespace photodoc
