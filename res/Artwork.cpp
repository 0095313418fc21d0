// Pixel art of the module's bitmaps, one character a pixel.
//   .  background (the bitmap's mask colour, or transparent)
//   k  black    r  red       g  grey      s  silver    w  white
//   d  dark grey   b  blue   n  navy      y  yellow    e  green
#include "res/Artwork.h"

#include <cstring>

#include <QColor>
#include <QImage>

namespace {

using Icon16 = const char* const[16];

// Bitmap 185: the log icons, 16 x 16 each, in icon-number order.
Icon16 kLogIcons[] = {
    {   // 0: black rising edge with an upward arrow
        "................",
        "................",
        "......kkkkkkkkk.",
        "......k.........",
        "......k.....k...",
        "......k....kkk..",
        "......k...kkkkk.",
        "......k.....k...",
        "......k.....k...",
        "......k.....k...",
        "......k.....k...",
        "......k.....k...",
        "......k.........",
        ".kkkkkk.........",
        "................",
        "................",
    },
    {   // 1: black falling edge with a downward arrow
        "................",
        "................",
        ".kkkkkk.........",
        "......k.........",
        "......k.....k...",
        "......k.....k...",
        "......k.....k...",
        "......k.....k...",
        "......k.....k...",
        "......k...kkkkk.",
        "......k....kkk..",
        "......k.....k...",
        "......k.........",
        "......kkkkkkkkk.",
        "................",
        "................",
    },
    {   // 2: red rising edge
        "................",
        "................",
        ".......rrrrrrrr.",
        ".......rrrrrrrr.",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".rrrrrrrr.......",
        ".rrrrrrrr.......",
        "................",
        "................",
    },
    {   // 3: red falling edge
        "................",
        "................",
        ".rrrrrrrr.......",
        ".rrrrrrrr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rrrrrrrr.",
        ".......rrrrrrrr.",
        "................",
        "................",
    },
    {   // 4: black falling edge followed closely by a red one
        "................",
        ".kkkkk..........",
        ".....k..........",
        ".....k..........",
        ".....k..........",
        ".....k..........",
        ".....kkkkkkkkkk.",
        "................",
        "................",
        ".rrrrrrrr.......",
        ".rrrrrrrr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rrrrrrrr.",
        ".......rrrrrrrr.",
    },
    {   // 5: red low pulse with a width arrow
        "................",
        "................",
        "rrrr........rrrr",
        "rrrr........rrrr",
        "..rr........rr..",
        "..rr........rr..",
        "..rr..k..k..rr..",
        "..rr.kk..kk.rr..",
        "..rrkkkkkkkkrr..",
        "..rr.kk..kk.rr..",
        "..rr..k..k..rr..",
        "..rr........rr..",
        "..rrrrrrrrrrrr..",
        "..rrrrrrrrrrrr..",
        "................",
        "................",
    },
    {   // 6: red question mark
        "................",
        ".....rrrrr......",
        "....rrrrrrr.....",
        "...rrr...rrr....",
        "...rr.....rr....",
        "..........rr....",
        ".........rrr....",
        "........rrr.....",
        ".......rrr......",
        ".......rr.......",
        ".......rr.......",
        "................",
        ".......rr.......",
        ".......rr.......",
        "................",
        "................",
    },
    {   // 7: black rising edge followed closely by a red one
        "................",
        ".....kkkkkkkkkk.",
        ".....k..........",
        ".....k..........",
        ".....k..........",
        ".....k..........",
        ".kkkkk..........",
        "................",
        "................",
        ".......rrrrrrrr.",
        ".......rrrrrrrr.",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".rrrrrrrr.......",
        ".rrrrrrrr.......",
    },
    {   // 8: red high pulse with a width arrow
        "................",
        "................",
        "..rrrrrrrrrrrr..",
        "..rrrrrrrrrrrr..",
        "..rr........rr..",
        "..rr..k..k..rr..",
        "..rr.kk..kk.rr..",
        "..rrkkkkkkkkrr..",
        "..rr.kk..kk.rr..",
        "..rr..k..k..rr..",
        "..rr........rr..",
        "..rr........rr..",
        "rrrr........rrrr",
        "rrrr........rrrr",
        "................",
        "................",
    },
    {   // 9: red upward arrow on a base line
        "................",
        ".......rr.......",
        "......rrrr......",
        ".....rrrrrr.....",
        "....rrrrrrrr....",
        "...rrrrrrrrrr...",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        ".......rr.......",
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kkkkkkkkkkkkkk.",
        "................",
    },
};

// Bitmap 2013: the "Advance" button, 0 collapsed (the log part lies below),
// 1 expanded (it can be folded away).
Icon16 kAdvanceIcons[] = {
    {
        "................",
        "................",
        "...nn......nn...",
        "....nn....nn....",
        ".....nn..nn.....",
        "......nnnn......",
        ".......nn.......",
        "................",
        "...nn......nn...",
        "....nn....nn....",
        ".....nn..nn.....",
        "......nnnn......",
        ".......nn.......",
        "................",
        "................",
        "................",
    },
    {
        "................",
        "................",
        "................",
        ".......nn.......",
        "......nnnn......",
        ".....nn..nn.....",
        "....nn....nn....",
        "...nn......nn...",
        "................",
        ".......nn.......",
        "......nnnn......",
        ".....nn..nn.....",
        "....nn....nn....",
        "...nn......nn...",
        "................",
        "................",
    },
};

// Bitmap 2016: the info dialog's picture, a chip on a bus line.
const char* const kInfoPicture[32] = {
    "................................",
    "................................",
    ".........s...s...s...s..........",
    ".........s...s...s...s..........",
    ".........s...s...s...s..........",
    ".......dddddddddddddddddd.......",
    ".......dkkkkkkkkkkkkkkkkd.......",
    ".......dkggkkkkkkkkkkkkkd.......",
    ".......dkggkkkkkkkkkkkkkd.......",
    ".......dkkkkkkkkkkkkkkkkd.......",
    ".......dkkkwwkkwwwwkkkkkd.......",
    ".......dkkkwwkkkkkwwkkkkd.......",
    ".......dkkkwwkkkkwwkkkkkd.......",
    ".......dkkkwwkkkwwkkkkkkd.......",
    ".......dkkkwwkkwwwwkkkkkd.......",
    ".......dkkkkkkkkkkkkkkkkd.......",
    ".......dkkkkkkkkkkkkkkkkd.......",
    ".......dkkkkkkkkkkkkkkkkd.......",
    ".......dddddddddddddddddd.......",
    ".........s...s...s...s..........",
    ".........s...s...s...s..........",
    ".........s...s...s...s..........",
    ".........s...s..................",
    ".........s...s..................",
    "..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..",
    ".........s...s..................",
    ".........s...s..................",
    ".........s...s..................",
    "..yyyyyyyyyyyyyyyyyyyyyyyyyyyy..",
    "................................",
    "................................",
    "................................",
};

// Turns one character of the pixel art into its colour. The match is case-sensitive. None of these
// colours equals either of the two backgrounds used for the strips, (0, 128, 128) and (0, 255, 0),
// so drawn pixels stay distinct from the background when that colour is used as a mask. A new
// letter needs a case here and must keep clear of both values.
QColor PaletteColor(char c, QColor background) {
    switch (c) {
    case 'k': return QColor(0, 0, 0);
    case 'r': return QColor(224, 0, 0);
    case 'g': return QColor(128, 128, 128);
    case 's': return QColor(192, 192, 192);
    // In the pale symbol images silver forms the chip's body and grey its lettering, so changing
    // either of the two shades alters their contrast as well as the pins of the info picture.
    case 'w': return QColor(255, 255, 255);
    case 'd': return QColor(64, 64, 64);
    case 'b': return QColor(0, 0, 192);
    case 'n': return QColor(0, 0, 128);
    case 'y': return QColor(224, 176, 0);
    case 'e': return QColor(0, 160, 0);
    // The dot has no case of its own and ends up here. So does a mistyped letter, which shows as a
    // hole in the picture and not as an error.
    default: return background;
    }
}

// Paints one picture of `rows` into `image` at column x0.
template <size_t N>
void Paint(QImage& image, int x0, const char* const (&rows)[N], QColor background) {
    // The number of rows comes from the array's type, but a row's width only from its terminating
    // zero, and neither is checked against the image. A longer row would run into the next icon of
    // a strip. All N rows must be given: missing ones would be null pointers, which this loop
    // reads. With x0 = 32, the first 'r' in row 2 of log icon 2, at x = 7, lands on pixel (39, 2).
    for (size_t y = 0; y < N; ++y)
        for (int x = 0; rows[y][x] != '\0'; ++x)
            image.setPixelColor(x0 + x, int(y), PaletteColor(rows[y][x], background));
}

using Image16x14 = const char* const[14];

// Bitmap 157: the symbol popup's images, 16 x 14 each: IO REG, VT REG, RAM
// and X RAM in colour, then IO REG, VT REG and RAM pale.
Image16x14 kSymbolImages[] = {
    {   // 0: IO REG
        "................",
        "..b..b..b..b..b.",
        ".bbbbbbbbbbbbbb.",
        ".bbbbbbbbbbbbbb.",
        ".bbbwwwbbwwwbbb.",
        ".bbbbwbbbwbwbbb.",
        ".bbbbwbbbwbwbbb.",
        ".bbbbwbbbwbwbbb.",
        ".bbbwwwbbwwwbbb.",
        ".bbbbbbbbbbbbbb.",
        ".bbbbbbbbbbbbbb.",
        "..b..b..b..b..b.",
        "................",
        "................",
    },
    {   // 1: VT REG
        "................",
        "..e..e..e..e..e.",
        ".eeeeeeeeeeeeee.",
        ".eeeeeeeeeeeeee.",
        ".eeeweweewwweee.",
        ".eeeweweeeweeee.",
        ".eeeweweeeweeee.",
        ".eeeweweeeweeee.",
        ".eeeeweeeeweeee.",
        ".eeeeeeeeeeeeee.",
        ".eeeeeeeeeeeeee.",
        "..e..e..e..e..e.",
        "................",
        "................",
    },
    {   // 2: RAM
        "................",
        "..y..y..y..y..y.",
        ".yyyyyyyyyyyyyy.",
        ".yyyyyyyyyyyyyy.",
        ".ykkyykyykykyyy.",
        ".ykykykykkkkyyy.",
        ".ykkyykkkkykyyy.",
        ".ykykykykkykyyy.",
        ".ykykykykkykyyy.",
        ".yyyyyyyyyyyyyy.",
        ".yyyyyyyyyyyyyy.",
        "..y..y..y..y..y.",
        "................",
        "................",
    },
    {   // 3: X RAM
        "................",
        "..r..r..r..r..r.",
        ".rrrrrrrrrrrrrr.",
        ".rrrrrrrrrrrrrr.",
        ".rrwrwrrwwrrrrr.",
        ".rrwrwrrwrwrrrr.",
        ".rrrwrrrwwrrrrr.",
        ".rrwrwrrwrwrrrr.",
        ".rrwrwrrwrwrrrr.",
        ".rrrrrrrrrrrrrr.",
        ".rrrrrrrrrrrrrr.",
        "..r..r..r..r..r.",
        "................",
        "................",
    },
    {   // 4: IO REG, pale
        "................",
        "..s..s..s..s..s.",
        ".ssssssssssssss.",
        ".ssssssssssssss.",
        ".sssgggssgggsss.",
        ".ssssgsssgsgsss.",
        ".ssssgsssgsgsss.",
        ".ssssgsssgsgsss.",
        ".sssgggssgggsss.",
        ".ssssssssssssss.",
        ".ssssssssssssss.",
        "..s..s..s..s..s.",
        "................",
        "................",
    },
    {   // 5: VT REG, pale
        "................",
        "..s..s..s..s..s.",
        ".ssssssssssssss.",
        ".ssssssssssssss.",
        ".sssgsgssgggsss.",
        ".sssgsgsssgssss.",
        ".sssgsgsssgssss.",
        ".sssgsgsssgssss.",
        ".ssssgssssgssss.",
        ".ssssssssssssss.",
        ".ssssssssssssss.",
        "..s..s..s..s..s.",
        "................",
        "................",
    },
    {   // 6: RAM, pale
        "................",
        "..s..s..s..s..s.",
        ".ssssssssssssss.",
        ".ssssssssssssss.",
        ".sggssgssgsgsss.",
        ".sgsgsgsgggggss.",
        ".sggssggggsgsss.",
        ".sgsgsgsggsgsss.",
        ".sgsgsgsggsgsss.",
        ".ssssssssssssss.",
        ".ssssssssssssss.",
        "..s..s..s..s..s.",
        "................",
        "................",
    },
};

// Bitmap 2011: the warning icon, a red-rimmed triangle with an exclamation
// mark, 14 x 14.
const char* const kWarningIcon[1][14] = {{
    "......rr......",
    ".....rrrr.....",
    ".....ryyr.....",
    "....ryyyyr....",
    "....rykkyr....",
    "...ryykkyyr...",
    "...ryykkyyr...",
    "..ryyykkyyyr..",
    "..ryyykkyyyr..",
    ".ryyyyyyyyyyr.",
    ".ryyyykkyyyyr.",
    "ryyyyykkyyyyyr",
    "rrrrrrrrrrrrrr",
    "..............",
}};

// Lays the icons of one table side by side in a single row, in table order. Both the icon count
// and the height are deduced from the array, so adding an icon to a table widens its strip without
// any change here. The ten log icons of 16 x 16 give an image of 160 x 16, the seven symbol images
// of 16 x 14 one of 112 x 14.
template <size_t Count, size_t N>
QImage Strip(const char* const (&icons)[Count][N], QColor background) {
    // The first row of the first icon sets the width for the whole table, so all rows of all its
    // icons must have that length. A wider icon would spill into its neighbour, and a narrower one
    // would leave background at its right.
    const int width = int(strlen(icons[0][0]));
    QImage image(static_cast<int>(Count) * width, static_cast<int>(N), QImage::Format_ARGB32);
    // Image memory starts out undefined. The fill gives a defined colour to pixels that a row
    // shorter than the width does not reach.
    image.fill(background);
    // Icon i starts at column i * width, so its place in the table is its index in the strip. With
    // a width of 16, icon 4 covers columns 64 to 79.
    for (size_t i = 0; i < Count; ++i)
        Paint(image, static_cast<int>(i) * width, icons[i], background);
    return image;
}

}  // namespace

