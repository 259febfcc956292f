#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace vexa {

class App;
class WindowCommands;

// Where one menu command goes: to the commands of the document window in front, or to
// the application. The window's commands are enabled as the window says
// (MainWindow::EnableMenuItems); so are the application's commands that act on every
// window but only make sense with one (`enabledByWindow`); the others are always enabled.
struct CommandRoute {
    QString id; // the menu item's identifier (its object name)
    std::function<void(WindowCommands&)> window;
    std::function<void(App&)> application;
    bool enabledByWindow = false;
};

// Every menu command, by identifier. The item arrays (the window list `FileName` and the
// fonts `FontName`) carry an index and are connected by the application itself.
const std::vector<CommandRoute>& commandRoutes();
// The route of `id`; null for an identifier no command has.
const CommandRoute* findRoute(const QString& id);

} // namespace vexa
