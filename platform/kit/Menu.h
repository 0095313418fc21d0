// Menus: templates (resource data), runtime menus, popup tracking.
#pragma once

#include "kit/Types.h"

#include <string>
#include <vector>

namespace kit {

// Menu item flags (mf) and popup tracking flags (tpm).
namespace mf {
constexpr unsigned String = 0x0;
constexpr unsigned Enabled = 0x0;
constexpr unsigned Grayed = 0x1;
constexpr unsigned Disabled = 0x2;
constexpr unsigned Unchecked = 0x0;
constexpr unsigned Checked = 0x8;
constexpr unsigned Popup = 0x10;
constexpr unsigned Separator = 0x800;
constexpr unsigned ByCommand = 0x0;
constexpr unsigned ByPosition = 0x400;
}  // namespace mf
namespace tpm {
constexpr unsigned LeftButton = 0x0;
constexpr unsigned RightButton = 0x2;
constexpr unsigned ReturnCmd = 0x100;
}  // namespace tpm

// One item of a menu template: a command (id, text), a separator, or a
// submenu (children not empty). `flags` may hold mf::Grayed, mf::Checked.
struct MenuItemTemplate {
    std::string text = {};
    int id = 0;
    std::vector<MenuItemTemplate> children = {};
    bool separator = false;
    unsigned flags = 0;
};

// A menu resource: a bar of top-level popups (a context menu resource holds
// one popup whose children are the items).
struct MenuTemplate {
    int id = 0;
    std::vector<MenuItemTemplate> popups = {};
};

inline MenuItemTemplate menuSeparator() {
    MenuItemTemplate s;
    s.separator = true;
    return s;
}

// A runtime menu. Copies are deep; a submenu is owned by its menu.
class Menu {
public:
    struct Item {
        std::string text;
        unsigned id = 0;
        unsigned flags = 0;  // mf:: Grayed, Checked, Separator, Popup
        std::vector<Menu> sub;  // one element for a popup item
    };

    Menu() = default;

    // Fills the menu from a resource: the top-level popups become items with
    // submenus. Returns false for an empty template.
    bool loadMenu(const MenuTemplate& tpl);
    bool createPopupMenu() { items_.clear(); return true; }
    void destroyMenu() { items_.clear(); }

    // Submenu of the item at position, or nullptr.
    Menu* getSubMenu(int position);
    const Menu* getSubMenu(int position) const;

    bool appendMenu(unsigned flags, unsigned id = 0, const std::string& text = {});
    bool appendSubMenu(const Menu& sub, const std::string& text);
    // Return the previous state (mf::Grayed / mf::Checked bits), or -1 when the
    // item is not found. `flags` with mf::ByPosition addresses by position;
    // otherwise by command id (searched in submenus too).
    int enableMenuItem(unsigned idOrPos, unsigned flags);
    int checkMenuItem(unsigned idOrPos, unsigned flags);
    unsigned getMenuState(unsigned idOrPos, unsigned flags) const;  // 0xFFFFFFFF when absent

    int getMenuItemCount() const { return int(items_.size()); }
    unsigned getMenuItemID(int position) const;  // 0 for separators, -1 for popups
    std::string getMenuString(unsigned idOrPos, unsigned flags) const;
    const std::vector<Item>& items() const { return items_; }

    // Shows the menu as a popup at the screen point and delivers the chosen
    // command to `owner` as OnCommand(id, MenuCommand) (unless tpm::ReturnCmd:
    // then it is only returned). Returns the chosen id, 0 for none. Test
    // hooks answer it without a person (kit/TestSupport.h).
    int trackPopupMenu(unsigned flags, int x, int y, Window* owner) const;

    // Text dump: one line per item, submenus indented.
    std::string dump(int indent = 0) const;

private:
    Item* find(unsigned idOrPos, unsigned flags);
    const Item* find(unsigned idOrPos, unsigned flags) const;
    std::vector<Item> items_;
};

}  // namespace kit
