/*
 * Builds and runs the second editor window: a canvas framed by rulers, with a small label over its
 * lower left corner. The canvas shows either a shared master scene or SVG text; while a bound
 * master is alive, throttled text is dropped. Ruler requests and closing go out through callbacks
 * that the owner sets. Two one-shot timers, for waiting text and for the label, capture this
 * window as a raw pointer, so they are cancelled on close and on destruction.
 */
#include "Brenlow/doc-manager/WexoGPUWindowController.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/views/WexoGPURulerContainerView.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"

namespace brenlow {

namespace {

constexpr int kGPUWindowWidth = 900;
constexpr int kGPUWindowHeight = 640;

std::string gpu_not_rendered_text(std::int64_t count) {
  if (count == 1) return "  1 element not rendered (beta)  ";
  return "  " + std::to_string(count) + " elements not rendered (beta)  ";
}

}  // namespace

// The initialisers rely on the members' declaration order: the canvas goes into the ruler
// container, which is in turn the label's parent.
WexoGPUWindowController::WexoGPUWindowController()
    : QWidget(nullptr, Qt::Window),
      skiaView_(new skiabridge::WexoSkiaViewWidget()),
      rulerContainer_(new WexoGPURulerContainerView(skiaView_, this)),
      betaLabel_(new QLabel(rulerContainer_)) {
  setObjectName("gpuEditorWindow");
  resize(kGPUWindowWidth, kGPUWindowHeight);
  // The rulers and canvas fill the window and follow its size.
  auto* content = new QVBoxLayout(this);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);
  content->addWidget(rulerContainer_);
  skiaView_->canvas().setSceneMode(true);
  QFont small = betaLabel_->font();
  small.setPointSizeF(10);
  betaLabel_->setFont(small);
  betaLabel_->setAutoFillBackground(true);
  QPalette colours = betaLabel_->palette();
  QColor back = colours.color(QPalette::Window);
  back.setAlphaF(0.72);
  colours.setColor(QPalette::Window, back);
  colours.setColor(QPalette::WindowText, colours.color(QPalette::PlaceholderText));
  betaLabel_->setPalette(colours);
  betaLabel_->hide();
  // The forwarding lambdas look up this window's own callbacks when called, so an owner can set
  // them after construction and an unset one is skipped.
  rulerContainer_->onGuideCreateContent = [this](const std::string& kind, double value) {
    if (onGuideCreateContent) onGuideCreateContent(kind, value);
  };
  rulerContainer_->onGuideDialog = [this](const std::string& id, double value) {
    if (onGuideDialog) onGuideDialog(id, value);
  };
  rulerContainer_->onRulerOriginSet = [this](double x, double y) {
    if (onRulerOriginSet) onRulerOriginSet(x, y);
  };
  rulerContainer_->onCameraChanged = [this] { refresh_title(); };
}

WexoGPUWindowController::~WexoGPUWindowController() {
  flushTask_.cancel();
  betaTask_.cancel();
}

skiabridge::WexoSkiaView& WexoGPUWindowController::skiaView() const { return skiaView_->canvas(); }

void WexoGPUWindowController::bindMaster(const std::shared_ptr<skiabridge::WexoSkiaModel>& model,
                                         std::optional<std::string> baseDir) {
  documentBaseDir_ = std::move(baseDir);
  skiaView().setDocumentBaseDir(documentBaseDir_.value_or(""));
  // Held weakly: showsMaster() turns false once the model is gone, and stays false for a null
  // model.
  masterModel_ = model;
  skiaView().setMasterModel(model);
  skiaView().bindMasterScene();
}

bool WexoGPUWindowController::showsMaster() const { return !masterModel_.expired(); }

void WexoGPUWindowController::show_beside(QWidget* main) {
  if (main && !isVisible()) {
    // right() is the last column inside the frame, hence the extra 1: a main window at x 100 and
    // 900 wide ends at 999, so this one starts at 1012.
    const QRect frame = main->frameGeometry();
    move(frame.right() + 1 + kGap, frame.top());
  }
  show();
  raise();
  activateWindow();
  skiaView_->setFocus(Qt::OtherFocusReason);
  refresh_title();
}

// Each call replaces the waiting text and restarts the 250 ms wait, so calls at 0, 100 and 200 ms
// load just the third text, at about 450 ms.
void WexoGPUWindowController::load_svg_throttled(std::string svg) {
  if (!isVisible() || showsMaster()) return;
  pendingSVG_ = std::move(svg);
  flushTask_.cancel();
  flushTask_ = platform::Timer::once(kThrottle, [this] {
    if (!pendingSVG_) return;
    const std::string text = std::move(*pendingSVG_);
    pendingSVG_.reset();
    skiaView().loadSVGString(text);
    refresh_beta_label();
  });
}

// Dropping the waiting text first keeps an older throttled load from replacing this one. Unlike
// the throttled path, this also refits the page.
void WexoGPUWindowController::load_svg_now(const std::optional<std::string>& svg) {
  flushTask_.cancel();
  pendingSVG_.reset();
  skiaView().loadSVGString(svg.value_or(""));
  skiaView().fitPage();
  refresh_beta_label();
}

void WexoGPUWindowController::refresh_beta_label() {
  betaTask_.cancel();
  betaTask_ = platform::Timer::once(kBetaDelay, [this] {
    const std::int64_t count = skiaView().unsupportedElementCount();
    if (count >= 1) {
      betaLabel_->setText(QString::fromStdString(gpu_not_rendered_text(count)));
      // The label is sized to its new text first, since y depends on its height: a container 600
      // high and a label 16 high give y 576.
      betaLabel_->adjustSize();
      betaLabel_->move(20, rulerContainer_->height() - 8 - betaLabel_->height());
      betaLabel_->raise();
      betaLabel_->show();
    } else {
      betaLabel_->hide();
    }
  });
}

std::string WexoGPUWindowController::windowTitleForDocumentDisplayName(const std::string& name) const {
  if (!titleForZoom) return name + " — " + (skiaView().renderBackendName().rfind("GPU", 0) == 0 ? "GPU" : "CPU");
  double zoom = 0, originX = 0, originY = 0;
  // A scale of 1.254 is passed as 125. When the scale is unavailable, not positive or not finite,
  // 0 goes out with the flag set instead.
  if (skiaView().rulerZoom(&zoom, &originX, &originY) && zoom > 0 && std::isfinite(zoom)) {
    return titleForZoom(name, std::round(zoom * 100), false);
  }
  return titleForZoom(name, 0, true);
}

void WexoGPUWindowController::refresh_title() {
  setWindowTitle(QString::fromStdString(windowTitleForDocumentDisplayName(displayName)));
}

void WexoGPUWindowController::closeEvent(QCloseEvent* event) {
  flushTask_.cancel();
  betaTask_.cancel();
  pendingSVG_.reset();
  QWidget::closeEvent(event);
  // The callback is copied so that it survives being reassigned while it runs.
  if (std::function<void()> closed = onWindowClosed) closed();
}

}  // namespace brenlow
