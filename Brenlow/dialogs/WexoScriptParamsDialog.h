#pragma once

// The Script Parameters dialog: the script's name, how many values it asks
// for, one field per parameter, Cancel and OK. It edits one text per
// parameter and hands them on unconverted. Main thread only.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Brenlow/models/scripts/WexoScriptParams.h"

namespace brenlow {

class WexoScriptParamsDialog : public QWidget {
 public:
  WexoScriptParamsDialog(const std::string& scriptName, const std::vector<WexoScriptParam>& params,
                         std::function<void()> onCancel, std::function<void(std::vector<std::string>)> onRun,
                         QWidget* parent = nullptr);

  const std::vector<std::string>& values() const { return values_; }
  void accept();
  void cancel();

  // Shows the dialog floating over `window` with each parameter's default;
  // OK closes it and calls `onRun` with the entered texts.
  static void present(QWidget* window, const std::string& scriptName, const std::vector<WexoScriptParam>& params,
                      std::function<void(std::vector<std::string>)> onRun);

 private:
  QWidget* field_for(const WexoScriptParam& param);

  std::vector<WexoScriptParam> params_;
  std::vector<std::string> values_;
  std::function<void()> on_cancel_;
  std::function<void(std::vector<std::string>)> on_run_;
};

}  // namespace brenlow