namespace artwork {

// The background is opaque teal, not transparency, so whoever draws these icons has to mask out
// exactly this colour. A new icon belongs at the end of the table, since one put in between would
// shift the numbers of those after it.
QImage LogIcons() { return Strip(kLogIcons, QColor(0x00, 0x80, 0x80)); }

// The two states are 16 pixels wide each, so the collapsed picture takes columns 0 to 15 and the
// expanded one 16 to 31. Swapping the table entries would swap the states. The mask here is bright
// green, unlike the teal of the log icons.
QImage AdvanceIcons() { return Strip(kAdvanceIcons, QColor(0x00, 0xFF, 0x00)); }

// The pale form of images 0 to 2 lies four places further on: RAM is image 2, starting at column
// 32, and its pale form is image 6, starting at column 96. X RAM, image 3, has no pale form.
// Another coloured image put before the pale ones would change that distance.
QImage SymbolImages() { return Strip(kSymbolImages, QColor(0x00, 0x80, 0x80)); }

// A single icon, kept in a table of one so that the same strip code can draw it. The result is 14
// x 14, and its bottom row holds background only.
QImage WarningIcon() { return Strip(kWarningIcon, QColor(0x00, 0xFF, 0x00)); }

// Differs from the strips in having real transparency in place of a mask colour, so it can be
// drawn over any background as it is. It calls the painting step directly, because its table is
// one picture of 32 rows and not a list of icons.
QImage InfoPicture() {
    // The format needs an alpha channel, or the transparent dots would turn into solid pixels. The
    // size is written out here and not taken from the table, so a picture of another size needs a
    // change in this line too.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Pixels are stored, not blended, so a dot writes full transparency whatever was there before.
    // In row 7 the characters at x = 9 and 10 are 'g', which puts the grey mark at (9, 7) and (10,
    // 7) inside the black body.
    Paint(image, 0, kInfoPicture, Qt::transparent);
    return image;
}

}  // namespace artwork
