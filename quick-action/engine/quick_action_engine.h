#pragma once

// Converts the files of one request, one at a time on a background thread:
// for each, what is written and where (the plan), the pixel conversion of
// its kind, the encoding and the write. A file that fails never stops the
// others; the caller gets every outcome and every failure once.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quick-action/codecs/codec.h"
#include "quick-action/colour/color_space.h"
#include "quick-action/engine/result_writer.h"
#include "quick-action/foundation/quick_action_error.h"
#include "quick-action/foundation/quick_action_kind.h"

namespace quickaction {

// The file that was converted. `destination` is where the plan put it (a
// save-dialog write still names the planned file).
struct Outcome {
  std::filesystem::path source;
  std::filesystem::path destination;
  bool inPlace = false;
};

struct BatchResult {
  std::vector<Outcome> outcomes;
  std::vector<KorviQuickActionError> errors;
};

// Runs a function on the main thread, later.
using MainQueue = std::function<void(std::function<void()>)>;

class KorviQuickActionEngine : public std::enable_shared_from_this<KorviQuickActionEngine> {
 public:
  // `ask` serves the save dialog when a sibling may not be written; it is
  // called on the conversion thread and must answer from the main thread.
  KorviQuickActionEngine(KorviQuickActionKind kind, ColorSpaceRef targetColorSpace, double lossyQuality,
                         DestinationAsker ask = {});

  KorviQuickActionKind kind;
  // The destination of `convertColorProfile`; null for every other kind.
  ColorSpaceRef targetColorSpace;
  double lossyQuality;

  // What is written for a file of `sourceType` holding `frameCount` images,
  // or the refusal. A sibling takes the first free name.
  std::optional<Plan> plan(const std::filesystem::path& file, const std::string& sourceType, int frameCount,
                           KorviQuickActionError* error) const;

  // Starts the batch on its own thread and returns at once; `completion`
  // runs once through `main_queue`, also when every item failed or there
  // were none. `items` are what the file manager passed: paths or file URIs.
  void convert(std::vector<std::string> items, std::function<void(BatchResult)> completion, MainQueue main_queue);

  // The batch on the calling thread.
  BatchResult convertAll(const std::vector<std::string>& items);

  // One file; the outcome, or nothing with the failure in `error`.
  std::optional<Outcome> convertFile(const std::filesystem::path& file, KorviQuickActionError* error);

  // The kind's pixel work on the decoded image, which it may consume: `out`,
  // or `image` itself when the kind leaves it as it is; null with the failure
  // in `error`.
  const Bitmap* convertPixels(Bitmap& image, bool keepAlpha, const std::string& fileName, Bitmap* out,
                              KorviQuickActionError* error) const;

 private:
  void convertLoadedFile(const std::string& item, BatchResult* batch);

  ResultWriter writer_;
};

// Largest file the Quick Action reads.
inline constexpr std::size_t kMaxFileBytes = std::size_t(2) << 30;

}  // namespace quickaction
