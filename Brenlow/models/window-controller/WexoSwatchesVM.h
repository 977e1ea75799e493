#pragma once

// The swatch library of one vector document window as the palettes see it:
// the swatches in library order, their use counts, the declared colour
// groups and the tombstones of deleted swatches. The library lives in the
// document; this model reads it from the window's engine, edits its own
// copy first and writes the whole library back, one undo step per edit
// holding its tombs, recolours and unlinks too. A load's upkeep writes
// quietly: an opened document stays unedited.
// Engine replies are taken only while the load generation they belong to
// is current. Main thread only; engine calls run as main-queue tasks.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/controls/colour_values.h"
#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/swatch-library/WexoASEReader.h"
#include "Brenlow/models/swatch-library/WexoSwatch.h"

namespace brenlow {

class WexoSkiaEngine;
class WexoDefaultSwatchesStore;

class WexoSwatchesVM : public WexoObservableObject {
 public:
  struct WexoUnusedResult {
    std::set<std::string> ids;
    bool readable = false;
    std::int64_t token = 0;
    bool operator==(const WexoUnusedResult&) const = default;
  };
  enum class Target { fill, stroke };

  WexoSwatchesVM() = default;
  // The palette's model while no document window is active; never bound.
  static WexoSwatchesVM& fallback();

  WexoPublished<std::vector<WexoSwatch>> swatches{*this, {}};
  WexoPublished<std::map<std::string, std::int32_t>> usage{*this, {}};
  WexoPublished<std::vector<std::string>> declaredGroups{*this, {}};
  WexoPublished<std::optional<WexoUnusedResult>> unused_request{*this, std::nullopt};

  std::shared_ptr<WexoSkiaEngine> js() const { return js_.lock(); }
  // Binds the window's engine; another engine (or none) empties the state
  // and drops every reply still on its way.
  void setJs(const std::shared_ptr<WexoSkiaEngine>& engine);
  bool loaded() const { return loaded_; }
  bool load_completed() const { return load_completed_; }
  std::int64_t load_gen() const { return load_gen_; }
  const std::set<std::string>& tombs() const { return tombs_; }
  // The saved default set an empty document is seeded from; the process's
  // store unless told otherwise.
  void useDefaultStore(WexoDefaultSwatchesStore& store) { default_store_ = &store; }

  // ---- Loading and write-back ----
  void load(bool force);
  // Before the load completed only quiet writes go out.
  void pushLibrary(bool quiet);
  void pushTombs(bool undoable);
  // True when any was lifted; the caller's step writes them.
  bool liftTombs(const WexoSwatch& swatch);
  bool refreshTints();
  void refreshUsage();
  // The window's notice that its document changed (an edit, an undo or
  // redo, a script): the counts are read once on a later turn, however many
  // notices came before it.
  void documentChanged();
  void requestUnused();
  std::optional<WexoSwatch> parentSwatch(const WexoSwatch& swatch) const;

  // ---- Colour groups ----
  std::vector<std::string> allGroups() const;
  void rebuildDeclaredGroups();
  void storeGroupOrder();
  std::set<std::string> swatchIDs(const std::string& inGroup) const;
  // "Color Group n", n from the number of groups plus one, first free.
  std::string nextGroupName() const;
  // The trimmed name, new or existing; none for a blank name.
  std::optional<std::string> createGroup(std::string name);
  void renameGroup(std::string old, std::string name);
  void ungroup(std::string name);
  void deleteGroupAndSwatches(std::string name);
  // No group (or a blank name) takes the swatches out of their groups.
  void moveSwatches(std::set<std::string> ids, std::optional<std::string> toGroup);

