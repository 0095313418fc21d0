// Dialog template 2000: the device list window.
#pragma once

#include "kit/Dialog.h"

enum : int {
    IDD_DEVICE_LIST = 2000,
    IDC_DEVICE_LIST = 2000,
};

const kit::DialogTemplate& DeviceListTemplate();
