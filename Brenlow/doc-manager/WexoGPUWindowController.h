#pragma once

// The second editor window of a vector document: a top-level window whose
// canvas, framed by rulers, shares the document's master scene (or shows SVG
// text it is given, throttled). It titles itself with its own zoom, says how
// many elements its canvas left undrawn ("(beta)"), and reports its closing;
// the document window controller handles everything its canvas reports.
// Closing it never closes the document. Main thread only.

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/timer.h"

class QLabel;

namespace skiabridge {
class WexoSkiaModel;
class WexoSkiaView;
class WexoSkiaViewWidget;
}  // namespace skiabridge

namespace brenlow {

class WexoGPURulerContainerView;

class WexoGPUWindowController : public QWidget {
 public:
  static constexpr std::chrono::milliseconds kThrottle{250};
  static constexpr std::chrono::milliseconds kBetaDelay{300};
  static constexpr int kGap = 12;

  WexoGPUWindowController();
  ~WexoGPUWindowController() override;

  skiabridge::WexoSkiaViewWidget* skiaViewWidget() const { return skiaView_; }
  skiabridge::WexoSkiaView& skiaView() const;
  WexoGPURulerContainerView* rulerContainer() const { return rulerContainer_; }
  QLabel* betaLabel() const { return betaLabel_; }

  std::function<void()> onWindowClosed;
  std::function<void(const std::string& kind, double value)> onGuideCreateContent;
  std::function<void(const std::string& id, double value)> onGuideDialog;
  std::function<void(double x, double y)> onRulerOriginSet;
  // The document window's title for a display name at a zoom in percent
  // (its own current zoom when the flag is set); none: the bare name.
  std::function<std::string(const std::string& name, double zoomPercent, bool useCurrentZoom)> titleForZoom;
  std::string displayName;

  // The canvas draws the shared master; throttled text is then ignored.
  void bindMaster(const std::shared_ptr<skiabridge::WexoSkiaModel>& model, std::optional<std::string> baseDir);
  bool showsMaster() const;
  const std::optional<std::string>& documentBaseDir() const { return documentBaseDir_; }

  // Beside `main` on the right, tops aligned, when this window is not shown
  // yet; then shown, raised, its canvas focused and its title refreshed.
  void show_beside(QWidget* main);
  void load_svg_now(const std::optional<std::string>& svg);
  // The last of a burst loads one quiet period after it.
  void load_svg_throttled(std::string svg);
  const std::optional<std::string>& pendingSVG() const { return pendingSVG_; }
  void refresh_beta_label();
  void refresh_title();
  std::string windowTitleForDocumentDisplayName(const std::string& name) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  skiabridge::WexoSkiaViewWidget* skiaView_;
  WexoGPURulerContainerView* rulerContainer_;
  QLabel* betaLabel_;
  std::weak_ptr<skiabridge::WexoSkiaModel> masterModel_;
  std::optional<std::string> documentBaseDir_;
  std::optional<std::string> pendingSVG_;
  platform::Timer flushTask_;
  platform::Timer betaTask_;
};

}  // namespace brenlow
