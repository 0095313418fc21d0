// The module's string table.
#pragma once

#include <string>

// The string with that id; empty when the table has none.
std::string LoadResString(unsigned id);
