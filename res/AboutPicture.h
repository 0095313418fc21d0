// Bitmap 2004: the about box's picture, 139 x 53 pixels.
#pragma once

class QImage;

namespace artwork {

QImage AboutPicture();

}  // namespace artwork
