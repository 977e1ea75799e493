/*
 * Decides whether a menu row's condition holds for a given document state. A gate is a tree: all,
 * any and not_ recurse into their members, layer gates go to the free evaluate, mode targets go to
 * mode_conversion_offered, and the other kinds are answered directly. The builders in namespace
 * gate set the kind together with the payload field that evaluate reads for it. Evaluation changes
 * neither the gate nor the state.
 */
#include "Brenlow/models/menus/WexoMenuGate.h"

#include <algorithm>

namespace brenlow {

namespace {

bool mode_is(const WexoDocState& s, std::initializer_list<photodoc::Mode> modes) {
  return std::find(modes.begin(), modes.end(), s.mode) != modes.end();
}

}  // namespace

// Without isDivuz no layer gate holds, not even those that only count layers. In layerKind, 0
// means no active layer, 1 pixel, 2 group, 3 smart object and 4 adjustment.
bool evaluate(WexoLayerGate g, const WexoDocState& s) {
  if (!s.isDivuz) return false;
  const bool active = s.layerKind != 0;
  switch (g) {
    case WexoLayerGate::active: return active;
    case WexoLayerGate::pixel: return s.layerKind == 1;
    case WexoLayerGate::group: return s.layerKind == 2;
    case WexoLayerGate::smartObject: return s.layerKind == 3;
    case WexoLayerGate::adjustment: return s.layerKind == 4;
    case WexoLayerGate::pixelOrSmartObject: return s.layerKind == 1 || s.layerKind == 3;
    // The range matters: a layer of kind 5 would count as active but not as maskable, while
    // vectorMaskable takes any nonzero kind.
    case WexoLayerGate::maskable: return s.layerKind >= 1 && s.layerKind <= 4 && !s.isBackgroundLayer;
    case WexoLayerGate::hasMask: return s.hasLayerMask;
    case WexoLayerGate::vectorMaskable: return active && !s.isBackgroundLayer && !s.hasVectorMask;
    case WexoLayerGate::hasVectorMask: return s.hasVectorMask;
    case WexoLayerGate::notBackground: return active && !s.isBackgroundLayer;
    // Refuses the background layer only when it is the sole layer; a sole ordinary layer passes.
    case WexoLayerGate::deletable: return active && (s.layerCount > 1 || !s.isBackgroundLayer);
    case WexoLayerGate::hiddenDeletable: return s.hasDeletableHiddenLayers;
    case WexoLayerGate::mergeDown:
      // With two or more layers selected, neither the active layer's kind nor the layer below is
      // looked at.
      return s.selectedLayerCount > 1 || (s.layerBelowIsPixel && (s.layerKind == 1 || s.layerKind == 3));
    case WexoLayerGate::mergeVisible: return s.visibleLayerCount > 1;
    // A single layer still qualifies if it has transparency.
    case WexoLayerGate::flatten: return s.layerCount > 1 || s.activeLayerHasTransparency;
    case WexoLayerGate::multiple: return s.layerCount > 1;
    case WexoLayerGate::single: return s.layerCount == 1;
    case WexoLayerGate::layeredMode:
      return !mode_is(s, {photodoc::Mode::Bitmap, photodoc::Mode::Indexed, photodoc::Mode::Multichannel});
    case WexoLayerGate::groupable: return s.selectedLayerCount > 0 && !s.isBackgroundLayer;
    case WexoLayerGate::smartObjectLinked: return s.layerKind == 3;
    case WexoLayerGate::transparent: return s.layerKind == 1 && s.activeLayerHasTransparency;
    // A layer that is already clipped passes even with nothing below it; an unclipped one needs a
    // layer below.
    case WexoLayerGate::clippable: return active && !s.isBackgroundLayer && (s.activeLayerClipped || s.hasLayerBelow);
    case WexoLayerGate::hasEffects: return active && s.activeLayerHasEffects;
  }
  // Each enumerator returns above, so only a value outside the enum gets here.
  return false;
}

// Looks at the mode and channel count alone; the modeTarget gate adds the isDivuz test. No mode is
// offered as its own target, and Bitmap can go only to Grayscale.
bool mode_conversion_offered(const WexoDocState& s, photodoc::Mode target) {
  using M = photodoc::Mode;
  switch (target) {
    case M::Bitmap: return s.mode == M::Grayscale;
    case M::Grayscale: return s.mode != M::Grayscale;
    case M::Indexed: return s.mode == M::RGB;
    case M::RGB:
      // A multichannel image needs exactly three channels for RGB and exactly four for CMYK; with
      // five, only Grayscale is offered.
      return mode_is(s, {M::Grayscale, M::Indexed, M::CMYK, M::Lab}) ||
             (s.mode == M::Multichannel && s.channelCount == 3);
    case M::CMYK:
      return mode_is(s, {M::Grayscale, M::RGB, M::Lab}) || (s.mode == M::Multichannel && s.channelCount == 4);
    case M::Lab: return mode_is(s, {M::Grayscale, M::RGB, M::CMYK});
    case M::Multichannel: return mode_is(s, {M::Grayscale, M::RGB, M::CMYK, M::Lab});
  }
  return false;
}

// The flag p ties a kind to isDivuz. Without it, negative tests such as modeNotIn or notBitmap
// could hold for a vector document, which is defined here as the absence of that flag.
bool WexoMenuGate::evaluate(const WexoDocState& s) const {
  const bool p = s.isDivuz;
  // With an empty mode list modeIn never holds, while modeNotIn holds whenever p does.
  const auto in_modes = [&] { return std::find(modes.begin(), modes.end(), s.mode) != modes.end(); };
  switch (kind) {
    case Kind::mode: return p && static_cast<int>(s.mode) == number;
    case Kind::modeIn: return p && in_modes();
    case Kind::modeNotIn: return p && !in_modes();
    case Kind::modeTarget: return p && mode_conversion_offered(s, static_cast<photodoc::Mode>(number));
    // Alpha channels count too: three channels and one alpha satisfy channelsMin(4).
    case Kind::channelsMin: return p && s.channelCount + s.alphaChannelCount >= number;
    // The qualification is needed because the member function evaluate hides the free one.
    case Kind::layer: return brenlow::evaluate(layer_gate, s);
    // An empty all holds and an empty any does not; both stop at the first member that settles the
    // result.
    case Kind::all:
      return std::all_of(members.begin(), members.end(), [&](const WexoMenuGate& g) { return g.evaluate(s); });
    case Kind::any:
      return std::any_of(members.begin(), members.end(), [&](const WexoMenuGate& g) { return g.evaluate(s); });
    // Only the first member is read, and the empty test must come first because front() on an
    // empty vector is undefined. The negation also covers the member's p test, so not_(selection)
    // holds for a vector document.
    case Kind::not_: return members.empty() || !members.front().evaluate(s);
    case Kind::always:
    case Kind::document: return true;
    case Kind::divuzDocument: return p;
    case Kind::vectorDocument: return !p;
    case Kind::selection: return p && s.hasSelection;
    case Kind::reselectable: return p && s.canReselect;
    case Kind::selectionNotWhole: return p && s.hasSelection && !s.isWholeImageSelection;
    case Kind::rectSelection: return p && s.hasSelection && s.isRectSelection;
    case Kind::growable: return p && s.hasSelection && s.mode != photodoc::Mode::Bitmap;
    case Kind::adjustable:
      return p && s.mode != photodoc::Mode::Bitmap && s.mode != photodoc::Mode::Indexed && s.layerKind == 1;
    // The limit covers both sorts of channel: 4 + 11 = 15 passes, 4 + 12 = 16 does not.
    case Kind::channelsBelowLimit: return p && s.channelCount + s.alphaChannelCount < 16;
    case Kind::alphaChannel: return p && s.alphaChannelCount > 0;
    case Kind::activeAlphaChannel: return p && s.isAlphaChannelActive;
    case Kind::mergeChannels: return s.sameSizeGrayDocumentCount > 1;
    case Kind::trap: return p && s.mode == photodoc::Mode::CMYK;
    // This kind and the four after it do not test p, so a vector document can satisfy them.
    case Kind::lastFilter: return s.hasLastFilter;
    case Kind::canUndo: return s.canUndo;
    case Kind::canRedo: return s.canRedo;
    case Kind::clipboard: return s.hasClipboardImage;
    case Kind::styleClipboard: return s.hasLayerStyleClipboard;
    case Kind::paths: return p && s.hasPaths;
    case Kind::workPath: return p && s.hasWorkPath;
    case Kind::notBitmap: return p && s.mode != photodoc::Mode::Bitmap;
    case Kind::channelTarget: return p && s.isChannelTarget;
    case Kind::dirty:
    case Kind::revertable:
    case Kind::textSession:
    case Kind::never: return false;
  }
  return false;
}

// The second branch admits a channel target without an active pixel layer: in RGB with layerKind
// 2, adjustable fails but isChannelTarget lets the gate hold. Both branches rule out Bitmap and
// Indexed.
const WexoMenuGate& WexoMenuGate::filter_gate() {
  static const WexoMenuGate g = gate::any(
      {gate::simple(Kind::adjustable),
       gate::all(
           {gate::modeNotIn({photodoc::Mode::Bitmap, photodoc::Mode::Indexed}), gate::simple(Kind::channelTarget)})});
  return g;
}

namespace gate {

// Leaves the payload at its defaults, so on its own it suits kinds that read none;
// simple(Kind::modeIn), for example, has an empty list and never holds.
WexoMenuGate simple(WexoMenuGate::Kind kind) {
  WexoMenuGate g;
  g.kind = kind;
  return g;
}

WexoMenuGate mode(photodoc::Mode m) {
  WexoMenuGate g = simple(WexoMenuGate::Kind::mode);
  g.number = static_cast<int>(m);
  return g;
}

WexoMenuGate with_modes(WexoMenuGate::Kind kind, std::vector<photodoc::Mode> modes) {
  WexoMenuGate g = simple(kind);
  g.modes = std::move(modes);
  return g;
}

WexoMenuGate modeIn(std::vector<photodoc::Mode> modes) {
  return with_modes(WexoMenuGate::Kind::modeIn, std::move(modes));
}

WexoMenuGate modeNotIn(std::vector<photodoc::Mode> modes) {
  return with_modes(WexoMenuGate::Kind::modeNotIn, std::move(modes));
}

WexoMenuGate modeTarget(photodoc::Mode m) {
  WexoMenuGate g = simple(WexoMenuGate::Kind::modeTarget);
  g.number = static_cast<int>(m);
  return g;
}

WexoMenuGate channelsMin(int count) {
  WexoMenuGate g = simple(WexoMenuGate::Kind::channelsMin);
  g.number = count;
  return g;
}

WexoMenuGate layer(WexoLayerGate layer_gate) {
  WexoMenuGate g = simple(WexoMenuGate::Kind::layer);
  g.layer_gate = layer_gate;
  return g;
}

WexoMenuGate with_members(WexoMenuGate::Kind kind, std::vector<WexoMenuGate> members) {
  WexoMenuGate g = simple(kind);
  g.members = std::move(members);
  return g;
}

WexoMenuGate all(std::vector<WexoMenuGate> members) { return with_members(WexoMenuGate::Kind::all, std::move(members)); }

WexoMenuGate any(std::vector<WexoMenuGate> members) { return with_members(WexoMenuGate::Kind::any, std::move(members)); }

// The braces make a one-element vector, the member that evaluate reads through front().
WexoMenuGate not_(WexoMenuGate member) { return with_members(WexoMenuGate::Kind::not_, {std::move(member)}); }

}  // namespace gate

}  // namespace brenlow
