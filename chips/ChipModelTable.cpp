/*
 * Connects chip names with the classes that simulate them. Creation and the info lookups both go
 * through FindChipModelRow, so a name without a row gives null in either case, and a new chip
 * needs only a row here and its model class.
 */
#include "chips/ChipModelTable.h"

#include "chips/DeviceDS1621.h"
#include "chips/DeviceLM75A.h"
#include "chips/DeviceMemories.h"
#include "chips/DevicePCF8574.h"
#include "chips/DevicePCF8575.h"
#include "chips/DevicePCF8583.h"
#include "chips/DevicePCF8591.h"
#include "chips/DeviceTmp.h"
#include "chips/I2cDevice.h"

namespace {

// Each instantiation is a plain function that fits the row's create pointer. The object comes from
// new and is not kept here, so the receiver has to manage its lifetime.
template <class Model>
CI2cDevice* Make(CChipWindow* wnd)
{
    return new Model(wnd);
}

// Rows may share a model class, as PCF8574 and PCF8574A do. A null menuText drops only the menu
// item; ShowInfo still finds the row.
const ChipModelRow kRows[] = {
    {"DS1621", Make<CDeviceDS1621>, 6, 4, "DS1261", "&About DS1261 Simulation"},
    {"PCF8574", Make<CDevicePCF8574>, 2, 4, "PCF8574", "&About PCF8574 Simulation"},
    {"PCF8574A", Make<CDevicePCF8574>, 2, 4, "PCF8574", "&About PCF8574 Simulation"},
    {"PCF8575", Make<CDevicePCF8575>, 2, 4, "PCF8575", "&About PCF8575 Simulation"},
    {"PCF8591", Make<CDevicePCF8591>, 2, 4, "PCF8591", "&About PCF8591 Simulation"},
    {"PCF8570C", Make<CDevicePCF8570>, 2, 4, "PCF8570", "&Abaout PCF8570 Simulation"},
    {"PCA8581(C)", Make<CDevicePCA8581>, 2, 4, "PCA8581", "&About PCF8581 Simulation"},
    {"M24C08", Make<CDeviceM24C08>, 16, 4, "M24C08", "&About M24C08 Info"},
    {"M24C32", Make<CDeviceM24C32>, 16, 4, "M24C32", "&About M2432 Info"},
    {"LM75A", Make<CDeviceLM75A>, 17, 4, "LM75", "&About LM75A"},
    {"PCF8583", Make<CDevicePCF8583>, 2, 4, "PCF8583", "&About PCF8583 Simulation"},
    {"TMP_DEVICE", Make<CDeviceTmp>, 2, 4, "PCF8583", nullptr},
};

}  // namespace

std::span<const ChipModelRow> ChipModelTable()
{
    return kRows;
}

const ChipModelRow* FindChipModelRow(const std::string& chipName)
{
    // The whole name is compared, so "PCF8574A" does not stop at the "PCF8574" row.
    for (const ChipModelRow& row : kRows)
        if (chipName == row.chipName)
            return &row;
    return nullptr;
}

CI2cDevice* CreateChipModel(const std::string& chipName, CChipWindow* wnd)
{
    const ChipModelRow* row = FindChipModelRow(chipName);
    return row != nullptr ? row->create(wnd) : nullptr;
}
