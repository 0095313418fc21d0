// The placeholder chip "TMP_DEVICE": acknowledges its address (the window
// does), refuses every command byte, sends 0x00 bytes and builds no view.
#pragma once

#include "chips/ChipModel.h"

class CDeviceTmp : public CChipModel {
public:
    explicit CDeviceTmp(CChipWindow* wnd) : CChipModel(wnd) {}

    std::string OnEditValue(unsigned int id, std::string text) override;
    void Reset() override;
    void OnReadByte() override;
    void OnWriteByte() override;
    std::string OnCommandByte() override;
    std::string CreateView() override;
};
