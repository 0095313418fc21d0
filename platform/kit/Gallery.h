// A gallery window with every control kind of the kit, to judge the look.
#pragma once

#include "kit/Dialog.h"

#include <memory>

namespace kit {

// Creates the gallery as a modeless dialog (hidden); the caller shows it.
std::unique_ptr<Dialog> createGallery();

}  // namespace kit

namespace kit {
// Paints an info-tip-like box straight onto the gallery (direct painting).
void paintGalleryTip(Dialog& gallery);
}  // namespace kit
