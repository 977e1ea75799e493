#pragma once

// The samples every flat save starts from: the 8-bit composite (baked when
// the export bake is on) and the 16-bit samples with their bake.

#include <cstdint>
#include <string>
#include <vector>

namespace photodoc {
class DivuzDocument;
}

namespace skiabridge {

// The composite as straight RGBA bytes, baked when the export bake is on;
// `baked`, when given, says whether the bake applied.
bool baked_export_rgba(const photodoc::DivuzDocument& document, std::vector<std::uint8_t>* rgba, std::string* error,
                       bool* baked = nullptr);

// RGBA 16-bit samples: the 16-bit composite when the normal stack draws the
// document from its twins (`true16`), else `rgba` widened (false when that
// is shorter than the document).
bool deep_export_samples(const photodoc::DivuzDocument& document, const std::vector<std::uint8_t>& rgba,
                         std::vector<std::uint16_t>* samples, bool* true16);

// Applies the export bake to 16-bit RGBA samples; `label` names the format
// in the log when the bake does not apply.
void bake_deep_samples(const photodoc::DivuzDocument& document, std::vector<std::uint16_t>* samples,
                       const char* label);

}  // namespace skiabridge
