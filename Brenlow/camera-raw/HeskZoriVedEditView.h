#pragma once

// The develop view of the camera-raw window, painted on the CPU: the file's
// embedded JPEG at once, then the quick decode developed live (every tone
// curve change asks its develop session for the preview again; a decode or
// render that a newer one overtook is dropped), beside a panel of the
// header, the vectorscope of the preview, the section headers and the
// curve slot. It also asks for the full-resolution develop: 16-bit RGBA
// rows in sRGB with the XMP's orientation and crop applied.

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopControls.h"
#include "Brenlow/camera-raw/HeskDevelopPanelPainter.h"
#include "Brenlow/camera-raw/HeskOFXPass.h"
#include "Brenlow/camera-raw/HeskPreviewCamera.h"
#include "Brenlow/camera-raw/HeskRawAXSide.h"
#include "Brenlow/camera-raw/HeskRawDevelopLink.h"
#include "Brenlow/camera-raw/HeskRawHostRoute.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskRawPointerRouting.h"
#include "Brenlow/camera-raw/HeskRawToolModes.h"
#include "Brenlow/camera-raw/HeskRawViewPainter.h"
#include "Brenlow/camera-raw/HeskRenderPacer.h"
#include "SkiaBridge/camera-raw/camera_raw_develop_session.h"
#include "Brenlow/camera-raw/tools/hesk_crop_tool.h"
#include "Brenlow/camera-raw/tools/hesk_grading_wheel_tool.h"
#include "Brenlow/camera-raw/tools/hesk_hsl_curve_tool.h"
#include "Brenlow/camera-raw/tools/hesk_pan_tool.h"
#include "Brenlow/camera-raw/tools/hesk_panel_scroll_tool.h"
#include "Brenlow/camera-raw/tools/hesk_raw_tool.h"
#include "Brenlow/camera-raw/tools/hesk_straighten_tool.h"

class QTimer;

