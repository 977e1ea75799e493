#pragma once

// The raster facade's selection and clipboard job: the selection's queries
// and commands with the marching-ants outline cache, and Copy, Cut, the
// three pastes and patterns over the process-wide clipboard image. It
// reaches the document only through the session it was made with. Main
// thread only.
//
// Combine codes: 0 replace, 1 add, 2 subtract, 3 intersect; any other value
// replaces. Rectangles are document pixels {x, y, width, height}; commands
// are one History step each and report the engine's sentence, else their
// own fallback.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/values/WexoDivuzRect.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "vector-engine/geometry/path_data.h"

namespace photodoc {
struct Clipboard;
class DivuzDocument;
class History;
struct Pattern;
}  // namespace photodoc

namespace skiabridge {

class RasterSession;
class WexoPasteboard;

class SelectionJob {
 public:
  // `session` outlives the job.
  explicit SelectionJob(RasterSession& session);
  SelectionJob(const SelectionJob&) = delete;
  SelectionJob& operator=(const SelectionJob&) = delete;

  // The session adopted another document: the outline cache and a floating
  // selection belong to the one that went.
  void documentAdopted();
  // Whether a floating selection holds the history: undo and redo wait
  // until it is committed.
  bool floatingSelectionOpen() const;

  // Selection queries; each answers without a document as well.
  bool hasSelection() const;
  bool isWholeImageSelection() const;
  bool isRectSelection() const;
  // {x = left, y = top, width, height}; zero without a selection.
  WexoDivuzRect selectionBounds() const;
  // The selection's coverage, rows × cols bytes from the top row; empty
  // without a selection or when it cannot be allocated.
  std::vector<std::uint8_t> selectionCoveragePlane() const;
  // The marching-ants outline in document pixels, null without a
  // selection. Owned by the job and valid until the selection epoch moves.
  const svgscene::PathData* selectionOutlinePath();
  bool canReselect() const;
  bool selectionHidden() const;
  // No step; the bound canvas redraws the outline.
  void setSelectionHidden(bool hidden);

  bool selectAll(std::string* error);
  bool deselect(std::string* error);
  bool reselect(std::string* error);
  bool selectRect(const WexoDivuzRect& rect, std::int64_t combine, double feather, bool antiAlias, std::string* error);
  bool selectEllipse(const WexoDivuzRect& rect, std::int64_t combine, double feather, bool antiAlias,
                     std::string* error);
  bool selectLassoPoints(const std::vector<WexoPoint>& points, std::int64_t combine, double feather, bool antiAlias,
                         std::string* error);
  bool selectWandAt(std::int64_t x, std::int64_t y, std::int64_t tolerance, bool contiguous, std::int64_t combine,
                    bool antiAlias, std::string* error);
  bool grow(std::int64_t tolerance, bool antiAlias, std::string* error);
  bool similar(std::int64_t tolerance, bool antiAlias, std::string* error);
  bool inverse(std::string* error);
  bool feather(double radius, std::string* error);
  bool moveSelectionOutlineBy(std::int64_t dx, std::int64_t dy, std::string* error);
  bool border(std::int64_t width, std::string* error);
  // Select > Modify > Expand and Contract by 1 to 500 pixels.
  bool expand(std::int64_t width, std::string* error);
  bool contract(std::int64_t width, std::string* error);
  bool selectionToAlphaChannel(const std::string& name, std::string* error);
  bool alphaChannelToSelection(std::int64_t index, std::int64_t combine, std::string* error);
  bool loadSelectionFromLayerTransparency(std::uint64_t layerId, std::int64_t combine, std::string* error);
  bool loadSelectionFromLayerMask(std::uint64_t layerId, std::int64_t combine, std::string* error);
  // `bytes` holds width x height coverage bytes, rows packed; longer data
  // is accepted. The mask's top-left pixel lies at (originX, originY).
  bool loadSelectionFromMaskBytes(const std::string& bytes, std::int64_t width, std::int64_t height,
                                  std::int64_t originX, std::int64_t originY, std::int64_t combine,
                                  std::string* error);

  // The process-wide clipboard image and pattern, shared by every raster
  // window, and the general pasteboard the image is published on (the
  // application sets the system one; tests a fake). Each copy publishes
  // with a fresh clip token, so a paste knows whether the board still
  // holds this process's pixels or another program's.
  static void setGeneralPasteboard(std::shared_ptr<WexoPasteboard> pasteboard);
  static std::shared_ptr<WexoPasteboard> generalPasteboard();
  static bool hasClipboardImage();
  static bool clipboardHoldsNativePixels();
  // The SVG text on the pasteboard as UTF-8; empty when none.
  static std::string pasteboardSVGData();
  static void clearClipboardImage();
  static bool hasPattern();
  static std::string patternName();
  static void setPatternName(const std::string& name);
  // The current pattern tile; null when none is defined.
  static const photodoc::Pattern* currentPattern();
  // Forgets the pattern and its name.
  static void clearPattern();

  bool copyToPasteboard(bool merged, std::string* error);
  bool selectionMissesLayer(std::uint64_t layerId, const std::string& command, std::string* error) const;
  bool cutToPasteboard(std::uint32_t backgroundRGB, std::string* error);
  // 0 paste, 1 paste into, 2 paste behind; `target` (document pixels) is
  // where foreign pixels are centred when at least 1 x 1. The new layer's
  // id (the targeted layer's for a channel paste), 0 on failure.
  std::uint64_t pasteKind(int kind, const WexoDivuzRect& target, std::string* error);
  bool definePattern(std::string* error);
  // The tile Define Pattern would take now, as straight RGBA rows from the
  // top, shrunk (nearest pixel) to at most `maxSide` on its longer side;
  // false when the selection gives no tile. Changes nothing.
  bool patternPreview(std::int32_t maxSide, std::string* rgba, std::int32_t* width, std::int32_t* height) const;
  bool definePatternFromRGBA(const std::string& rgba, std::int64_t width, std::int64_t height, std::string* error);
  // Pixels from another program in the document's RGB profile (from sRGB
  // when they bring none); on failure they stay as they are, with a log line
  // naming the road ("paste", or "place" when `placing`).
  void matchDocumentProfile(photodoc::Clipboard& clip, const std::vector<std::uint8_t>& profile,
                            bool placing = false) const;

 private:
  // The session's document (null without one) and its history.
  photodoc::DivuzDocument* doc() const;
  photodoc::History& history() const;
  RasterSession& session_;
  // The outline cache of the marching ants, against the session's selection epoch.
  svgscene::PathData outlinePath_;
  std::uint64_t outlineEpoch_ = 0;
  bool outlineValid_ = false;
};

}  // namespace skiabridge
