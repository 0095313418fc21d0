/*
 * Parses an --act text into a WindowAction and carries it out on a device window with simulated
 * clicks and typing. performWindowAction goes from the device list's row to the device's window,
 * then from the words on or beside a control to exactly one edit or check box. Controls are found
 * by visible text and position, so a changed layout can change what a word names. Nothing is
 * remembered between calls, and a failure is reported as text in error.
 */
#include "sim/HeadlessActions.h"

#include "kit/Controls.h"
#include "kit/ListCtrl.h"
#include "kit/MaskEdit.h"
#include "kit/TestSupport.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

namespace sim {

namespace {

// The device list window's list view and its column of device IDs.
constexpr int kDeviceListId = 2000;
constexpr const char* kIdHeading = "ID";

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

bool sameWords(const std::string& a, const std::string& b) {
    // Case and outer spaces do not matter but punctuation does: " ch 0: " matches "Ch 0:", while
    // "Ch 0" does not.
    return QString::fromStdString(trimmed(a)).compare(QString::fromStdString(trimmed(b)), Qt::CaseInsensitive) == 0;
}

// A whole number of the text, or nothing.
std::optional<int> wholeNumber(const std::string& text) {
    bool ok = false;
    const int value = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

kit::ListCtrl* findDeviceListView() {
    for (kit::Window* window : kit::topLevelWindows())
        if (window->isWindowVisible())
            if (auto* list = dynamic_cast<kit::ListCtrl*>(window->getDlgItem(kDeviceListId))) return list;
    return nullptr;
}

// Gives -1 when no heading matches exactly; findRow then finds no device by ID, though rows can
// still be picked by number.
int idColumn(const kit::ListCtrl& list) {
    for (int col = 0; col < list.getColumnCount(); ++col)
        if (list.getColumnHeading(col) == kIdHeading) return col;
    return -1;
}

// The device list's row of the device, or -1 with a message.
int findRow(const kit::ListCtrl& list, const WindowAction& action, std::string& error) {
    const int rows = list.getItemCount();
    if (action.by == WindowAction::Device::Row) {
        // The user counts rows from 1 and the list from 0, so "row 3" gives index 2.
        if (action.number >= 1 && action.number <= rows) return action.number - 1;
        error = "no row " + std::to_string(action.number) + " in the device list (it has " + std::to_string(rows) +
                (rows == 1 ? " row)" : " rows)");
        return -1;
    }
    const int col = idColumn(list);
    std::string ids;
    for (int row = 0; col >= 0 && row < rows; ++row) {
        const std::string id = list.getItemText(row, col);
        // Compared as numbers, so a cell with "07" matches 7. A cell that is not a whole number
        // gives no value and matches nothing.
        if (wholeNumber(id) == action.number) return row;
        ids += (ids.empty() ? "" : ", ") + id;
    }
    error = "no device with ID " + std::to_string(action.number) + " in the device list" +
            (ids.empty() ? std::string(" (it is empty)") : " (IDs: " + ids + ")");
    return -1;
}

// The visible window of the device with that ID.
kit::Window* findDeviceWindow(const std::string& id) {
    // The opening bracket and "ID: " belong to the compared ending, so ID 1 does not match a title
    // ending in "(ID: 11)". The size test below keeps the subtraction from wrapping on a short
    // title.
    const std::string suffix = "(ID: " + id + ")";
    for (kit::Window* window : kit::topLevelWindows()) {
        const std::string title = window->getWindowText();
        if (window->isWindowVisible() && title.size() >= suffix.size() &&
            title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0)
            return window;
    }
    return nullptr;
}

bool isEdit(const kit::Window& w) { return dynamic_cast<const kit::Edit*>(&w) != nullptr; }

bool isGroupBox(const kit::Window& w) {
    const auto* button = dynamic_cast<const kit::Button*>(&w);
    return button && button->buttonKind() == kit::bs::GroupBox;
}

bool isCheckBox(const kit::Window& w) {
    const auto* button = dynamic_cast<const kit::Button*>(&w);
    return button && button->isCheckBox();
}

std::vector<kit::Window*> visibleControls(const kit::Window& window) {
    std::vector<kit::Window*> controls;
    for (kit::Window* control : window.children())
        if (control->isCreated() && control->isWindowVisible()) controls.push_back(control);
    return controls;
}

// The edits a group box holds.
std::vector<kit::Window*> editsInside(const kit::Window& group, const std::vector<kit::Window*>& controls) {
    // The controls are all direct children of the window, so membership in a group is judged by
    // position: an edit belongs when its rectangle lies within the box, shared edges included.
    const kit::Rect g = group.getWindowRect();
    std::vector<kit::Window*> edits;
    for (kit::Window* c : controls) {
        const kit::Rect r = c->getWindowRect();
        if (isEdit(*c) && r.left >= g.left && r.right <= g.right && r.top >= g.top && r.bottom <= g.bottom)
            edits.push_back(c);
    }
    return edits;
}

// The edit on the label's row that the label stands beside: after it for a
// label ending in ':' ("Ch 0:"), before it for any other ("°C", "VREF").
kit::Window* editBeside(const kit::Window& label, const std::vector<kit::Window*>& controls) {
    const kit::Rect l = label.getWindowRect();
    // An edit is on the label's row when it spans the label's middle height. For "Ch 0:" from x 10
    // to 40 with edits at 50 to 90 and 120 to 160 on that row, the distances are 10 and 80, and
    // the first edit is taken.
    const int middle = (l.top + l.bottom) / 2;
    const bool after = !trimmed(label.getWindowText()).empty() && trimmed(label.getWindowText()).back() == ':';
    kit::Window* nearest = nullptr;
    int best = INT_MAX;
    for (kit::Window* c : controls) {
        const kit::Rect r = c->getWindowRect();
        if (!isEdit(*c) || middle < r.top || middle > r.bottom) continue;
        // Compares the same edge of both, so an edit that slightly overlaps the label still counts
        // as beside it. The absolute distance below allows for that overlap.
        if (after ? r.left < l.left : r.right > l.right) continue;
        const int distance = after ? std::abs(r.left - l.right) : std::abs(l.left - r.right);
        if (distance < best) {
            best = distance;
            nearest = c;
        }
    }
    return nearest;
}

// The edit or check box a control's words name, or null.
kit::Window* targetOf(kit::Window& control, const std::vector<kit::Window*>& controls) {
    if (isCheckBox(control)) return &control;
    if (isGroupBox(control)) {
        const std::vector<kit::Window*> edits = editsInside(control, controls);
        // A box around several edits names none of them, because its title cannot tell which one
        // is meant.
        return edits.size() == 1 ? edits.front() : nullptr;
    }
    if (dynamic_cast<kit::Static*>(&control)) return editBeside(control, controls);
    return nullptr;
}

// The words of every control that names an edit or a check box.
std::string knownWords(const std::vector<kit::Window*>& controls) {
    std::string words;
    std::set<std::string> seen;
    for (kit::Window* c : controls) {
        const std::string text = trimmed(c->getWindowText());
        // The text is recorded last, after a target was found. A control that names nothing
        // therefore does not hide a later one with the same words.
        if (text.empty() || !targetOf(*c, controls) || !seen.insert(text).second) continue;
        words += (words.empty() ? "\"" : ", \"") + text + "\"";
    }
    return words.empty() ? "none" : words;
}

// The text lined up on the field's point, as the field shows a number: "30.5"
// in "####.0" becomes "  30.5", and "-12.5" in "#999.999" "-012.5" (the sign
// keeps the first place). A text without a point ends where the point is.
std::string lineUp(const std::string& text, const std::string& mask) {
    const size_t maskPoint = mask.find('.');
    if (maskPoint == std::string::npos) return text;
    // Without a point, find gives npos and the text's length is taken instead: "30" in "####.0"
    // has its point at 2 and becomes "  30".
    const size_t point = std::min(text.find('.'), text.size());
    // Already as long before the point as the mask, or longer, so there is nothing to fill. Too
    // long a text is left for maskedKeys to refuse: "12345.6" has seven characters and "####.0"
    // six.
    if (point >= maskPoint) return text;
    const size_t fill = maskPoint - point;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) return text.substr(0, 1) + std::string(fill, '0') + text.substr(1);
    return std::string(fill, ' ') + text;
}

// The characters to type into a masked edit for the text, or a message.
bool maskedKeys(const kit::MaskEdit& edit, const std::string& text, std::string& keys, std::string& error) {
    const std::string& mask = edit.getMask();
    const std::string shaped = lineUp(text, mask);
    bool fits = shaped.size() <= mask.size();
    keys.clear();
    // Text and mask are compared place by place. Fixed characters must match but are left out of
    // keys: with the point fixed, "  30.5" in "####.0" is typed as "  305". A text shorter than
    // the mask is allowed.
    for (size_t i = 0; fits && i < shaped.size(); ++i) {
        const char m = mask[i];
        if (!kit::MaskEdit::isMaskChar(m))
            fits = shaped[i] == m;  // fixed text: the field passes over it
        else if ((fits = kit::MaskEdit::maskAccepts(m, shaped[i])))
            keys += shaped[i];
    }
    if (!fits) error = "\"" + text + "\" does not fit the field (mask \"" + mask + "\")";
    return fits;
}

bool typeInto(kit::Window& edit, const std::string& text, std::string& error) {
    std::string keys = text;
    // The mask is checked before the field is touched, so a text that does not fit leaves its
    // contents and the focus as they were.
    if (auto* masked = dynamic_cast<kit::MaskEdit*>(&edit); masked && !masked->getMask().empty())
        if (!maskedKeys(*masked, text, keys, error)) return false;
    // As a user who selects the field's text and types over it.
    edit.setFocus();
    dynamic_cast<kit::Edit&>(edit).setSel(0, int(edit.getWindowText().size()));
    kit::test::typeText(edit, keys);
    return true;
}

bool setCheckBox(kit::Window& window, kit::Window& box, const std::string& value, std::string& error) {
    const std::string state = QString::fromStdString(trimmed(value)).toLower().toStdString();
    if (state != "on" && state != "off") {
        error = "a check box is ticked with on or cleared with off, not \"" + value + "\"";
        return false;
    }
    const bool checked = dynamic_cast<kit::Button&>(box).getCheck() == 1;
    // A click toggles the box, so it is sent only when the state differs; "on" for a ticked box
    // does nothing.
    if (checked != (state == "on")) kit::test::clickControl(window, box.getDlgCtrlID());
    return true;
}

}  // namespace

bool parseWindowAction(const std::string& text, WindowAction& action, std::string& error) {
    const size_t slash = text.find('/');
    // The first '=' after the slash ends the control's words, so the value may contain more of
    // them: "id 0/Mode=a=b" gives the control "Mode" and the value "a=b". The value is kept
    // untrimmed.
    const size_t equals = slash == std::string::npos ? std::string::npos : text.find('=', slash);
    const QString device = QString::fromStdString(text.substr(0, slash)).trimmed();
    bool ok = equals != std::string::npos;
    WindowAction parsed;
    if (ok && device.startsWith("id", Qt::CaseInsensitive)) {
        parsed.by = WindowAction::Device::Id;
    } else if (ok && device.startsWith("row", Qt::CaseInsensitive)) {
        parsed.by = WindowAction::Device::Row;
    } else {
        ok = false;
    }
    const QString number = device.mid(parsed.by == WindowAction::Device::Id ? 2 : 3).trimmed();
    // ok goes in as the result so far and comes out as the result of the number. After an earlier
    // failure toInt is not called, so it cannot turn ok back to true.
    parsed.number = ok ? number.toInt(&ok) : 0;
    if (ok) {
        parsed.control = trimmed(text.substr(slash + 1, equals - slash - 1));
        parsed.value = text.substr(equals + 1);
        ok = !parsed.control.empty();
    }
    if (!ok) {
        error = "wants DEVICE/CONTROL=VALUE, DEVICE \"id N\" or \"row N\": " + text;
        return false;
    }
    // Assigned only on success, so a failed parse leaves the caller's action unchanged.
    action = std::move(parsed);
    return true;
}

bool performWindowAction(const WindowAction& action, std::string& error) {
    kit::ListCtrl* list = findDeviceListView();
    if (!list) {
        error = "no device list is open";
        return false;
    }
    const int row = findRow(*list, action, error);
    if (row < 0) return false;
    const int col = idColumn(*list);
    const std::string id = col >= 0 ? list->getItemText(row, col) : std::string();
    // A double click on the row shows a hidden device window (and hides a shown one).
    kit::Window* window = findDeviceWindow(id);
    if (!window) {
        kit::test::doubleClickRow(*list, row);
        // Searched again because the double click may have created the window or merely shown it.
        window = findDeviceWindow(id);
    }
    if (!window) {
        error = "the window of the device with ID " + id + " did not open";
        return false;
    }
    const std::vector<kit::Window*> controls = visibleControls(*window);
    std::vector<kit::Window*> targets;
    for (kit::Window* c : controls) {
        if (!sameWords(c->getWindowText(), action.control)) continue;
        kit::Window* target = targetOf(*c, controls);
        // Several words may lead to the same control, which then counts once. Two "°C" labels
        // beside different edits give two targets, and the action is refused below instead of
        // picking one.
        if (target && std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(target);
    }
    const std::string where = " in window \"" + window->getWindowText() + "\"";
    if (targets.empty()) {
        error = "no edit or check box \"" + action.control + "\"" + where + "; its words: " + knownWords(controls);
        return false;
    }
    if (targets.size() > 1) {
        error = "\"" + action.control + "\" names " + std::to_string(targets.size()) + " controls" + where;
        return false;
    }
    // targetOf returns nothing but edits and check boxes, which is what the reference casts in
    // typeInto and setCheckBox rely on; another kind of control would make them throw.
    kit::Window& target = *targets.front();
    return isCheckBox(target) ? setCheckBox(*window, target, action.value, error)
                              : typeInto(target, action.value, error);
}

}  // namespace sim
