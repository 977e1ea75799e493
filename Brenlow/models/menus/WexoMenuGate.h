#pragma once

// The enabling condition of a raster menu row, a small expression language
// evaluated against a window's `WexoDocState`. Values compare equal case by
// case with their payloads. The row table itself is reached through the
// static members (defined with the table).

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Brenlow/models/menus/WexoDocState.h"

namespace brenlow {

struct WexoMenuEntry;

enum class WexoLayerGate {
  active, pixel, group, smartObject, pixelOrSmartObject, maskable, hasMask, vectorMaskable, hasVectorMask,
  notBackground, deletable, hiddenDeletable, mergeDown, mergeVisible, flatten, multiple, single, layeredMode,
  groupable, smartObjectLinked, adjustment, transparent, clippable, hasEffects,
};

bool evaluate(WexoLayerGate gate, const WexoDocState& state);

struct WexoMenuGate {
  enum class Kind {
    mode, modeIn, modeNotIn, modeTarget, channelsMin, layer, all, any, not_,
    always, document, divuzDocument, vectorDocument, selection, reselectable, selectionNotWhole, rectSelection,
    growable, adjustable, channelsBelowLimit, alphaChannel, activeAlphaChannel, mergeChannels, trap, lastFilter,
    canUndo, canRedo, clipboard, styleClipboard, dirty, revertable, paths, workPath, textSession, notBitmap,
    channelTarget, never,
  };

  Kind kind = Kind::always;
  // mode, modeTarget: the mode; channelsMin: the channel count.
  int number = 0;
  WexoLayerGate layer_gate = WexoLayerGate::active;
  std::vector<photodoc::Mode> modes;
  // all and any: the members in order; not: the one negated gate.
  std::vector<WexoMenuGate> members;

  bool operator==(const WexoMenuGate&) const = default;

  bool evaluate(const WexoDocState& state) const;

  // any(adjustable, all(modeNotIn(Bitmap, Indexed), channelTarget)), built once.
  static const WexoMenuGate& filter_gate();

  // The table's root: (menu title, rows) for File, Edit, Mode, Image, Layer,
  // Select, Filter, View and Window.
  static const std::vector<std::pair<std::string_view, const std::vector<WexoMenuEntry>*>>& menus();
  // Every row of the table, each followed by its flattened children, in
  // menu order; dividers and rows kept out of menus included.
  static std::vector<const WexoMenuEntry*> all_entries();
  // The first row in table order with exactly this id.
  static const WexoMenuEntry* entry_with_id(std::string_view id);
};

// Whether converting from the state's mode to `target` is offered.
bool mode_conversion_offered(const WexoDocState& state, photodoc::Mode target);

namespace gate {
WexoMenuGate simple(WexoMenuGate::Kind kind);
WexoMenuGate mode(photodoc::Mode mode);
WexoMenuGate modeIn(std::vector<photodoc::Mode> modes);
WexoMenuGate modeNotIn(std::vector<photodoc::Mode> modes);
WexoMenuGate modeTarget(photodoc::Mode mode);
WexoMenuGate channelsMin(int count);
WexoMenuGate layer(WexoLayerGate layer_gate);
WexoMenuGate all(std::vector<WexoMenuGate> members);
WexoMenuGate any(std::vector<WexoMenuGate> members);
WexoMenuGate not_(WexoMenuGate member);
}  // namespace gate

}  // namespace brenlow
