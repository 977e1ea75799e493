#pragma once

// The undo record interface of raster documents, and the writer and reader
// through which records move their saved data to spill files and back.

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"

namespace photodoc {

class DivuzDocument;

// (layer id, rectangle in document pixels) pairs naming what to redraw;
// layer id 0 is the document as a whole, an empty rectangle the whole layer.
using DirtyList = std::vector<std::pair<std::uint64_t, IRect>>;

// Writes length-framed records. begin_record declares the exact length,
// write calls add up to it, end_record closes it. Written bytes are not
// copied: they must stay valid and unchanged until end_record returns. Any
// failure is permanent.
class SpillSink {
 public:
  virtual ~SpillSink() = default;
  virtual bool begin_record(std::uint64_t length) = 0;
  virtual bool write(const void* data, std::uint64_t length) = 0;
  virtual bool end_record() = 0;
  // Takes a whole plane whose samples a record has written and no longer
  // holds; a writer may keep it for a reader to fill again.
  virtual void let_go(Plane8&& plane) { Plane8 freed = std::move(plane); }
  virtual void let_go(Plane16&& plane) { Plane16 freed = std::move(plane); }
};

// Reads the records a SpillSink wrote, in order. end_record succeeds only
// when the record was read to its last byte. Any failure is permanent.
class SpillSource {
 public:
  virtual ~SpillSource() = default;
  virtual bool begin_record(std::uint64_t* length) = 0;
  virtual bool read(void* data, std::uint64_t length) = 0;
  virtual bool end_record() = 0;
  // A block of `length` bytes, not initialised, for a record to read its
  // samples into and hold; null when it cannot be had. A reader may hand
  // out blocks that records spilled before let go of.
  virtual std::shared_ptr<std::uint8_t> buffer(std::uint64_t length) {
    if (length == 0) return {};
    std::uint8_t* block = new (std::nothrow) std::uint8_t[length];
    if (block == nullptr) return {};
    return std::shared_ptr<std::uint8_t>(block, std::default_delete<std::uint8_t[]>());
  }
  // A plane of that size for a record to read every sample of into; its
  // samples are not cleared (a reader may hand out planes that records
  // spilled before let go of). Empty when memory runs out.
  virtual Plane8 plane8(std::int32_t rows, std::int32_t cols, std::int32_t channels) {
    return Plane8::allocate(rows, cols, 0, channels);
  }
  virtual Plane16 plane16(std::int32_t rows, std::int32_t cols) { return Plane16::allocate(rows, cols); }
  // Reads `rows` runs of `run` bytes, each `stride` bytes after the last.
  virtual bool read_rows(std::uint8_t* first, std::uint64_t run, std::uint64_t stride, std::uint64_t rows) {
    for (std::uint64_t r = 0; r < rows; ++r)
      if (!read(first + r * stride, run)) return false;
    return true;
  }
};

// One recorded change. apply and unapply alternate any number of times;
// within a step records are applied in order and unapplied in reverse, and
// the History repairs 16-bit twins afterwards, so a record need not.
class RasterChange {
 public:
  virtual ~RasterChange() = default;

  virtual void apply(DivuzDocument& document) = 0;
  virtual void unapply(DivuzDocument& document) = 0;
  // Saved bytes held in memory now; falls when the record is spilled.
  virtual std::uint64_t payload_bytes() const = 0;
  // Appends the regions the record changes, for the document as it is now.
  virtual void dirty_rects(DirtyList& /*out*/) const {}
  // A fixed label naming the kind of record ("TileSwap", ...).
  virtual const char* kind() const = 0;
  virtual bool changes_pixels() const { return true; }
  virtual bool properties_only() const { return false; }
  // Layers to refresh as a whole.
  virtual void touched_layers(std::vector<std::uint64_t>& /*out*/) const {}
  virtual bool pure_translation() const { return false; }
  // Writes the saved data to `sink` and frees it from memory; false, with
  // the data kept, when there is nothing to write or the sink failed.
  virtual bool spill(SpillSink& /*sink*/) { return false; }
  // Reads back exactly what spill wrote; false on any short or failed read.
  virtual bool unspill(SpillSource& /*source*/) { return false; }
  virtual bool is_spilled() const { return false; }
};

}  // namespace photodoc
