/*
 * Turns live kit windows into text or PNG images; the text comes from each window's own dumpText,
 * started here at indent 0.
 */
#include "kit/Inspect.h"

#include "kit/Private.h"

#include <QPixmap>
#include <QWidget>

namespace kit {

std::string dumpWindowText(const Window& window) {
    std::string out;
    window.dumpText(out, 0);
    return out;
}

std::string dumpAllWindows(bool visibleOnly) {
    std::string out;
    for (Window* w : topLevelWindows()) {
        if (visibleOnly && !w->isWindowVisible()) continue;
        // Added before every dump but the first, so the output never starts with a blank line.
        if (!out.empty()) out += '\n';
        out += dumpWindowText(*w);
    }
    return out;
}

std::vector<Window*> findTopLevelWindows(const std::string& title) {
    std::vector<Window*> found;
    for (Window* w : topLevelWindows())
        if (w->getWindowText() == title) found.push_back(w);
    return found;
}

bool grabPng(const Window& window, const std::string& path) {
    QWidget* w = window.widget();
    // A window without a widget has nothing to render.
    if (!w) return false;
    const QPixmap pm = w->grab();
    return !pm.isNull() && pm.save(detail::qs(path), "PNG");
}

}  // namespace kit
