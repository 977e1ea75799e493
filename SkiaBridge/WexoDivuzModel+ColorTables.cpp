// The colour table of an Indexed document: read, replace (one step), the
// built-in tables, ramps for the Color Table dialog, and ACT files.

#include <algorithm>
#include <cstring>

#include "SkiaBridge/WexoDivuzModel.h"
#include "platform/atomic_file.h"
#include "platform/set_error.h"
#include "raster-engine/history/color_table_swap.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/modes/color_tables.h"

namespace skiabridge {

namespace {

// Reads, replaces, matches, ramps, loads and saves a document's 256-entry colour table, which
// travels between callers and the engine as 768 bytes, three for each entry. Changes to the
// document go through one path: loading a file ends in setColorTable, which calls
// replace_color_table, and that makes the swap inside a single history transaction. Presets and
// ramps work on local tables and hand back bytes, so a caller has to pass the result to
// setColorTable before the document changes.
constexpr std::size_t kTableBytes = 768;
// The longer accepted form is the 768 table bytes plus four more.
constexpr std::size_t kActWithTrailerBytes = 772;

std::vector<std::uint8_t> table_bytes(const photodoc::ColorTable& table) {
  std::vector<std::uint8_t> bytes(kTableBytes);
  photodoc::color_table_to_bytes(table, bytes.data());
  return bytes;
}

// The engine side of Color Table: the bytes, the mode, then the step.
bool replace_color_table(photodoc::DivuzDocument& document, photodoc::History& history,
                         const std::vector<std::uint8_t>& bytes, std::string* error) {
  // Sizes between the two accepted ones, such as 770, stop here even though setColorTable lets
  // them through its own lower bound.
  if (bytes.size() != kTableBytes && bytes.size() != kActWithTrailerBytes)
    return platform::refuse(error, "not a 768-byte colour table");
  if (document.mode != photodoc::Mode::Indexed)
    return platform::refuse(error, "the Color Table belongs to Indexed Color documents");
  // Tested before the transaction below is built, so a replacement never starts inside a step that
  // is already open.
  if (history.open) return platform::refuse(error, "a History step is already open");
  // Decoding into a local table first means that bytes which fail to decode leave both document
  // and history untouched.
  photodoc::ColorTable next;
  if (!photodoc::color_table_from_bytes(bytes.data(), bytes.size(), next))
    return platform::refuse(error, "not a 768-byte colour table");
  // This must be a copy taken before the assignment below, because the history entry is built from
  // the old table.
  const photodoc::ColorTable before = document.color_table;
  photodoc::PixelTx tx(history, document, "Color Table");
  document.color_table = next;
  tx.add(std::make_unique<photodoc::pixel_ops::ColorTableSwap>(before));
  tx.commit();
  return true;
}

}  // namespace

std::vector<std::uint8_t> WexoDivuzModel::colorTable() const {
  if (!doc_) return {};
  return table_bytes(doc_->color_table);
}

bool WexoDivuzModel::setColorTable(const std::vector<std::uint8_t>& table, std::string* error) {
  if (!doc_) return platform::refuse(error, "There is no raster document.");
  // Only a lower bound, which rules out short buffers; the exact size is settled in
  // replace_color_table.
  if (table.size() < kTableBytes) return platform::refuse(error, "A colour table is 768 bytes (256 × RGB).");
  std::string message;
  if (replace_color_table(*doc_, *history_, table, &message)) return true;
  return platform::refuse(error, message.empty() ? "The colour table was refused." : message);
}

std::vector<std::string> WexoDivuzModel::presetTableNames() {
  std::vector<std::string> names;
  for (const photodoc::ColorTablePreset& preset : photodoc::color_table_presets()) names.emplace_back(preset.name);
  return names;
}

// The name must match exactly, including case. An unknown name gives an empty vector, otherwise
// the result is 768 bytes long.
std::vector<std::uint8_t> WexoDivuzModel::presetTable(const std::string& name) {
  for (const photodoc::ColorTablePreset& preset : photodoc::color_table_presets()) {
    if (name != preset.name) continue;
    photodoc::ColorTable table;
    preset.fill(table);
    return table_bytes(table);
  }
  return {};
}

std::string WexoDivuzModel::matchingPresetTableName() const {
  if (!doc_) return {};
  const std::vector<std::uint8_t> current = table_bytes(doc_->color_table);
  // Compares all 768 bytes, so one changed entry means no match, and the first equal preset in
  // list order wins. An empty string stands both for no match and for no document.
  for (const photodoc::ColorTablePreset& preset : photodoc::color_table_presets())
    if (presetTable(preset.name) == current) return preset.name;
  return {};
}

std::vector<std::uint8_t> WexoDivuzModel::tablePickRange(const std::vector<std::uint8_t>& table, std::int64_t from,
                                                         std::int64_t to, std::uint32_t fromRGB, std::uint32_t toRGB) {
  // Both ends are inclusive entry numbers from 0 to 255, and from may be greater than to as far as
  // this test goes. A 772-byte table is accepted too, but only its first 768 bytes are read.
  if (table.size() < kTableBytes || from < 0 || from > 255 || to < 0 || to > 255) return {};
  photodoc::ColorTable planes;
  photodoc::color_table_from_bytes(table.data(), kTableBytes, planes);
  photodoc::fill_color_table_ramp(planes, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to), fromRGB,
                                  toRGB);
  return table_bytes(planes);
}

bool WexoDivuzModel::loadColorTable(const std::filesystem::path& path, std::string* error) {
  std::error_code code;
  const std::uintmax_t size = std::filesystem::file_size(path, code);
  // Turns away oversized files before reading them. If the size cannot be obtained, the read below
  // decides instead, with the same 772-byte limit.
  if (!code && size > kActWithTrailerBytes)
    return platform::refuse(error, "That is not an ACT colour table (.act = 768 or 772 bytes).");
  std::vector<std::uint8_t> bytes;
  if (!platform::read_file(path, &bytes, nullptr, kActWithTrailerBytes) || bytes.empty())
    return platform::refuse(error, "The colour table file could not be read.");
  if (bytes.size() != kTableBytes && bytes.size() != kActWithTrailerBytes)
    return platform::refuse(error, "That is not an ACT colour table (.act = 768 or 772 bytes).");
  // Drops the last four bytes of a 772-byte file, so they have no influence on the table and
  // setColorTable receives exactly 768 bytes.
  bytes.resize(kTableBytes);
  return setColorTable(bytes, error);
}

bool WexoDivuzModel::saveColorTable(const std::filesystem::path& path, std::string* error) const {
  if (!doc_) return platform::refuse(error, "There is no raster document.");
  const std::vector<std::uint8_t> bytes = table_bytes(doc_->color_table);
  std::string message;
  // The view borrows from bytes, which stays alive through the call. The file gets the 768-byte
  // form without the four extra bytes, and mode 0644 lets the owner write and others read.
  if (platform::write_file_atomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                      &message, 0644))
    return true;
  return platform::refuse(error, message.empty() ? "The colour table could not be written." : message);
}

}  // namespace skiabridge
