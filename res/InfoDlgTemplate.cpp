#include "res/InfoDlgTemplate.h"

#include "res/Artwork.h"

#include <QImage>

const kit::DialogTemplate& InfoDlgTemplate()
{
    using kit::ControlKind;
    using namespace kit;
    static const DialogTemplate tpl = [] {
        DialogTemplate t;
        t.id = 288;
        t.caption = "Info Dlg";
        t.style = ws::Popup | ws::Caption | ws::SysMenu | ds::ModalFrame;
        t.cx = 187;
        t.cy = 65;
        t.controls = {
            {.id = IdStatic, .kind = ControlKind::Static, .x = 4, .y = 2, .cx = 20, .cy = 22,
             .style = ss::Bitmap, .image = artwork::InfoPicture},
            {.id = IDC_INFO_NAME, .kind = ControlKind::Static, .x = 38, .y = 2, .cx = 101, .cy = 8,
             .text = "Wendra Simulation V0.1"},
            {.id = IDC_INFO_DATASHEET, .kind = ControlKind::Hyperlink, .x = 38, .y = 11, .cx = 145, .cy = 9},
            {.id = IDC_INFO_EXAMPLES, .kind = ControlKind::Hyperlink, .x = 38, .y = 21, .cx = 145, .cy = 9},
        };
        return t;
    }();
    return tpl;
}
