// What a user does in a device window, done by the headless runner (--act):
// type a text into an edit, tick or clear a check box. The device is named by
// its ID or its row in the device list, the control by words the window
// shows: a check box's or group box's caption, or a label beside an edit (a
// label ending in ':' names the edit after it, any other the edit before it).
#pragma once

#include <string>

namespace sim {

struct WindowAction {
    enum class Device { Id, Row };
    Device by = Device::Id;
    int number = 0;         // the ID, or the row counted from 1
    std::string control;    // the words that name the control
    std::string value;      // the text to type, or "on" / "off" for a check box
};

// "DEVICE/CONTROL=VALUE", DEVICE "id N" or "row N". False and a message when
// the text is not of that form.
bool parseWindowAction(const std::string& text, WindowAction& action, std::string& error);

// Shows the device's window (a double click on its row) unless it is shown,
// and acts on the control. False and a message when the device, the control or the value
// cannot be used.
bool performWindowAction(const WindowAction& action, std::string& error);

}  // namespace sim
