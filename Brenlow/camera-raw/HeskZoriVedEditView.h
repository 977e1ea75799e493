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

namespace platform {
class SerialQueue;
}

namespace brenlow {

// A full-resolution develop: pixels null when it failed.
struct HeskDevelopedPixels {
  std::shared_ptr<std::vector<std::uint8_t>> pixels;
  int width = 0, height = 0, rowBytes = 0;
};

class HeskZoriVedEditView : public QWidget {
 public:
  HeskZoriVedEditView(std::filesystem::path url, QWidget* parent = nullptr);
  ~HeskZoriVedEditView() override;

  const std::filesystem::path& url() const { return url_; }
  void setHeaderTitle(const std::string& title);
  void showTransientStatus(const std::string& status);
  // Pairs x, y in 0..1; two points on the diagonal are no curve.
  void setToneCurvePoints(const std::vector<float>& xy);
  const std::vector<float>& toneCurvePoints() const { return curve_; }
  // Frames drawn with a decoded or embedded picture.
  std::uint64_t presentedFrameCount() const { return presented_; }
  bool hasDevelopedPreview() const { return !developed_.isNull(); }
  // The slot the window lays its curve editor over, in view coordinates.
  QRect curveFrame() const;
  // The scope image (remade whenever a picture of another size arrives).
  const QImage& scopeImage() const { return scope_; }

  // Progress (0..1) and the completion come on the main queue; a view gone
  // by then drops them.
  void developedPixelsWithProgress(std::function<void(float)> progress,
                                   std::function<void(HeskDevelopedPixels)> completion);

  std::function<void()> onLayoutChanged;
  std::function<void(const std::vector<float>& before, const std::vector<float>& after)> onCurveHistograms;
  // Once, when neither the embedded JPEG nor the decode gave a picture.
  std::function<void(const std::string& sentence)> onUnreadable;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  struct Shared;
  void startDecode();
  void renderPreview();
  void previewArrived(QImage image, std::vector<float> before, std::vector<float> after, std::uint64_t generation);
  QRect imageArea() const;
  QRect panelArea() const;

  std::filesystem::path url_;
  std::string header_;
  std::string status_;
  std::vector<float> curve_ = {0, 0, 1, 1};
  QImage embedded_;
  QImage developed_;
  QImage scope_;
  std::uint64_t presented_ = 0;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<platform::SerialQueue> queue_;
};

// 16-bit RGBA rows of a develop's encoded halves.
HeskDevelopedPixels hesk_pixels16(const std::vector<std::uint16_t>& halves, int width, int height);

}  // namespace brenlow
