// Simple controls: static text, etched line, picture, buttons (push, check
// boxes, group box), icon button, edit, hyperlink.
#pragma once

#include "kit/Window.h"

#include <QImage>
#include <string>

namespace kit {

// Static control. The ss:: type in the style picks text (left, centre,
// right, left without wrap), an etched horizontal line (ss::EtchedHorz) or a
// picture (ss::Bitmap / ss::Icon). Without ss::NoPrefix an '&' marks a
// mnemonic and is not shown ("&&" shows one '&'). With ss::Notify a click
// sends StnClicked and the control takes mouse messages itself.
class Static : public Window {
public:
    void setWindowText(const std::string& text) override;
    std::string getWindowText() const override;
    // The window text without a copy.
    const std::string& windowText() const { return text_; }
    void setBitmap(const QImage& image);
    QImage getBitmap() const { return image_; }
    std::string kindName() const override;
    void OnLButtonDown(unsigned flags, Point pt) override;

protected:
    QWidget* createWidget(QWidget* parentWidget) override;
    void applyStyle() override;
    bool isMouseTransparent() const override;
    std::string text_;
    QImage image_;
};

// Button. The bs:: kind picks a push button (bs::DefPushButton: the default
// button), a check box that toggles itself (bs::AutoCheckBox) or one that
// does not (bs::CheckBox: the owner sets the state), a radio button, or a
// group box (bs::GroupBox). A click sends BnClicked.
class Button : public Window {
public:
    unsigned buttonKind() const { return getStyle() & bs::TypeMask; }
    bool isCheckBox() const;
    bool isPushButton() const;
    // 0 unchecked, 1 checked, 2 indeterminate.
    void setCheck(int state);
    int getCheck() const;
    // Clicks the button as the user would (toggles an auto check box,
    // sends BnClicked).
    void click();
    void setWindowText(const std::string& text) override;
    std::string getWindowText() const override;
    // An image on a push button, drawn at cx x cy pixels.
    void setImage(const QImage& image, int cx = 16, int cy = 16);
    std::string kindName() const override;
    void dumpText(std::string& out, int indent) const override;

protected:
    QWidget* createWidget(QWidget* parentWidget) override;
    void applyStyle() override;
    bool isMouseTransparent() const override;
    void afterCreate() override;
};

// The control kit's icon button: a push button showing one image of an
// image list at a given size, with a kit style (setXButtonStyle; 0x12 is the
// flat style the module uses).
class IconButton : public Button {
public:
    void setIcon(const QImage& image, int cx, int cy) { setImage(image, cx, cy); }
    void setIcon(const ImageList& list, int index, int cx, int cy);
    void setXButtonStyle(unsigned style, bool redraw = true);
    unsigned getXButtonStyle() const { return xStyle_; }
    std::string kindName() const override { return "icon button"; }

private:
    unsigned xStyle_ = 0;
};

// Single-line edit (es::Center, es::Right, es::AutoHScroll, es::ReadOnly;
// ws::Border draws a frame). Every change of the text sends EnChange at
// once: typing, and setWindowText from code (always, even for the same text).
// Focus changes send EnSetFocus / EnKillFocus.
class Edit : public Window {
public:
    void setWindowText(const std::string& text) override;
    std::string getWindowText() const override;
    void setSel(int start, int end, bool noScroll = false);
    void getSel(int& start, int& end) const;
    void replaceSel(const std::string& text);
    void setReadOnly(bool readOnly = true);
    void setLimitText(int max);
    std::string kindName() const override { return "edit"; }
    void OnSetFocus() override;
    void OnKillFocus() override;

protected:
    QWidget* createWidget(QWidget* parentWidget) override;
    void applyStyle() override;
    void afterCreate() override;
    // Sets the widget text without a notification.
    void setTextSilently(const std::string& text);
    bool silent_ = false;
};

// Hyperlink static: shows its text as a link; a click opens its target with
// the desktop's URL handler (kit::openUrl). Binds onto a static of a
// template with subclassDlgItem / ddxControl.
class Hyperlink : public Static {
public:
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    // Opens the target, as a click does. False when it has none.
    bool followLink();
    std::string kindName() const override { return "hyperlink"; }
    void OnLButtonDown(unsigned flags, Point pt) override;
    void dumpText(std::string& out, int indent) const override;

protected:
    void applyStyle() override;
    bool isMouseTransparent() const override { return false; }

private:
    std::string url_;
};

}  // namespace kit
