// Menu resource 2001: the device list's context menu "ListMenü".
#pragma once

#include "kit/Menu.h"

enum : int {
    ID_ADD_DEVICE = 40001,
    ID_SHOW_DEVICE = 40003,
    ID_DELETE_DEVICE = 40004,
    ID_FILE_LOAD = 40007,
    ID_FILE_SAVE = 40008,
    ID_FILE_SAVE_AS = 40009,
};

const kit::MenuTemplate& DeviceListMenu();