namespace brenlow {

struct HeskPanelPaintState;

// A full-resolution develop: 16-bit (or 8-bit) RGBA rows in sRGB with the
// sRGB profile's bytes; pixels null when it failed.
struct HeskDevelopedPixels : skiabridge::CameraRawDevelopedPixels {};

// The preview's sharpening radius scale (the develop session's).
inline float HeskPreviewSharpenScale(double developedOverFull) {
  return skiabridge::CameraRawDevelopSession::sharpenScale(developedOverFull);
}

// The decodes, develops, lens lookups and saves are the develop session's,
// which the view observes through its link; the host routing, the
// accessibility side, the keys, the pointer, the buttons, the tool modes
// and the frame's painting are the types beside it.
class HeskZoriVedEditView : public QWidget,
                            public HeskRawHostRoute,
                            public HeskRawAXSide,
                            private HeskRawToolCanvas {
 public:
  using CachedRenderResolver = skiabridge::CameraRawDevelopSession::CachedRenderResolver;

  HeskZoriVedEditView(std::filesystem::path url, QWidget* parent = nullptr);
  ~HeskZoriVedEditView() override;

  // Process-wide; none by default.
  static void setCachedRenderResolver(CachedRenderResolver resolver) {
    HeskRawDevelopLink::setCachedRenderResolver(std::move(resolver));
  }

  const std::filesystem::path& url() const { return url_; }
  void setHeaderTitle(const std::string& title);
  void showTransientStatus(const std::string& status);
  // Pairs x, y in 0..1, at most 16; points all on the diagonal are no curve.
  // While a point is dragged (`interactive`) the preview develops at the
  // size it is shown at (at most 1024 pixels), so that it follows the
  // pointer; the last call of a drag is not interactive and develops the
  // whole preview.
  void setToneCurvePoints(const std::vector<float>& xy, bool interactive = false);
  const std::vector<float>& toneCurvePoints() const { return controls_.state().curve; }
  // The develop values, their resets and their undo.
  HeskDevelopControls& controls() { return controls_; }
  // Frames presented so far; the host may wait for the first.
  std::uint64_t presentedFrameCount() const { return pacer_.presentedFrameCount(); }
  // Every change of the view asks for its next frame here; requests
  // coalesce into one paint on the main queue.
  void setNeedsRender() { pacer_.setNeedsRender(); }
  const HeskRenderPacer& renderPacer() const { return pacer_; }
  bool hasDevelopedPreview() const { return !developed_.isNull(); }
  const QImage& developedPreview() const { return developed_; }
  // The preset last applied or saved, which the preset button names; any
  // edit of the develop by hand clears it.
  const std::string& appliedPresetName() const { return appliedPreset_; }
  void setAppliedPresetName(const std::string& name);
  bool haveFullRes() const { return session_->haveFullRes(); }
  const std::string& status() const { return status_; }
  const std::string& cameraLine() const { return session_->cameraLine(); }
  // What is on screen before a decode landed came from the resolver.
  bool showsCachedPlaceholder() const { return cachedPlaceholder_; }
  bool showsEmbeddedPreview() const { return developed_.isNull() && !embedded_.isNull(); }
  // The sensor aspect a RAF header records, 0 for other files.
  float cameraAspect() const { return cameraAspect_; }

  // The host document's display lattice over the preview: N³ RGB floats,
  // red fastest, N 2..128; anything else (or empty) removes it.
  void setHostDisplayLUT(std::vector<float> lattice, int n);
  int hostDisplayLUTSize() const { return hostLUTSize_; }
  // The panel's Output ▸ Profile list, which the host fills: the selected
  // ICC entry's bytes are the profile the full develop and the saves take
  // the develop's numbers in, and a film look entry is developed in the
  // preview and the full develop alike.
  HeskOutputProfiles& outputProfiles() { return profiles_; }
  const HeskOutputProfiles& outputProfiles() const { return profiles_; }
  // Leaves the Output section out of the panel; hiding it selects the
  // list's default entry.
  void setOutputProfileRowHidden(bool hidden);
  bool outputProfileRowHidden() const { return outputProfileRowHidden_; }
  // The plug-in the full develop runs last and the live pass bakes over the
  // preview; an empty identifier runs none.
  // A new plug-in starts with `label` (its identifier names it without one).
  void setOFXPlugin(const std::string& identifier, const nlohmann::json& params, const std::string& label = {});
  // The live plug-in pass: its state, setters and last bake.
  HeskOFXPass& ofxPass() { return *ofx_; }
  // The slots the window lays its curve editor and vectorscope over.
  QRect curveFrame() const;
  // The part of curveFrame inside the panel's scrolling part.
  QRect curveShownPart() const;
  QRect scopeFrame() const;
  // The vectorscope's white-balance marker: the chroma of the develop's
  // white balance (Temperature and Tint at rest: the centre).
  std::pair<double, double> cameraWBMarkerUV() const;

  // Progress (0..1) and the completion come on the main queue; a view gone
  // by then drops them.
  // `eightBit`: 8-bit RGBA rows, each sample (v × 255 + 32767) / 65535 of
  // the 16-bit develop. A null completion does nothing at all.
  void developedPixelsInEightBit(bool eightBit, std::function<void(float)> progress,
                                 std::function<void(HeskDevelopedPixels)> completion);
  void developedPixelsWithProgress(std::function<void(float)> progress,
                                   std::function<void(HeskDevelopedPixels)> completion) {
    developedPixelsInEightBit(false, std::move(progress), std::move(completion));
  }
  void developedPixelsWithCompletion(std::function<void(HeskDevelopedPixels)> completion) {
    developedPixelsInEightBit(false, nullptr, std::move(completion));
  }
  void developedPixelsRGBA8WithCompletion(std::function<void(HeskDevelopedPixels)> completion) {
    developedPixelsInEightBit(true, nullptr, std::move(completion));
  }

  // Ctrl+S: the developed full-resolution picture, framed as the full
  // develop frames it, as a 16-bit sRGB TIFF beside the file (the name
  // "<base>_dev.tif", then "<base>_dev 2.tif", …). One save at a time; the
  // result comes as the status line.
  void saveDevelopedTIFF() { saveDevelopedInMode(1); }
  // The same as a 10-bit PQ HEIC ("<base>_dev_hdr.heic"), without the
  // plug-in pass.
  void saveDevelopedHDR() { saveDevelopedInMode(2); }
  // Mode 1 the sRGB TIFF, 2 the HDR HEIC, any other a 16-bit TIFF in the
  // selected output profile, tagged with it (the footer's Save TIFF).
  void saveDevelopedInMode(int mode) { develop_.saveDevelopedInMode(mode); }
  bool saving() const { return session_->saving(); }
  // -1 idle, else 0..1.
  float saveProgress() const { return session_->saveProgress(); }

  // The save footer: Reset all, Cancel, Save over Save TIFF, Save HDR and
  // Save Alias. A host with its own save and close buttons hides it, leaving
  // Reset all alone.
  void setSaveFooterHidden(bool hidden);
  bool saveFooterHidden() const { return saveFooterHidden_; }

  // The footer's Save, and Cancel without onCancel: onClose when set, else
  // the window closes.
  void requestClose();

  // What the panel is drawn from now (the painter and the accessibility
  // items read it), and the status pill over the
  // preview's lower left: its text ("Saving… N%" while saving), its
  // rectangle and, while saving, the progress bar under it (empty rectangles
  // when there is nothing to draw).
  HeskPanelPaintState panelPaintState() const { return HeskRawViewPainter::panelPaintState(*this); }
  using StatusPill = HeskRawStatusPill;
  StatusPill statusPill(const HeskRawLayout& layout) const { return HeskRawViewPainter::statusPill(*this, layout); }
  QFont statusFont() const { return HeskRawViewPainter::statusFont(font()); }
  static std::string statusSummary(int width, int height, const std::string& cameraLine, const std::string& probe,
                                   bool deepColour, bool extendedRange) {
    return HeskRawViewPainter::statusSummary(width, height, cameraLine, probe, deepColour, extendedRange);
  }

  // The full raster scaled to `longEdge` (never enlarged), developed with
  // the current settings (no sharpening rescale, no crop being edited) and
  // the plug-in pass when one is set, as 8-bit sRGB. The completion comes on
  // the main queue, a null image when the develop failed; with no full
  // raster yet or a long edge below 1 it is called at once with a null one.
  void developedSnapshotWithLongEdge(int longEdge, std::function<void(QImage)> completion) {
    develop_.developedSnapshotWithLongEdge(longEdge, std::move(completion));
  }

  // The panel and preview as laid out now, for the view's size and scroll.
  HeskRawLayout currentLayout() const;
  // Where the picture is drawn now, in view points, before a crop turn
  // being dragged; empty with nothing to show.
  QRectF pictureRectInView() const;
  const HeskPreviewCamera& camera() const { return camera_; }
  double panelScroll() const { return panelScroll_; }
  std::uint32_t collapsedSections() const { return collapsed_; }
  // Collapses or expands a panel section (0..11); the choice is kept in the
  // user defaults.
  void toggleSection(int section);
  // A section's eye as one undo step: the bypass bit of most sections; the
  // Vectorscope's shows or hides the scope (kept in the user defaults, no
  // undo); HSL Curves' flips the HSL switch; Color Grading's switches the
  // wheels on when they are off, else flips its bit. Lens Corrections and
  // Crop have none.
  void toggleSectionEye(int section);
  bool scopeHidden() const { return scopeHidden_; }
  // The window lays out neither the colour-grading wheels nor the HSL graphs.
  void setPanelRowsHidden(bool hidden);
  // "crop" in crop mode, "straighten" in straighten mode, "pan" with the
  // hand tool armed and Z not held, else "zoom".
  std::string activeToolID() const { return HeskRawToolModes::activeToolID(*this); }
  // The zoom scrub zooms (rather than pans) on a drag.
  bool zoomToolOwnsPreview() const { return HeskRawToolModes::zoomToolOwnsPreview(*this); }
  // "crop" and "straighten" enter their mode, "pan" arms the hand tool;
  // each leaves the others, anything else leaves all three.
  void armTool(const std::string& tool) { HeskRawToolModes(*this).armTool(tool); }
  // Crop aspect preset 0..8 on the edited crop (entering crop mode first):
  // 0 the camera's aspect (on the whole frame), 1 the picture's, 2 free,
  // then 1:1, 4:5, 5:7, 2:3, 4:3 and 16:9 in the crop's orientation, fitted
  // inside the edited frame about its centre; drags then keep that aspect.
  void applyCropPreset(int preset) { HeskRawToolModes(*this).applyCropPreset(preset); }
  // The edited crop turned between landscape and portrait about its centre.
  double cropAspect() const { return crop_.aspect(); }
  void swapCropAspect() { HeskRawToolModes(*this).swapCropAspect(); }
  int editedCropPreset() const { return crop_.preset(); }
  bool cropRotating() const { return crop_.rotating(); }
  // The straighten angle a rotation drag in crop mode would give now.
  float cropRotationTotalDeg() const { return crop_.rotationTotalDeg(); }
  // The Film section's separation view 0..7 (a display aid, not a setting).
  int cmykDebug() const { return cmykDebug_; }
  // The lens profile row's text: the matched profile, empty when the file
  // has none or the correction is off.
  const std::string& lensDisplay() const { return session_->lensDisplay(); }
  // A lens lookup is running (the first reads the lens database); the
  // profile row says so until its answer lands.
  bool lensBusy() const { return session_->lensBusy(); }
  int pressedButton() const { return pressedButton_; }
  int dragIndex() const { return dragIndex_; }
  bool straightenMode() const { return mode_ == Mode::straighten; }
  // Crop mode shows the whole picture with the crop's frame; the edges
  // being edited commit as one undo step.
  bool cropMode() const { return mode_ == Mode::crop; }
  const std::array<float, 4>& editedCrop() const { return crop_.edges(); }
  void enterCropMode() { HeskRawToolModes(*this).enterCropMode(); }
  void cancelCropMode() { HeskRawToolModes(*this).cancelCropMode(); }
  void commitCrop() { HeskRawToolModes(*this).commitCrop(); }
  // The edited crop's rectangle over the picture in the preview; empty
  // until the uncropped preview is shown.
  QRectF cropRectInView(const HeskRawLayout& layout) const { return HeskRawToolModes::cropRectInView(*this, layout); }
  bool zKeyDown() const { return zKeyDown_; }
  bool spaceHeld() const { return spaceHeld_; }
  // The pixel probe: "R %d  G %d  B %d" of the developed pixel under the
  // pointer, empty off the picture.
  const std::string& probeText() const { return probe_; }
  void updateProbeAt(QPointF p) { HeskRawPointerRouting(*this).probe(p); }
  // The pointer moving with no button down: over the open profile list it
  // only moves the row under the pointer, elsewhere it probes.
  void pointerHover(QPointF p) { HeskRawPointerRouting(*this).hover(p); }
  // The pointer as the mouse events hand it on, in view points: a press
  // with its click count, drags, the release (whose modifiers a button
  // sees), the wheel (pixel deltas for a trackpad, angle deltas for a
  // wheel) and a pinch's magnification.
  void pointerPress(QPointF p, int clicks, Qt::KeyboardModifiers mods) {
    HeskRawPointerRouting(*this).press(p, clicks, mods);
  }
  void pointerDrag(QPointF p) { HeskRawPointerRouting(*this).drag(p); }
  void pointerRelease(QPointF p, Qt::KeyboardModifiers mods) { HeskRawPointerRouting(*this).release(p, mods); }
  void pointerMiddlePress(QPointF p) { HeskRawPointerRouting(*this).middlePress(p); }
  void pointerMiddleDrag(QPointF p) { middlePan_.pointerDragged(p); }
  void pointerMiddleRelease() { middlePan_.pointerUp({}); }
  void wheelAt(QPointF p, QPointF pixelDelta, QPointF angleDelta, Qt::KeyboardModifiers mods) {
    HeskRawPointerRouting(*this).wheel(p, pixelDelta, angleDelta, mods);
  }
  void pinchAt(QPointF p, double magnification) { HeskRawPointerRouting(*this).pinch(p, magnification); }
  // The camera eased to a zoom and pan over 0.28 s (Ctrl+0 to fit); a
  // press or a scroll stops it where it got to.
  void animateCameraTo(float zoom, float panX, float panY);
  void cancelCamAnimation();



  // A develop file dropped on the view: the first dropped ".xmp" or ".acr"
  // file (any case). Drops are taken only while this is set.
  std::function<void(const std::filesystem::path& file)> onXMPFileDropped;
  // The dropped file the view would take from these URLs; empty for none.
  static std::filesystem::path droppedDevelopFile(const QList<QUrl>& urls);
  // Once, when neither the embedded JPEG nor the decode gave a picture.
  std::function<void(const std::string& sentence)> onUnreadable;

 protected:
  // Ctrl+Z undoes the develop's last step, Ctrl+Shift+Z redoes it; Escape
  // leaves crop or straighten mode, else asks for the close; keys the view
  // does not bind go on to the window.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  friend class HeskRawAXSide;
  friend class HeskRawDevelopLink;
  friend class HeskRawKeyBindings;
  friend class HeskRawPanelButtons;
  friend class HeskRawPointerRouting;
  friend class HeskRawToolModes;
  friend class HeskRawViewPainter;
  // The tool a left press on the preview goes to; the zoom scrub is the
  // camera's.
  enum class Mode { zoom, crop, straighten, pan };

  // What the tools reach of the view.
  HeskRawLayout toolLayout() const override { return currentLayout(); }
  HeskDevelopControls& toolControls() override { return controls_; }
  QSize developedPictureSize() const override { return developedSize_; }
  QRectF pictureRectInPreview(const HeskRawLayout& layout, QSize picture) const override {
    return imageRectInPreview(layout, picture.width(), picture.height());
  }
  bool showsUncroppedPicture() const override { return developedUncropped_ && !developed_.isNull(); }
  bool panPreview(QPointF delta) override;
  double panelScrollOffset() const override { return panelScroll_; }
  void setPanelScrollOffset(double offset) override {
    panelScroll_ = offset;
    panelScrolled();
  }
  void showPressedButton(int code) override {
    pressedButton_ = code;
    setNeedsRender();
  }
  void commitEditedCrop() override { commitCrop(); }
  void setToolStatus(const std::string& status) override { status_ = status; }
  void redraw() override { setNeedsRender(); }
  void refreshToolCursor() override { refreshCursor(); }

  void startDecode(bool again = false) { develop_.startDecode(again); }
  // The develop record of the current values and the selected film look.
  korvi::raw::HeskAdjustValues developValues(int cmykDebug, bool withLUT = true) const;
  void renderPreview(bool interactive = false) { develop_.renderPreview(interactive); }
  HeskPreviewCamera::Frame cameraFrame(const HeskRawLayout& layout) const;
  // The pixel size the camera and the crop frame measure the picture in.
  QSize shownPictureSize() const;
  // The picture's rectangle in the preview for a raster of this size.
  QRectF imageRectInPreview(const HeskRawLayout& layout, int width, int height) const;
  void clampPanelScroll();
  void panelScrolled();
  void refreshCursor() { HeskRawToolModes(*this).refreshCursor(); }
  void disarmZoomMode() { HeskRawToolModes(*this).disarmZoomMode(); }
  void refreshLensCorrection() { develop_.refreshLensCorrection(); }
  // Crop mode shows the Crop section: expanded and scrolled into view.
  void revealCropSection();

  std::filesystem::path url_;
  std::string header_;
  std::string status_;
  std::uint64_t statusToken_ = 0;
  bool saveFooterHidden_ = false;
  bool cachedPlaceholder_ = false;
  float cameraAspect_ = 0;
  int hostLUTSize_ = 0;
  HeskOutputProfiles profiles_;
  bool outputProfileRowHidden_ = false;
  HeskDevelopControls controls_;
  bool interactive_ = false;
  QImage embedded_;
  QImage developed_;
  // The pixel size of the framed raster the developed preview stands for
  // (the preview itself develops at the size shown), and the long edge
  // the last develop was asked to reach.
  QSize developedSize_;
  int shownEdgeAsked_ = 0;
  // The preview on screen is a drag's coarse frame.
  bool developedCoarse_ = false;
  // The preview on screen was developed for an output profile, without the
  // host's lattice: the profile pass applies it after its conversion.
  bool developedForProfile_ = false;
  HeskPreviewCamera camera_;
  double panelScroll_ = 0;
  std::uint32_t collapsed_ = 0;
  int pressedButton_ = 0;
  int dragIndex_ = -1;
  QPointF lastMouse_;
  bool zKeyDown_ = false;
  bool developedUncropped_ = false;
  bool spaceHeld_ = false;
  bool zoomOptionDown_ = false;
  Mode mode_ = Mode::zoom;
  HeskCropTool crop_{*this};
  HeskStraightenTool straighten_{*this};
  // The hand for the left button (Space held or the hand tool) and the
  // middle one's.
  HeskPanTool handPan_{*this}, middlePan_{*this};
  HeskGradingWheelTool wheels_{*this};
  HeskHSLCurveTool hslCurves_{*this};
  HeskPanelScrollTool panelScrollBar_{*this};
  // The tool the left press under way went to, if any.
  HeskRawTool* gesture_ = nullptr;
  std::string probe_;
  std::string appliedPreset_;
  bool scopeHidden_ = false;
  bool panelRowsHidden_ = false;
  int cmykDebug_ = 0;
  QTimer* camTimer_ = nullptr;
  QElapsedTimer camClock_;
  // What the session tells lands through the link.
  HeskRawDevelopLink develop_{*this};
  std::unique_ptr<skiabridge::CameraRawDevelopSession> session_;
  std::unique_ptr<HeskOFXPass> ofx_;
  HeskRawViewPainter painter_;
  HeskRenderPacer pacer_;
};

}  // namespace brenlow
