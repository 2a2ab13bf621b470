#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorvex {

// The main window's menus, one row per menu and per command, in the order the menu bar shows
// them: the captions users see and the help topics name, and the object names by which the
// window, its owners of commands and the tests find them. The window takes every caption
// from here, so that what the help promises and what the menus hold are one list.
struct MenuItem {
    const char* objectName;
    const char* caption; // as the menu shows it (UTF-8), "&" marking the mnemonic
    const char* parent;  // object name of the menu it is in; nullptr for the menu bar
    bool submenu;        // a menu of its own rather than a command
};

std::span<const MenuItem> MenuItems();
// The row of objectName; std::out_of_range when there is none.
const MenuItem& MenuItemNamed(std::string_view objectName);
// The caption as a text names it: without the mnemonic mark and the blanks around it
// ("Save  " is "Save").
std::string PlainCaption(const MenuItem& item);

} // namespace quorvex
