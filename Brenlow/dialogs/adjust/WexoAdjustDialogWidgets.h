/*
 * Declares nine adjustment dialogs as QWidgets, two hand-drawn controls and the content of a small
 * options window. Each dialog shares ownership of its model and keeps plain pointers to the
 * controls that show it, and its accessors hand out some of these; refresh() brings the controls
 * back in line with the model. The drawn controls keep no setting of their own: they ask for it
 * and report a new one through std::function callbacks, so the value lives in one place. The
 * options sheet has no model and works on its own copy of the options.
 */
#pragma once

// The adjustment dialogs on screen: Brightness/Contrast, Color Balance,
// Hue/Saturation, Selective Color, Threshold, Posterize, Equalize, Curves
// and Levels. The rules live in their models; these widgets bind the kit's
// controls to them and show the model again after every change. Main
// thread only.

#include <QWidget>

#include <memory>
#include <vector>

#include "Brenlow/models/adjustments/WexoLevelsAutoOptions.h"
#include "Brenlow/models/dialogs/WexoBrightnessContrastDialog.h"
#include "Brenlow/models/dialogs/WexoClassicSegmentedControl.h"
#include "Brenlow/models/dialogs/WexoColorBalanceDialog.h"
#include "Brenlow/models/dialogs/WexoEqualizeDialog.h"
#include "Brenlow/models/dialogs/WexoPosterizeDialog.h"
#include "Brenlow/models/dialogs/WexoCurvesDialog.h"
#include "Brenlow/models/dialogs/WexoHueSaturationDialog.h"
#include "Brenlow/models/dialogs/WexoLevelsDialog.h"
#include "Brenlow/models/dialogs/WexoSelectiveColorDialog.h"
#include "Brenlow/models/dialogs/WexoThresholdDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace brenlow {

// Forward declarations are enough because these types appear here only as pointers. Code that
// calls through a returned pointer has to include that class's own header.
class WexoAdjustDialogFooterWidget;
class WexoAdjustValidationText;
class WexoClassicColumnButton;
class WexoClassicNumberFieldWidget;
class WexoClassicSegmentedControlWidget;
class WexoCurvesSkiaGridView;
class WexoLevelsSkiaStrip;
class WexoStdRadioRow;
class WexoStdField;
class WexoStdSliderRow;
class WexoStdSliderWidget;

class WexoBrightnessContrastDialogWidget : public QWidget {
 public:
  explicit WexoBrightnessContrastDialogWidget(std::shared_ptr<WexoBrightnessContrastDialog> model,
                                              QWidget* parent = nullptr);
  // Dereferences the pointer without a check, so the dialog must be built with a non-null model.
  // The reference is good for as long as somebody still shares ownership of the model.
  WexoBrightnessContrastDialog& model() { return *model_; }
  WexoStdSliderRow* brightnessRow() const { return brightness_; }
  WexoStdSliderRow* contrastRow() const { return contrast_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }

 private:
  // Private here and in Posterize, Equalize and Hue/Saturation, while the other dialogs make it
  // public. Outside code that changes one of these four models through model() cannot ask for the
  // redisplay itself.
  void refresh();

  // Members are destroyed before the QWidget base deletes its child widgets. This holds for each
  // dialog below too: a child's destructor must not reach into the model, which may be gone by
  // then.
  std::shared_ptr<WexoBrightnessContrastDialog> model_;
  WexoStdSliderRow* brightness_ = nullptr;
  WexoStdSliderRow* contrast_ = nullptr;
  QComboBox* channel_ = nullptr;
  WexoAdjustValidationText* message_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

class WexoPosterizeDialogWidget : public QWidget {
 public:
  explicit WexoPosterizeDialogWidget(std::shared_ptr<WexoPosterizeDialog> model, QWidget* parent = nullptr);
  WexoPosterizeDialog& model() { return *model_; }
  WexoStdField* levelsField() const { return field_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }

 private:
  void refresh();

