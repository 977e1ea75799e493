#pragma once

// The edit text of the colour picker's number and hexadecimal fields, kept
// apart from the value the host holds so that a drag elsewhere never
// disturbs what the user is typing. Commits on Return, on leaving after an
// edit and through the flush closure; an unreadable entry reverts. The Qt
// text boxes drive one of these each. Main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

// The number rounded half away from zero as a plain integer; never "-0".
std::string pickerNumberDisplay(double value);
// "," read as "."; the whole text one C-locale number (hexadecimal floats and
// infinities too), clamped to lower…upper; none for anything else or NaN.
std::optional<double> readPickerNumber(std::string_view text, double lower, double upper);
// "#" and spaces dropped, trimmed, upper-cased; three digits doubled, six kept.
std::optional<std::string> readPickerHex(std::string_view text);

class WexoPickerFieldText {
 public:
  // A number field clamped to lower…upper; `commit` gets the clamped number
  // unrounded, `live` (optional) each readable change while typing.
  static WexoPickerFieldText number(double lower, double upper, std::function<void(double)> commit,
                                    std::function<void(double)> live = {});
  // A hexadecimal field; `commit` gets six upper-case digits.
  static WexoPickerFieldText hex(std::function<void(const std::string&)> commit);

  const std::string& text() const { return text_; }
  bool edited() const { return edited_; }
  bool focused() const { return focused_; }

  // The host's value (a number, or the hexadecimal text as given); ignored
  // while the field has focus.
  void setValue(double value);
  void setHexValue(const std::string& value);
  // The user's typing.
  void setText(std::string text);
  void pressReturn() { commitStep(); }
  // Hands the host the flush closure; the closure commits only an edit. It
  // refers to this field, which must stay in place while the host keeps it.
  void focusGained(const std::function<void(std::function<void()>)>& registerFlush);
  void focusLost();
  void flush();

 private:
  WexoPickerFieldText() = default;
  void reset(std::string shown);
  void commitStep();
  std::string shownValue() const;

  bool is_hex_ = false;
  double lower_ = 0, upper_ = 0, value_ = 0;
  std::string hex_value_;
  std::function<void(double)> commit_number_, live_;
  std::function<void(const std::string&)> commit_hex_;
  std::string text_, last_set_;
  bool edited_ = false, focused_ = false;
};

}  // namespace brenlow
