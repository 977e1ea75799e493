#pragma once

// The tables road of the direct adjustments: three 256-entry tables (and,
// for 16-bit documents, optionally their 16-bit twins) applied to the planes
// of one pixel layer, inside the selection, as one History step; Indexed
// documents map their colour table instead.
//
// Table for a plane: with per_channel, plane 0 takes the red table, plane 1
// green and any higher plane blue; otherwise every plane takes the mix
// (30 red + 59 green + 11 blue + 50) / 100, so three equal tables act as one.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/adjustments/tone_tables.h"
#include "raster-engine/document/color_table.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {
class PixelTx;
}  // namespace photodoc

namespace photodoc::pixel_ops {

// Red, green and blue tables of 256 bytes in the colour table's layout.
using TableSet = ColorTable;

// 16-bit tables (65,536 entries each) used on the twins of 16-bit documents
// in place of interpolating the byte tables. One table given alone serves
// every plane. Not owned: the caller keeps them alive for the call.
struct DeepTables {
  const std::uint16_t* red = nullptr;
  const std::uint16_t* green = nullptr;
  const std::uint16_t* blue = nullptr;

  DeepTables() = default;
  DeepTables(const std::uint16_t* all) : red(all), green(all), blue(all) {}  // NOLINT: one table for all
  DeepTables(const std::uint16_t* r, const std::uint16_t* g, const std::uint16_t* b) : red(r), green(g), blue(b) {}
  explicit DeepTables(const TableSet16& set)
      : red(set.empty() ? nullptr : set.r.data()),
        green(set.empty() ? nullptr : set.g.data()),
        blue(set.empty() ? nullptr : set.b.data()) {}

  bool present() const { return red != nullptr && green != nullptr && blue != nullptr; }
};

bool tables_are_identity(const TableSet& tables);
// `table` (256 bytes) as the red, green and blue tables.
TableSet uniform_tables(const std::uint8_t* table);
// The table `plane` uses (see above), into 256 bytes.
void plane_table(const TableSet& tables, std::int32_t plane, bool per_channel, std::uint8_t* out);

// The tables road: resolves the layer and the planes of `channel` (negative:
// every plane; per channel planes 0, 1 and 2 of an RGB layer), returns true
// without a step for identity tables or an empty scope, and otherwise runs
// one step labelled `label`. 16-bit documents with usable twins are
// adjusted on the twins (through `deep` when given, else by interpolating
// the byte tables) and the 8-bit planes rebuilt from them; Bitmap results
// are re-binarised. Fails with the sentences of edit_scope.h, "a History
// step is already open" or "the layer's deep planes are not usable"; a
// failure after the step opened rolls it back.
bool apply_tables(DivuzDocument& document, History& history, std::uint64_t layer_id, const TableSet& tables,
                  const std::string& label, std::string* err, std::int32_t channel, bool ignore_selection,
                  DeepTables deep = {});

// apply_tables with no 16-bit tables.
bool levels(DivuzDocument& document, History& history, std::uint64_t layer_id, const TableSet& tables,
            const std::string& label, std::string* err, std::int32_t channel, bool ignore_selection);

// Maps every listed plane in full (per_channel: planes 0, 1, 2); false with
// "channel index out of range" for a plane the layer does not have.
bool apply_unmasked(PixelLayer& layer, const TableSet& tables, const std::vector<std::int32_t>& channels,
                    bool per_channel, std::string* err = nullptr);

// Maps the listed planes inside `rect` (document coordinates), blending by
// the selection mask when the selection has one. Planes the layer does not
// have are skipped.
void apply_masked(const DivuzDocument& document, PixelLayer& layer, const TableSet& tables,
                  const std::vector<std::int32_t>& channels, bool per_channel, const IRect& rect,
                  std::string* err = nullptr);

// True when the document is 16 bits deep and the layer's twins are complete
// and of their proxies' sizes: the adjustments then work on the twins.
bool deep_pass_usable(const DivuzDocument& document, const PixelLayer& layer);

// One 16-bit table (65,536 entries) per listed twin: the twins inside
// `scope` are mapped (blended by the mask when the scope is not whole,
// re-binarised in Bitmap documents), then the 8-bit planes rebuilt there.
// Fails with "the layer's deep planes are not usable" or "channel index out
// of range", changing nothing.
struct TwinTable {
  std::int32_t plane = 0;
  const std::uint16_t* table = nullptr;
};
bool map_twins(const DivuzDocument& document, PixelLayer& layer, const std::vector<TwinTable>& tables,
               const EditScope& scope, std::string* err = nullptr);

// The roads of a step whose scope needs no selection mask (not Bitmap):
// map the listed planes inside the scope as map_twins (16 bits) or the
// plain tables (an 8-bit document) do, add the record that undoes it
// without a copy of them, and commit `tx`. False, with nothing changed,
// where they do not apply.
bool commit_table_map(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id,
                      const std::vector<TwinTable>& tables, const EditScope& scope);
struct PlaneTable {
  std::int32_t plane = 0;
  const std::uint8_t* table = nullptr;  // 256 entries
};
bool commit_byte_table_map(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id,
                           const std::vector<PlaneTable>& tables, const EditScope& scope);

// The 16-bit pass of the tables road over `scope` (the mask blends when the
// scope is not whole), then the 8-bit planes rebuilt there. Fails with "the
// layer's deep planes are not usable" or "channel index out of range".
bool apply_tables_deep(const DivuzDocument& document, PixelLayer& layer, const TableSet& tables, DeepTables deep,
                       const std::vector<std::int32_t>& channels, bool per_channel, const EditScope& scope,
                       std::string* err = nullptr);

// Per-plane tables for live previews: one entry per colour plane, empty
// where the plane stays as it is, else 256 bytes. Indexed documents fail
// with "Indexed maps its colour table, not its planes".
bool preview_plane_lut(DivuzDocument& document, std::uint64_t layer_id, const TableSet& tables,
                       std::int32_t channel, std::vector<std::vector<std::uint8_t>>* out, std::string* err = nullptr);
// The same for a layer of `plane_count` planes in a document of `mode`
// (adjustment layers hold no document; Indexed is not asked).
bool mode_plane_lut(Mode mode, std::size_t plane_count, const TableSet& tables, std::int32_t channel,
                    std::vector<std::vector<std::uint8_t>>* out, std::string* err = nullptr);

}  // namespace photodoc::pixel_ops

namespace photodoc {

// Every byte of `plane` inside `rect` (plane coordinates) becomes 255 when
// it is 128 or more, else 0.
void binarize_rect_u8(Plane8& plane, const IRect& rect);

}  // namespace photodoc
