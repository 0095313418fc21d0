// A device's extra lines (ADD1_Info, ADD2_Info): whether one is wired, its
// level, driving it, and the tip of the label that shows it.
#pragma once

#include <string>
#include <vector>

#include "bus/DeviceRecords.h"

class CInfoTip;

// The text of a label that shows a line's level: "<name>: 1" or "<name>: 0".
std::string LineLevelText(const std::string& name, bool high);

// The set-up named a symbol for the line.
bool IsWired(const PinInfo& line);

// The line's level: its SFR read under its mask; non-zero is high.
bool ReadExtraLine(const PinInfo& line);

// Writes the line's SFR bits high (its mask) or low; only an SFR line.
void DriveExtraLine(const PinInfo& line, bool high);

// "Symbol:<symbol>", then "SFR:0x<low address byte> " followed by "Bit:<n>"
// for a one-bit mask (nothing for another mask).
std::vector<std::string> ExtraLineTip(const PinInfo& line);

// Registers ExtraLineTip for the label id in the model's colours, for an SFR
// line only.
void AddExtraLineTip(CInfoTip& tip, unsigned int id, const PinInfo& line);
