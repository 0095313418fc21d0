// Basic value types and constants of the windowing kit: points, rectangles,
// colours, window styles, command and notification codes, key codes.
//
// Style, id and key values are numerically those of the classic window system,
// so template data can be written with the numbers a dialog editor would give.
#pragma once

#include <cstdint>
#include <string>

class QRect;
class QPoint;
class QColor;

namespace kit {

class Window;

// A coordinate computed in a wider type, saturated into int.
constexpr int saturatedInt(long long v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int(v);
}

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Edges: left and top inside, right and bottom outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // In a wider type: edges of any values have a size (saturated).
    int width() const { return saturatedInt(static_cast<long long>(right) - left); }
    int height() const { return saturatedInt(static_cast<long long>(bottom) - top); }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void offset(int dx, int dy) {
        left = saturatedInt(static_cast<long long>(left) + dx);
        right = saturatedInt(static_cast<long long>(right) + dx);
        top = saturatedInt(static_cast<long long>(top) + dy);
        bottom = saturatedInt(static_cast<long long>(bottom) + dy);
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

QRect toQRect(const Rect& r);
Rect fromQRect(const QRect& r);
QPoint toQPoint(Point p);
Point fromQPoint(const QPoint& p);

// Colour as 0x00BBGGRR (red in the low byte).
using Color = std::uint32_t;
constexpr Color rgb(int r, int g, int b) {
    return Color(r & 0xFF) | (Color(g & 0xFF) << 8) | (Color(b & 0xFF) << 16);
}
constexpr int redOf(Color c) { return int(c & 0xFF); }
constexpr int greenOf(Color c) { return int((c >> 8) & 0xFF); }
constexpr int blueOf(Color c) { return int((c >> 16) & 0xFF); }
QColor toQColor(Color c);

// Dialog results and standard control ids.
enum : int {
    IdOk = 1,
    IdCancel = 2,
    IdAbort = 3,
    IdRetry = 4,
    IdIgnore = 5,
    IdYes = 6,
    IdNo = 7,
    IdStatic = -1,  // a template control without an id
};

// Window styles (ws), extended styles (wsEx), dialog styles (ds).
namespace ws {
constexpr unsigned Popup = 0x80000000u;
constexpr unsigned Child = 0x40000000u;
constexpr unsigned Minimize = 0x20000000u;
constexpr unsigned Visible = 0x10000000u;
constexpr unsigned Disabled = 0x08000000u;
constexpr unsigned Caption = 0x00C00000u;
constexpr unsigned Border = 0x00800000u;
constexpr unsigned DlgFrame = 0x00400000u;
constexpr unsigned VScroll = 0x00200000u;
constexpr unsigned HScroll = 0x00100000u;
constexpr unsigned SysMenu = 0x00080000u;
constexpr unsigned ThickFrame = 0x00040000u;  // sizing border
constexpr unsigned Group = 0x00020000u;
constexpr unsigned TabStop = 0x00010000u;
constexpr unsigned MinimizeBox = 0x00020000u;
constexpr unsigned MaximizeBox = 0x00010000u;
}  // namespace ws
namespace wsEx {
constexpr unsigned ClientEdge = 0x00000200u;
}
namespace ds {
constexpr unsigned SetFont = 0x40u;
constexpr unsigned ModalFrame = 0x80u;
}  // namespace ds

// Static control styles.
namespace ss {
constexpr unsigned Left = 0x0u;
constexpr unsigned Center = 0x1u;
constexpr unsigned Right = 0x2u;
constexpr unsigned Icon = 0x3u;
constexpr unsigned LeftNoWordWrap = 0xBu;
constexpr unsigned Bitmap = 0xEu;
constexpr unsigned EtchedHorz = 0x10u;
constexpr unsigned TypeMask = 0x1Fu;
constexpr unsigned NoPrefix = 0x80u;
constexpr unsigned Notify = 0x100u;
constexpr unsigned CenterImage = 0x200u;
constexpr unsigned Sunken = 0x1000u;
}  // namespace ss

// Button styles: the low four bits are the kind.
namespace bs {
constexpr unsigned PushButton = 0x0u;
constexpr unsigned DefPushButton = 0x1u;
constexpr unsigned CheckBox = 0x2u;      // does not toggle itself
constexpr unsigned AutoCheckBox = 0x3u;  // toggles itself
constexpr unsigned RadioButton = 0x4u;
constexpr unsigned GroupBox = 0x7u;
constexpr unsigned AutoRadioButton = 0x9u;
constexpr unsigned TypeMask = 0xFu;
constexpr unsigned Icon = 0x40u;
constexpr unsigned Bitmap = 0x80u;
constexpr unsigned Notify = 0x4000u;
}  // namespace bs

// Edit styles.
namespace es {
constexpr unsigned Left = 0x0u;
constexpr unsigned Center = 0x1u;
constexpr unsigned Right = 0x2u;
constexpr unsigned Multiline = 0x4u;
constexpr unsigned AutoHScroll = 0x80u;
constexpr unsigned ReadOnly = 0x800u;
constexpr unsigned Number = 0x2000u;
}  // namespace es

// List box styles.
namespace lbs {
constexpr unsigned Notify = 0x1u;
constexpr unsigned Sort = 0x2u;
constexpr unsigned OwnerDrawFixed = 0x10u;
constexpr unsigned HasStrings = 0x40u;
constexpr unsigned UseTabStops = 0x80u;
constexpr unsigned NoIntegralHeight = 0x100u;
}  // namespace lbs

// List view styles and extended styles.
namespace lvs {
constexpr unsigned Report = 0x1u;
constexpr unsigned SingleSel = 0x4u;
constexpr unsigned ShowSelAlways = 0x8u;
constexpr unsigned NoSortHeader = 0x8000u;
constexpr unsigned ExGridLines = 0x1u;
constexpr unsigned ExFullRowSelect = 0x20u;
}  // namespace lvs

// List view column alignment.
namespace lvcfmt {
constexpr int Left = 0;
constexpr int Right = 1;
constexpr int Center = 2;
}  // namespace lvcfmt

// Tree view styles.
namespace tvs {
constexpr unsigned HasButtons = 0x1u;
constexpr unsigned HasLines = 0x2u;
constexpr unsigned LinesAtRoot = 0x4u;
constexpr unsigned ShowSelAlways = 0x20u;
}  // namespace tvs

// Command codes: the `code` of Window::OnCommand.
enum CommandCode : int {
    BnClicked = 0,
    BnDoubleClicked = 5,
    BnSetFocus = 6,
    BnKillFocus = 7,
    EnSetFocus = 0x100,
    EnKillFocus = 0x200,
    EnChange = 0x300,
    EnUpdate = 0x400,
    LbnSelChange = 1,
    LbnDblClk = 2,
    LbnSetFocus = 4,
    LbnKillFocus = 5,
    StnClicked = 0,
    StnDblClk = 1,
    MenuCommand = 0,  // a menu item chosen (id is the item's command id)
};

// Notification codes: the `code` of Window::OnNotify.
enum NotifyCode : int {
    NmClick = -2,
    NmDblClk = -3,
    NmReturn = -4,
    NmRClick = -5,
    NmRDblClk = -6,
    NmSetFocus = -7,
    NmKillFocus = -8,
    LvnItemChanged = -101,
    LvnColumnClick = -108,
    HdnItemClick = -302,      // header item clicked; data.item = column, data.button
    TvnSelChanged = -402,
    TvnItemExpanded = -406,
};

// Mouse buttons in NotifyData::button (header clicks).
enum MouseButton : int { LeftButton = 0, RightButton = 1, MiddleButton = 2 };

// Data of a notification. `result` may be set by the handler.
struct NotifyData {
    Window* from = nullptr;  // the control that sent it
    int item = -1;           // row, column (header), or -1
    int subItem = -1;        // column of a list view click
    int button = LeftButton; // header clicks
    Point pt;                // in the sending control's client coordinates
    void* treeItem = nullptr;  // tree item of tree notifications
    mutable long result = 0;
};

// Modifier and button flags of mouse messages (`flags`).
namespace mk {
constexpr unsigned LButton = 0x1u;
constexpr unsigned RButton = 0x2u;
constexpr unsigned Shift = 0x4u;
constexpr unsigned Control = 0x8u;
constexpr unsigned MButton = 0x10u;
}  // namespace mk

// Virtual key codes. Letters and digits are their upper-case ASCII codes.
namespace vk {
constexpr unsigned Back = 0x08;
constexpr unsigned Tab = 0x09;
constexpr unsigned Return = 0x0D;
constexpr unsigned Shift = 0x10;
constexpr unsigned Control = 0x11;
constexpr unsigned Menu = 0x12;
constexpr unsigned Escape = 0x1B;
constexpr unsigned Space = 0x20;
constexpr unsigned Prior = 0x21;
constexpr unsigned Next = 0x22;
constexpr unsigned End = 0x23;
constexpr unsigned Home = 0x24;
constexpr unsigned Left = 0x25;
constexpr unsigned Up = 0x26;
constexpr unsigned Right = 0x27;
constexpr unsigned Down = 0x28;
constexpr unsigned Insert = 0x2D;
constexpr unsigned Delete = 0x2E;
constexpr unsigned F1 = 0x70;
}  // namespace vk

// Show commands of Window::showWindow.
enum ShowCommand : int {
    SwHide = 0,
    SwShowNormal = 1,
    SwShowMinimized = 2,
    SwShowMaximized = 3,
    SwShowNoActivate = 4,
    SwShow = 5,
    SwMinimize = 6,
    SwRestore = 9,
};

// System commands (OnSysCommand ids of the standard system menu items).
namespace sc {
constexpr unsigned Size = 0xF000;
constexpr unsigned Move = 0xF010;
constexpr unsigned Minimize = 0xF020;
constexpr unsigned Maximize = 0xF030;
constexpr unsigned Close = 0xF060;
constexpr unsigned Restore = 0xF120;
}  // namespace sc

// OnSize types.
enum SizeType : int { SizeRestored = 0, SizeMinimized = 1, SizeMaximized = 2 };

// A message as the pre-translation hook sees it.
struct Message {
    enum Type {
        KeyDown,
        KeyUp,
        Char,
        MouseMove,
        LButtonDown,
        LButtonUp,
        LButtonDblClk,
        RButtonDown,
        RButtonUp,
        MouseWheel,
        VScroll,
        HScroll,
    };
    Type type = KeyDown;
    Window* window = nullptr;  // the window it is addressed to
    unsigned key = 0;          // virtual key (KeyDown/KeyUp) or character (Char)
    unsigned flags = 0;        // mk:: flags for mouse messages
    Point pt;                  // client coordinates of `window` (mouse)
    short delta = 0;           // wheel distance, 120 a notch
};

}  // namespace kit
