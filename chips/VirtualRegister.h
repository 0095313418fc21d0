// The host virtual registers through which a chip model shows its pins and
// takes values the user or a script sets.
#pragma once

#include <agsi/agsi.h>

#include <cstdint>
#include <string>

class CInfoTip;

// Defines the register with value, writes value to it and watches every
// write to it with onWrite (the model's own writes included).
AgsiVtrHandle DefineWatchedVtreg(const std::string& name, uint32_t type, uint32_t value,
                                 AgsiCallback onWrite);

uint32_t ReadVtreg(AgsiVtrHandle handle);
void WriteVtreg(AgsiVtrHandle handle, uint32_t value);

// A float register (type 13) holds the value's bits.
float ReadFloatVtreg(AgsiVtrHandle handle);
void WriteFloatVtreg(AgsiVtrHandle handle, float value);

// Registers the tip "VTREG:", then the register's name, for the control id
// in the model's colours.
void AddVtregTip(CInfoTip& tip, unsigned int id, const std::string& name);
