#pragma once

// One raster image in memory. Documents are owned uniquely (the raster model
// facade owns the live one) and used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/alpha_channel.h"
#include "raster-engine/document/color_table.h"
#include "raster-engine/document/irect.h"
#include "raster-engine/document/layer_stack.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/selection.h"

namespace photodoc {

inline constexpr std::int32_t kMaxDocumentHeight = 32767;
inline constexpr std::int32_t kMaxDocumentWidth = 30720;

struct Guide {
  bool vertical = false;  // key "axis": "v" or "h"
  double pos = 0;         // pixels
};

class DivuzDocument {
 public:
  DivuzDocument();
  ~DivuzDocument();
  DivuzDocument(const DivuzDocument&) = delete;
  DivuzDocument& operator=(const DivuzDocument&) = delete;

  // A new document with one layer: "Layer 1", transparent, when
  // `transparent` is set in a mode that allows it; otherwise an opaque
  // white "Background". Null for heights outside 1 to 32767, widths outside
  // 1 to 30720, or when memory runs out. A dpi of 0 or less gives 72.
  static std::unique_ptr<DivuzDocument> create(Mode mode, std::int32_t height, std::int32_t width,
                                               bool transparent, double dpi = 72);

  // The bottom root layer when it is a pixel Background, else null.
  PixelLayer* background_layer();
  // The active layer when it exists and holds pixels, else null.
  PixelLayer* active_pixel_layer();
  // The only root layer when it is the only one and holds pixels, else null.
  PixelLayer* single_pixel_layer();

  // True when every invariant of a well-formed document holds; otherwise
  // `message` (when given) receives the first broken rule. Never changes
  // the document.
  bool validate(std::string* message = nullptr) const;

  // The selection's coverage of canvas pixel (row, col); 0 off the canvas.
  std::uint8_t selection_value_at(std::int32_t row, std::int32_t col) const;
  // The selection's bounds; the zero rectangle when nothing is selected.
  IRect selection_bounds() const;

  Mode mode = Mode::RGB;
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t depth = 8;  // bits per channel: 8 or 16
  double dpi = 72;
  ColorTable color_table;
  LayerStack layers;
  std::uint64_t active_layer = 0;  // 0: none
  std::vector<AlphaChannel> alpha_channels;
  Selection selection;
  Selection last_selection;  // as it was at the last Deselect
  std::string paths_svg;
  std::string clipping_path;
  double clipping_flatness = 0;
  std::vector<Guide> guides;
  std::string proof_preset;
  std::string proof_profile_path;
  bool proof_enabled = false;
  std::vector<std::uint8_t> icc_profile;  // empty: untagged
  std::string icc_name;
  std::vector<std::vector<std::uint8_t>> raw_resources;  // written back unchanged
  // What its reader could not read or keep, in sentences for the user; the
  // open road warns with it when the document opens.
  std::string open_note;
  // What its reader did otherwise than the file's program would, though
  // nothing was lost (a mode drawn another way); the open road tells it
  // without a warning.
  std::string open_remark;
  const std::uint64_t serial;  // unique within the process
};

// The next value of the process-wide document counter (the first is 1).
std::uint64_t next_document_serial();

// Index of the first Quick Mask channel with a plane, or -1.
std::int32_t quick_mask_channel_index(const DivuzDocument& document);

// The byte that means white paper in channel `channel` of `mode`.
std::uint8_t background_fill_value(Mode mode, std::int32_t channel, const ColorTable& table);

// Adds a transparent pixel layer over `rect` (the canvas when empty) right
// above layer `reference_id` (the top of the roots when 0 or absent). Null
// for Bitmap and Indexed documents or when memory runs out. The active
// layer stays as it is.
PixelLayer* add_empty_pixel_layer(DivuzDocument& document, const std::string& name, const IRect& rect,
                                  std::uint64_t reference_id);

}  // namespace photodoc
