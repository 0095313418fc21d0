// A framed box of text lines shown for a control of a window while the mouse
// is over it. The box is painted straight onto the parent's surface and
// removed by having the parent repaint that area; at most one is shown.
#pragma once

#include "kit/Window.h"

#include <string>
#include <vector>

// One registered tip.
struct CTipEntry {
    unsigned int m_nTipId = 0;
    int m_nLines = 0;
    std::vector<std::string> m_lines;
    kit::Color m_crText = 0;
    kit::Color m_crBack = 0;
};

// The colours the chip models and the symbol popup use.
constexpr kit::Color kTipBackColor = 0x00DCFFFF;  // pale yellow
constexpr kit::Color kTipTextColor = 0;

class CInfoTip : public kit::Window {
public:
    CInfoTip() = default;
    ~CInfoTip() override;

    virtual int PlaceAtControl(unsigned int id, kit::Rect& r);
    virtual void PlaceAtPoint(unsigned int id, kit::Rect& r, int x, int y);
    virtual void CalcSize(const std::vector<std::string>& lines);

    void SetParentWnd(kit::Window* parent) { m_pParent = parent; }
    int AddTip(unsigned int id, const std::vector<std::string>& lines, kit::Color back, kit::Color text);
    CTipEntry* FindTip(unsigned int id);
    void ShowFor(unsigned int id);
    void TrackMouse(kit::Point pt);
    int RemoveTip(unsigned int id);
    void Erase(unsigned int id);
    void Draw(CTipEntry* e, const kit::Point* pt);

    kit::Window* m_pParent = nullptr;
    int m_nBoxHeight = 0;
    int m_nBoxWidth = 0;
    int m_nLineHeight = 14;
    int m_nLines = 0;
    int m_nLongest = 0;
    std::vector<CTipEntry*> m_tips;
    unsigned int m_nShownId = 0;
    kit::Point m_ptLast;

private:
    bool BoxOnParent() const { return m_nBoxHeight != 0 && m_nBoxWidth != 0; }
    void Squeeze();
    kit::Rect ParentRect() const;
    kit::Rect ControlRect(unsigned int id) const;
    // Invalidates r on the parent with erasing and repaints it at once.
    void RepaintParent(const kit::Rect& r);
};
