#pragma once

// The develop view of the camera-raw window, painted on the CPU: the file's
// embedded JPEG at once, then the quick decode developed live (every tone
// curve change develops the preview again on the view's queue; a decode or
// render that a newer one overtook is dropped), beside a panel of the
// header, the vectorscope of the preview, the section headers and the
// curve slot. It also makes the full-resolution develop: 16-bit RGBA rows
// in sRGB with the XMP's orientation and crop applied.

#include <QImage>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/camera-raw/HeskDevelopControls.h"

namespace platform {
class SerialQueue;
}

namespace brenlow {

// A full-resolution develop: 16-bit RGBA rows in sRGB with the sRGB
// profile's bytes; pixels null when it failed.
struct HeskDevelopedPixels {
  std::shared_ptr<std::vector<std::uint8_t>> pixels;
  int width = 0, height = 0, rowBytes = 0;
  std::vector<std::uint8_t> icc;
};

class HeskZoriVedEditView : public QWidget {
 public:
  HeskZoriVedEditView(std::filesystem::path url, QWidget* parent = nullptr);
  ~HeskZoriVedEditView() override;

  const std::filesystem::path& url() const { return url_; }
  void setHeaderTitle(const std::string& title);
  void showTransientStatus(const std::string& status);
  // Pairs x, y in 0..1, at most 16; points all on the diagonal are no curve.
  // While a point is dragged (`interactive`) the preview develops at a
  // quarter of its pixels, so that it follows the pointer; the last call
  // of a drag is not interactive and develops the whole preview.
  void setToneCurvePoints(const std::vector<float>& xy, bool interactive = false);
  const std::vector<float>& toneCurvePoints() const { return controls_.state().curve; }
  // The develop values, their resets and their undo.
  HeskDevelopControls& controls() { return controls_; }
  // Frames drawn with a decoded or embedded picture.
  std::uint64_t presentedFrameCount() const { return presented_; }
  bool hasDevelopedPreview() const { return !developed_.isNull(); }
  bool haveFullRes() const { return haveFullRes_; }
  const std::string& status() const { return status_; }
  const std::string& cameraLine() const { return cameraLine_; }
  // The slots the window lays its curve editor and vectorscope over.
  QRect curveFrame() const;
  QRect scopeFrame() const;
  // The vectorscope's white-balance marker: the chroma of the develop's
  // white balance (Temperature and Tint at rest: the centre).
  std::pair<double, double> cameraWBMarkerUV() const;

  // Progress (0..1) and the completion come on the main queue; a view gone
  // by then drops them.
  void developedPixelsWithProgress(std::function<void(float)> progress,
                                   std::function<void(HeskDevelopedPixels)> completion);

  std::function<void()> onLayoutChanged;
  // Any develop value changed (an edit, a reset, an undo).
  std::function<void()> onAdjustmentsChanged;
  std::function<void(const std::vector<float>& before, const std::vector<float>& after)> onCurveHistograms;
  // The 256 x 256 chroma bitmap of each new develop.
  std::function<void(const std::vector<std::uint8_t>& bitmap, int count)> onScopeHistogram;
  // Once, when neither the embedded JPEG nor the decode gave a picture.
  std::function<void(const std::string& sentence)> onUnreadable;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  struct Shared;
  void startDecode();
  void renderPreview(bool interactive = false);
  void previewArrived(QImage image, std::vector<float> before, std::vector<float> after,
                      std::vector<std::uint8_t> chroma, std::uint64_t generation);
  QRect imageArea() const;
  QRect panelArea() const;

  std::filesystem::path url_;
  std::string header_;
  std::string status_;
  std::uint64_t statusToken_ = 0;
  std::string cameraLine_;
  bool haveFullRes_ = false;
  HeskDevelopControls controls_;
  bool interactive_ = false;
  QImage embedded_;
  QImage developed_;
  std::uint64_t presented_ = 0;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<platform::SerialQueue> queue_;
};

}  // namespace brenlow
