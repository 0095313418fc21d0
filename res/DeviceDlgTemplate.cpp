#include "res/DeviceDlgTemplate.h"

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
            {.id = IDC_DEV_LOG, .kind = ControlKind::ListView, .x = 6, .y = 145, .cx = 258, .cy = 113,
             .style = lvs::Report | ws::Border | ws::TabStop},
            {.id = IDC_DEV_CHECK_TIMING, .kind = ControlKind::Button, .x = 8, .y = 129, .cx = 68, .cy = 8,
             .text = "Check I\u00b2C timing", .style = bs::AutoCheckBox | ws::TabStop},
            {.id = IDC_DEV_CLEAR_ALL, .kind = ControlKind::Button, .x = 213, .y = 125, .cx = 52, .cy = 14,
             .text = "Clear all entries", .style = bs::PushButton | ws::TabStop},
            {.id = IDC_DEV_SEPARATOR, .kind = ControlKind::Static, .x = 6, .y = 121, .cx = 259, .cy = 1,
             .style = ss::EtchedHorz},
            {.id = IDC_DEV_STATUS_PLACE, .kind = ControlKind::Static, .x = 174, .y = 13, .cx = 79, .cy = 8,
             .text = "???????????????????", .style = ss::Left | ss::Notify},
            {.id = IDC_DEV_ADVANCE, .kind = ControlKind::IconButton, .x = 213, .y = 104, .cx = 52, .cy = 14,
             .text = "Advance", .style = bs::PushButton | ws::TabStop},
            {.id = IDC_DEV_CHIP_STATE, .kind = ControlKind::Button, .x = 169, .y = 2, .cx = 96, .cy = 99,
             .text = "chip state", .style = bs::GroupBox},
            {.id = IDC_DEV_REAL_WRITE_TIME, .kind = ControlKind::Button, .x = 174, .y = 85, .cx = 91, .cy = 8,
             .style = bs::AutoCheckBox | bs::Notify | ws::TabStop},
            {.id = IDC_DEV_BUFFER_SIZE, .kind = ControlKind::Edit, .x = 132, .y = 126, .cx = 26, .cy = 12,
             .style = es::Center | es::AutoHScroll | ws::Border | ws::TabStop},
            {.id = IdStatic, .kind = ControlKind::Static, .x = 162, .y = 128, .cx = 35, .cy = 8,
             .text = "Buffersize"},
        };
        return t;
    }();
    return tpl;
}
