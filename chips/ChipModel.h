// The base of the chip models: the window pointer, the tip and the view flag
// that every model keeps, and the answers most models give. A model derives
// from it and writes only what its chip does.
#pragma once

#include <string>

#include "bus/InfoTip.h"
#include "chips/I2cDevice.h"

struct ChipModelRow;

class CChipModel : public CI2cDevice {
public:
    explicit CChipModel(CChipWindow* wnd) : m_pWnd(wnd) {}

    // Opens the info dialog of the window's chip, as its table row gives it.
    void ShowInfo() override;
    // For edits the model does not handle: "wrong Editelement".
    std::string OnEditValue(unsigned int id, std::string text) override;
    void OnCheckButton(unsigned int id, int state) override;
    void OnStop() override;
    // Shows the tip registered for id, if any.
    void OnMouseOver(unsigned int id) override;

    CInfoTip m_tip;
    CChipWindow* m_pWnd = nullptr;
    int m_bViewBuilt = 0;

protected:
    // The opening of every Reset: no command byte acknowledged, the tip over
    // the model's window.
    void BeginReset();
    // True on the first call only, which marks the view built and adds the
    // info menu item: CreateView builds its controls once.
    bool FirstViewBuild();
    // The table row of the window's chip, or null.
    const ChipModelRow* Row() const;
    // Adds the row's info item to the window's system menu (none without one).
    void AddInfoMenuItem();
};
