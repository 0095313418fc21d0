// The module's bitmaps, built from pixel art.
#pragma once

class QImage;

namespace artwork {

// Bitmap 185: ten 16 x 16 log icons side by side; mask colour 0x808000.
QImage LogIcons();
// Bitmap 2013: the "Advance" icons, collapsed and expanded; mask colour 0x00FF00.
QImage AdvanceIcons();
// Bitmap 2016: the chip info dialog's picture, 32 x 32 with transparency.
QImage InfoPicture();
// Bitmap 157: the symbol popup's seven 16 x 14 images; mask colour 0x808000.
QImage SymbolImages();
// Bitmap 2011: the 14 x 14 warning icon; mask colour 0x00FF00.
QImage WarningIcon();

}  // namespace artwork
