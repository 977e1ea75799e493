#pragma once

// The nine AI commands of the raster editor and their option values: each
// kind's feature key (what its menu row carries), texts, job type and
// option flags come from one table; the isolate source and output, the
// selection combine mode and a pickable result. Plain values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/nuvra/nuvra_records.h"

namespace brenlow::nuvra {

enum class WexoAIFilterKind : std::uint8_t {
  selectSubject,
  removeBackground,
  isolateBackground,
  removeObject,
  decompose,
  upscale,
  generativeFill,
  editWithPrompt,
  outpaint,
};

// Everything the interface and the runner say about a kind.
struct WexoAIFilterKindInfo {
  WexoAIFilterKind kind;
  const char* featureKey;
  const char* title;
  const char* runVerb;
  const char* chooseVerb;
  std::optional<WexoNvrJobType> jobType;
  bool needsSelection;
  bool usesPrompt;
  bool isGenerative;
  const char* promptPlaceholder;
  const char* explanation;
};

// In ordinal order.
const std::vector<WexoAIFilterKindInfo>& aiFilterKinds();
const WexoAIFilterKindInfo& info(WexoAIFilterKind kind);
// Exact match of a feature key; anything else gives none.
std::optional<WexoAIFilterKind> aiFilterKindFromKey(std::string_view key);

enum class WexoAIIsolateSource : std::uint8_t { automatic, selection, text };
enum class WexoAIIsolateOutput : std::uint8_t { subjectAndBackground, subjectOnly, layerMask, selection };
// Shared with the raster facade's combine codes.
enum class WexoDivuzCombine : std::int32_t { replace = 0, add = 1, subtract = 2, intersect = 3 };

struct WexoAIIsolateSourceInfo {
  WexoAIIsolateSource source;
  const char* raw;
  const char* label;
};
struct WexoAIIsolateOutputInfo {
  WexoAIIsolateOutput output;
  const char* raw;
  const char* label;
};
struct WexoDivuzCombineInfo {
  WexoDivuzCombine combine;
  const char* raw;  // the word a recorded step carries
  const char* label;
};
const std::vector<WexoAIIsolateSourceInfo>& isolateSources();
const std::vector<WexoAIIsolateOutputInfo>& isolateOutputs();
const std::vector<WexoDivuzCombineInfo>& divuzCombines();
std::optional<WexoAIIsolateSource> isolateSourceFromRaw(std::string_view raw);
std::optional<WexoAIIsolateOutput> isolateOutputFromRaw(std::string_view raw);
const char* rawOf(WexoAIIsolateSource source);
const char* rawOf(WexoAIIsolateOutput output);
const char* rawOf(WexoDivuzCombine combine);

// One result the user can pick; `image` is an encoded picture (PNG and the
// like) for the tile, empty when there is none.
struct WexoAIChoice {
  std::string id;
  std::string token;
  std::string caption;
  std::string image;
  bool operator==(const WexoAIChoice&) const = default;
};

}  // namespace brenlow::nuvra
