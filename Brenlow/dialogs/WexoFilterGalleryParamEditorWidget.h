#pragma once

// The Filter Gallery's parameter section: one control per parameter of the
// selected effect's filter, bound to that effect's values in the gallery's
// chain by the effect's id. Built for one effect; refresh() shows the
// chain's current values again.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoFilterGalleryDialog.h"

namespace brenlow {

class WexoFilterGalleryParamEditorWidget : public QWidget {
 public:
  // Edits the selected effect of `model`, or shows why there is nothing to edit.
  WexoFilterGalleryParamEditorWidget(std::shared_ptr<WexoFilterGalleryDialog> model, QWidget* parent = nullptr);

  // The effect it edits ("" for none) and its filter.
  const std::string& effectId() const { return effectId_; }
  const std::string& filterId() const { return filterId_; }
  void refresh();

 private:
  std::optional<std::size_t> index() const;

  std::shared_ptr<WexoFilterGalleryDialog> model_;
  std::string effectId_;
  std::string filterId_;
  std::vector<std::function<void()>> refreshers_;
};

}  // namespace brenlow
