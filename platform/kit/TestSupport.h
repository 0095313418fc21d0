// Test support: answers modal dialogs, message boxes, file dialogs and popup
// menus without a person, records message texts, opened URLs and beeps, and
// sends synthetic input through the controls' real handlers (Qt events into
// the widgets, so pre-translation, the virtual handlers and their default
// processing all run).
//
// Hooks are process-wide; the Scoped* guards restore the previous hook.
#pragma once

#include "kit/Dialog.h"
#include "kit/ListBox.h"
#include "kit/ListCtrl.h"
#include "kit/Menu.h"
#include "kit/Services.h"
#include "kit/TreeCtrl.h"
#include "kit/Window.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit::test {

// --- modal dialogs ---
// Called once a modal dialog has been initialised and shown, inside its
// modal run. The hook ends it (endDialog, a click on OK, ...); if it does
// not, the kit ends it with IdCancel.
using ModalHook = std::function<void(Dialog&)>;
void setModalHook(ModalHook hook);
class ScopedModalHook {
public:
    explicit ScopedModalHook(ModalHook hook);
    ~ScopedModalHook();
private:
    ModalHook previous_;
};

// --- message boxes ---
// Every message box text, in order (recorded with or without a hook).
const std::vector<std::string>& messageTexts();
void clearMessageTexts();
// The hook answers a message box (text, mb:: type) with a button id.
using MessageBoxHook = std::function<int(const std::string& text, unsigned type)>;
void setMessageBoxHook(MessageBoxHook hook);
class ScopedMessageBoxHook {
public:
    explicit ScopedMessageBoxHook(MessageBoxHook hook);
    ~ScopedMessageBoxHook();
private:
    MessageBoxHook previous_;
};

// --- file dialogs ---
// The hook gets the dialog (flags, filter, default extension, initial
// directory) and returns the path the user would type or pick, or nullopt
// to cancel. The kit then adds the default extension as the dialog would.
using FileDialogHook = std::function<std::optional<std::string>(const FileDialog&)>;
void setFileDialogHook(FileDialogHook hook);
class ScopedFileDialogHook {
public:
    explicit ScopedFileDialogHook(FileDialogHook hook);
    ~ScopedFileDialogHook();
private:
    FileDialogHook previous_;
};

// --- popup menus ---
// The hook sees the menu as it would be shown (grey items and check marks
// included) and the screen point, and returns the chosen command id (0 for
// none). Without a hook on the offscreen platform nothing is chosen.
using PopupMenuHook = std::function<int(const Menu& menu, Point screenPt)>;
void setPopupMenuHook(PopupMenuHook hook);
class ScopedPopupMenuHook {
public:
    explicit ScopedPopupMenuHook(PopupMenuHook hook);
    ~ScopedPopupMenuHook();
private:
    PopupMenuHook previous_;
};
// The last menu tracked (a copy) and how many were tracked.
const Menu& lastPopupMenu();
int popupMenuCount();

// --- URLs and beeps ---
// When recording (the default on the offscreen platform), openUrl records
// instead of launching.
void setRecordUrls(bool record);
const std::vector<std::string>& openedUrls();
void clearOpenedUrls();
int beepCount();
void resetBeepCount();

// --- synthetic input ---
// Runs pending events (posted events, deferred deletes, paints).
void processEvents();
// Makes the top-level window of w active (focus events then flow).
void activate(Window& w);
// Clicks the parent's control with that id (press and release at its
// centre). False when there is none.
bool clickControl(Window& parent, int id);
// Left click at a point in w's client coordinates (press and release).
// A press gives the focus first, as a real one does.
void leftClick(Window& w, Point pt);
void leftButtonDown(Window& w, Point pt);
void rightClick(Window& w, Point pt);
void doubleClick(Window& w, Point pt);
// Double-clicks a row of a list view / list box / tree item.
bool doubleClickRow(ListCtrl& list, int row);
bool doubleClickRow(ListBox& list, int row);
bool clickTreeItem(TreeCtrl& tree, TreeItem item);
// Clicks a header column of a list view with a button.
bool clickHeader(ListCtrl& list, int column, MouseButton button = LeftButton);
// Moves the mouse to a point in w's client coordinates (to the child
// widget under it, as the window system does).
void moveMouse(Window& w, Point pt);
// Moves the mouse onto the centre of the parent's control with that id.
bool moveMouseOnto(Window& parent, int id);
// Turns the wheel over w at a client point (delta 120 a notch).
void wheel(Window& w, int delta, Point pt = {});
// Types text character by character into the control (key press with
// the character, key release), giving it the focus first.
void typeText(Window& control, const std::string& text);
// Alt held, for pressKey (beside mk::Shift and mk::Control).
constexpr unsigned AltModifier = 0x20u;
// Presses a virtual key (vk::) with mk::Shift / mk::Control / AltModifier.
void pressKey(Window& control, unsigned key, unsigned modifiers = 0);
// Picks a system-menu item as the user would (OnSysCommand(id, 0)).
bool chooseSysCommand(Window& w, unsigned id);
// Presses the window's close box (OnClose through the close event).
void closeBox(Window& w);

}  // namespace kit::test
