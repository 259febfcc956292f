#include "app/WindowRegistry.h"

#include "app/ItemArray.h"
#include "ui/MainWindow.h"

#include <QString>
#include <algorithm>
#include <cassert>

namespace vexa {

void WindowRegistry::reset() {
    OW.clear();
    aw = 0;
    WinNum = 0;
    brindle = false;
}

void WindowRegistry::RemoveWindow(int index) {
    const int m = static_cast<int>(OW.size()) - 1;
    assert(index >= 0 && index <= m);
    assert(fileName_.count() == m + 2);
    for (int i = index; i < m; ++i) {
        OW[static_cast<std::size_t>(i)] = OW[static_cast<std::size_t>(i) + 1];
        OW[static_cast<std::size_t>(i)]->myIndex = i;
        fileName_.setCaption(i + 1, fileName_.caption(i + 2));
    }
    fileName_.removeAt(m + 1);
    if (m == 0) fileName_.setCaption(0, QStringLiteral("Text Report"));
    OW.pop_back();
    --WinNum;
}

MainWindow* WindowRegistry::front() const {
    if (aw < 0 || aw >= static_cast<int>(OW.size())) return nullptr;
    return OW[static_cast<std::size_t>(aw)];
}

int WindowRegistry::indexOf(const MainWindow* window) const {
    const auto it = std::find(OW.begin(), OW.end(), window);
    return it == OW.end() ? -1 : static_cast<int>(it - OW.begin());
}

} // namespace vexa
