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
#include "Brenlow/camera-raw/HeskRawKeyBindings.h"
#include "Brenlow/camera-raw/HeskRawLayout.h"
#include "Brenlow/camera-raw/HeskRawPanelButtons.h"
#include "Brenlow/camera-raw/HeskRawPointerRouting.h"
#include "Brenlow/camera-raw/HeskRawStatusLine.h"
#include "Brenlow/camera-raw/HeskRawToolModes.h"
#include "Brenlow/camera-raw/HeskRawViewPainter.h"
#include "Brenlow/camera-raw/HeskRenderPacer.h"
#include "SkiaBridge/camera-raw/camera_raw_develop_session.h"
#include "Brenlow/camera-raw/tools/hesk_raw_tool.h"

class QTimer;

namespace brenlow {

struct HeskPanelPaintState;

// A full-resolution develop: 16-bit (or 8-bit) RGBA rows in sRGB with the
// sRGB profile's bytes; pixels null when it failed.
struct HeskDevelopedPixels : skiabridge::CameraRawDevelopedPixels {};

// The decodes, develops, lens lookups and saves are the develop session's,
// which the view observes through its link; the tool modes, the pointer,
// the keys and the panel's buttons are its members, and callers reach each
// owner (session(), develop(), toolModes(), pointer(), panelButtons()); the
// host routing, the accessibility side and the frame's painting are the
// types beside it. Each reaches the view through its accessors and the
// narrow seat it is handed (the tools' canvas, the camera seat, the tool
// modes' seat, the status line), never as its friend.
class HeskZoriVedEditView : public QWidget,
                            public HeskRawHostRoute,
                            public HeskRawAXSide,
                            private HeskRawToolCanvas,
                            private HeskRawCameraSeat,
                            private HeskRawToolModes::Seat {
 public:
  HeskZoriVedEditView(std::filesystem::path url, QWidget* parent = nullptr);
  ~HeskZoriVedEditView() override;

  const std::filesystem::path& url() const { return url_; }
  void setHeaderTitle(const std::string& title);
  const std::string& headerTitle() const { return header_; }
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
  const HeskDevelopControls& controls() const { return controls_; }
  // Every change of the view asks for its next frame here; requests
  // coalesce into one paint on the main queue.
  void setNeedsRender() { pacer_.setNeedsRender(); }
  // Frames presented so far (the host may wait for the first).
  const HeskRenderPacer& renderPacer() const { return pacer_; }
  // The preset last applied or saved, which the preset button names; any
  // edit of the develop by hand clears it.
  const std::string& appliedPresetName() const { return appliedPreset_; }
  void setAppliedPresetName(const std::string& name);
  const std::string& status() const { return status_.text(); }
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
  const HeskOFXPass& ofxPass() const { return *ofx_; }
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

  // The decodes, develops, lens lookups and saves, and their state
  // (saving, the camera line, the lens row's text).
  skiabridge::CameraRawDevelopSession& session() { return *session_; }
  const skiabridge::CameraRawDevelopSession& session() const { return *session_; }
  // The requests the view makes of its session: previews, full develops,
  // saves and snapshots.
  HeskRawDevelopLink& develop() { return develop_; }
  const HeskRawDevelopLink& develop() const { return develop_; }

  // The save footer: Reset all, Cancel, Save over Save TIFF, Save HDR and
  // Save Alias. A host with its own save and close buttons hides it, leaving
  // Reset all alone.
  void setSaveFooterHidden(bool hidden);
  bool saveFooterHidden() const { return saveFooterHidden_; }

  // The footer's Save, and Cancel without onCancel: onClose when set, else
  // the window closes.
  void requestClose();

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
  // The tool modes, with the crop and straighten tools and the keys held.
  HeskRawToolModes& toolModes() { return modes_; }
  const HeskRawToolModes& toolModes() const { return modes_; }
  // The pointer, its gesture under way and the pixel probe.
  HeskRawPointerRouting& pointer() { return pointer_; }
  const HeskRawPointerRouting& pointer() const { return pointer_; }
  // What the panel's buttons do once released over their element.
  HeskRawPanelButtons& panelButtons() { return buttons_; }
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
  // What the tools reach of the view.
  HeskRawLayout toolLayout() const override { return currentLayout(); }
  HeskDevelopControls& toolControls() override { return controls_; }
  QSize developedPictureSize() const override { return develop_.shown().developedSize; }
  QRectF pictureRectInPreview(const HeskRawLayout& layout, QSize picture) const override {
    return imageRectInPreview(layout, picture.width(), picture.height());
  }
  bool showsUncroppedPicture() const override {
    return develop_.shown().uncropped && develop_.hasDevelopedPreview();
  }
  bool panPreview(QPointF delta) override;
  double panelScrollOffset() const override { return panelScroll_; }
  void setPanelScrollOffset(double offset) override {
    panelScroll_ = offset;
    panelScrolled();
  }
  void showPressedButton(int code) override {
    pointer_.showPressed(code);
    setNeedsRender();
  }
  void commitEditedCrop() override { modes_.commitCrop(); }
  void setToolStatus(const std::string& status) override { status_.set(status); }
  void redraw() override { setNeedsRender(); }
  void refreshToolCursor() override { modes_.refreshCursor(); }

  // What the keys, the pointer and the tool modes move of the preview.
  HeskPreviewCamera& previewCamera() override { return camera_; }
  HeskPreviewCamera::Frame previewFrame(const HeskRawLayout& layout) const override;

  // What the accessibility side reaches of the view.
  void axScrollPanelBy(double delta) override { setPanelScrollOffset(panelScroll_ + delta); }

  // What the tool modes reach of the view.
  void revealCropSection() override;
  void toolModeChanged() override { notifyToolChanged(); }

  // The picture's rectangle in the preview for a raster of this size.
  QRectF imageRectInPreview(const HeskRawLayout& layout, int width, int height) const;
  void clampPanelScroll();
  void panelScrolled();

  std::filesystem::path url_;
  std::string header_;
  HeskRawStatusLine status_;
  bool saveFooterHidden_ = false;
  float cameraAspect_ = 0;
  int hostLUTSize_ = 0;
  HeskOutputProfiles profiles_;
  bool outputProfileRowHidden_ = false;
  HeskDevelopControls controls_;
  HeskPreviewCamera camera_;
  double panelScroll_ = 0;
  std::uint32_t collapsed_ = 0;
  HeskRawToolModes modes_{*this, *this, *this, *this};
  HeskRawPointerRouting pointer_{*this, *this, *this};
  HeskRawKeyBindings keys_{*this, *this, status_};
  HeskRawPanelButtons buttons_{*this};
  std::string appliedPreset_;
  bool scopeHidden_ = false;
  bool panelRowsHidden_ = false;
  QTimer* camTimer_ = nullptr;
  QElapsedTimer camClock_;
  // What the session tells lands through the link.
  HeskRawDevelopLink develop_{*this, status_};
  std::unique_ptr<skiabridge::CameraRawDevelopSession> session_;
  std::unique_ptr<HeskOFXPass> ofx_;
  HeskRawViewPainter painter_;
  HeskRenderPacer pacer_;
};

}  // namespace brenlow
