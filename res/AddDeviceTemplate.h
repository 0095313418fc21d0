// Dialog template 2002: the add-device dialog.
#pragma once

#include "kit/Dialog.h"

// Control ids of template 2002.
enum : int {
    IDD_ADD_DEVICE = 2002,
    IDC_CHIP_TREE = 2001,
    // Same number as the template's own id above; one names a dialog, the other a control.
    IDC_SCL_ENTRY = 2002,
    IDC_SDA_ENTRY = 2003,
    IDC_ADDRESS_TEXT = 2004,
    // Ids rise from A0 to A2, the reverse of the boxes' left-to-right order in the dialog.
    IDC_ADDRESS_A0 = 2005,
    IDC_ADDRESS_A1 = 2006,
    IDC_ADDRESS_A2 = 2007,
    IDC_ADD1_ENTRY = 2008,
    IDC_ADD_STATUS = 2009,
    IDC_ADD2_ENTRY = 2010,
    IDC_ADD_WARNING = 2017,
    IDC_ADD1_LABEL = 2021,
    IDC_ADD2_LABEL = 2022,
};

const kit::DialogTemplate& AddDeviceTemplate();
