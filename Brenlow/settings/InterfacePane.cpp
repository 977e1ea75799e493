/*
 * Lays out the Interface page: segments for the appearance, segments for the palettes' text size,
 * then the language section. The two choices live in different places, the appearance in the
 * pane's own model and the text size in a shared preference object. A press goes from the button
 * group to its store, and refresh() then checks the segments from both stores. Showing the page
 * reloads the model before that same refresh.
 */
#include "Brenlow/settings/InterfacePane.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Brenlow/models/settings/WexoInterfacePaneModel.h"
#include "Brenlow/settings/WexoLanguageSectionBox.h"
#include "Brenlow/settings/settings_form.h"
#include "Brenlow/windowing/app_appearance.h"

namespace brenlow {

namespace {

// The length is passed along because a string_view need not end in a null byte.
QString interface_text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

}  // namespace

InterfacePane::InterfacePane(QWidget* parent)
    : QWidget(parent), model_(std::make_unique<WexoInterfacePaneModel>([] { applyAppAppearance(); })) {
  using A = utilities::WexoAppAppearance;
  QVBoxLayout* column = settings_pane_column(this, "Interface");
  QVBoxLayout* appearance = nullptr;
  settings_section(column, "Appearance", &appearance);
  appearances_ = new QButtonGroup(this);
  std::vector<std::pair<QString, int>> looks;
  // Each enum value doubles as its button's id, so the toggle handler can cast the id straight
  // back and refresh() can find the button by value.
  for (A a : {A::system, A::light, A::dark}) looks.emplace_back(interface_text(wexo_app_appearance_title(a)), static_cast<int>(a));
  QWidget* picker = settings_segments(appearances_, looks);
  settings_labelled_row(appearance, "Appearance", "Settings, alerts and system panels. Takes effect immediately.",
                        picker,
                        "System follows the desktop's light or dark style. The canvas window, the floating palettes "
                        "and the adjustment dialogs are deliberately dark whatever you pick here.");

  QVBoxLayout* text = nullptr;
  settings_section(column, "Text", &text);
  sizes_ = new QButtonGroup(this);
  std::vector<std::pair<QString, int>> steps;
  for (WexoUITextSize t : {WexoUITextSize::small, WexoUITextSize::medium, WexoUITextSize::large})
    steps.emplace_back(interface_text(wexo_ui_text_size_title(t)), static_cast<int>(t));
  QWidget* sizes = settings_segments(sizes_, steps);
  settings_labelled_row(text, "UI text size", "The default text size of the floating palettes.", sizes,
                        "Medium is the size the palettes have always used. Small and Large scale the palettes' "
                        "default text; a palette's own Skia-drawn rows (the Layers, Channels and Paths lists, the "
                        "scopes and the curves) keep their own metrics, and the menu bar follows the desktop.");
  column->addWidget(new WexoLanguageSectionBox());
  column->addStretch(1);

  // Toggled, not clicked: an assistive press checks a segment without clicking it.
  connect(appearances_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    // An exclusive group reports one switch twice, for the segment going off and for the one
    // coming on. Only the second carries the new choice.
    if (!checked) return;
    model_->selectAppearance(static_cast<utilities::WexoAppAppearance>(id));
    refresh();
  });
  connect(sizes_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (!checked) return;
    WexoUITextSizePref::shared().setSize(static_cast<WexoUITextSize>(id));
    refresh();
  });
  refresh();
}

// Defined here because the header only forward-declares the model, and unique_ptr needs the full
// type to delete it.
InterfacePane::~InterfacePane() = default;

void InterfacePane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_->reload();
  refresh();
}

// button() returns null for an id that has no segment, so a value added to either enum needs a
// segment too. Checking a different segment here emits idToggled as a press does, while checking
// the current one emits nothing, which ends the round trip from handler to refresh().
void InterfacePane::refresh() {
  appearances_->button(static_cast<int>(model_->appearance()))->setChecked(true);
  sizes_->button(static_cast<int>(WexoUITextSizePref::shared().size()))->setChecked(true);
}

}  // namespace brenlow
