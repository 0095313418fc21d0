// Dialog template 2012: the window of one device.
#pragma once

#include "kit/Dialog.h"

// Control ids of template 2012.
enum : int {
    IDC_DEV_LOG = 2011,
    IDC_DEV_CHECK_TIMING = 2013,
    IDC_DEV_CLEAR_ALL = 2014,
    IDC_DEV_STATUS_PLACE = 2015,
    IDC_DEV_ADVANCE = 2016,
    IDC_DEV_SEPARATOR = 2020,
    IDC_DEV_REAL_WRITE_TIME = 2022,
    IDC_DEV_CHIP_STATE = 2025,
    IDC_DEV_BUFFER_SIZE = 2039,
};

const kit::DialogTemplate& DeviceDlgTemplate();
