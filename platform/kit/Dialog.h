// Dialogs built from templates in dialog units, modal and modeless, with data
// exchange and anchoring.
//
// Templates are plain C++ data: the module keeps its DialogTemplate values
// under res/ and passes them to the Dialog constructor (the kit keeps no
// resource registry). Dialog units use the base units 8 x 16 of the
// templates' 8-point "MS Sans Serif" on a large-font screen, the one the
// module's pixel layouts were drawn for: x pixels = x * 8 / 4, y = y * 16 / 8.
//
// Template controls are visible unless `hidden` is set and enabled unless
// `disabled` is set; ws::Child is implied. The dialog is created hidden unless
// its style has ws::Visible.
#pragma once

#include "kit/Window.h"

#include <QImage>
#include <functional>
#include <string>
#include <vector>

namespace kit {

enum class ControlKind {
    Static,      // text, etched line (ss::EtchedHorz) or picture (ss::Bitmap)
    Button,      // push, default push, check boxes, group box (bs:: kind)
    Edit,
    MaskEdit,
    HexView,
    ListBox,
    ListView,    // report list view
    TreeView,
    Hyperlink,
    IconButton,
};

struct ControlTemplate {
    int id = IdStatic;
    ControlKind kind = ControlKind::Static;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string text = {};
    unsigned style = 0;    // kind styles plus ws:: bits (TabStop, Border, ...)
    bool hidden = false;
    bool disabled = false;
    unsigned exStyle = 0;
    std::function<QImage()> image = nullptr;  // pictures and icon buttons
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units; cx, cy the client size
    unsigned style = ws::Popup | ws::Caption | ws::SysMenu | ds::ModalFrame;
    std::string fontName = "MS Sans Serif";
    int fontSize = 8;
    std::vector<ControlTemplate> controls = {};
};

constexpr int BaseUnitX = 8;
constexpr int BaseUnitY = 16;
inline int duToPixelsX(int x) { return x * BaseUnitX / 4; }
inline int duToPixelsY(int y) { return y * BaseUnitY / 8; }
inline Rect duToPixels(int x, int y, int cx, int cy) {
    return {duToPixelsX(x), duToPixelsY(y), duToPixelsX(x + cx), duToPixelsY(y + cy)};
}

// Creates one control from a template entry as a child of parent (owned by
// it). Returns nullptr for an unknown kind.
Window* createControl(const ControlTemplate& ct, Window* parent);

class Dialog;

// State of one data exchange run (Dialog::updateData).
struct DataExchange {
    Dialog* dialog = nullptr;
    bool saveAndValidate = false;  // true: controls to members
    bool failed = false;           // a value was refused; later exchanges are skipped
    int failedId = 0;
};

// Binds a member control object to the dialog's template control (once).
void ddxControl(DataExchange& dx, int id, Window& control);
// Window text <-> string.
void ddxText(DataExchange& dx, int id, std::string& value);
// Check state <-> int (0 unchecked, 1 checked, 2 indeterminate).
void ddxCheck(DataExchange& dx, int id, int& value);
// Text <-> unsigned decimal. A text that is not one shows "Please enter a
// positive integer." and the value keeps its old value; the exchange fails.
void ddxUInt(DataExchange& dx, int id, unsigned& value);
void ddxInt(DataExchange& dx, int id, int& value);

// Anchor of a control corner: fractions of the window's size change.
struct Anchor {
    float x = 0;
    float y = 0;
};
constexpr Anchor AnchorTopLeft{0, 0};
constexpr Anchor AnchorTopRight{1, 0};
constexpr Anchor AnchorBottomLeft{0, 1};
constexpr Anchor AnchorBottomRight{1, 1};

class Dialog : public Window {
public:
    Dialog() = default;
    explicit Dialog(const DialogTemplate& tpl, Window* parent = nullptr);
    ~Dialog() override;

    void setTemplate(const DialogTemplate& tpl, Window* parent = nullptr);
    const DialogTemplate& dialogTemplate() const { return tpl_; }

    // Modeless: creates the window and its controls; OnInitDialog runs inside.
    // Shown afterwards when the template's style has ws::Visible.
    bool createDialog();
    bool createDialog(const DialogTemplate& tpl, Window* parent);
    // Modal: creates, runs OnInitDialog, shows and waits until endDialog.
    // The window is destroyed at the end. Returns the result (IdOk,
    // IdCancel, ...), -1 when it could not be created. Test hooks answer it
    // (kit/TestSupport.h); on the offscreen platform without a hook it ends
    // at once with IdCancel.
    int doModal();
    // Ends the dialog: a modal run returns result; a modeless dialog is
    // hidden (without OnShowWindow, as the classic system does).
    void endDialog(int result);
    bool isModal() const { return modal_; }
    bool isRunningModal() const { return running_; }
    int getResult() const { return result_; }

    // Runs DoDataExchange; while it runs, the dialog gets none of its
    // controls' notifications. Returns false when a value was refused.
    bool updateData(bool saveAndValidate = true);
    bool inDataExchange() const { return inExchange_ > 0; }
    bool acceptsNotifications() const override { return inExchange_ == 0; }

    // Moves the focus to a control (as the dialog manager does).
    void gotoDlgCtrl(Window* control);
    // The default push button id (from a bs::DefPushButton, else IdOk).
    int getDefID() const;
    void setDefID(int id) { defId_ = id; }

    // Anchors a control's top-left and bottom-right corners to the window:
    // on every resize the corner moves by the fraction of the size change.
    void setResize(int id, Anchor topLeft, Anchor bottomRight);

    // --- handlers ---
    virtual void DoDataExchange(DataExchange& dx);
    // Default: updateData(false); returns true.
    virtual bool OnInitDialog();
    // Default: updateData(true), then endDialog(IdOk) when it succeeded.
    virtual void OnOK();
    // Default: endDialog(IdCancel).
    virtual void OnCancel();
    // IdOk / IdCancel button clicks go to OnOK / OnCancel.
    bool OnCommand(int id, int code) override;
    // The close box: OnCommand(IdCancel, BnClicked), as the dialog manager does.
    void OnClose() override;
    // The dialog keys: Enter runs the focused push button or the default
    // button (IdOk when there is none), Escape runs IdCancel, unless the
    // focused control wants all keys (dlgc::WantAllKeys).
    bool PreTranslateMessage(Message& msg) override;

    std::string kindName() const override { return "dialog"; }
    void dumpText(std::string& out, int indent) const override;

protected:
    QWidget* createWidget(QWidget* parentWidget) override;

private:
    void centreOverOwner();
    friend class Window;
    bool createFromTemplate();
    void applyAnchors(int cx, int cy);

    DialogTemplate tpl_;
    Window* tplParent_ = nullptr;
    bool modal_ = false;
    bool running_ = false;
    bool ended_ = false;
    int result_ = 0;
    int inExchange_ = 0;
    int defId_ = 0;
    struct AnchorEntry {
        int id;
        Anchor topLeft, bottomRight;
        Rect start;
        Size startSize;
    };
    std::vector<AnchorEntry> anchors_;
    void* loop_ = nullptr;  // QEventLoop of a modal run
};

// The resizable dialog of the control kit: a Dialog whose controls can be
// anchored (setResize); a sizing border comes from ws::ThickFrame.
class ResizeDialog : public Dialog {
public:
    using Dialog::Dialog;
};

}  // namespace kit
