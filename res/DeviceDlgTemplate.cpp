#include "res/DeviceDlgTemplate.h"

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

const kit::DialogTemplate& DeviceDlgTemplate()
{
    using kit::ControlKind;
    using namespace kit;
    static const DialogTemplate tpl = [] {
        DialogTemplate t;
        t.id = 2012;
        t.style = ws::Popup | ws::Caption | ws::SysMenu | ws::MinimizeBox | ws::DlgFrame;
        t.cx = 268;
        t.cy = 265;
        t.controls = {
            Control(IDC_DEV_LOG, ControlKind::ListView, 6, 145, 258, 113, "", lvs::Report | ws::Border | ws::TabStop),
            Control(IDC_DEV_CHECK_TIMING, ControlKind::Button, 8, 129, 68, 8, "Check I\u00b2C timing", bs::AutoCheckBox | ws::TabStop),
            Control(IDC_DEV_CLEAR_ALL, ControlKind::Button, 213, 125, 52, 14, "Clear all entries", bs::PushButton | ws::TabStop),
            Control(IDC_DEV_SEPARATOR, ControlKind::Static, 6, 121, 259, 1, "", ss::EtchedHorz),
            Control(IDC_DEV_STATUS_PLACE, ControlKind::Static, 174, 13, 79, 8, "???????????????????", ss::Left | ss::Notify),
            Control(IDC_DEV_ADVANCE, ControlKind::IconButton, 213, 104, 52, 14, "Advance", bs::PushButton | ws::TabStop),
            Control(IDC_DEV_CHIP_STATE, ControlKind::Button, 169, 2, 96, 99, "chip state", bs::GroupBox),
            Control(IDC_DEV_REAL_WRITE_TIME, ControlKind::Button, 174, 85, 91, 8, "", bs::AutoCheckBox | bs::Notify | ws::TabStop),
            Control(IDC_DEV_BUFFER_SIZE, ControlKind::Edit, 132, 126, 26, 12, "", es::Center | es::AutoHScroll | ws::Border | ws::TabStop),
            Control(IdStatic, ControlKind::Static, 162, 128, 35, 8, "Buffersize", 0),
        };
        return t;
    }();
    return tpl;
}
