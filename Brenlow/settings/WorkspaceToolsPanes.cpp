/*
 * Builds two settings panes whose controls read their stored switch once, at construction, and
 * write it on each change. Both stack titled sections in a column from the settings_form helpers.
 * The tools pane ties its check boxes to their switches through bind(), while the workspace pane
 * turns a two-way choice into a boolean by button id. Nothing here listens for a switch changed
 * elsewhere, so an open pane keeps showing what it read.
 */
#include "Brenlow/settings/WorkspaceToolsPanes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brenlow/models/settings/WexoStoredSwitch.h"
#include "Brenlow/settings/settings_form.h"

namespace brenlow {

namespace {

// Sets the box before connecting, so showing the stored value doesn't write it back. The lambda
// keeps a reference to `control`, which must therefore outlive the box; the connection itself ends
// with the box.
void bind(QCheckBox* box, const WexoStoredSwitch& control) {
  box->setChecked(control.read());
  QObject::connect(box, &QCheckBox::toggled, box, [&control](bool on) { control.write(on); });
}

}  // namespace

WorkspacePane::WorkspacePane(QWidget* parent) : QWidget(parent) {
  QVBoxLayout* column = settings_pane_column(this, "Workspace");
  QVBoxLayout* documents = nullptr;
  settings_section(column, "Documents", &documents);
  auto* group = new QButtonGroup(this);
  // The ids carry the stored value: 1 for tabs, 0 for separate windows.
  QWidget* picker = settings_segments(group, {{"Tabs", 1}, {"Separate windows", 0}});
  // A switch that reads true checks button 1, "Tabs"; the group is exclusive, so the other button
  // stays unchecked.
  group->button(kTabbedDocumentsSwitch.read() ? 1 : 0)->setChecked(true);
  // The null content leaves the right side of the row empty; the picker goes on a line of its own
  // below.
  settings_labelled_row(documents, "Open documents as",
                        "Applies to the next document you open; the ones already open stay where they are.", nullptr,
                        "With Tabs a document opened while another one is on screen joins that window and appears in "
                        "its tab strip \u2014 one window, N tabs. With Separate windows each document gets a window of "
                        "its own, sized and placed the way the first document of a session always is. Dragging a tab "
                        "out of the strip still tears it into its own window either way.");
  documents->addWidget(picker);
  column->addStretch(1);
  // idClicked answers user clicks only. Clicking "Separate windows" sends id 0, so `id == 1`
  // stores false.
  connect(group, &QButtonGroup::idClicked, this, [](int id) { kTabbedDocumentsSwitch.write(id == 1); });
}

ToolsPane::ToolsPane(QWidget* parent) : QWidget(parent) {
  QVBoxLayout* column = settings_pane_column(this, "Tools");
  QVBoxLayout* tools = nullptr;
  settings_section(column, "Tools", &tools);
  bind(settings_switch(tools, "Use Shift Key for Tool Switch",
                       "Shift + the letter walks a tool group; turn it off and the bare letter walks it.",
                       "A tool group shares one letter: M the two marquees, L the two lassos, J the healing tools, R "
                       "the focus tools, O the toning tools, U the shapes, P the pen. With this on, the letter picks "
                       "the group and Shift + the letter steps through its members. With it off, pressing the letter "
                       "again steps through them, so M M M goes rectangular, elliptical, rectangular."),
       kShiftToolSwitch);
  QVBoxLayout* zoom = nullptr;
  settings_section(column, "Zoom", &zoom);
  bind(settings_switch(zoom, "Zoom with Scroll Wheel",
                       "The wheel zooms the canvas; Ctrl, Alt or Meta with the wheel then scrolls it.",
                       "Off \u2014 the app's own behaviour \u2014 a plain scroll moves the canvas and Ctrl, Alt or "
                       "Meta with the wheel zooms on the pointer. On, the two swap over: the wheel zooms on the "
                       "pointer and the modifiers scroll. Either way both gestures stay available, and the Zoom tool, "
                       "Ctrl++ / Ctrl+\u2212 and the Navigator are unaffected."),
       kZoomWithWheelSwitch);
  bind(settings_switch(zoom, "Enable Gestures", "Pinch on a touchpad to zoom the canvas.",
                       "The pinch zooms on the point under the pointer. Turning it off makes the canvas ignore the "
                       "pinch; there is no rotate gesture in this application, so nothing else changes."),
       kGesturesSwitch);
  // Takes up the spare height, so the sections stay together at the top.
  column->addStretch(1);
}

}  // namespace brenlow
