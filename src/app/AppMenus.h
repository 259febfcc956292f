#pragma once

#include "app/ItemArray.h"

#include <QMenu>
#include <QStringList>
#include <memory>

class QAction;
class QMenuBar;

namespace vexa {

// The application's menus, shared by the menu bars of all document windows: File with
// the commands the application handles, View with the Font submenu (`FontName` items)
// and Window with the window list (`FileName` items; item k + 1 belongs to window k).
class AppMenus {
public:
    AppMenus();
    ~AppMenus();
    AppMenus(const AppMenus&) = delete;
    AppMenus& operator=(const AppMenus&) = delete;

    void attachTo(QMenuBar* bar) const;
    // Item 0 takes the first family and one item is added for each further family; the
    // item whose caption equals `userFont` (ignoring case) is checked.
    void fillFonts(const QStringList& families, const QString& userFont);

    // Declared before the item arrays, which refer to them.
    std::unique_ptr<QMenu> file;
    std::unique_ptr<QMenu> view;
    std::unique_ptr<QMenu> window;
    QMenu* font = nullptr; // owned by `view`

    QAction* newPort = nullptr;
    QAction* filePrint = nullptr;
    QAction* fileQuit = nullptr;

    ItemArray fileName;
    ItemArray fontName;
};

} // namespace vexa
