#pragma once

// The pieces every Settings pane is made of: the pane's column with its
// title, a titled section, a switch or labelled row with its subtitle and
// help, and the small caption text. Main thread.

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace brenlow {

struct WexoSettingsConfirmation;

// The pane's column: margins, the title, and the object name the window
// finds the shown section by.
QVBoxLayout* settings_pane_column(QWidget* pane, const QString& title);
// A section with its title (none for an empty title), holding a column.
QGroupBox* settings_section(QVBoxLayout* column, const QString& title, QVBoxLayout** inside);
QLabel* settings_caption(const QString& text);
// A switch with its subtitle underneath; `help` is its tool tip.
QCheckBox* settings_switch(QVBoxLayout* section, const QString& title, const QString& subtitle, const QString& help);
// A row: the title with its subtitle on the left, `content` on the right.
// Returns the subtitle's label (some rows change it).
QLabel* settings_labelled_row(QVBoxLayout* section, const QString& title, const QString& subtitle, QWidget* content,
                              const QString& help = QString());
// A pop-up that leaves the wheel to the pane's scrolling, so scrolling past
// it never changes a setting.
QComboBox* settings_combo();
// A segmented picker: checkable buttons side by side in `group`, each with
// its id; the checked one is drawn in the highlight colour.
QWidget* settings_segments(QButtonGroup* group, const std::vector<std::pair<QString, int>>& choices);
// A row of widgets `spacing` apart, packed to the leading edge.
QWidget* settings_row(std::initializer_list<QWidget*> widgets, int spacing = 8);

// Asks on a later turn of the main queue, application-modal; Escape is the
// cancel button.
void presentSettingsConfirmation(const WexoSettingsConfirmation& question, std::function<void(bool)> done);
// Runs a file panel over the Settings window (through the palette host when
// there is one); `chosen` gets the first chosen path, never on cancel.
void run_settings_file_panel(QFileDialog* panel, std::function<void(const QString&)> chosen);

}  // namespace brenlow
