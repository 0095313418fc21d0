#include "res/DeviceListMenu.h"

namespace {

kit::MenuItemTemplate Item(const std::string& text, int id)
{
    kit::MenuItemTemplate item;
    item.text = text;
    item.id = id;
    return item;
}

kit::MenuItemTemplate Popup(const std::string& text, std::vector<kit::MenuItemTemplate> children)
{
    kit::MenuItemTemplate popup;
    popup.text = text;
    popup.children = std::move(children);
    return popup;
}

}  // namespace

const kit::MenuTemplate& DeviceListMenu()
{
    static const kit::MenuTemplate menu{
        2001,
        {Popup("ListMen\u00fc",
               {
                   Popup("File", {Item("Load", ID_FILE_LOAD), Item("Save", ID_FILE_SAVE),
                                  Item("Save As", ID_FILE_SAVE_AS)}),
                   kit::menuSeparator(),
                   Item("Add", ID_ADD_DEVICE),
                   Item("Show", ID_SHOW_DEVICE),
                   Item("Delete", ID_DELETE_DEVICE),
               })},
    };
    return menu;
}
