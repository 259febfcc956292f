#include "app/App.h"

#include "marketdata/CboeReader.h"
#include "ui/MainWindow.h"
#include "ui/WindowProgress.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenuBar>
#include <QTabWidget>
#include <fstream>
#include <utility>

namespace vexa {

FileType cboeFile1() {
    return {QStringLiteral("CBOE File 1"), {QStringLiteral(".dat")}};
}

App::App(const Clock& clock, Messenger& messenger, DesktopHooks hooks, QObject* parent)
    : QObject(parent), readQuotes(&Globals::writeoptions), clock_(clock), messenger_(messenger),
      hooks_(std::move(hooks)) {
    connect(menus.newPort, &QAction::triggered, this, &App::OpenNewDoc);
    connect(menus.fileQuit, &QAction::triggered, this, &App::quitCommand);
    connect(&menus.fileName, &ItemArray::chosen, this, &App::windowListCommand);
    connect(&menus.fontName, &ItemArray::chosen, this, &App::fontCommand);
}

App::~App() {
    // Windows first: their menu bars show the menus this object owns.
    const std::vector<MainWindow*> windows = globals.OW;
    globals.OW.clear();
    for (MainWindow* window : windows)
        delete window;
}

MarketContext App::market() {
    return {prifs, kinds, expirations, clock_, messenger_};
}

void App::Open() {
    try {
        globals.OW.clear();
        kinds.clear();
        expirations.clear();
        WarnOrNot = true;
        prifs = Preference{};
        LoadPrefs();
        menus.fillFonts(QFontDatabase::families(), QString::fromStdString(prifs.userFont));
        menus.fileName.checkOnly(0);
        setPrintCaption(true);
        if (WarnOrNot) showDisclaimer();
        LoadWebData();
        OpenNewDoc();
    } catch (...) {
        messenger_.message(kStartUpFailed);
    }
}

void App::LoadPrefs() {
    prifs.setFirstStartValues({});
}

// The disclaimer window is not part of the application yet; nothing is shown.
void App::showDisclaimer() {}

// The strategy templates, the underlying kinds and the expiration calendar are not read
// from files yet: the lists stay empty and the readers fall back to their defaults.
void App::LoadWebData() {}

void App::OpenNewDoc() {
    auto* window = new MainWindow(prifs, globals.aw == 0);
    connect(window, &MainWindow::activated, this, &App::windowActivated);
    connect(window, &MainWindow::closing, this, &App::windowClosing);
    menus.attachTo(window->menuBar());

    globals.OW.push_back(window);
    const int n = static_cast<int>(globals.OW.size()) - 1;
    globals.aw = n;
    window->myIndex = n;

    const QString caption = QStringLiteral("Options Vexa - Untitled ") + QString::number(globals.WinNum + 1);
    window->setWindowTitle(caption);
    menus.fileName.append(caption);
    ++globals.WinNum;
    menus.fileName.checkOnly(n + 1);
    setPrintCaption(false);
    window->show();

    switch (prifs.dataOptions) {
    case 0: // nothing here: the window refreshes its chains whenever it is activated
        break;
    case 1:
        messenger_.message(kFindQuoteFilePrompt);
        LoadData(n, 1);
        break;
    case 2:
        // The end-of-day download window reads and clears this flag once it exists.
        globals.brindle = true;
        break;
    default:
        break;
    }
}

void App::OpenDocument(const QString& file) {
    // With no data action the new window's activation during the load triggers nothing.
    const std::int32_t remembered = prifs.dataOptions;
    prifs.dataOptions = 3;
    try {
        OpenNewDoc();
        LoadData(static_cast<int>(globals.OW.size()) - 1, 2, file);
    } catch (...) {
        prifs.dataOptions = remembered;
        throw;
    }
    prifs.dataOptions = remembered;
}

void App::LoadData(int index, int source, const QString& file) {
    if (index < 0 || index >= static_cast<int>(globals.OW.size())) return;
    // Dialogs and the reader let events run: the window may close meanwhile.
    const QPointer<MainWindow> window = globals.OW[static_cast<std::size_t>(index)];
    window->beginLoad();

    QString path;
    switch (source) {
    case 0:
        path = QDir(hooks_.applicationFolder).filePath(QStringLiteral("QuoteData.dat"));
        break;
    case 1:
        path = chooseQuoteFile();
        break;
    default:
        path = file;
        break;
    }
    if (!path.isEmpty() && !QFileInfo::exists(path)) {
        messenger_.beep();
        messenger_.message(kQuoteFileNotFound);
        path = chooseQuoteFile();
    }
    if (!path.isEmpty() && window) readInto(window, path);
    if (window) window->endLoad();
}

QString App::chooseQuoteFile() const {
    return hooks_.chooseOpenFile ? hooks_.chooseOpenFile(cboeFile1()) : QString();
}

void App::readInto(const QPointer<MainWindow>& window, const QString& path) {
    ChainResult result;
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    if (!in.is_open()) {
        result.message = kWriteOptionsFailed;
    } else {
        WindowProgress progress(window->togo(), QFileInfo(path).size());
        try {
            result = readQuotes(in, market(), &progress);
        } catch (...) {
            result = {nullptr, kWriteOptionsFailed};
        }
    }
    // A rejected file leaves every window's chains as they were; the application goes on.
    if (!result.ok()) messenger_.message(result.message);
    if (!window || globals.indexOf(window) < 0) return;
    if (result.ok()) window->addChain(result.chain);
    if (window->shifter()->currentIndex() != MainWindow::OptionsChain)
        window->shifter()->setCurrentIndex(MainWindow::OptionsChain);
}

void App::Close() {
    // The preferences, the disclaimer flag and the settings files are not written yet.
}

void App::killVexa(const std::string& message) {
    messenger_.message(message);
    if (hooks_.quit) hooks_.quit();
}

void App::windowListCommand(int k) {
    if (k > 0 && k - 1 < static_cast<int>(globals.OW.size()))
        bringForward(globals.OW[static_cast<std::size_t>(k) - 1]);
    menus.fileName.checkOnly(k);
    setPrintCaption(k == 0);
}

void App::fontCommand(int k) {
    menus.fontName.checkOnly(k);
    const QString family = menus.fontName.caption(k);
    for (MainWindow* window : globals.OW)
        window->setUserFont(family);
    prifs.userFont = family.toStdString();
}

void App::quitCommand() {
    const std::vector<MainWindow*> windows = globals.OW;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->close()) return;
    if (hooks_.quit) hooks_.quit();
}

void App::windowActivated(MainWindow* window) {
    const int index = globals.indexOf(window);
    if (index >= 0) globals.aw = index;
    // dataOptions 0 asks for a refresh from the data folder here; that refresh belongs to
    // the asset table, which the window does not have yet.
}

void App::windowClosing(MainWindow* window) {
    const int index = globals.indexOf(window);
    if (index < 0) return;
    globals.RemoveWindow(index);
    globals.aw = static_cast<int>(globals.OW.size()) - 1;
    if (!globals.OW.empty()) bringForward(globals.OW.back());
}

void App::bringForward(MainWindow* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

void App::setPrintCaption(bool portfolio) {
    menus.filePrint->setText(portfolio ? QStringLiteral("Print Portfolio...")
                                       : QStringLiteral("Print Position"));
}

} // namespace vexa
