#pragma once

// Options bar number field: an optional caption and a number box bound to one
// number option, written when the box commits or steps.

#include <QWidget>

#include <string>

#include "Brenlow/models/controls/WexoBinding.h"

namespace utilities {
class CRPrefUIObj;
}
class QLabel;

namespace brenlow {

class WexoNumberBoxWidget;

class WexoOptNumber : public QWidget {
 public:
  WexoOptNumber(const std::string& label, WexoBinding<double> value, const std::string& unit, double minValue,
                double maxValue, double width, const std::string& axID, utilities::CRPrefUIObj& pref,
                QWidget* parent = nullptr);
  WexoNumberBoxWidget* box() const { return box_; }
  void refresh();

 private:
  WexoNumberBoxWidget* box_ = nullptr;
};

// An 11-point caption in the secondary colour.
QLabel* make_option_caption(const std::string& text, QWidget* parent);

}  // namespace brenlow
