#pragma once

// The Text Pencil Options popover of the Type cell: the phrase, its font and
// size, how letters advance and are spaced, where the phrase starts and
// whether it continues, and size and colour by speed. It edits working
// values filled from the stored settings at each opening; OK and Reset store
// them (Reset also starts the phrase again), hand them to the active window
// and make the Text Pencil current. Cancel or a click outside store
// nothing. Main thread only.

#include <QFrame>

#include <functional>

#include "Brenlow/models/tool-options/WexoTextPencilPrefs.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoAppColorWell;

class WexoTextPencilPopover : public QFrame {
 public:
  WexoTextPencilPopover(platform::UserDefaults& defaults, QWidget* parent = nullptr);

  // OK (false) or Reset (true) stored the settings.
  std::function<void(bool reset_cursor)> on_commit;

  // Fills the working values from the stored ones and shows them.
  void load();
  void open_beside(QWidget* cell);
  // Stores what the controls hold; closes.
  void commit(bool reset_cursor);
  const WexoTextPencilDrafts& drafts() const { return drafts_; }

 private:
  void build();
  void show_drafts();
  void read_controls();
  void refresh_notes();

  platform::UserDefaults& defaults_;
  WexoTextPencilDrafts drafts_;
  QLineEdit* text_ = nullptr;
  QComboBox* family_ = nullptr;
  QDoubleSpinBox* size_ = nullptr;
  QRadioButton* per_char_ = nullptr;
  QRadioButton* per_word_ = nullptr;
  QRadioButton* perfect_ = nullptr;
  QRadioButton* natural_ = nullptr;
  QSpinBox* start_ = nullptr;
  QCheckBox* auto_ = nullptr;
  QLabel* auto_note_ = nullptr;
  QCheckBox* by_speed_ = nullptr;
  QWidget* speed_row_ = nullptr;
  QDoubleSpinBox* speed_min_ = nullptr;
  QDoubleSpinBox* speed_max_ = nullptr;
  QDoubleSpinBox* speed_ref_ = nullptr;
  QLabel* speed_note_ = nullptr;
  QCheckBox* by_color_ = nullptr;
  QWidget* color_row_ = nullptr;
  WexoAppColorWell* slow_ = nullptr;
  WexoAppColorWell* fast_ = nullptr;
  QLabel* color_note_ = nullptr;
};

}  // namespace brenlow