  // Shared rather than owned outright, so whoever opened the dialog can keep the model and read
  // the result after the widget is destroyed.
  std::shared_ptr<WexoPosterizeDialog> model_;
  WexoStdField* field_ = nullptr;
  WexoStdSliderWidget* slider_ = nullptr;
  WexoAdjustValidationText* message_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

class WexoEqualizeDialogWidget : public QWidget {
 public:
  explicit WexoEqualizeDialogWidget(std::shared_ptr<WexoEqualizeDialog> model, QWidget* parent = nullptr);
  WexoEqualizeDialog& model() { return *model_; }
  // The two rows are separate widgets, so whatever marks one as chosen has to clear the other as
  // well; refresh() is the place where both are reachable together with the model.
  WexoStdRadioRow* areaOnlyRow() const { return areaOnly_; }
  WexoStdRadioRow* wholeImageRow() const { return wholeImage_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }

 private:
  void refresh();

  std::shared_ptr<WexoEqualizeDialog> model_;
  WexoStdRadioRow* areaOnly_ = nullptr;
  WexoStdRadioRow* wholeImage_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

class WexoHueSaturationDialogWidget : public QWidget {
 public:
  explicit WexoHueSaturationDialogWidget(std::shared_ptr<WexoHueSaturationDialog> model, QWidget* parent = nullptr);
  WexoHueSaturationDialog& model() { return *model_; }
  // The index is not checked and must lie between 0 and the number of rows less one. A negative
  // value is no way to ask for nothing: -1 turns into the largest std::size_t and reads far
  // outside the vector. The other indexed accessors in these dialogs work the same way.
  WexoStdSliderRow* row(int which) const { return rows_[static_cast<std::size_t>(which)]; }
  QCheckBox* colorizeBox() const { return colorize_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }

 private:
  void refresh();

  std::shared_ptr<WexoHueSaturationDialog> model_;
  // Held in a vector, so the number of rows is fixed by the code that fills it and not by this
  // declaration. The rows have no accessor, unlike those in rows_.
  std::vector<WexoStdRadioRow*> ranges_;
  std::vector<WexoStdSliderRow*> rows_;
  QWidget* sample_ = nullptr;
  QCheckBox* colorize_ = nullptr;
  WexoAdjustValidationText* message_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

class WexoCurvesDialogWidget : public QWidget {
 public:
  explicit WexoCurvesDialogWidget(std::shared_ptr<WexoCurvesDialog> model, QWidget* parent = nullptr);
  // Only this dialog and Levels declare a destructor; the others rely on the implicit one.
  ~WexoCurvesDialogWidget() override;
  WexoCurvesDialog& model() { return *model_; }
  WexoCurvesSkiaGridView* grid() const { return grid_; }
  WexoClassicNumberFieldWidget* inputField() const { return input_; }
  WexoClassicNumberFieldWidget* outputField() const { return output_; }
  WexoClassicColumnButton* okButton() const { return ok_; }
  // Shows the model again: grid, fields, buttons, message.
  void refresh();

 protected:
  // Qt calls this when the dialog has the keyboard focus, or when a focused child leaves a key
  // unaccepted. A number field that consumes a key therefore keeps it from arriving here.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The return type is nested in WexoClassicSegmentedControl, so that header must be included
  // above; a forward declaration could not name it.
  WexoClassicSegmentedControl::Config eyedropperConfig();

  std::shared_ptr<WexoCurvesDialog> model_;
  WexoClassicSegmentedControlWidget* droppers_ = nullptr;
  WexoCurvesSkiaGridView* grid_ = nullptr;
  QComboBox* channel_ = nullptr;
  WexoClassicSegmentedControlWidget* tools_ = nullptr;
  WexoClassicNumberFieldWidget* input_ = nullptr;
  WexoClassicNumberFieldWidget* output_ = nullptr;
  // This dialog and Levels carry their own OK and Cancel buttons, where the others use a
  // WexoAdjustDialogFooterWidget. A change to the shared footer does not reach these two.
  WexoClassicColumnButton* ok_ = nullptr;
  WexoClassicColumnButton* cancel_ = nullptr;
  QCheckBox* preview_ = nullptr;
  WexoAdjustValidationText* message_ = nullptr;
};

class WexoColorBalanceDialogWidget : public QWidget {
 public:
  explicit WexoColorBalanceDialogWidget(std::shared_ptr<WexoColorBalanceDialog> model, QWidget* parent = nullptr);
  WexoColorBalanceDialog& model() { return *model_; }
  WexoStdField* levelField(int axis) const { return fields_[static_cast<std::size_t>(axis)]; }
  WexoStdSliderWidget* slider(int axis) const { return sliders_[static_cast<std::size_t>(axis)]; }
  WexoStdRadioRow* bandRow(int band) const { return bands_[static_cast<std::size_t>(band)]; }
  QCheckBox* preserveBox() const { return preserve_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }
  void refresh();

