// The table of chip models: for each chip name of the chip database that has
// a model, its factory, what its info dialog shows and its system-menu item.
#pragma once

#include <span>
#include <string>

class CChipWindow;
class CI2cDevice;

struct ChipModelRow {
    const char* chipName;  // compared exactly, case-sensitive
    CI2cDevice* (*create)(CChipWindow* wnd);
    int manufacturerId;    // the info dialog's catalogue ids and chip name
    int categoryId;
    const char* infoName;
    const char* menuText;  // the info item of the system menu; null for none
};

// Every row, in the order the factory compares them.
std::span<const ChipModelRow> ChipModelTable();

// The row of a chip name, or null.
const ChipModelRow* FindChipModelRow(const std::string& chipName);
