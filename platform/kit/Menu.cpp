/*
 * Builds menu trees from templates or by appending, finds and changes items in them, and shows a
 * tree as a Qt popup. fromTemplate and menuFromItems call each other, one level at a time, so
 * templates may nest to any depth; buildQMenu and dump walk the finished tree in the same way.
 * State changes touch only the tree: trackPopupMenu builds a new QMenu for each popup it shows,
 * and that is when Qt learns of them.
 */
#include "kit/Menu.h"

#include "kit/Private.h"
#include "kit/Window.h"

#include <QAction>
#include <QMenu>

namespace kit {

namespace {

Menu::Item fromTemplate(const MenuItemTemplate& t);

Menu menuFromItems(const std::vector<MenuItemTemplate>& items) {
    Menu m;
    for (const auto& t : items) {
        Menu::Item it = fromTemplate(t);
        if (it.flags & mf::Popup) {
            m.appendSubMenu(it.sub.front(), it.text);
            // appendSubMenu takes no state flags, so the gray state is set afterwards. It has to
            // go by position, here the last one, because a search by id passes over popup items.
            if (it.flags & mf::Grayed) m.enableMenuItem(unsigned(m.getMenuItemCount() - 1), mf::ByPosition | mf::Grayed);
        } else {
            m.appendMenu(it.flags, it.id, it.text);
        }
    }
    return m;
}

Menu::Item fromTemplate(const MenuItemTemplate& t) {
    Menu::Item it;
    it.text = t.text;
    it.id = unsigned(t.id);
    // Only state bits are taken from the template. Popup is set below together with the submenu,
    // so an item that carries it here has an element in sub, which menuFromItems relies on when it
    // calls front().
    it.flags = t.flags & (mf::Grayed | mf::Disabled | mf::Checked);
    // A separator wins over children and drops the state bits.
    if (t.separator) it.flags = mf::Separator;
    else if (!t.children.empty()) {
        it.flags |= mf::Popup;
        it.sub.push_back(menuFromItems(t.children));
    }
    return it;
}

void buildQMenu(const Menu& m, QMenu& q) {
    for (const auto& it : m.items()) {
        if (it.flags & mf::Separator) {
            q.addSeparator();
        } else if ((it.flags & mf::Popup) && !it.sub.empty()) {
            QMenu* sub = q.addMenu(detail::qs(it.text));
            sub->setEnabled(!(it.flags & (mf::Grayed | mf::Disabled)));
            buildQMenu(it.sub.front(), *sub);
        } else {
            QAction* a = q.addAction(detail::qs(it.text));
            // The command id travels in the action's data, where trackPopupMenu reads it back
            // after the choice.
            a->setData(it.id);
            a->setEnabled(!(it.flags & (mf::Grayed | mf::Disabled)));
            if (it.flags & mf::Checked) {
                // Qt shows a check mark only on a checkable action.
                a->setCheckable(true);
                a->setChecked(true);
            }
        }
    }
}

}  // namespace

bool Menu::loadMenu(const MenuTemplate& tpl) {
    // Cleared before the test, so a failed load leaves an empty menu, not the former one.
    items_.clear();
    if (tpl.popups.empty()) return false;
    for (const auto& p : tpl.popups) items_.push_back(fromTemplate(p));
    return true;
}

// The pointer leads into this menu's own storage. Appending to, reloading or clearing the menu can
// invalidate it.
Menu* Menu::getSubMenu(int position) {
    if (position < 0 || position >= int(items_.size())) return nullptr;
    Item& it = items_[std::size_t(position)];
    return it.sub.empty() ? nullptr : &it.sub.front();
}

const Menu* Menu::getSubMenu(int position) const {
    return const_cast<Menu*>(this)->getSubMenu(position);
}

bool Menu::appendMenu(unsigned flags, unsigned id, const std::string& text) {
    Item it;
    // Popup is masked out, since an item made here has no submenu to go with it.
    it.flags = flags & (mf::Grayed | mf::Disabled | mf::Checked | mf::Separator);
    if (!(flags & mf::Separator)) {
        it.id = id;
        it.text = text;
    }
    items_.push_back(std::move(it));
    return true;
}

bool Menu::appendSubMenu(const Menu& sub, const std::string& text) {
    Item it;
    it.flags = mf::Popup;
    it.id = unsigned(-1);
    it.text = text;
    // Stores a copy: later changes to the caller's menu do not show here. Use getSubMenu to change
    // the stored one.
    it.sub.push_back(sub);
    items_.push_back(std::move(it));
    return true;
}

const Menu::Item* Menu::find(unsigned idOrPos, unsigned flags) const {
    return const_cast<Menu*>(this)->find(idOrPos, flags);
}

Menu::Item* Menu::find(unsigned idOrPos, unsigned flags) {
    if (flags & mf::ByPosition) {
        if (idOrPos >= items_.size()) return nullptr;
        return &items_[idOrPos];
    }
    // Depth first, and the first match wins when an id occurs twice. Separators are skipped, so
    // their id of 0 never matches. By position, only this menu's own level is addressed.
    for (auto& it : items_) {
        if (!(it.flags & (mf::Separator | mf::Popup)) && it.id == idOrPos) return &it;
        if ((it.flags & mf::Popup) && !it.sub.empty())
            if (Item* f = it.sub.front().find(idOrPos, flags)) return f;
    }
    return nullptr;
}

int Menu::enableMenuItem(unsigned idOrPos, unsigned flags) {
    Item* it = find(idOrPos, flags);
    if (!it) return -1;
    const int old = int(it->flags & (mf::Grayed | mf::Disabled));
    // Replaces both state bits and keeps the rest. Flags of 0x401 (ByPosition and Grayed) on an
    // item holding 0x8 (Checked) give 0x9 and return 0; flags with neither bit enable the item.
    it->flags = (it->flags & ~(mf::Grayed | mf::Disabled)) | (flags & (mf::Grayed | mf::Disabled));
    return old;
}

int Menu::checkMenuItem(unsigned idOrPos, unsigned flags) {
    Item* it = find(idOrPos, flags);
    if (!it) return -1;
    const int old = int(it->flags & mf::Checked);
    it->flags = (it->flags & ~mf::Checked) | (flags & mf::Checked);
    return old;
}

unsigned Menu::getMenuState(unsigned idOrPos, unsigned flags) const {
    const Item* it = find(idOrPos, flags);
    return it ? it->flags : 0xFFFFFFFFu;
}

unsigned Menu::getMenuItemID(int position) const {
    if (position < 0 || position >= int(items_.size())) return unsigned(-1);
    const Item& it = items_[std::size_t(position)];
    if (it.flags & mf::Popup) return unsigned(-1);
    if (it.flags & mf::Separator) return 0;
    return it.id;
}

std::string Menu::getMenuString(unsigned idOrPos, unsigned flags) const {
    const Item* it = find(idOrPos, flags);
    return it ? it->text : std::string();
}

int Menu::trackPopupMenu(unsigned flags, int x, int y, Window* owner) const {
    // Recorded before a hook is asked, so the menu is noted whether or not it is ever shown.
    detail::recordPopup(*this);
    int id = 0;
    if (!detail::answerPopupMenu(*this, Point{x, y}, id)) {
        if (detail::isOffscreen()) {
            id = 0;
        } else {
            QMenu q(owner ? owner->widget() : nullptr);
            buildQMenu(*this, q);
            QAction* a = q.exec(QPoint(x, y));
            // A popup closed without a choice yields no action, which becomes 0.
            id = a ? a->data().toInt() : 0;
        }
    }
    // 0 stands for no choice, so a command whose id is 0 is never delivered. The owner handles the
    // command before this call returns.
    if (id && owner && !(flags & tpm::ReturnCmd)) owner->OnCommand(id, MenuCommand);
    return id;
}

// Each level adds two blanks. A grayed command "Copy" with id 5 directly inside a submenu gives
// two blanks, then "Copy" 5 grayed.
std::string Menu::dump(int indent) const {
    std::string out;
    for (const auto& it : items_) {
        out.append(std::size_t(indent), ' ');
        if (it.flags & mf::Separator) {
            out += "----\n";
            continue;
        }
        out += "\"" + it.text + "\"";
        if (!(it.flags & mf::Popup)) out += " " + std::to_string(it.id);
        if (it.flags & (mf::Grayed | mf::Disabled)) out += " grayed";
        if (it.flags & mf::Checked) out += " checked";
        out += '\n';
        if ((it.flags & mf::Popup) && !it.sub.empty()) out += it.sub.front().dump(indent + 2);
    }
    return out;
}

}  // namespace kit
