// The placeholder chip "TMP_DEVICE": acknowledges its address (the window
// does), refuses every command byte, sends 0x00 bytes and builds no view.
#pragma once

#include "bus/InfoTip.h"
#include "chips/I2cDevice.h"

class CDeviceTmp : public CI2cDevice {
public:
    explicit CDeviceTmp(CDeviceDlg* wnd);

    void ShowInfo() override;
    std::string OnEditValue(unsigned int id, std::string text) override;
    void OnCheckButton(unsigned int id, int state) override;
    void Reset() override;
    void OnReadByte() override;
    void OnWriteByte() override;
    std::string OnCommandByte() override;
    std::string CreateView() override;
    void OnStop() override;
    void OnMouseOver(unsigned int id) override;

    CInfoTip m_tip;
    CDeviceDlg* m_pWnd = nullptr;
    int m_bViewBuilt = 0;
};
