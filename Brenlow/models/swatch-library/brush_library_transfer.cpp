/*
 * Moves brushes between library files and the raster brush presets. An import has two halves:
 * readBrushLibrary loads and decodes without touching the store, then finishBrushImport hands the
 * presets over and builds the status line from the counts gathered on the way. ABR input goes
 * through presetsFromABR, where one byte budget covers both the tip masks and their Base64 texts,
 * so masks are released batch by batch to make room. Export runs the other way, the extension
 * choosing between JSON and ABR.
 */
#include "Brenlow/models/swatch-library/brush_library_transfer.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"
#include "platform/base64.h"
#include "platform/uuid.h"
#include "platform/worker_pool.h"

namespace brenlow {

namespace {

std::string lower_extension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  // tolower is undefined for a negative char, hence the unsigned char cast.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string count_sentence(std::size_t n, const std::string& group) {
  return n == 1 ? "1 brush imported from " + group : std::to_string(n) + " brushes imported from " + group;
}

}  // namespace

std::vector<WexoDivuzBrush> presetsFromABR(WexoABRReadResult result, std::int64_t* unreadable,
                                           WexoABRBudget* shared) {
  std::vector<WexoABRBrush>& brushes = result.brushes;
  // The last brush holding each mask: once it is done the mask is gone and
  // its bytes go back to the budget.
  std::unordered_map<const std::uint8_t*, std::size_t> last;
  std::uint64_t held = 0;
  for (std::size_t i = 0; i < brushes.size(); ++i) {
    if (brushes[i].mask.empty()) continue;
    // Brushes may share one mask buffer, so its address is the key and its size is counted once:
    // two brushes on one 600-byte mask add 600 to `held`, not 1200.
    const auto [at, fresh] = last.try_emplace(brushes[i].mask.data(), i);
    if (fresh)
      held += brushes[i].mask.size();
    else
      at->second = i;
  }
  WexoABRBudget own{WexoABRLibrary::kMaxReadBytes, held};
  WexoABRBudget& budget = shared ? *shared : own;

  std::vector<WexoDivuzBrush> presets;
  presets.reserve(brushes.size());
  // A few brushes at a time: each preset's text is charged before it is
  // made, and the masks of a batch are let go before the next one's texts.
  constexpr std::size_t kBatch = 16;
  // Pairs a preset index with the mask to encode. It is not the brush index once a tip has been
  // refused: if brush 0 is skipped, brush 1 becomes preset 0.
  struct Encoding {
    std::size_t preset;
    const WexoABRMask* mask;
  };
  std::vector<Encoding> batch;
  for (std::size_t first = 0; first < brushes.size(); first += kBatch) {
    const std::size_t end = std::min(brushes.size(), first + kBatch);
    batch.clear();
    for (std::size_t i = first; i < end; ++i) {
      WexoABRBrush& b = brushes[i];
      WexoDivuzBrush p;
      p.id = platform::random_uuid_text();
      p.name = std::move(b.name);
      p.spacing = b.spacing;
      if (b.hasTip()) {
        // The presets carry tips of at most 999 a side; a larger one cannot
        // be kept as it is, nor one whose text the budget cannot hold.
        if (b.rows > kMaxBrushTipSide || b.cols > kMaxBrushTipSide ||
            !budget.take(platform::base64_length(b.mask.size()))) {
          if (unreadable) ++*unreadable;
          continue;
        }
        p.diameter = std::max(b.rows, b.cols);
        p.hardness = 100;
        p.tipRows = b.rows;
        p.tipCols = b.cols;
        batch.push_back({presets.size(), &b.mask});
      } else {
        // Without a tip the size is forced into 1…300, so 0 becomes 1 and 450 becomes 300.
        p.diameter = std::clamp<std::int64_t>(b.diameter, 1, 300);
        p.hardness = b.hardness;
      }
      presets.push_back(std::move(p));
    }
    // Each entry names a different preset and `presets` does not grow here, so the workers need no
    // lock. They must all be done before the loop below clears the masks they read.
    platform::parallel_for(0, static_cast<int>(batch.size()), [&](int from, int to) {
      for (int k = from; k < to; ++k) {
        const Encoding& e = batch[static_cast<std::size_t>(k)];
        presets[e.preset].tipBase64 =
            platform::base64_encode(std::string_view(reinterpret_cast<const char*>(e.mask->data()), e.mask->size()));
      }
    });
    // Walks the brushes, not `batch`, so the mask of a refused tip is released too. If brushes 2
    // and 20 share a mask, clearing it in brush 2 credits nothing; brush 20, the last holder,
    // credits the full size once.
    for (std::size_t i = first; i < end; ++i) {
      WexoABRMask& mask = brushes[i].mask;
      if (mask.empty()) continue;
      const std::uint8_t* bytes = mask.data();
      const std::size_t size = mask.size();
      mask = WexoABRMask();
      if (last.at(bytes) == i) budget.give(size);
    }
  }
  return presets;
}

