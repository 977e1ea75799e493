/*
 * Changes a layer through lookup tables as one undoable history step, and builds the per-plane
 * tables that previews use. apply_tables resolves the layer and channels, settles the area, then
 * picks a road: Indexed documents change their colour table, edits without a mask try to commit a
 * table-map record, and the rest save the touched rectangle before writing. With usable 16-bit
 * planes the work is done on those and the 8-bit planes are narrowed from them; otherwise the
 * bytes are mapped directly. Byte edits and preview tables both come from plane_table, so they
 * follow the same curves.
 */
#include "raster-engine/adjustments/table_road.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/adjustments/mask_blend.h"
#include "raster-engine/adjustments/table_rows.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/history/color_table_swap.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/table_map_change.h"

namespace photodoc::pixel_ops {

namespace {

// Rows per piece of a table pass: about 256 Ki samples.
int table_grain(std::int32_t width) { return std::max(1, 262144 / std::max(1, width)); }

// Shifts document coordinates to the layer's own rows and columns without clipping, so callers
// that index samples intersect with the bounds first. With bounds starting at top 10, document row
// 15 becomes plane row 5.
IRect to_plane(const IRect& rect, const PixelLayer& layer) {
  return {rect.top - layer.bounds.top, rect.left - layer.bounds.left, rect.bottom - layer.bounds.top,
          rect.right - layer.bounds.left};
}

// The 16-bit table of a plane: from the given 16-bit tables, else the byte
// table interpolated linearly between neighbouring entries.
void plane_table_u16(const TableSet& tables, const DeepTables& deep, std::int32_t plane, bool per_channel,
                     std::uint16_t* out) {
  if (deep.present()) {
    if (per_channel) {
      const std::uint16_t* t = plane == 0 ? deep.red : plane == 1 ? deep.green : deep.blue;
      std::copy(t, t + kTable16Size, out);
    } else if (deep.red == deep.green && deep.green == deep.blue) {
      // One table shared by all three colours is copied as it is, with no luminance step. The test
      // compares pointers, so equal contents in separate arrays still take the loop below.
      std::copy(deep.red, deep.red + kTable16Size, out);
    } else {
      for (std::size_t v = 0; v < kTable16Size; ++v)
        out[v] = static_cast<std::uint16_t>(color::luminance(deep.red[v], deep.green[v], deep.blue[v]));
    }
    return;
  }
  // Entry i stands at the widened level i x 257, so a sample that is a
  // widened byte maps to the widened entry and the identity stays exact.
  std::uint8_t t[256];
  plane_table(tables, plane, per_channel, t);
  for (std::int32_t v = 0; v < 65536; ++v) {
    // With t[1] = 10 and t[2] = 12, sample 300 has i = 1 and lies 43 above level 257, giving 10 x
    // 257 + 43 x 2 = 2656. The result stays between the two widened entries, so it fits 16 bits.
    const std::int32_t i = v / 257;
    const std::int32_t a = t[i];
    // Entry 255 has no right neighbour. Only v = 65535 lands on it, with a distance of 0, so
    // repeating a changes nothing and avoids reading past the table.
    const std::int32_t b = i < 255 ? t[i + 1] : a;
    out[v] = static_cast<std::uint16_t>(a * 257 + (v - 257 * i) * (b - a));
  }
}

}  // namespace

bool tables_are_identity(const TableSet& tables) {
  for (int i = 0; i < 256; ++i)
    if (tables.r[i] != i || tables.g[i] != i || tables.b[i] != i) return false;
  return true;
}

TableSet uniform_tables(const std::uint8_t* table) {
  TableSet tables;
  std::copy(table, table + 256, tables.r);
  std::copy(table, table + 256, tables.g);
  std::copy(table, table + 256, tables.b);
  return tables;
}

// Per channel, planes 0 and 1 take the red and green tables and any other index takes blue, so
// callers pass 0 to 2. Otherwise the plane index is not used: every plane gets one curve, the
// luminance of the three entries at each level.
void plane_table(const TableSet& tables, std::int32_t plane, bool per_channel, std::uint8_t* out) {
  if (per_channel) {
    const std::uint8_t* t = plane == 0 ? tables.r : plane == 1 ? tables.g : tables.b;
    std::copy(t, t + 256, out);
    return;
  }
  for (int i = 0; i < 256; ++i) out[i] = color::byte_luminance(tables.r[i], tables.g[i], tables.b[i]);
}

// Decides between the 16-bit and the byte road. A 16-bit document whose layer lacks consistent
// deep planes gives false and is edited through its 8-bit planes.
bool deep_pass_usable(const DivuzDocument& document, const PixelLayer& layer) {
  return document.depth == 16 && layer.has_deep_planes() && layer.deep_planes_consistent();
}

// Maps whole planes and ignores both selection and rectangle, so it suits only a scope that covers
// the layer. With per_channel the given list is replaced by planes 0, 1 and 2.
bool apply_unmasked(PixelLayer& layer, const TableSet& tables, const std::vector<std::int32_t>& channels,
                    bool per_channel, std::string* err) {
  const std::vector<std::int32_t> list = per_channel ? std::vector<std::int32_t>{0, 1, 2} : channels;
  // All indices are checked before the first write, so a failure leaves every plane as it was.
  for (std::int32_t index : list) {
    if (index < 0 || index >= static_cast<std::int32_t>(layer.planes.size())) {
      set_error(err, "channel index out of range");
      return false;
    }
  }
  for (std::int32_t index : list) {
    Plane8& plane = layer.planes[static_cast<std::size_t>(index)];
    std::uint8_t t[256];
    plane_table(tables, index, per_channel, t);
    fast::apply_table_plane(plane.data, plane.stride, plane.rows, plane.cols, t, 0);
  }
  return true;
}

void apply_masked(const DivuzDocument& document, PixelLayer& layer, const TableSet& tables,
                  const std::vector<std::int32_t>& channels, bool per_channel, const IRect& rect, std::string*) {
  // Everything below indexes rows without further checks, so the rectangle must lie inside the
  // layer.
  const IRect area = intersect(rect, layer.bounds);
  if (area.empty()) return;
  const Selection& selection = document.selection;
  const bool masked = selection_has_mask(selection);
  const IRect local = to_plane(area, layer);
  const auto width = static_cast<std::size_t>(area.width());
  for (std::int32_t index : channels) {
    if (index < 0 || index >= static_cast<std::int32_t>(layer.planes.size())) continue;
    Plane8& plane = layer.planes[static_cast<std::size_t>(index)];
    std::uint8_t t[256];
    plane_table(tables, index, per_channel, t);
    // A band of 1024-sample rows holds 262144 / 1024 = 256 rows. Bands write separate rows and may
    // run in parallel.
    platform::parallel_bands(area.height(), table_grain(area.width()), 0, [&](int first, int last) {
      // Each band owns its scratch row, so parallel bands do not overwrite each other's. It stays
      // empty without a mask, where rows are mapped in place.
      std::vector<std::uint8_t> scratch(masked ? width : 0);
      for (int y = first; y < last; ++y) {
        std::uint8_t* row = plane.row(local.top + y) + local.left;
        if (!masked) {
          fast::apply_table_u8(row, row, width, t);
          continue;
        }
        // The mapped samples go to scratch because the blend still needs the originals in row. The
        // mask is looked up in document coordinates, the row in plane coordinates.
        fast::apply_table_u8(row, scratch.data(), width, t);
        blend_row_u8(row, scratch.data(), selection_mask_at(selection, area.top + y, area.left), width);
      }
    });
  }
}

// Maps the listed 16-bit planes, then refreshes the same rectangle of their 8-bit twins. Deep
// planes and indices are checked before any write, and an area outside the layer succeeds without
// change. Tables must hold an entry for every 16-bit level and stay alive during the call.
bool map_twins(const DivuzDocument& document, PixelLayer& layer, const std::vector<TwinTable>& tables,
               const EditScope& scope, std::string* err) {
  if (!layer.has_deep_planes() || !layer.deep_planes_consistent()) {
    set_error(err, "the layer's deep planes are not usable");
    return false;
  }
  for (const TwinTable& t : tables) {
    if (t.plane < 0 || t.plane >= static_cast<std::int32_t>(layer.deep_planes.size())) {
      set_error(err, "channel index out of range");
      return false;
    }
  }
  const IRect area = intersect(scope.rect, layer.bounds);
  if (area.empty()) return true;
  const Selection& selection = document.selection;
  // A whole scope overrides the selection, which is how an edit told to ignore it gets past a mask
  // that is still set.
  const bool masked = !scope.whole && selection_has_mask(selection);
  const bool bitmap = document.mode == Mode::Bitmap;
  const IRect local = to_plane(area, layer);
  const auto width = static_cast<std::size_t>(area.width());
  for (const TwinTable& t : tables) {
    Plane16& plane = layer.deep_planes[static_cast<std::size_t>(t.plane)];
    platform::parallel_bands(area.height(), table_grain(area.width()), 0, [&](int first, int last) {
      std::vector<std::uint16_t> scratch(masked ? width : 0);
      for (int y = first; y < last; ++y) {
        std::uint16_t* row = plane.row(local.top + y) + local.left;
        if (masked) {
          fast::apply_table_u16(row, scratch.data(), width, t.table);
          blend_row_u16(row, scratch.data(), selection_mask_at(selection, area.top + y, area.left), width);
        } else {
          fast::apply_table_u16(row, row, width, t.table);
        }
        // Mapping and blending can leave grey levels, which a Bitmap may not hold, so this comes
        // after both: 32768 becomes 65535 and 32767 becomes 0.
        if (bitmap)
          for (std::size_t x = 0; x < width; ++x) row[x] = row[x] >= 32768 ? 65535 : 0;
      }
    });
  }
  // The step saved the listed planes alone: the others' 8-bit samples stay.
  for (const TwinTable& t : tables)
    narrow_rect(layer.deep_planes[static_cast<std::size_t>(t.plane)], layer.planes[static_cast<std::size_t>(t.plane)],
                local);
  return true;
}

namespace {

// A table-map record describes the edit by its tables alone. A mask makes the result depend on
// position, and Bitmap adds a threshold after the table, so both must take the road that saves the
// rectangle.
bool table_map_applies(const DivuzDocument& document, const PixelTx& tx, const EditScope& scope) {
  return (scope.whole || !selection_has_mask(document.selection)) && document.mode != Mode::Bitmap && tx.is_open();
}

bool commit_record(PixelTx& tx, std::uint64_t layer_id, std::unique_ptr<TableMapChange> record,
                   const EditScope& scope, bool deep) {
  // Without a record the transaction stays open and nothing is added, so the caller can go on to
  // the saved-rectangle road with the same transaction.
  if (!record) return false;
  tx.add(std::move(record));
  tx.deep_written = deep;
  tx.mark_dirty(layer_id, scope.rect);
  tx.commit();
  return true;
}

}  // namespace

bool commit_table_map(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id,
                      const std::vector<TwinTable>& tables, const EditScope& scope) {
  const PixelLayer* layer = resolve_pixel_layer(document, layer_id);
  if (layer == nullptr || !table_map_applies(document, tx, scope)) return false;
  // Undo needs only the remainders the tables drop, not a copy of the
  // 16-bit planes.
  std::vector<TableMapChange::Table> list;
  for (const TwinTable& t : tables) list.push_back({t.plane, t.table});
  // The record takes the rectangle in plane coordinates, while commit_record marks the document
  // rectangle dirty.
  return commit_record(tx, layer_id, TableMapChange::map(document, layer_id, list, to_plane(scope.rect, *layer)), scope,
                       true);
}

bool commit_byte_table_map(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id,
                           const std::vector<PlaneTable>& tables, const EditScope& scope) {
  const PixelLayer* layer = resolve_pixel_layer(document, layer_id);
  if (layer == nullptr || !table_map_applies(document, tx, scope)) return false;
  std::vector<TableMapChange::ByteTable> list;
  for (const PlaneTable& t : tables) list.push_back({t.plane, t.table});
  return commit_record(tx, layer_id,
                       TableMapChange::map_bytes(document, layer_id, list, to_plane(scope.rect, *layer)), scope,
                       false);
}

// Builds one 16-bit table per listed channel and hands them to map_twins. The twin list holds bare
// pointers into storage, so storage has to outlive that call.
bool apply_tables_deep(const DivuzDocument& document, PixelLayer& layer, const TableSet& tables, DeepTables deep,
                       const std::vector<std::int32_t>& channels, bool per_channel, const EditScope& scope,
                       std::string* err) {
  std::vector<std::vector<std::uint16_t>> storage;
  std::vector<TwinTable> twin_tables;
  storage.reserve(channels.size());
  for (std::int32_t index : channels) {
    storage.emplace_back(kTable16Size);
    plane_table_u16(tables, deep, index, per_channel, storage.back().data());
    twin_tables.push_back({index, storage.back().data()});
  }
  return map_twins(document, layer, twin_tables, scope, err);
}

// Checks come before the transaction opens, so a bad layer or channel, identity tables, a busy
// history or an empty scope open no step. Identity tables and an empty scope count as success.
bool apply_tables(DivuzDocument& document, History& history, std::uint64_t layer_id, const TableSet& tables,
                  const std::string& label, std::string* err, std::int32_t channel, bool ignore_selection,
                  DeepTables deep) {
  PixelLayer* layer = resolve_pixel_layer(document, layer_id, err);
  std::vector<std::int32_t> channels;
  if (layer == nullptr || !channel_list(*layer, channel, &channels, err)) return false;
  // Only the byte tables are compared here; the 16-bit tables in deep play no part in this early
  // return.
  if (tables_are_identity(tables)) return true;
  if (!history_is_free(history, err)) return false;

  if (document.mode == Mode::Indexed) {
    PixelTx tx(history, document, label);
    // The copy serves twice: the loop reads old entries from it, and the swap record keeps it for
    // undo. If entry 5 had red 40 and tables.r[40] is 60, entry 5 becomes red 60. Pixel indices
    // stay as they are, and the selection is not consulted.
    const ColorTable before = document.color_table;
    ColorTable& table = document.color_table;
    for (int k = 0; k < 256; ++k) {
      table.r[k] = tables.r[before.r[k]];
      table.g[k] = tables.g[before.g[k]];
      table.b[k] = tables.b[before.b[k]];
    }
    tx.add(std::make_unique<ColorTableSwap>(before));
    tx.mark_dirty(layer_id, layer->bounds);
    tx.commit();
    return true;
  }

  // A named channel, another mode or fewer than three planes turns this off, and each listed plane
  // then gets the luminance curve instead of its own table.
  const bool per_channel = channel < 0 && document.mode == Mode::RGB && layer->planes.size() >= 3;
  // Per channel: red, green and blue alone, whatever the scope and depth,
  // as the previews show; a further plane is no colour of the composite.
  if (per_channel) channels = {0, 1, 2};
  const EditScope scope = ignore_selection ? EditScope{layer->bounds, true, false} : selection_scope(document, *layer);
  if (scope.empty) return true;

  PixelTx tx(history, document, label);
  if (deep_pass_usable(document, *layer)) {
    std::vector<std::vector<std::uint16_t>> storage;
    std::vector<TwinTable> twin_tables;
    for (std::int32_t index : channels) {
      if (index < 0 || index >= static_cast<std::int32_t>(layer->deep_planes.size())) break;
      // Growing storage moves the inner vectors, and a moved vector keeps its buffer, so pointers
      // taken earlier stay valid.
      storage.emplace_back(kTable16Size);
      plane_table_u16(tables, deep, index, per_channel, storage.back().data());
      twin_tables.push_back({index, storage.back().data()});
    }
    // A channel without a deep plane ended the loop early and leaves the lists unequal; the record
    // is then skipped, so that no part of the channels is committed alone.
    if (twin_tables.size() == channels.size() && commit_table_map(document, tx, layer_id, twin_tables, scope))
      return true;
  } else if (document.depth != 16) {
    std::vector<std::vector<std::uint8_t>> storage;
    std::vector<PlaneTable> plane_tables;
    storage.reserve(channels.size());
    for (std::int32_t index : channels) {
      storage.emplace_back(256);
      plane_table(tables, index, per_channel, storage.back().data());
      plane_tables.push_back({index, storage.back().data()});
    }
    if (commit_byte_table_map(document, tx, layer_id, plane_tables, scope)) return true;
  }
  // This has to come before the writes below, because undo needs the samples as they were. It is
  // reached when no record was committed.
  for (std::int32_t index : channels)
    tx.touch_plane_rect(layer_id, make_edit_target(kColourPlaneTarget, index), scope.rect,
                        blend_coverage(document, scope));
  if (deep_pass_usable(document, *layer)) {
    if (!apply_tables_deep(document, *layer, tables, deep, channels, per_channel, scope, err)) return false;
    tx.deep_written = true;
  } else {
    if (scope.whole) {
      if (!apply_unmasked(*layer, tables, channels, per_channel, err)) return false;
    } else {
      apply_masked(document, *layer, tables, channels, per_channel, scope.rect, err);
    }
    // The byte road applies its own threshold here, since map_twins does that only for the 16-bit
    // road. It follows the blend, which can produce greys.
    if (document.mode == Mode::Bitmap)
      for (std::int32_t index : channels)
        binarize_rect_u8(layer->planes[static_cast<std::size_t>(index)], to_plane(scope.rect, *layer));
  }
  tx.mark_dirty(layer_id, scope.rect);
  tx.commit();
  return true;
}

bool levels(DivuzDocument& document, History& history, std::uint64_t layer_id, const TableSet& tables,
            const std::string& label, std::string* err, std::int32_t channel, bool ignore_selection) {
  return apply_tables(document, history, layer_id, tables, label, err, channel, ignore_selection);
}

// Uses the live layer only to validate the channel and count planes; mode_plane_lut builds the
// tables. The output is cleared first, so a refused call leaves no old tables behind.
bool preview_plane_lut(DivuzDocument& document, std::uint64_t layer_id, const TableSet& tables,
                       std::int32_t channel, std::vector<std::vector<std::uint8_t>>* out, std::string* err) {
  out->clear();
  if (document.mode == Mode::Indexed) {
    set_error(err, "Indexed maps its colour table, not its planes");
    return false;
  }
  PixelLayer* layer = resolve_pixel_layer(document, layer_id, err);
  std::vector<std::int32_t> channels;
  if (layer == nullptr || !channel_list(*layer, channel, &channels, err)) return false;
  return mode_plane_lut(document.mode, layer->planes.size(), tables, channel, out, err);
}

// Gives one entry per plane, left empty where the plane does not change; run_plane_tables_preview
// copies such planes plainly. A negative channel means all planes. The per-channel rule matches
// apply_tables: with four RGB planes and only red adjusted, entry 0 holds 256 bytes and the other
// three are empty.
bool mode_plane_lut(Mode mode, std::size_t plane_count, const TableSet& tables, std::int32_t channel,
                    std::vector<std::vector<std::uint8_t>>* out, std::string* err) {
  out->clear();
  if (channel >= static_cast<std::int32_t>(plane_count)) {
    set_error(err, "channel index out of range");
    return false;
  }
  std::vector<std::int32_t> channels;
  if (channel >= 0) channels.push_back(channel);
  for (std::int32_t i = 0; channel < 0 && i < static_cast<std::int32_t>(plane_count); ++i) channels.push_back(i);
  const bool per_channel = channel < 0 && mode == Mode::RGB && plane_count >= 3;
  if (per_channel) channels = {0, 1, 2};
  out->assign(plane_count, {});
  for (std::int32_t index : channels) {
    if (index >= static_cast<std::int32_t>(out->size())) continue;
    std::vector<std::uint8_t> t(256);
    plane_table(tables, index, per_channel, t.data());
    bool identity = true;
    // The test runs on the finished plane table, so a channel whose own table is the identity is
    // left out even when the others change.
    for (int i = 0; i < 256 && identity; ++i) identity = t[static_cast<std::size_t>(i)] == i;
    if (!identity) (*out)[static_cast<std::size_t>(index)] = std::move(t);
  }
  return true;
}

}  // namespace photodoc::pixel_ops

namespace photodoc {

// Forces samples to the two Bitmap levels: 128 becomes 255 and 127 becomes 0. The rectangle is in
// plane coordinates and is clipped first, so one reaching past the edge touches only existing
// samples.
void binarize_rect_u8(Plane8& plane, const IRect& rect) {
  const IRect r = clip_to(rect, plane.rows, plane.cols);
  if (r.empty() || !plane.has_data()) return;
  for (std::int32_t y = r.top; y < r.bottom; ++y) {
    std::uint8_t* row = plane.row(y);
    for (std::int32_t x = r.left; x < r.right; ++x) row[x] = row[x] >= 128 ? 255 : 0;
  }
}

}  // namespace photodoc
