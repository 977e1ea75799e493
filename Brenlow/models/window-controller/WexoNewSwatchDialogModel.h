#pragma once

// The New Swatch dialog's state and rules, free of Qt: the colour model
// (CMYK, RGB, a tint of a library swatch or a spot colour), the typed or
// suggested name, the colour the entry shows, the tint base and percentage,
// the spot library and its find text, and the one result it hands over. It
// changes nothing itself. Main thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/controls/colour_values.h"
#include "Brenlow/models/swatch-library/WexoSpotLibraryStore.h"
#include "Brenlow/models/swatch-library/WexoSwatch.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoSwatchesVM;

enum class WexoNewSwatchModel { cmyk, rgb, tint, spot };

struct WexoNewSwatchModelInfo {
  WexoNewSwatchModel model;
  std::string_view raw;
  std::string_view title;
};
// The four models in the mode picker's order.
const std::vector<WexoNewSwatchModelInfo>& newSwatchModels();

struct WexoNewSwatchResult {
  WexoNewSwatchModel kind = WexoNewSwatchModel::cmyk;
  // cmyk, rgb and spot.
  std::string name;
  std::string hex;
  std::optional<WexoCMYKPercent> cmyk;
  // spot: the library's display name.
  std::string library;
  // tint.
  std::string parentId;
  double percent = 100;
};

class WexoNewSwatchDialogModel {
 public:
  static constexpr std::string_view kSpotSourceKey = "WexoSwatchesSpotSource";

  WexoNewSwatchDialogModel(const WexoSwatchesVM& vm, WexoSpotLibraryStore& store, platform::UserDefaults& defaults,
                           std::string_view seedHex, std::optional<WexoCMYKPercent> seedCMYK);

  WexoNewSwatchModel model = WexoNewSwatchModel::cmyk;
  std::string name;
  bool nameEdited = false;
  // The colour the entry shows now, and where it starts.
  std::string liveHex;
  std::optional<WexoCMYKPercent> liveCMYK;
  std::string colorHex;
  std::optional<WexoCMYKPercent> seedCMYK;
  std::string tintParentID;
  double tintPercent = 100;
  std::string spotFind;
  std::optional<WexoSpotColor> spotSel;

  // The chosen spot library's id, kept in the user defaults.
  std::string sourceID() const;
  void setSourceID(const std::string& id);

  std::vector<WexoSpotLibrary> libraries() const { return store_.allLibraries(); }
  std::vector<WexoSwatch> tintBases() const;
  std::optional<WexoSwatch> tintBase() const;
  WexoSpotLibrary currentLibrary() const;
  std::vector<WexoSpotColor> filteredSpotColors() const;
  // The value description a swatch made with no name would get.
  std::string suggestedName() const;
  bool canCreate() const;
  // What the name field shows, and typing into it.
  std::string nameFieldText() const { return nameEdited ? name : suggestedName(); }
  void typeName(std::string text);
  // Once, when the dialog opens.
  void chooseDefaultTintBase();
  void updateLive(const std::string& hex, const std::optional<WexoCMYKPercent>& cmyk);
  // The colour the entry starts from: `colorHex`, black for empty or "none".
  std::string entryStartHex() const;
  // The result for the current model; none when it cannot be made. The
  // Tint and Spot models take no colour from the entry.
  std::optional<WexoNewSwatchResult> create(const std::string& hex, const std::optional<WexoCMYKPercent>& cmyk) const;
  // A library file becomes the current library; false when nothing was read.
  bool importSpotLibrary(const std::filesystem::path& file);

 private:
  const WexoSwatchesVM& vm_;
  WexoSpotLibraryStore& store_;
  platform::UserDefaults& defaults_;
};

}  // namespace brenlow
