#include "res/InfoDlgTemplate.h"

#include "res/Artwork.h"

#include <QImage>

namespace {

kit::ControlTemplate Control(int id, kit::ControlKind kind, int x, int y, int cx, int cy,
                             std::string text, unsigned style)
{
    kit::ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.text = std::move(text);
    c.style = style;
    return c;
}

}  // namespace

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
            [] { auto c = Control(IdStatic, ControlKind::Static, 4, 2, 20, 22, "", ss::Bitmap); c.image = artwork::InfoPicture; return c; }(),
            Control(IDC_INFO_NAME, ControlKind::Static, 38, 2, 101, 8, "Wendra Simulation V0.1", 0),
            Control(IDC_INFO_DATASHEET, ControlKind::Hyperlink, 38, 11, 145, 9, "", 0),
            Control(IDC_INFO_EXAMPLES, ControlKind::Hyperlink, 38, 21, 145, 9, "", 0),
        };
        return t;
    }();
    return tpl;
}
