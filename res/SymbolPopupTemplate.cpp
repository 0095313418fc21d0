#include "res/SymbolPopupTemplate.h"

const kit::DialogTemplate& SymbolPopupTemplate()
{
    using namespace kit;
    static const DialogTemplate tpl = [] {
        DialogTemplate t;
        t.id = IDD_SYMBOL_POPUP;
        t.style = ws::Popup | ws::DlgFrame;
        t.cx = 75;
        t.cy = 151;
        t.controls = {
            {.id = IDC_SYMBOL_LIST, .kind = ControlKind::ListBox, .x = 0, .y = 0, .cx = 75, .cy = 140,
             .style = lbs::OwnerDrawFixed | lbs::HasStrings | lbs::Sort | lbs::Notify | lbs::NoIntegralHeight |
                      ws::VScroll | ws::Border | ws::TabStop},
            {.id = IDC_FILTER_SFR, .kind = ControlKind::IconButton, .x = 1, .y = 141, .cx = 11, .cy = 10},
            {.id = IDC_FILTER_VIRTUAL, .kind = ControlKind::IconButton, .x = 13, .y = 141, .cx = 11, .cy = 10},
            {.id = IDC_FILTER_PUBLIC, .kind = ControlKind::IconButton, .x = 25, .y = 141, .cx = 11, .cy = 10},
        };
        return t;
    }();
    return tpl;
}
