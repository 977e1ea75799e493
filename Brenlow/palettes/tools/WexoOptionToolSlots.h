#pragma once

// The cells whose tool carries its own options: the vector Eyedropper, whose
// double click opens "Eyedropper Options" (the four attribute groups it
// picks up, each change stored and handed to the window's engine at once),
// and the vector Spray and Eraser, whose double click shows the Brushes
// palette or opens the eraser's size. A click makes the tool current; the
// Eyedropper's also hands its stored choices to the engine; the Text
// Pencil's double click opens its options popover. Main thread only.

#include <QFrame>
#include <QPointer>

#include <functional>

#include "Brenlow/palettes/tools/WexoToolCell.h"

class QCheckBox;
class QLineEdit;
class QSlider;

namespace brenlow {

class WexoEyedropperPopover : public QFrame {
 public:
  WexoEyedropperPopover(platform::UserDefaults& defaults, QWidget* parent = nullptr);
  // A choice was stored.
  std::function<void()> on_change;
  void open_beside(QWidget* cell);

 private:
  platform::UserDefaults& defaults_;
};

class WexoEyedropperToolSlot : public WexoToolCell {
 public:
  WexoEyedropperToolSlot(const WexoToolCellContext& context, int cell);
  void click() override;
  void open_options();
  WexoEyedropperPopover* popover() const;
  // The four stored choices to the active window's engine; nothing without one.
  void push_options() const;

 protected:
  WexoToolCellButton::Look look() const override;

 private:
  QPointer<WexoEyedropperPopover> popover_;
};

class WexoEraserSizePopover : public QFrame {
 public:
  WexoEraserSizePopover(platform::UserDefaults& defaults, int draft, QWidget* parent = nullptr);
  // OK stored this size.
  std::function<void(int size)> on_apply;
  int draft() const { return draft_; }
  void set_draft(int size);
  void apply();
  void open_beside(QWidget* cell);
  QLineEdit* field() const { return field_; }
  QSlider* slider() const { return slider_; }

 private:
  void show_draft();
  platform::UserDefaults& defaults_;
  int draft_;
  QSlider* slider_ = nullptr;
  QLineEdit* field_ = nullptr;
};

class WexoBrushSizeToolSlot : public WexoToolCell {
 public:
  WexoBrushSizeToolSlot(const WexoToolCellContext& context, wexo_tool tool, int cell);
  void click() override;
  void on_double_click();
  WexoEraserSizePopover* popover() const;

 protected:
  WexoToolCellButton::Look look() const override;

 private:
  QPointer<WexoEraserSizePopover> popover_;
};

class WexoTextPencilToolSlot : public WexoToolCell {
 public:
  WexoTextPencilToolSlot(const WexoToolCellContext& context, int cell);
  void click() override;
  void open_options() { open_text_pencil_popover(popover_); }
  WexoTextPencilPopover* popover() const;

 protected:
  WexoToolCellButton::Look look() const override;

 private:
  QPointer<WexoTextPencilPopover> popover_;
};

}  // namespace brenlow
