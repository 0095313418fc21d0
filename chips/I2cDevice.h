// The abstract chip model. The device window creates one model for its device,
// owns it and deletes it through the virtual destructor. The decoder calls the
// model byte by byte; the window and the model's own controls pass user actions.
#pragma once

#include <string>

class CChipWindow;

class CI2cDevice {
public:
    virtual ~CI2cDevice() = default;

    // The system-menu item 288..303 was picked: open the chip's info dialog.
    virtual void ShowInfo() = 0;
    // A masked edit the model created changed (typed, or through SetEditText,
    // inside that call). Must end when a second pass finds nothing to change.
    virtual std::string OnEditValue(unsigned int id, std::string text) = 0;
    // A check box the model created was clicked; it already shows state.
    virtual void OnCheckButton(unsigned int id, int state) = 0;
    // Called once after the chip parameters were read: power-on state,
    // m_bCmdAck = 0, virtual registers, watches, timers.
    virtual void Reset() = 0;
    // The master reads: put the byte to send into m_byData.
    virtual void OnReadByte() = 0;
    // A data byte is in m_byData; set m_bAckRequest to acknowledge it.
    virtual void OnWriteByte() = 0;
    // A command byte is in m_byData; leave m_bCmdAck as the answer and set
    // m_bCmdDone when the data phase starts. The result goes to the command
    // status line.
    virtual std::string OnCommandByte() = 0;
    // Builds the controls on the first call only; returns the description.
    virtual std::string CreateView() = 0;
    // STOP after a data phase, or a deferred stop of the bus timer.
    virtual void OnStop() = 0;
    // The mouse is over a control of the model (its id) or the window (0).
    virtual void OnMouseOver(unsigned int id) = 0;
};

// The chip model for a chip name (exact, case-sensitive match), or null
// (ChipModelTable.cpp).
CI2cDevice* CreateChipModel(const std::string& chipName, CChipWindow* wnd);
