#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace vexa {

class App;
class MainWindow;

// Where one menu command goes: to the document window in front, to the application, or
// to both (the window first). Commands of the window are enabled as the window says
// (MainWindow::EnableMenuItems); the application's are always enabled.
struct CommandRoute {
    QString id; // the menu item's identifier (its object name)
    std::function<void(App&, MainWindow&)> window;
    std::function<void(App&)> application;
};

// Every menu command, by identifier. The item arrays (the window list `FileName` and the
// fonts `FontName`) carry an index and are connected by the application itself.
const std::vector<CommandRoute>& commandRoutes();
// The route of `id`; null for an identifier no command has.
const CommandRoute* findRoute(const QString& id);

} // namespace vexa
