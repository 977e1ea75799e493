#pragma once

// The Scopes palette: the scope pop-up and the graph over the shared
// `WexoScopesVM`. The graph renders the waveform and parade itself at its
// own size and scale, once per composite, size and kind, and shows the
// model's quick picture through the empty graticule until then; the
// vectorscope is the model's picture. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "Brenlow/palettes/WexoRasterPaletteHost.h"

class QComboBox;

namespace brenlow {

class PanelSurface;

class WexoScopeGraphView : public QWidget {
 public:
  explicit WexoScopeGraphView(QWidget* parent = nullptr);
  ~WexoScopeGraphView() override;
  // The key the waveform was rendered for: kind|WxH|content generation.
  const std::string& waveKey() const { return waveKey_; }
  static std::string waveformKey(const std::string& kind, double width, double height, std::uint64_t generation);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void updateWaveform(double width, double height);
  std::unique_ptr<PanelSurface> wave_;
  std::string waveKey_;
};

class WexoScopesPaletteView : public WexoRasterPaletteHost {
 public:
  explicit WexoScopesPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  QComboBox* kindPopup() const { return kind_; }
  WexoScopeGraphView* graph() const { return graph_; }

 protected:
  void rebuild() override;

 private:
  QComboBox* kind_ = nullptr;
  WexoScopeGraphView* graph_ = nullptr;
};

}  // namespace brenlow
