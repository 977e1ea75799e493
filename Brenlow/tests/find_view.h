#pragma once

// The kit's widgets carry no meta-object of their own, so findChild cannot
// cast to them: found by type, and by object name when one is given.

#include <QWidget>

namespace brenlow {

template <class View>
View* find_view(const QWidget* root, const char* name = nullptr) {
  for (QWidget* child : root->findChildren<QWidget*>()) {
    auto* view = dynamic_cast<View*>(child);
    if (view && (!name || child->objectName() == name)) return view;
  }
  return nullptr;
}

}  // namespace brenlow
