#pragma once

#include "app/ItemArray.h"

#include <QMenu>
#include <QStringList>
#include <memory>

class QAction;
class QMenuBar;

namespace vexa {

// The application's menus, shared by the menu bars of all document windows: File with
// the commands the application handles, Edit and Tools with commands for the front
// window, View with the quote notation, the Font submenu (`FontName` items) and the
// chain's form, and Window with the window list (`FileName` items; item k + 1 belongs to
// window k), and Help. Actions carry the command identifiers as object names.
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
    std::unique_ptr<QMenu> edit;
    std::unique_ptr<QMenu> data;
    std::unique_ptr<QMenu> tools;
    std::unique_ptr<QMenu> view;
    std::unique_ptr<QMenu> window;
    std::unique_ptr<QMenu> help;
    QMenu* recent = nullptr; // "Open Recent", owned by `file`
    QAction* clearRecent = nullptr;
    QMenu* purchase = nullptr; // owned by `tools`
    QMenu* sell = nullptr;     // owned by `tools`
    QMenu* font = nullptr;     // owned by `view`

    QAction* newPort = nullptr;
    QAction* openPort = nullptr;
    QAction* savePort = nullptr;
    QAction* fileClose = nullptr;
    QAction* filePageSetup = nullptr;
    QAction* exportGraphics = nullptr;
    QAction* exportChart = nullptr;
    QAction* filePrint = nullptr;
    QAction* fileQuit = nullptr;

    QAction* editUndo = nullptr;
    QAction* editRedo = nullptr;
    QAction* editCut = nullptr;
    QAction* editCopy = nullptr;
    QAction* editPaste = nullptr;
    QAction* editClear = nullptr;
    QAction* editClearAll = nullptr;
    QAction* editSelectAll = nullptr;

    // Indexed by OpKind: Purchase ▸ Stocks, Sell ▸ Stocks, Purchase ▸ Calls, …
    QAction* trade[6] = {};
    QAction* loadDelayed = nullptr; // "Download Delayed Quotes…": the exchange's delayed quotes of a symbol
    QAction* refreshQuotes = nullptr;  // "Refresh Quotes": the front window's chains fetched again
    QAction* loadFromWeb = nullptr;    // "Download EOD Data"
    QAction* loadFromDisk = nullptr;   // "Load CBOE Data from Disk": the data-source window
    QAction* loadChain = nullptr;      // "Load Options Chain"
    QAction* loadHistorical = nullptr; // "Load Historical Data" for the selected chain
    // Read Market Volatility, Read Stock Trend, Read Traded Volume, Read Implied Volatility.
    QAction* readings[4] = {};
    QAction* strategies = nullptr; // checkable: strategy mode
    QAction* replay = nullptr;
    QAction* toolsPrefs = nullptr;

    QAction* viewDecimal = nullptr;       // checkable
    QAction* viewChainView = nullptr;     // checkable: "Show Absolutes in Chain"
    QAction* viewSensitivities = nullptr; // checkable: the chain's sensitivities columns
    QMenu* timeChartMenu = nullptr;       // "Time Chart", owned by `view`
    QAction* timeChartShow[2] = {};       // checkable: exercise or exit profits in the bands
    QAction* viewZoomIn = nullptr;
    QAction* viewZoomOut = nullptr;
    QAction* viewShowReport = nullptr;      // "Synchronize Portfolio": does nothing
    QAction* viewWhiteBackground = nullptr; // checkable

    QAction* webHelp = nullptr;
    QAction* theory = nullptr;
    QAction* helpBrindle = nullptr;
    QAction* cboeHelp = nullptr;
    QAction* appleAbout = nullptr;
    QAction* appleRegister = nullptr;

    // The command of that identifier; null when the menus have none.
    QAction* action(const QString& id) const;

    ItemArray fileName;
    ItemArray fontName;
};

} // namespace vexa
