#pragma once

// Undo of a table pass over a layer's planes that holds no copy of them:
// the 16-bit planes of a 16-bit layer, or the 8-bit planes of an 8-bit one.
// A mapped sample y came from the first input the table sends to y plus a
// remainder; the record keeps only the remainders, each tile row packed in
// as few bits as its largest needs: none where the table is one to one, a
// bit or two where a tone table merges neighbouring levels. Redo maps the
// tiles again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

class PixelLayer;
class Plane8;

class TableMapChange : public RasterChange {
 public:
  struct Table {
    std::int32_t plane = 0;
    const std::uint16_t* values = nullptr;  // 65536 entries
  };
  struct ByteTable {
    std::int32_t plane = 0;
    const std::uint8_t* values = nullptr;  // 256 entries
  };

  // Maps every listed 16-bit plane of the layer through its table inside
  // `rect` (plane coordinates, cut to the planes; the 8-bit planes then made
  // from the 16-bit ones there, as a table pass leaves them) and answers the
  // record that undoes it; null, with nothing changed, when a table is
  // missing, a plane is out of range, the rect is empty or the 16-bit
  // planes are not usable.
  static std::unique_ptr<TableMapChange> map(DivuzDocument& document, std::uint64_t layer_id,
                                             const std::vector<Table>& tables, const IRect& rect);
  // The same for the 8-bit planes of a layer without 16-bit planes in an
  // 8-bit document.
  static std::unique_ptr<TableMapChange> map_bytes(DivuzDocument& document, std::uint64_t layer_id,
                                                   const std::vector<ByteTable>& tables, const IRect& rect);

  void apply(DivuzDocument& document) override;
  void unapply(DivuzDocument& document) override;
  std::uint64_t payload_bytes() const override { return payload_; }
  void dirty_rects(DirtyList& out) const override;
  const char* kind() const override { return "TableMap"; }
  // The tiles' remainders and bytes move to the file; the tables stay.
  bool spill(SpillSink& sink) override;
  bool unspill(SpillSource& source) override;
  bool is_spilled() const override { return spilled_; }

 private:
  struct TilePart {
    IRect rect;  // plane coordinates
    // Where the tile's rows start in the plane's block (per row: the bit
    // count, then the packed remainders) and how long they are; 0 when
    // every remainder is 0.
    std::size_t offset = 0;
    std::size_t size = 0;
    std::vector<std::uint8_t> bytes;  // the 8-bit samples before, when they were not the 16-bit ones' high bytes
  };
  struct PlaneRecord {
    std::int32_t plane = 0;
    std::vector<std::uint16_t> forward;  // the table: 65536 entries, or 256 for 8-bit planes
    std::vector<TilePart> tiles;  // the plane's tile grid cut to the mapped rect, row-major
    // One block for all the tiles' remainders: it goes back to the system
    // whole when the record goes or spills.
    std::unique_ptr<std::uint8_t[]> block;
    std::size_t block_size = 0;
  };

  template <class Plane>
  static void map_plane(Plane& plane, const Plane8* proxy, const std::vector<IRect>& grid, PlaneRecord& record);
  PixelLayer* layer_of(DivuzDocument& document) const;

  std::uint64_t layer_id_ = 0;
  bool deep_ = true;  // the 16-bit planes were mapped, else the 8-bit ones
  IRect bounds_;      // the layer's, document coordinates
  IRect area_;        // what was mapped, plane coordinates
  std::int32_t rows_ = 0, cols_ = 0;  // the mapped planes' sizes
  std::vector<PlaneRecord> planes_;
  std::uint64_t payload_ = 0;
  bool spilled_ = false;
};

}  // namespace photodoc
