/*
 * Holds the layout of the add-device dialog as constant data. The first call runs a lambda that
 * fills in the whole template, and later calls hand out the same object. Code that handles the
 * dialog finds its controls by the ids in the header, while plain labels, separator lines and the
 * group box share one general id and so cannot be told apart by it.
 */
#include "res/AddDeviceTemplate.h"

// The reference stays valid until the program's static objects are destroyed, so callers need not
// copy the template.
const kit::DialogTemplate& AddDeviceTemplate()
{
    using namespace kit;
    // The lambda allows the template to be filled step by step and still be const. Initialization
    // of a local static runs once, even if two threads make the first call together.
    static const DialogTemplate tpl = [] {
        // Shared by the four edit fields, so a change here alters them all.
        constexpr unsigned kEntry = es::AutoHScroll | ws::Border | ws::TabStop;
        DialogTemplate t;
        t.id = IDD_ADD_DEVICE;
        t.caption = "I\u00b2C-Database";
        t.style = ws::Popup | ws::Caption | ws::SysMenu | ds::ModalFrame;
        t.cx = 196;
        t.cy = 129;
        // Designated initializers must follow the order in which the members are declared, so a
        // new field cannot be added at just any place in a row. Members not named keep their
        // defaults. The address boxes run A2, A1, A0 from left to right at x = 156, 167 and 178,
        // and each caption sits below its box at the same x, so a box and its caption have to be
        // moved together.
        t.controls = {
            {.id = IdOk, .kind = ControlKind::Button, .x = 125, .y = 3, .cx = 69, .cy = 14, .text = "OK",
             .style = bs::DefPushButton | ws::TabStop},
            {.id = IDC_CHIP_TREE, .kind = ControlKind::TreeView, .x = 3, .y = 3, .cx = 117, .cy = 94,
             .style = tvs::HasButtons | tvs::HasLines | tvs::LinesAtRoot | ws::Border | ws::TabStop},
            {.id = IdStatic, .kind = ControlKind::Button, .x = 125, .y = 19, .cx = 69, .cy = 28, .text = "Address",
             .style = bs::GroupBox},
            {.id = IDC_ADDRESS_TEXT, .kind = ControlKind::Static, .x = 131, .y = 28, .cx = 16, .cy = 8},
            {.id = IdStatic, .kind = ControlKind::Static, .x = 148, .y = 28, .cx = 6, .cy = 8, .text = "+"},
            {.id = IDC_ADDRESS_A2, .kind = ControlKind::Button, .x = 156, .y = 28, .cx = 8, .cy = 8,
             .style = bs::AutoCheckBox | ws::TabStop},
            {.id = IDC_ADDRESS_A1, .kind = ControlKind::Button, .x = 167, .y = 28, .cx = 8, .cy = 8,
             .style = bs::AutoCheckBox | ws::TabStop},
            {.id = IDC_ADDRESS_A0, .kind = ControlKind::Button, .x = 178, .y = 28, .cx = 8, .cy = 8,
             .style = bs::AutoCheckBox | ws::TabStop},
            {.id = IdStatic, .kind = ControlKind::Static, .x = 156, .y = 37, .cx = 10, .cy = 8, .text = "A2"},
            {.id = IdStatic, .kind = ControlKind::Static, .x = 167, .y = 37, .cx = 10, .cy = 8, .text = "A1"},
            {.id = IdStatic, .kind = ControlKind::Static, .x = 178, .y = 37, .cx = 10, .cy = 8, .text = "A0"},
            {.id = IDC_ADD1_LABEL, .kind = ControlKind::Static, .x = 124, .y = 51, .cx = 70, .cy = 8, .text = "SDA:"},
            {.id = IDC_ADD1_ENTRY, .kind = ControlKind::Edit, .x = 125, .y = 60, .cx = 69, .cy = 12, .style = kEntry},
            {.id = IDC_ADD2_LABEL, .kind = ControlKind::Static, .x = 124, .y = 76, .cx = 70, .cy = 8, .text = "SDA:",
             .hidden = true},
            {.id = IDC_ADD2_ENTRY, .kind = ControlKind::Edit, .x = 125, .y = 84, .cx = 69, .cy = 12, .style = kEntry},
            {.id = IdStatic, .kind = ControlKind::Static, .x = 3, .y = 99, .cx = 191, .cy = 1,
             .style = ss::EtchedHorz},
            {.id = IdStatic, .kind = ControlKind::Static, .x = 3, .y = 104, .cx = 16, .cy = 8, .text = "SCL:"},
            {.id = IDC_SCL_ENTRY, .kind = ControlKind::Edit, .x = 21, .y = 103, .cx = 69, .cy = 12, .style = kEntry},
            {.id = IdStatic, .kind = ControlKind::Static, .x = 106, .y = 104, .cx = 17, .cy = 8, .text = "SDA:"},
            {.id = IDC_SDA_ENTRY, .kind = ControlKind::Edit, .x = 125, .y = 102, .cx = 69, .cy = 12, .style = kEntry},
            {.id = IdStatic, .kind = ControlKind::Static, .x = 3, .y = 117, .cx = 191, .cy = 1,
             .style = ss::EtchedHorz},
            {.id = IDC_ADD_WARNING, .kind = ControlKind::IconButton, .x = 3, .y = 118, .cx = 14, .cy = 11},
            {.id = IDC_ADD_STATUS, .kind = ControlKind::Static, .x = 20, .y = 119, .cx = 164, .cy = 8,
             .text = "Static"},
        };
        return t;
    }();
    return tpl;
}
