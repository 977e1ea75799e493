/*
 * Makes a less-than test for profile names out of a collator, so that "Profile 2" comes before
 * "profile 10".
 */
#include "Brenlow/dialogs/image/profile_name_order.h"

#include <QCollator>
#include <QString>
#include <memory>

namespace brenlow {

skiabridge::ProfileNameLess profile_name_order() {
  // Copies of the returned function share this collator, which lives as long as the last of them.
  auto collator = std::make_shared<QCollator>();
  collator->setCaseSensitivity(Qt::CaseInsensitive);
  collator->setNumericMode(true);
  return [collator](const std::string& a, const std::string& b) {
    // Names that differ only in case compare as 0, so neither is less than the other.
    return collator->compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
  };
}

}  // namespace brenlow