// A preset becomes a sampled brush when its text decodes to exactly rows × cols bytes: 20 by 30
// needs 600 and gives diameter 30. Otherwise it still goes out, as a brush without a mask that
// keeps the preset's own diameter and hardness.
std::vector<WexoABRBrush> abrFromPresets(const std::vector<WexoDivuzBrush>& presets) {
  std::vector<WexoABRBrush> out;
  for (const WexoDivuzBrush& p : presets) {
    WexoABRBrush b;
    b.name = p.name;
    b.diameter = p.diameter;
    b.spacing = p.spacing;
    b.hardness = p.hardness;
    if (p.tipRows > 0 && p.tipCols > 0 && !p.tipBase64.empty()) {
      std::string decoded;
      if (platform::base64_decode_strict(p.tipBase64, &decoded) &&
          decoded.size() == static_cast<std::uint64_t>(p.tipRows) * static_cast<std::uint64_t>(p.tipCols)) {
        b.rows = p.tipRows;
        b.cols = p.tipCols;
        b.mask = std::vector<std::uint8_t>(decoded.begin(), decoded.end());
        b.diameter = std::max(p.tipRows, p.tipCols);
        b.hardness = 100;
      }
    }
    out.push_back(std::move(b));
  }
  return out;
}

std::optional<std::vector<WexoDivuzBrush>> presetsFromJSONFile(const std::string& text) {
  // With exceptions off, malformed text yields a discarded value, which is not an array, so it
  // ends as nullopt too. An empty array is valid and gives an empty list.
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_array()) return std::nullopt;
  std::vector<WexoDivuzBrush> presets;
  for (const nlohmann::json& element : parsed) {
    std::optional<WexoDivuzBrush> preset = brush_from_json(element);
    if (!preset) return std::nullopt;
    presets.push_back(std::move(*preset));
  }
  return presets;
}

std::string presetsToJSONFile(const std::vector<WexoDivuzBrush>& presets) {
  nlohmann::json array = nlohmann::json::array();
  for (const WexoDivuzBrush& p : presets) array.push_back(brush_to_json(p));
  // The replace handler writes U+FFFD for invalid UTF-8 in a string, where the default one would
  // throw.
  return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

WexoBrushLibraryRead readBrushLibrary(const std::filesystem::path& file, const std::optional<std::string>& group) {
  WexoBrushLibraryRead read;
  read.group = group ? *group : file.stem().string();
  std::string bytes;
  if (!platform::read_file(file, &bytes, nullptr, kWexoPSMaxFileBytes)) {
    read.failure = "Could not read " + file.filename().string() + ".";
    return read;
  }
  // A ".json" file that does not read as a preset list is no failure yet: its bytes fall through
  // to the ABR reader.
  if (lower_extension(file) == "json")
    if (std::optional<std::vector<WexoDivuzBrush>> presets = presetsFromJSONFile(bytes)) {
      read.presets = std::move(*presets);
      return read;
    }
  // One budget for the masks the reader makes and the texts the presets
  // make of them.
  WexoABRBudget budget{WexoABRLibrary::kMaxReadBytes};
  WexoABRReadResult result = WexoABRLibrary::read(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &budget);
  std::string().swap(bytes);
  // Copied out before `result` is moved away. presetsFromABR then adds to the same counter: 2 from
  // the reader and 1 tip over the size limit make 3.
  read.unreadableSampled = result.unreadableSampled;
  read.shapeApproximated = result.shapeApproximated;
  read.message = result.message;
  read.presets = presetsFromABR(std::move(result), &read.unreadableSampled, &budget);
  return read;
}

void finishBrushImport(WexoDivuzBrushesStore& store, WexoBrushLibraryRead read) {
  if (read.failure) {
    store.setStatus(*read.failure);
    return;
  }
  const std::size_t n = read.presets.empty() ? 0 : store.addImportedBrushes(std::move(read.presets), read.group);
  // When nothing was added, the reader's message stands alone instead of trailing a sentence about
  // 0 brushes.
  if (read.message && n == 0) {
    store.setStatus(*read.message);
    return;
  }
  std::vector<std::string> sentences = {count_sentence(n, read.group)};
  if (read.unreadableSampled == 1)
    sentences.push_back("1 sampled tip could not be decoded");
  else if (read.unreadableSampled > 1)
    sentences.push_back(std::to_string(read.unreadableSampled) + " sampled tips could not be decoded");
  if (read.shapeApproximated > 0)
    sentences.push_back(std::to_string(read.shapeApproximated) + " with an angle or a roundness imported as round tips");
  if (read.message) sentences.push_back(*read.message);
  std::string status;
  for (const std::string& s : sentences) status += (status.empty() ? "" : " \xC2\xB7 ") + s;
  store.setStatus(status);
}

void importBrushLibrary(WexoDivuzBrushesStore& store, const std::filesystem::path& file,
                        const std::optional<std::string>& group) {
  finishBrushImport(store, readBrushLibrary(file, group));
}

void exportBrushLibrary(WexoDivuzBrushesStore& store, const std::vector<WexoDivuzBrush>& presets,
                        const std::filesystem::path& file) {
  std::string bytes;
  if (lower_extension(file) == "json") {
    bytes = presetsToJSONFile(presets);
  } else {
    const std::vector<std::uint8_t> abr = WexoABRLibrary::write(abrFromPresets(presets));
    bytes.assign(abr.begin(), abr.end());
  }
  std::string error;
  const std::string leaf = file.filename().string();
  if (!platform::write_file_atomically(file, bytes, &error, platform::kUserFileMode)) {
    store.setStatus("Could not write " + leaf + ": " + error);
    return;
  }
  store.setStatus(presets.size() == 1 ? "1 brush exported to " + leaf
                                      : std::to_string(presets.size()) + " brushes exported to " + leaf);
}

}  // namespace brenlow
