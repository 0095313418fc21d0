// The controls a chip model creates in its device window. Each remembers its
// id and owning window and passes the user's actions through the window to
// the model.
#pragma once

#include "kit/Controls.h"
#include "kit/HexView.h"
#include "kit/MaskEdit.h"

#include <string>

class CDeviceDlg;

// A status or model label: tells the model when the mouse is over it.
class CHoverLabel : public kit::Static {
public:
    bool Create(const std::string& text, unsigned style, const kit::Rect& rect, CDeviceDlg* owner,
                unsigned int id);
    void OnMouseMove(unsigned flags, kit::Point pt) override;

    unsigned int m_nCtrlId = 0;
    CDeviceDlg* m_pOwner = nullptr;
    std::string m_strText;  // re-applied by RefreshLog while m_bRefresh is 1
    int m_bRefresh = 1;
};

// A check box that does not toggle itself (or, by its style, a group frame):
// a click toggles it here and reports the new state.
class CDeviceCheckBox : public kit::Button {
public:
    bool Create(const std::string& text, unsigned style, const kit::Rect& rect, CDeviceDlg* owner,
                unsigned int id);
    bool OnReflectedCommand(int code) override;
    void OnMouseMove(unsigned flags, kit::Point pt) override;

    unsigned int m_nCtrlId = static_cast<unsigned int>(-1);
    CDeviceDlg* m_pOwner = nullptr;
};

// A masked input field. A character message sets m_bEcho; the next change
// notification is then swallowed (the first of the kit's two rewrites), any
// other change reaches the model with the kit's text member.
class CDeviceMaskEdit : public kit::MaskEdit {
public:
    bool Create(const std::string& text, unsigned style, const kit::Rect& rect, CDeviceDlg* owner,
                unsigned int id);
    void SetText(const std::string& text) { setText(text); }
    std::string GetText() const { return getText(); }

    void OnChar(unsigned ch, unsigned repeat, unsigned flags) override;
    bool OnReflectedCommand(int code) override;
    void OnMouseMove(unsigned flags, kit::Point pt) override;

    int m_bEcho = 0;
    CDeviceDlg* m_pOwner = nullptr;
    unsigned int m_nCtrlId = 0;
};

// A read-out of a memory block; its copy is changed only through SetHexData.
class CDeviceHexEdit : public kit::HexView {
public:
    bool Create(const std::string& text, unsigned style, const kit::Rect& rect, CDeviceDlg* owner,
                unsigned int id);
    void OnMouseMove(unsigned flags, kit::Point pt) override;
    void OnLButtonDblClk(unsigned flags, kit::Point pt) override;
    bool OnMouseWheel(unsigned flags, short delta, kit::Point pt) override;

    CDeviceDlg* m_pOwner = nullptr;
    unsigned int m_nCtrlId = 0;
};
