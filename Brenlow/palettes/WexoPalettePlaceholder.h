#pragma once

// What a palette shows until its own content is built: what it reads of the
// active document window (tool, zoom, undo position, selection, paint and
// text editing), kept current as the window models and the active document
// change. Main thread only.

#include <QLabel>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/palettes/WexoDeferredRefresh.h"

namespace brenlow {

class WexoPaletteManager;
class WexoObservableObject;
class WexoWindowSession;

class WexoPalettePlaceholder : public QWidget {
 public:
  WexoPalettePlaceholder(WexoPaletteManager& manager, const std::string& name);
  ~WexoPalettePlaceholder() override;

  // The lines shown, one per fact.
  std::vector<std::string> lines() const;

 private:
  void refresh_soon();
  void refresh();
  void observe_models();
  void drop_observations();

  WexoPaletteManager& manager_;
  std::string name_;
  QLabel* facts_ = nullptr;
  // Models announce a change before they make it; read them afterwards.
  WexoDeferredRefresh refresh_soon_{[this] {
    observe_models();
    refresh();
  }};
  std::uint64_t manager_observer_ = 0;
  struct Observation {
    WexoObservableObject* model;
    std::uint64_t id;
    // The document whose model it is; the shared models live for the process.
    std::weak_ptr<WexoWindowSession> owner;
    bool owned_by_document;
  };
  std::vector<Observation> observations_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
