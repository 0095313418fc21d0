#include "res/DeviceListTemplate.h"

const kit::DialogTemplate& DeviceListTemplate()
{
    using namespace kit;
    static const DialogTemplate tpl = [] {
        DialogTemplate t;
        t.id = IDD_DEVICE_LIST;
        t.caption = "I\u00b2C-Bus";
        t.style = ws::Popup | ws::Caption | ws::SysMenu | ws::ThickFrame | ws::MinimizeBox;
        t.cx = 287;
        t.cy = 39;
        t.controls = {
            {.id = IDC_DEVICE_LIST, .kind = ControlKind::ListView, .x = 2, .y = 0, .cx = 283, .cy = 28,
             .style = lvs::Report | lvs::SingleSel | ws::Border | ws::TabStop},
        };
        return t;
    }();
    return tpl;
}
