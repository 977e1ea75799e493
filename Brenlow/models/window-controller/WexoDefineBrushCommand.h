#pragma once

// Edit ▸ Define Brush: the raster selection's tip, cut by the brush
// service, becomes a custom preset of the brushes store and the brush
// tools' tip. The menu row asks for the name first; the Brushes palette's
// Define Brush defines at once. Not a history step: the document is only
// read. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoNameDialogView.h"

namespace brenlow {

class WexoDivuzBrushesStore;

class WexoDefineBrushCommand : public std::enable_shared_from_this<WexoDefineBrushCommand> {
 public:
  struct Hooks {
    // The window holds a raster document.
    std::function<bool()> hasDocument;
    // Asks the brush service ("define_brush"); the process's service when empty.
    std::function<nlohmann::json()> request;
    std::function<void(std::shared_ptr<WexoNameDialogView>, const std::string& title)> presentName;
    std::function<void()> closeDialog;
    std::function<void(const std::string& operation, const std::string& message)> reportFailure;
    std::function<void()> beep;
    // The shared store when empty.
    std::function<WexoDivuzBrushesStore&()> store;
  };

  static constexpr const char* kNotATip = "The selection does not describe a brush tip.";

  explicit WexoDefineBrushCommand(Hooks hooks) : hooks_(std::move(hooks)) {}

  // The new preset's name; none on failure (reported).
  std::optional<std::string> defineBrush(const std::optional<std::string>& name = std::nullopt);
  void showDefineBrushNameDialog();
  // Appends and selects the preset; the name it was given.
  std::string addCustomBrush(std::int64_t rows, std::int64_t cols, std::span<const std::uint8_t> tip,
                             const std::string& name, std::int64_t spacing);

 private:
  WexoDivuzBrushesStore& store() const;
  Hooks hooks_;
};

}  // namespace brenlow
