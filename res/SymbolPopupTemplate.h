// Dialog template 2003: the symbol popup.
#pragma once

#include "kit/Dialog.h"

// Control ids of template 2003.
enum : int {
    IDD_SYMBOL_POPUP = 2003,
    IDC_SYMBOL_LIST = 2003,
    IDC_FILTER_SFR = 7039,
    IDC_FILTER_VIRTUAL = 7040,
    IDC_FILTER_PUBLIC = 7041,
};

const kit::DialogTemplate& SymbolPopupTemplate();
