#pragma once

// Pieces the image dialogs share on screen.

#include <QString>

#include <functional>

#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"

class QComboBox;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace brenlow {

// Text in the secondary colour.
QLabel* secondaryLabel(const QString& text, QWidget* parent);
QLabel* semiboldLabel(const QString& text, QWidget* parent);
// A right-aligned row label of a fixed width.
QLabel* rowLabel(const QString& text, int width, QWidget* parent);
// The "Current Size" box: a semibold headline over a secondary detail line,
// in a section box; the two labels come back through the pointers.
QWidget* currentSizeBox(QWidget* parent, QLabel** headline, QLabel** detail);
// A size dialog's column of `minimumWidth` with the Current Size box on top.
QVBoxLayout* sizeDialogColumn(QWidget* dialog, int minimumWidth, QLabel** headline, QLabel** detail);
// The menu of the six document units; `chosen` hears the index picked.
QComboBox* unitMenu(QWidget* owner, QWidget* parent, std::function<void(int)> chosen);
// The New Size box: its semibold headline (handed back through `headline`)
// over the rows its caller adds to `column`.
QWidget* newSizeBox(QWidget* parent, QVBoxLayout** column, QLabel** headline);

class WexoAdjustDialogFooterWidget;
class WexoAdjustValidationText;

// The footer's OK and Cancel (Reset while Alt is held) bound to the model.
template <class Model>
WexoAdjustDialogFooter::Config modelFooterConfig(Model* m) {
  WexoAdjustDialogFooter::Config config;
  config.onOK = [m] { m->ok(); };
  config.onCancelOrReset = [m] { m->cancelOrReset(); };
  return config;
}

// The same with the model's Preview box.
template <class Model>
WexoAdjustDialogFooter::Config modelFooterConfigWithPreview(Model* m) {
  WexoAdjustDialogFooter::Config config = modelFooterConfig(m);
  config.previewEnabled = {[m] { return m->previewEnabled(); }, [m](bool on) { m->setPreviewEnabled(on); }};
  return config;
}

// The end of a dialog's column: the sentence line (handed back through
// `validation`), a divider and the footer; `optionHeld` hears Alt.
WexoAdjustDialogFooterWidget* endDialogColumn(QWidget* owner, QVBoxLayout* column,
                                              const WexoAdjustDialogFooter::Config& config,
                                              std::function<void(bool)> optionHeld,
                                              WexoAdjustValidationText** validation);

}  // namespace brenlow
