#pragma once

// The path-effect dialogs on screen, each over its model: Roughen, Punk &
// Bloat, Twirl, Zig Zag, Scribble and Tweak, Free Distort, Trim Path, Hatch
// Fill and Pattern Along Path. Number fields
// show the model's value in the user's locale with the dialog's fraction
// digits and set it when they commit (Return, focus loss, OK); text that
// does not read as a finite number leaves the value as it was. The first
// field takes the focus when the dialog appears, its text selected a moment
// later. Neither button closes the window: the command's closures do.

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Brenlow/models/dialogs/WexoPathEffectDialogs.h"

class QLabel;
class QLineEdit;

namespace brenlow {

class WexoPathEffectDialogWidget : public QWidget {
 public:
  // Takes a share of the model, which lives as long as the widget.
  WexoPathEffectDialogWidget(std::shared_ptr<void> model, QWidget* parent = nullptr);

  QLineEdit* firstField() const { return fields_.empty() ? nullptr : fields_.front().field; }
  // Commits every field's text, as OK does first.
  void commitFields();
  // Shows the model's values again.
  void refresh();

  // The builder's side.
  QLineEdit* addField(const char* name, int digits, std::function<double()> get, std::function<void(double)> set);
  void addRefresher(std::function<void()> refresh) { refreshers_.push_back(std::move(refresh)); }
  QLabel* refusal = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Field {
    QLineEdit* field;
    int digits;
    std::function<double()> get;
    std::function<void(double)> set;
  };
  static QString shown_text(const Field& f);
  void commit(const Field& f);
  void show(const Field& f);

  std::shared_ptr<void> model_;
  std::vector<Field> fields_;
  std::vector<std::function<void()>> refreshers_;
  bool appeared_ = false;
};

WexoPathEffectDialogWidget* makeRoughenDialogWidget(std::shared_ptr<WexoRoughenDialog> model);
WexoPathEffectDialogWidget* makePunkBloatDialogWidget(std::shared_ptr<WexoOneValueEffectDialog> model);
WexoPathEffectDialogWidget* makeTwirlDialogWidget(std::shared_ptr<WexoOneValueEffectDialog> model);
WexoPathEffectDialogWidget* makeZigZagDialogWidget(std::shared_ptr<WexoZigZagDialog> model);
WexoPathEffectDialogWidget* makeTweakDialogWidget(std::shared_ptr<WexoTweakDialog> model);
WexoPathEffectDialogWidget* makeFreeDistortDialogWidget(std::shared_ptr<WexoFreeDistortDialog> model);
WexoPathEffectDialogWidget* makeTrimPathDialogWidget(std::shared_ptr<WexoTrimPathDialog> model);
WexoPathEffectDialogWidget* makeHatchFillDialogWidget(std::shared_ptr<WexoHatchFillDialog> model);
WexoPathEffectDialogWidget* makePatternAlongPathDialogWidget(std::shared_ptr<WexoPatternAlongPathDialog> model);

}  // namespace brenlow
