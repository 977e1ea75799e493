#pragma once

namespace brenlow {

// True while a font family list or menu of the Character palette is open;
// the font buttons set it and the palette system only reads it (a palette
// keeps the keyboard while the list is up). Main thread only.

extern bool fontFamilyListOpen;

}  // namespace brenlow
