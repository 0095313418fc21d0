#include "res/StringTable.h"

#include <map>

namespace {

// The system-menu items of the chip models, as stored.
const std::map<unsigned, std::string>& Table()
{
    static const std::map<unsigned, std::string> table = {
        {1, "&About Wendra Simulation..."},
        {2, "&About DS1261 Simulation"},
        {289, "&About PCF8574 Simulation"},
        {290, "&About PCF8591 Simulation"},
        {291, "&Abaout PCF8570 Simulation"},
        {292, "&About PCF8581 Simulation"},
        {293, "&About M2432 Info"},
        {294, "&About M24C08 Info"},
        {295, "&About PCF8575 Simulation"},
        {296, "&About LM75A"},
        {297, "&About PCF8583 Simulation"},
    };
    return table;
}

}  // namespace

std::string LoadResString(unsigned id)
{
    const auto it = Table().find(id);
    return it == Table().end() ? std::string() : it->second;
}
