// Ids of the device window's own status lines, of the first control a chip
// model creates and of the info command, shared by the window, the bus
// decoder, the chip models and the tests.
#pragma once

// The chip's description.
constexpr unsigned IDC_DEV_DESCRIPTION = 3998;
// The address status.
constexpr unsigned IDC_DEV_ADDR_STATUS = 2018;
// The command or memory-offset status.
constexpr unsigned IDC_DEV_CMD_STATUS = 3999;
// The first id of the controls a chip model creates; the model chooses them.
constexpr unsigned IDC_DEV_MODEL_FIRST = 4000;
// The chip model's info item in the system menu.
constexpr unsigned IDC_DEV_SYS_INFO = 0x120;