  // ---- Edits (each one library write, undoable) ----
  // Arguments are taken by value: callers pass fields of `swatches`, which
  // the edits replace.
  WexoSwatch addNewSwatch();
  WexoSwatch addSwatch(std::string_view name, std::string_view hex, bool isCMYK,
                       const std::optional<WexoCMYKPercent>& cmyk);
  WexoSwatch addSpotSwatch(std::string_view name, std::string_view hex, const std::optional<WexoCMYKPercent>& cmyk,
                           std::string_view library);
  std::optional<WexoSwatch> addTint(WexoSwatch base, double percent);
  // "<name> copy" with the colour and inks only, at the end; one step.
  WexoSwatch duplicateSwatch(WexoSwatch source);
  void setTintPercent(std::string id, double percent);
  void editSwatch(std::string id, std::string_view name, std::string_view hex, bool isCMYK,
                  const std::optional<WexoCMYKPercent>& cmyk);
  void deleteSwatches(std::set<std::string> ids);
  // As deleteSwatches, as one step under `label`.
  void deleteSwatches(std::set<std::string> ids, std::string label);
  // In a raster window the colour also becomes the foreground, or the
  // background for the stroke or with Alt held.
  void applySwatch(WexoSwatch swatch, Target target, double tint, bool alt_held = false);
  void applyGradient(const WexoSwatch& swatch, Target target);
  void previewRecolor(std::string id, std::string_view hex);
  void addUnusedColors();
  std::size_t importSwatches(const std::vector<WexoASEReader::Entry>& entries, std::string_view name);
  // A colour typed as CMYK in the picker, pinned in the document's library
  // (see WexoCMYKPin.h) as one undoable step "New Swatch". False when
  // nothing was written.
  bool pinCMYK(std::string_view hex, const WexoCMYKPercent& cmyk);
  void sortByKind();
  void sortByName();
  void sortByHue();
  void moveSwatch(std::string id, std::string before);

  // ---- Default sets ----
  // Writes the library and tombs as the set new documents start from;
  // refuses before the library is loaded or while it is empty.
  bool saveAsDefaultSwatches(std::string* why = nullptr);
  // The default set (saved, else built-in) replaces the library in one step
  // that also unlinks the swatches it drops; then the library is reread.
  void resetSwatches();
  WexoDefaultSwatchesStore& defaultStore() const;

 private:
  void resetForEngine(const std::shared_ptr<WexoSkiaEngine>& previous);
  // After an undo, a redo or an edit from elsewhere: the library and tombs
  // as the document now holds them, so the next edit writes those back.
  void followDocument();
  struct Step {
    std::string label;
    bool tombs = false;
    std::vector<std::pair<std::string, std::string>> recolours;  // swatch id, hex
    std::vector<std::string> unlinks;
  };
  // The library (and what the step names) as one undo step; nothing before
  // the load completed.
  void commitStep(Step step);
  void append(WexoSwatch swatch, std::string label);
  // Posts `step` for the load of generation `gen` on `engine`; it runs only
  // while both are still current.
  void loadStep(std::int64_t gen, const std::shared_ptr<WexoSkiaEngine>& engine,
                void (WexoSwatchesVM::*step)(std::int64_t, const std::shared_ptr<WexoSkiaEngine>&));
  bool current(std::int64_t gen, const std::shared_ptr<WexoSkiaEngine>& engine) const;
  void loadTombs(std::int64_t gen, const std::shared_ptr<WexoSkiaEngine>& engine);
  void loadLibrary(std::int64_t gen, const std::shared_ptr<WexoSkiaEngine>& engine);
  void loadAutocreate(std::int64_t gen, const std::shared_ptr<WexoSkiaEngine>& engine);
  void loadFinish(std::int64_t gen, const std::shared_ptr<WexoSkiaEngine>& engine);

  std::weak_ptr<WexoSkiaEngine> js_;
  bool loaded_ = false;
  bool load_completed_ = false;
  std::int64_t load_gen_ = 0;
  std::set<std::string> tombs_;
  std::int64_t unused_token_ = 0;
  bool usage_refresh_posted_ = false;
  WexoDefaultSwatchesStore* default_store_ = nullptr;
  // Tombs lifted for Add All Unused Colors, merged back by the next load.
  std::optional<std::set<std::string>> carried_tombs_;
  // The library as the load's first read found it.
  std::vector<WexoSwatch> first_read_;
  // The model outlives none of its posted tasks unsafely: they hold this.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
