#pragma once

// The document swatch library of the vector facade: the library and the
// deleted swatches ("tombs") as JSON text stored in the document, applying a
// swatch to the selection, changing a swatch's colour (live as the one
// preview, then as one step), removing a deleted swatch's links, counting
// uses and adding swatches for the colours the document uses. The JSON is
// passed through unchanged. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/commands/swatch_sync.h"

namespace svgscene {
class Scene;
}

namespace skiabridge {

class VectorSession;

// One swatch operation as the one step it makes.
using SwatchChange = svgscene::SwatchChange;

class VectorSwatches {
 public:
  inline static constexpr std::string_view kPreviewLabel = "swatch-preview";

  explicit VectorSwatches(VectorSession& session) : session_(session) {}
  VectorSwatches(const VectorSwatches&) = delete;
  VectorSwatches& operator=(const VectorSwatches&) = delete;

  // "[]" without a master or a stored library.
  std::string library() const;
  std::string tombs() const;
  // True when the stored text changed. Without an undo step the document is
  // still marked edited, so the change is saved.
  bool setLibrary(std::optional<std::string_view> json, bool undoable = true);
  bool setTombs(std::optional<std::string_view> json, bool undoable = true);
  // One operation's library, tombs, recolours and unlinks as the one step
  // named by its label; true when anything changed.
  bool change(const SwatchChange& change);
  // A load's upkeep outside the history that leaves the document as clean
  // as it was; the swatches linking used colours added.
  std::int32_t adopt(const std::optional<std::string>& library, const std::optional<std::string>& tombs,
                     bool link_used);
  // target exactly "stroke", else the fill; one "Fill Color" or "Stroke
  // Color" step.
  bool apply(const std::vector<std::string>& nids, std::optional<std::string_view> target,
             std::optional<std::string_view> id, std::optional<std::string_view> hex);
  // The uses of the swatch (a fill and a stroke count twice). Undoable: one
  // "Update Swatch" step, character styles included; else the live preview,
  // which replaces any open preview and records nothing.
  std::int32_t update(std::optional<std::string_view> id, std::optional<std::string_view> hex, bool undoable);
  bool deleteRefs(std::optional<std::string_view> id);
  std::map<std::string, std::int32_t> usage() const;
  // The swatches added, as one "Add Unused Colors" step.
  std::int32_t autocreate();

 private:
  svgscene::Scene* master() const;
  // Marks the document edited after a change the history does not hold.
  void noteUntrackedChange();

  VectorSession& session_;
};

}  // namespace skiabridge
