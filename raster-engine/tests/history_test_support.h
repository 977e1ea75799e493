/*
 * Gives history tests a change record whose answers are plain public fields, spill storage kept in
 * memory, and helpers that make and compare document states. store_step applies a record to the
 * document, hands it to the history as a finished step and returns a pointer for later inspection.
 * A record spilled into a MemorySink can be read back by giving the sink's `bytes` to a
 * MemorySource; both directions cut the payload by `blocks`, so that field must stay the same in
 * between. fill_with_noise and snapshot bracket a test: fill, take the bytes, change and undo,
 * then compare.
 */
#pragma once

// Shared fixtures of the history tests: a change record with controllable
// answers and payload, and snapshots of a document's samples.

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include <gtest/gtest.h>

#include "raster-engine/history/raster_history.h"

namespace photodoc::testing {

// Moves the document's dpi between two values and carries `data` as its
// saved payload, written as `blocks` sink records when spilled.
class FakeChange : public RasterChange {
 public:
  // The multiplier is odd, so the payload runs through all 256 byte values before it repeats: 7,
  // 38, 69 and so on. A misplaced or swapped block therefore shows up against `original`, which
  // spilling never touches.
  FakeChange(double before, double after, std::size_t payload = 0) : before(before), after(after) {
    data.resize(payload);
    for (std::size_t i = 0; i < payload; ++i) data[i] = static_cast<std::uint8_t>(i * 31 + 7);
    original = data;
  }

  void apply(DivuzDocument& document) override { document.dpi = after; }
  void unapply(DivuzDocument& document) override { document.dpi = before; }
  // Counts only the bytes held in memory, so it drops to 0 once the record is spilled.
  std::uint64_t payload_bytes() const override { return data.size(); }
  void dirty_rects(DirtyList& out) const override { out.insert(out.end(), dirty.begin(), dirty.end()); }
  const char* kind() const override { return label; }
  bool changes_pixels() const override { return pixels; }
  bool properties_only() const override { return properties; }
  void touched_layers(std::vector<std::uint64_t>& out) const override {
    out.insert(out.end(), touched.begin(), touched.end());
  }
  bool pure_translation() const override { return translation; }

  // Refuses, writing nothing, when already spilled or when there is no payload. If the sink fails
  // part-way, `data` is still whole and `spilled` still false, so the record stays usable from
  // memory.
  bool spill(SpillSink& sink) override {
    if (spilled || data.empty()) return false;
    // Rounds up, so there are at most `blocks` records: 10 bytes in 3 blocks give 4, 4 and 2,
    // while 4 bytes in 3 blocks give only two records of 2. `blocks` must be at least 1.
    const std::size_t part = (data.size() + blocks - 1) / blocks;
    for (std::size_t at = 0; at < data.size(); at += part) {
      const std::size_t n = std::min(part, data.size() - at);
      // EndEarly promises one byte more than it writes, so end_record has to refuse; WriteTooMuch
      // below sends a byte beyond the promised length, so that write has to refuse.
      const std::size_t declared = misbehave == EndEarly ? n + 1 : n;
      bool ok = sink.begin_record(declared) && sink.write(data.data() + at, n);
      if (ok && misbehave == WriteTooMuch) ok = sink.write(data.data() + at, 1);
      ok = ok && sink.end_record();
      if (!ok) {
        // Tries another record after the refusal, so that a test can see whether the sink stays
        // failed.
        later_call_succeeded = sink.begin_record(1);
        return false;
      }
    }
    // Must be stored before `data` is emptied, since unspill works out the record cuts from it.
    saved_size = data.size();
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(data);
    spilled = true;
    return true;
  }

  bool unspill(SpillSource& source) override {
    if (!spilled || fail_unspill) return false;
    // Collects into a local vector, so a failure half-way leaves the record spilled and `data`
    // empty, and a new source can be tried.
    std::vector<std::uint8_t> back;
    const std::size_t part = (saved_size + blocks - 1) / blocks;
    for (std::size_t at = 0; at < saved_size; at += part) {
      std::uint64_t n = 0;
      if (!source.begin_record(&n)) return false;
      const std::size_t old = back.size();
      back.resize(old + n);
      if (!source.read(back.data() + old, n) || !source.end_record()) return false;
    }
    data = std::move(back);
    spilled = false;
    return true;
  }

  bool is_spilled() const override { return spilled; }

