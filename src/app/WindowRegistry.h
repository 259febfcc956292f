#pragma once

#include <vector>

namespace vexa {

class ItemArray;
class MainWindow;

// The registry of open document windows and the shared flags that go with it. One
// object, owned by the application; the window list of the Window menu follows it.
class WindowRegistry {
public:
    explicit WindowRegistry(ItemArray& windowList) : fileName_(windowList) {}

    // The open document windows in the order they were opened; a window's position here
    // is its number, and OW[i]->myIndex == i.
    std::vector<MainWindow*> OW;
    // Number of the active document window (−1 once the last one has closed).
    int aw = 0;
    // Count used to number untitled windows.
    int WinNum = 0;
    // Set when the end-of-day download window is opened for a document.
    bool brindle = false;

    void reset();
    // Removes OW[index], renumbering the windows after it and shifting their window-list
    // captions up; the fixed item 0 becomes "Text Report" when the last window goes.
    void RemoveWindow(int index);
    // Position of `window` in OW, −1 when it is not registered.
    int indexOf(const MainWindow* window) const;
    // The document window in front (OW[aw]); null when there is none.
    MainWindow* front() const;

private:
    ItemArray& fileName_;
};

} // namespace vexa