 private:
  std::shared_ptr<WexoColorBalanceDialog> model_;
  // fields_ and sliders_ are read with the same axis number, so both must be filled in the same
  // order; otherwise levelField(1) and slider(1) would belong to different axes.
  std::vector<WexoStdField*> fields_;
  std::vector<WexoStdSliderWidget*> sliders_;
  std::vector<WexoStdRadioRow*> bands_;
  QCheckBox* preserve_ = nullptr;
  WexoAdjustValidationText* message_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

// The drawn ink slider of a Selective Color row: a 12-point track with its
// zero mark over a triangular handle; a press or drag sets the value under
// the pointer.
class WexoSelectiveColorSkiaSlider : public QWidget {
 public:
  // Both callbacks are stored for the life of the slider, so whatever they capture must live at
  // least as long. Values travel as whole 64-bit numbers, and the slider has no field that
  // remembers the last one.
  WexoSelectiveColorSkiaSlider(std::function<std::int64_t()> value, std::function<void(std::int64_t)> onChange,
                               QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // Takes only the horizontal position, so moving up or down during a drag cannot alter the value.
  void dragTo(double x);
  std::function<std::int64_t()> value_;
  std::function<void(std::int64_t)> onChange_;
};

class WexoSelectiveColorDialogWidget : public QWidget {
 public:
  explicit WexoSelectiveColorDialogWidget(std::shared_ptr<WexoSelectiveColorDialog> model, QWidget* parent = nullptr);
  WexoSelectiveColorDialog& model() { return *model_; }
  QComboBox* familyPopup() const { return family_; }
  QLineEdit* inkField(int ink) const { return fields_[static_cast<std::size_t>(ink)]; }
  WexoSelectiveColorSkiaSlider* inkSlider(int ink) const { return sliders_[static_cast<std::size_t>(ink)]; }
  WexoStdRadioRow* methodRow(bool relative) const { return relative ? relative_ : absolute_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }
  void refresh();

 protected:
  // Sees events of the objects it is installed on before they do. Returning true swallows the
  // event, so any event not dealt with must give false or the base class's answer, or the watched
  // control stops reacting.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void commitField(int ink);
  std::shared_ptr<WexoSelectiveColorDialog> model_;
  QComboBox* family_ = nullptr;
  // Shares its index with sliders_: inkField(2) and inkSlider(2) have to be the same ink, which
  // depends on both vectors being filled in one order.
  std::vector<QLineEdit*> fields_;
  std::vector<std::int64_t> entryValues_;
  std::vector<WexoSelectiveColorSkiaSlider*> sliders_;
  WexoStdRadioRow* relative_ = nullptr;
  WexoStdRadioRow* absolute_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
  bool reverting_ = false;
};

// The Threshold dialog's histogram with its level marker; a press or drag
// sets the level under the pointer.
class ThresholdHistogramControl : public QWidget {
 public:
  // The histogram is taken by value and kept, so it is a snapshot: later changes to the caller's
  // counts do not show. The level is different, being asked for through the callback and never
  // stored here.
  ThresholdHistogramControl(std::vector<std::uint32_t> histogram, std::function<std::int64_t()> level,
                            std::function<void(std::int64_t)> setLevel, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  std::vector<std::uint32_t> histogram_;
  std::function<std::int64_t()> level_;
  std::function<void(std::int64_t)> setLevel_;
};

class WexoThresholdDialogWidget : public QWidget {
 public:
  explicit WexoThresholdDialogWidget(std::shared_ptr<WexoThresholdDialog> model, QWidget* parent = nullptr);
  WexoThresholdDialog& model() { return *model_; }
  WexoStdField* levelField() const { return field_; }
  // Returns the drawn control and not the counts, which the control keeps private.
  ThresholdHistogramControl* histogram() const { return histogram_; }
  WexoAdjustDialogFooterWidget* footer() const { return footer_; }
  void refresh();