  double before, after;
  std::vector<std::uint8_t> data, original;
  std::size_t saved_size = 0;
  std::size_t blocks = 1;
  enum Misbehaviour { None, WriteTooMuch, EndEarly } misbehave = None;
  bool later_call_succeeded = false;
  bool spilled = false;
  bool fail_unspill = false;
  const char* label = "Fake";
  bool pixels = true, properties = false, translation = false;
  DirtyList dirty;
  std::vector<std::uint64_t> touched;
};

// Stores one step whose record moves the document's dpi from k to k + 1.
inline FakeChange* store_step(History& history, DivuzDocument& doc, std::size_t payload = 0, std::uint64_t layer = 0) {
  const double from = doc.dpi;
  auto record = std::make_unique<FakeChange>(from, from + 1, payload);
  if (layer != 0) record->dirty.push_back({layer, IRect{0, 0, 1, 1}});
  // Taken before the move below empties `record`. The caller gets a pointer it does not own, valid
  // only while the record lives.
  FakeChange* raw = record.get();
  // Raises the dpi now, so that the next call starts from the new value and gets the next step
  // name.
  record->apply(doc);
  History::Step* step = history.begin("step " + std::to_string(static_cast<int>(from)));
  step->add(std::move(record));
  EXPECT_TRUE(history.end_step());
  return raw;
}

// A sink and source over a byte vector, framing records like the spill files
// (8-byte length, then the bytes); enough to test records without files.
class MemorySink : public SpillSink {
 public:
  bool begin_record(std::uint64_t length) override {
    if (failed || open) return fail();
    open = true;
    left = length;
    // The length is stored in the machine's own byte order, and MemorySource copies it back the
    // same way.
    const auto* p = reinterpret_cast<const std::uint8_t*>(&length);
    bytes.insert(bytes.end(), p, p + 8);
    return true;
  }
  bool write(const void* data, std::uint64_t length) override {
    // The countdown is tested last, so only otherwise valid writes use it up. With 2, two writes
    // pass and the third fails; from -1 it moves away from 0 and never triggers.
    if (failed || !open || length > left || fail_after-- == 0) return fail();
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + length);
    left -= length;
    return true;
  }
  bool end_record() override {
    if (failed || !open || left != 0) return fail();
    open = false;
    return true;
  }
  bool fail() {
    failed = true;
    return false;
  }
  std::vector<std::uint8_t> bytes;
  bool failed = false, open = false;
  std::uint64_t left = 0;
  std::int64_t fail_after = -1;  // writes allowed before one fails; -1: never
};

class MemorySource : public SpillSource {
 public:
  explicit MemorySource(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
  bool begin_record(std::uint64_t* length) override {
    // `at` never passes the end through these methods, so the subtraction cannot wrap.
    if (failed || open || bytes.size() - at < 8) return fail();
    std::memcpy(length, bytes.data() + at, 8);
    at += 8;
    left = *length;
    open = true;
    return true;
  }
  bool read(void* data, std::uint64_t length) override {
    // Checks both the rest of the record and the bytes really present, so a cut-off vector fails
    // even when its header promises more.
    if (failed || !open || length > left || length > bytes.size() - at) return fail();
    if (length > 0) std::memcpy(data, bytes.data() + at, length);
    at += length;
    left -= length;
    return true;
  }
  bool end_record() override {
    if (failed || !open || left != 0) return fail();
    open = false;
    return true;
  }
  bool fail() {
    failed = true;
    return false;
  }
  std::vector<std::uint8_t> bytes;
  std::size_t at = 0;
  std::uint64_t left = 0;
  bool failed = false, open = false;
};

// Every sample of every plane and twin of the document's pixel layers.
inline std::vector<std::uint8_t> snapshot(DivuzDocument& document) {
  // No sizes or separators are stored, so two snapshots are comparable only when layers and planes
  // have the same layout.
  std::vector<std::uint8_t> out;
  auto put8 = [&](const Plane8& p) {
    // Copies `cols` samples of each row, which keeps any row padding out of the comparison.
    for (int r = 0; r < p.rows; ++r) out.insert(out.end(), p.row(r), p.row(r) + p.cols);
  };
  auto put16 = [&](const Plane16& p) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(p.data);
    out.insert(out.end(), bytes, bytes + p.sample_count() * 2);
  };
  document.layers.for_each([&](const Layer& layer) {
    if (!layer.is_pixel()) return;
    const auto& px = static_cast<const PixelLayer&>(layer);
    for (const Plane8& p : px.planes) put8(p);
    if (px.alpha) put8(*px.alpha);
    for (const Plane16& p : px.deep_planes) put16(p);
    if (px.deep_alpha) put16(*px.deep_alpha);
  });
  return out;
}

// Fills twins with noise (low bytes included) and the proxies from them.
inline void fill_with_noise(PixelLayer& layer, std::uint32_t seed) {
  std::mt19937 rng(seed);
  for (Plane16& twin : layer.deep_planes)
    for (std::size_t i = 0; i < twin.sample_count(); ++i) twin.data[i] = static_cast<std::uint16_t>(rng());
  if (layer.deep_alpha)
    for (std::size_t i = 0; i < layer.deep_alpha->sample_count(); ++i)
      layer.deep_alpha->data[i] = static_cast<std::uint16_t>(rng());
  // The 8-bit planes are derived from the noisy twins, not filled separately, so both depths
  // describe the same picture.
  if (!layer.deep_planes.empty()) {
    layer.proxy_from_deep({0, 0, layer.bounds.height(), layer.bounds.width()});
    return;
  }
  for (Plane8& plane : layer.planes)
    for (int r = 0; r < plane.rows; ++r)
      for (int c = 0; c < plane.cols; ++c) plane.row(r)[c] = static_cast<std::uint8_t>(rng());
}

}  // namespace photodoc::testing
