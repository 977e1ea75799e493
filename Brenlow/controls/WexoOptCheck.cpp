/*
 * Keeps a check box and its bound value in step: a toggle writes the binding, then refresh() reads
 * it back, so the box shows what the binding really holds.
 */
#include "Brenlow/controls/WexoOptCheck.h"

#include <QSignalBlocker>

#include "Brenlow/controls/a11y_tag.h"
#include "Brenlow/controls/control_size.h"
#include "Brenlow/models/controls/options_bar_kit.h"

namespace brenlow {

WexoOptCheck::WexoOptCheck(const std::string& title, WexoBinding<bool> on, const std::string& axID, QWidget* parent)
    : QCheckBox(QString::fromStdString(title), parent), title_(title), ax_id_(axID), on_(std::move(on)) {
  set_design_font_size(this, 11);
  QObject::connect(this, &QCheckBox::toggled, this, [this](bool checked) {
    on_(checked);
    refresh();
  });
  refresh();
}

void WexoOptCheck::refresh() {
  const bool on = on_();
  if (isChecked() != on) {
    // Unblocked, setChecked() would emit toggled and write the binding again.
    QSignalBlocker quiet(this);
    setChecked(on);
  }
  apply_a11y_tag(this, opt_check_a11y(title_, ax_id_, on));
}

}  // namespace brenlow
