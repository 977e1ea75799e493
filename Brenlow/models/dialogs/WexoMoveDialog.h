#pragma once

// What the Move dialog's Preview box and buttons do. The dialog alone talks
// to an engine (the window's, found at each request): previews the move,
// drops the preview, and makes Copy's duplicate itself; without one it only
// calls back. Every way out drops the preview. Main thread only.

#include <functional>

#include "Brenlow/models/dialogs/WexoMoveModel.h"

namespace brenlow {

// The engine requests, each started as its own task by whoever supplies
// them; each answers false when no engine can be reached now.
struct WexoMoveEngineRoad {
  std::function<bool(double dx, double dy)> previewMove;
  std::function<bool()> clearPreview;
  // Drops the preview first, then duplicates the selection at the offset.
  std::function<bool(double dx, double dy)> duplicate;
};

class WexoMoveDialog {
 public:
  using OK = std::function<void(double horizontal, double vertical, bool copy)>;
  WexoMoveDialog(WexoMoveModel model, std::function<void()> onCancel, OK onOK, WexoMoveEngineRoad road);

  WexoMoveModel model;
  bool preview() const { return preview_; }
  void setPreview(bool on);

  // A horizontal or vertical commit, and a distance or angle commit: the
  // other pair follows, then the preview.
  void committedXY();
  void committedPolar();
  // The move while Preview is on, else its drop.
  void sendPreview() const;

  void ok() const;
  void copy() const;
  void cancel() const;
  void disappeared() const;

 private:
  std::function<void()> on_cancel_;
  OK on_ok_;
  WexoMoveEngineRoad road_;
  bool preview_ = false;
  // Set by every way out: a field that commits as its window goes (focus
  // leaving it) must not open a new preview.
  mutable bool ended_ = false;
};

}  // namespace brenlow
