#pragma once

// The vector brushes: the list of definitions (presets first, then the
// user's), the active brush, the thumbnail and definitions caches. Every
// document change goes through the active window's engine, each call
// posted to a later main-queue turn with a copy of the brush as it was when
// asked. The window around the palette is the interface's; the store only
// calls the hooks it is given. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/brushes/WexoBrushDef.h"
#include "Brenlow/models/brushes/brush_requests.h"
#include "Brenlow/models/observable/WexoObservableObject.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

// What the store asks of a window's vector engine.
class WexoBrushEngine {
 public:
  virtual ~WexoBrushEngine() = default;
  // New pencil strokes use this brush; none: plain paths.
  virtual void js_set_active_brush_a(const std::optional<WexoBrushDef>& brush) = 0;
  // Builds a brush from the selection and hands the engine's answer to the
  // store before returning; true when a brush was made.
  virtual bool js_define_brush_a() = 0;
  virtual bool js_apply_brush_to_selection_a(const WexoBrushDef& brush) = 0;
  virtual bool js_update_brush_on_selection_a(const WexoBrushDef& brush) = 0;
  virtual bool js_remove_brush_from_selection_a() = 0;
};

// The active document window as the store sees it.
struct WexoBrushesDocument {
  std::shared_ptr<WexoBrushEngine> engine;
  bool has_vector_selection = false;
  bool is_raster = false;
  // The raster controller's Define Brush (from the pixel selection).
  std::function<void()> define_raster_brush;
};

inline constexpr const char* kBrushAlertNoSelection = "Select something to apply the brush to";
inline constexpr const char* kBrushAlertNoActive = "No brush is active";
inline constexpr const char* kBrushAlertCannotTake = "This selection cannot take a brush";
inline constexpr const char* kBrushAlertNothingToSave = "Nothing to save as a brush";
inline constexpr const char* kBrushAlertCannotBecome = "This selection cannot become a brush";
inline constexpr const char* kBrushAlertDefineNothing = "Select something to define a brush from";

class WexoBrushesStore : public WexoObservableObject {
 public:
  static WexoBrushesStore& shared();
  explicit WexoBrushesStore(platform::UserDefaults& defaults);
  WexoBrushesStore(const WexoBrushesStore&) = delete;
  WexoBrushesStore& operator=(const WexoBrushesStore&) = delete;

  std::vector<WexoBrushDef> brushes;
  std::optional<std::string> active_id;
  std::map<std::string, std::shared_ptr<const WexoTipImage>> thumb_cache;
  std::map<std::string, std::string> defs_cache;

  // The interface's hooks; each may be empty.
  std::function<std::optional<WexoBrushesDocument>()> active_document;
  std::function<void(const std::string& message)> alert;
  // An engine failure that should not happen.
  std::function<void(const std::string& what)> report_error;
  std::function<void()> show_palette;

  std::optional<WexoBrushDef> activeBrush() const;
  void select(const std::optional<std::string>& id);
  void pushActiveBrushToActiveDocument();
  void tapBrush(const std::string& id);
  void selectNoBrush();
  void applyActiveToSelection(bool report);
  void applyToSelection();
  void updateSelection(const std::string& id);
  void newBrush();
  void defineFromSelection();

  void setNumber(const std::string& id, const std::function<void(WexoBrushDef&, double)>& write, double value);
  void setText(const std::string& id, const std::function<void(WexoBrushDef&, const std::string&)>& write,
               const std::string& value);
  void setFollow(const std::string& id, bool follow);
  void reseed(const std::string& id);
  void resetStamping(const std::string& id);

  void saveCopy(const WexoBrushDef& brush);
  void deleteBrush(const std::string& id);
  std::string uniqueName(const std::string& name) const;
  bool makeBrushDef(const nlohmann::json& dictionary);

  // The 64-pixel stamp picture; none for an empty box or art that does not
  // draw. Reads no file and no document: the art's own definitions only.
  std::shared_ptr<const WexoTipImage> thumbnail(const WexoBrushDef& brush);
  std::string defsMarkup(const WexoBrushDef& brush);
  void storeDefs(const std::string& defs, const std::string& id);
  // The page's library: a JSON array of every brush, as base64.
  std::string libraryBase64() const;

  void load();
  void save();

 private:
  std::optional<WexoBrushesDocument> document() const;
  WexoBrushDef* find(const std::string& id);
  void changeBrush(const std::string& id, const std::function<void(WexoBrushDef&)>& change);
  void sendActive(const std::shared_ptr<WexoBrushEngine>& engine);
  void say(const std::string& message) const;

  platform::UserDefaults& defaults_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The thumbnail's SVG text for a brush and its definitions markup.
std::string brushThumbnailSVG(const WexoBrushDef& brush, const std::string& defs);
// A number as the thumbnail writes it: shortest round trip, whole numbers
// with one decimal ("10.0").
std::string brushThumbNumber(double value);
// Whether the markup refers to another element by id.
bool brushMarkupHasReferences(std::string_view markup);

}  // namespace brenlow
