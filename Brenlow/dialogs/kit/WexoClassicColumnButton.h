#pragma once

// A command button of a classic dialog's button column: square bezel, bold
// title, fixed size; the default one answers Return. `disabled` keeps it off
// whatever its parent says. Size, font and default are set when made.

#include <QPushButton>

#include <functional>
#include <optional>
#include <string>

namespace brenlow {

class WexoClassicColumnButton : public QPushButton {
 public:
  struct Config {
    std::string title;
    bool isDefault = false;
    double width = 80;
    double height = 22;
    double fontSize = 12;
    bool disabled = false;
    std::optional<std::string> help;
    std::function<void()> action;
  };

  explicit WexoClassicColumnButton(const Config& config, QWidget* parent = nullptr);
  // A new value of the owner: action, title, enabled state and tooltip.
  void update(const Config& config);

 private:
  std::function<void()> action_;
};

}  // namespace brenlow
