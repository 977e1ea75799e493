#pragma once

// The user's own pattern tiles: the list kept in the user defaults, their
// thumbnails and raster tiles, applying one to the active window (the
// vector selection's fill or stroke, or the raster document's pattern and
// a fill with it), and Edit ▸ Define Pattern… from the vector selection.
// The window and the dialogs are the interface's: the store only calls the
// hooks it is given. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/patterns/WexoPatternImageFetch.h"
#include "Brenlow/models/patterns/WexoUserPattern.h"
#include "Brenlow/models/patterns/pattern_tile_render.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

inline constexpr const char* kUserPatternsKey = "WexoUserPatterns";
inline constexpr const char* kUnreadableUserPatternsKey = "WexoUserPatterns.unreadable";

// The active document window as the store sees it.
struct WexoPatternDocument {
  bool is_raster = false;
  bool has_vector_selection = false;
  // Raster: defines the tile picture (straight RGBA of width × height) as
  // the document's pattern and fills with it, one undo step.
  using TileRenderer = std::function<std::optional<std::string>(std::int64_t width, std::int64_t height)>;
  std::function<bool(const TileRenderer& render, const std::string& name, double width, double height)>
      fill_with_pattern_tile;
  // Raster: the window's own Define Pattern.
  std::function<void()> define_raster_pattern;
  // Vector, native engine only (empty otherwise): the pattern command and
  // the selection's capture.
  std::function<void(const nlohmann::json& request)> set_pattern_fill;
  std::function<std::optional<nlohmann::json>()> define_pattern;
};

enum class DefinePatternFailureKind { noSelection, readBack, unparsable, zeroSize, refused };

struct DefinePatternFailure {
  DefinePatternFailureKind kind = DefinePatternFailureKind::noSelection;
  std::vector<std::string> refused;
  std::string title() const;
  std::string message() const;
  // The error report's message; empty for the kinds that send none.
  std::string report() const;
};

class WexoUserPatternStore : public WexoObservableObject {
 public:
  static WexoUserPatternStore& shared();
  // `pattern_folder`: the one local folder image tiles may be read from.
  WexoUserPatternStore(platform::UserDefaults& defaults, std::filesystem::path pattern_folder);
  ~WexoUserPatternStore() { *alive_ = false; }
  WexoUserPatternStore(const WexoUserPatternStore&) = delete;
  WexoUserPatternStore& operator=(const WexoUserPatternStore&) = delete;

  WexoPublished<std::vector<WexoUserPattern>> patterns{*this, {}};

  // The interface's hooks; each may be empty.
  std::function<std::optional<WexoPatternDocument>()> active_document;
  std::function<void()> beep;
  std::function<void(const std::string& title, const std::string& message)> alert;
  std::function<void(const std::string& place, const std::string& category, const std::string& message)>
      report_error;
  // The naming dialog: the text typed, or none for Cancel.
  std::function<std::optional<std::string>(const std::string& default_name)> ask_name;
  std::function<void()> show_palette;
  // How an https image tile is fetched; empty: the process's HTTP session.
  WexoHttpStart http_start;

  void load();
  void save();
  void remove(const std::string& id);
  std::string nextPatternName() const;

  // 64 × 64, the box fitted; drawn without reading any outside reference.
  std::shared_ptr<const WexoPatternImage> thumbnail(const WexoUserPattern& pattern);
  // The box stretched over width × height pixels; an image pattern reads
  // its picture from a data: URI or the pattern folder only (an https one
  // is fetched by `apply`, never here).
  std::optional<WexoPatternImage> tileImage(const WexoUserPattern& pattern, std::int64_t width,
                                            std::int64_t height) const;
  // `target` "fill" or "stroke". Vector: posted to a later main-queue turn.
  // An image pattern named by an https address applies once its picture
  // has arrived, as a data: URL; a failed fetch beeps.
  void apply(const WexoUserPattern& pattern, const std::string& target);
  // The vector request `apply` sends.
  static nlohmann::json applyRequest(const WexoUserPattern& pattern, const std::string& target);

  // Edit ▸ Define Pattern…: the raster command in raster windows, else the
  // vector road (capture on a later main-queue turn, then definePattern).
  void x_define_pattern();
  // `raster_row_enabled`: the raster menu row "define-pattern"'s state.
  static bool validateDefinePattern(const std::optional<WexoPatternDocument>& document, bool raster_row_enabled);
  // The store half of the vector road; true when a pattern was added.
  bool definePattern(const nlohmann::json& capture);
  void presentFailure(const DefinePatternFailure& failure);

  std::size_t thumbnailCount() const { return thumb_cache_.size(); }

 private:
  void applyTo(const WexoPatternDocument& document, const WexoUserPattern& pattern, const std::string& target);

  platform::UserDefaults& defaults_;
  std::filesystem::path pattern_folder_;
  std::map<std::string, std::shared_ptr<const WexoPatternImage>> thumb_cache_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
