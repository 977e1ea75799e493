#pragma once

// The Gradient palette's road to the one document window it was made for:
// that window's vector engine, raster document and Errors window. A closed
// window answers that it is gone, so a late apply writes nowhere. Main thread.

#include <memory>

#include "Brenlow/models/gradients/WexoGradientPaletteSync.h"

namespace brenlow {

class WexoWindowSession;

class WexoGradientWindowLink : public WexoGradientDocumentLink {
 public:
  explicit WexoGradientWindowLink(std::weak_ptr<WexoWindowSession> window) : window_(std::move(window)) {}

  bool hasWindow() const override;
  bool hasEngine() const override;
  bool hasRasterDocument() const override;
  std::optional<nlohmann::json> readGradient(std::string_view target) override;
  std::optional<nlohmann::json> readMesh(std::string_view target) override;
  void setGradient(const nlohmann::json& payload) override;
  void applyMesh(const nlohmann::json& payload) override;
  bool setMeshCorner(int row, int col, std::string_view colour, std::string_view target) override;
  void setPreview(const nlohmann::json& payload) override;
  bool endPreview(const std::optional<nlohmann::json>& payload) override;
  bool applyRasterGradient(const nlohmann::json& stops, bool radial, double angle, int opacity, bool dither,
                           bool reverse, int midpoint, bool transparency, std::string* error) override;
  void rasterDocumentDidChange() override;
  void reportRasterRefusal(const std::string& sentence) override;

  std::shared_ptr<WexoWindowSession> window() const { return window_.lock(); }

 private:
  std::weak_ptr<WexoWindowSession> window_;
};

}  // namespace brenlow
