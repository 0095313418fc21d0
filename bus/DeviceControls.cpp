/*
 * Connects a device window's controls to the window and its chip model. Create stores each
 * control's owner and id; mouse moves over labels, check boxes and mask edits then go to the
 * model, while clicks and text changes go to the window's handlers. The hex view forwards neither.
 */
#include "bus/DeviceControls.h"

#include "bus/DeviceDlg.h"
#include "chips/I2cDevice.h"

namespace {

// A window without a chip model is allowed for: the move is then dropped.
void TellMouseOver(CDeviceDlg* owner, unsigned int id)
{
    if (owner != nullptr && owner->m_pDevice != nullptr)
        owner->m_pDevice->OnMouseOver(id);
}

}  // namespace

bool CHoverLabel::Create(const std::string& text, unsigned style, const kit::Rect& rect,
                         CDeviceDlg* owner, unsigned int id)
{
    // The fields are set before create, so a message handled during creation already finds them.
    m_nCtrlId = id;
    m_strText = text;
    m_pOwner = owner;
    return create(text, style, rect, owner, static_cast<int>(id));
}

void CHoverLabel::OnMouseMove(unsigned flags, kit::Point pt)
{
    TellMouseOver(m_pOwner, m_nCtrlId);
    kit::Static::OnMouseMove(flags, pt);
}

bool CDeviceCheckBox::Create(const std::string& text, unsigned style, const kit::Rect& rect,
                             CDeviceDlg* owner, unsigned int id)
{
    m_nCtrlId = id;
    m_pOwner = owner;
    const bool created = create(text, style, rect, owner, static_cast<int>(id));
    // The box starts ticked without a call to OnCheckChanged; only a click reports a state.
    setCheck(1);
    return created;
}

bool CDeviceCheckBox::OnReflectedCommand(int code)
{
    if (code != kit::BnClicked)
        return false;
    // The new state is worked out and set here: 0 becomes 1, any other state becomes 0.
    const int state = getCheck() == 0 ? 1 : 0;
    setCheck(state);
    if (m_pOwner != nullptr)
        m_pOwner->OnCheckChanged(m_nCtrlId, state);
    return true;
}

void CDeviceCheckBox::OnMouseMove(unsigned flags, kit::Point pt)
{
    TellMouseOver(m_pOwner, m_nCtrlId);
    kit::Button::OnMouseMove(flags, pt);
}

bool CDeviceMaskEdit::Create(const std::string& text, unsigned style, const kit::Rect& rect,
                             CDeviceDlg* owner, unsigned int id)
{
    m_nCtrlId = id;
    m_pOwner = owner;
    return create(text, style, rect, owner, static_cast<int>(id), kit::wsEx::ClientEdge);
}

void CDeviceMaskEdit::OnChar(unsigned ch, unsigned repeat, unsigned flags)
{
    m_bEcho = 1;
    kit::MaskEdit::OnChar(ch, repeat, flags);
}

bool CDeviceMaskEdit::OnReflectedCommand(int code)
{
    if (code != kit::EnChange)
        return kit::MaskEdit::OnReflectedCommand(code);
    // The first change notification after a typed character is dropped and clears the flag; a
    // further one reaches the owner. The flag does not count: two characters typed before any
    // notification still drop just one.
    if (m_bEcho == 1) {
        m_bEcho = 0;
        return true;
    }
    if (m_pOwner != nullptr)
        m_pOwner->OnEditChanged(m_nCtrlId, GetText());
    return true;
}

void CDeviceMaskEdit::OnMouseMove(unsigned flags, kit::Point pt)
{
    TellMouseOver(m_pOwner, m_nCtrlId);
    kit::MaskEdit::OnMouseMove(flags, pt);
}

bool CDeviceHexEdit::Create(const std::string& text, unsigned style, const kit::Rect& rect,
                            CDeviceDlg* owner, unsigned int id)
{
    m_nCtrlId = id;
    m_pOwner = owner;
    // The vertical scroll bar is added whatever style the caller passes.
    return create(text, style | kit::ws::VScroll, rect, owner, static_cast<int>(id), kit::wsEx::ClientEdge);
}

// The view has no mouse-move handling of its own; the move ends here and
// does not reach the window (and so no model).
void CDeviceHexEdit::OnMouseMove(unsigned, kit::Point) {}

// Double clicks do nothing at all.
void CDeviceHexEdit::OnLButtonDblClk(unsigned, kit::Point) {}

// The view is a plain window for the wheel: it does not scroll.
bool CDeviceHexEdit::OnMouseWheel(unsigned, short, kit::Point)
{
    return false;
}
