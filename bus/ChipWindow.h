// What a chip model sees of its device window: the decoder's fields that the
// model reads and sets, the device and the room for its controls, and the
// services that build and update those controls. The device window
// (CDeviceDlg) is the one implementation; a model holds no more of it.
#pragma once

#include <cstdint>
#include <string>

#include "bus/DeviceRecords.h"
#include "kit/Types.h"

namespace kit { class Window; }

class CChipWindow {
public:
    // The device.
    DeviceInfo m_info;
    int m_bRealWriteTime = 0;  // the user ticked "Real write time"

    // The room for the model's controls: row width and height, the height of
    // all rows, and the free row beside the separator.
    int m_nRowWidth = 0;
    int m_nRowHeight = 0;
    int m_nRowsHeight = 0;
    kit::Rect m_rcFreeRow;

    // The device's ID and the decoder's fields, set when CI2cDevice says;
    // last, so that they lie beside the decoder's own in the device window.
    int m_nId = 0;
    uint8_t m_byData = 0;     // the byte received, or the byte to send
    int m_bCmdAck = 0;        // acknowledge the command byte
    int m_bCmdDone = 0;       // the command phase is over: data bytes follow
    int m_bAckRequest = 0;    // acknowledge the data byte
    int m_bBusy = 0;          // a write cycle runs: no address is acknowledged
    int m_bRead = 0;          // the transfer reads
    int m_nBitCount = 0;      // bits of the byte under way
    int m_nBlockBits = 0;     // the address byte's block bits, as a word address
    int m_bReadStart = 0;     // the byte asked for is the first of a read transfer

    // The services. The Add functions place a control in row and, with
    // nextRow 1, move row one row down.
    virtual int GetChipParam(std::string kv[2]) = 0;
    virtual void AddLabel(std::string text, kit::Rect& row, unsigned int id, int nextRow) = 0;
    virtual void AddMaskEdit(std::string mask, std::string literal, std::string defaultText, kit::Rect& row,
                             unsigned int id, int nextRow) = 0;
    virtual void AddHexEdit(kit::Rect r, unsigned int id, const uint8_t* data, int length, int baseAddress,
                            int unused) = 0;
    virtual void AddCheckBox(std::string text, kit::Rect& row, unsigned int id, int nextRow, int kind) = 0;
    virtual void SetLabelText(unsigned int id, const std::string& text, int refresh) = 0;
    virtual void SetCheck(unsigned int id, int state) = 0;
    virtual int GetCheck(unsigned int id) = 0;
    virtual void EnableControl(unsigned int id, int enable) = 0;
    virtual std::string GetEditText(unsigned int id) = 0;
    virtual void SetEditText(unsigned int id, std::string text) = 0;
    virtual void SetHexData(unsigned int id, const uint8_t* data, int length) = 0;
    virtual void AddSysMenuItem(std::string text) = 0;
    virtual void SetAdd1Line(uint32_t value) = 0;
    // Shows the "Real write time" box with the caption; ticking it sets
    // m_bRealWriteTime.
    virtual void OfferRealWriteTime(std::string caption) = 0;
    // Sets a column's text in a row of the log view, when the row is there.
    virtual void SetLogText(int row, int column, const std::string& text) = 0;
    // The window the model's tips are painted on.
    virtual kit::Window* TipParent() = 0;

protected:
    CChipWindow() = default;
    ~CChipWindow() = default;
};