 private:
  std::shared_ptr<WexoThresholdDialog> model_;
  WexoStdField* field_ = nullptr;
  ThresholdHistogramControl* histogram_ = nullptr;
  WexoAdjustValidationText* message_ = nullptr;
  WexoAdjustDialogFooterWidget* footer_ = nullptr;
};

// The Auto Range Options window's content: the black and white clip
// percentages; OK hands them over, Cancel and Escape do nothing.
class WexoLevelsAutoOptionsSheet : public QWidget {
 public:
  // onApply gets a const reference, so a receiver that needs the percentages after the call must
  // copy them.
  WexoLevelsAutoOptionsSheet(WexoLevelsAutoOptions options, std::function<void(const WexoLevelsAutoOptions&)> onApply,
                             std::function<void()> onCancel, QWidget* parent = nullptr);
  // Refers to the sheet's own copy, so the reference must not be kept beyond the life of the
  // sheet.
  const WexoLevelsAutoOptions& options() const { return options_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  WexoLevelsAutoOptions options_;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

class WexoLevelsDialogWidget : public QWidget {
 public:
  explicit WexoLevelsDialogWidget(std::shared_ptr<WexoLevelsDialog> model, QWidget* parent = nullptr);
  ~WexoLevelsDialogWidget() override;
  WexoLevelsDialog& model() { return *model_; }
  WexoLevelsSkiaStrip* inputStrip() const { return input_; }
  WexoLevelsSkiaStrip* outputStrip() const { return output_; }
  // Black, Gamma, White, Low, High.
  WexoClassicNumberFieldWidget* field(int slot) const { return fields_[static_cast<std::size_t>(slot)]; }
  QComboBox* channelPopup() const { return channel_; }
  WexoClassicColumnButton* okButton() const { return ok_; }
  WexoClassicColumnButton* cancelButton() const { return cancel_; }
  WexoClassicColumnButton* autoButton() const { return auto_; }
  WexoClassicColumnButton* optionsButton() const { return options_; }
  WexoClassicSegmentedControlWidget* eyedroppers() const { return droppers_; }
  // Shows the model again: strips, fields, buttons, message.
  void refresh();
  // Options...: the Auto Range Options window, run modally; its OK stores
  // the percentages and runs Auto.
  void showAutoOptions();

 protected:
  // Qt also sends this when the window system hides the window, for example on minimising, so it
  // does not prove that the dialog has been closed.
  void hideEvent(QHideEvent* event) override;

 private:
  WexoClassicSegmentedControl::Config eyedropperConfig();
  std::shared_ptr<WexoLevelsDialog> model_;
  // In this dialog input_ and output_ are the strips, while in Curves the same names are number
  // fields. The number fields here are in fields_.
  WexoLevelsSkiaStrip* input_ = nullptr;
  WexoLevelsSkiaStrip* output_ = nullptr;
  // Must be filled in the order that field() promises: slot 0 is Black, 1 Gamma, 2 White, 3 Low
  // and 4 High.
  std::vector<WexoClassicNumberFieldWidget*> fields_;
  QComboBox* channel_ = nullptr;
  WexoClassicColumnButton* ok_ = nullptr;
  WexoClassicColumnButton* cancel_ = nullptr;
  WexoClassicColumnButton* auto_ = nullptr;
  WexoClassicColumnButton* options_ = nullptr;
  WexoClassicSegmentedControlWidget* droppers_ = nullptr;
  QCheckBox* preview_ = nullptr;
  WexoAdjustValidationText* message_ = nullptr;
};

}  // namespace brenlow
