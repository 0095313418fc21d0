// Dialog template 288: the chip info dialog.
#pragma once

#include "kit/Dialog.h"

// Control ids of template 288.
enum : int {
    IDC_INFO_NAME = 1003,
    IDC_INFO_DATASHEET = 2040,
    IDC_INFO_EXAMPLES = 2041,
};

const kit::DialogTemplate& InfoDlgTemplate();
