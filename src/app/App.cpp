/*
 * Runs the application's side of the program: it holds the preferences, menu marks, underlying
 * kinds, expiration calendar and strategy templates, keeps the list of open windows with the index
 * of the one in front, and routes every menu item to the front window's commands or to itself.
 * Open is the start: it resets that state, loads the preferences, shows the disclaimer, reads the
 * shared data files and then opens an empty or a given document, while Close writes the state
 * back. Each window that OpenNewDoc makes is registered by index, gets a WindowCommands object,
 * and has its signals tied to the quote loader and the data windows, which share the same
 * preferences and registry. The menus are refreshed after every command, activation and close, so
 * that their enabled states follow the window in front.
 */
#include "app/App.h"

#include "app/CommandRoutes.h"
#include "app/DesktopServices.h"
#include "app/WindowCommands.h"
#include "marketdata/CboeReader.h"
#include "marketdata/DataFolder.h"
#include "model/Text.h"
#include "storage/AppFiles.h"
#include "storage/FileHandling.h"
#include "storage/PortfolioFile.h"
#include "storage/SharedData.h"
#include "storage/StrategiesFile.h"
#include "ui/DefineUnderlyingDialog.h"
#include "ui/Disclaimer.h"
#include "ui/MainWindow.h"
#include "ui/PreferencesDialog.h"
#include "ui/TableViews.h"
#include "ui/TradeDialog.h"
#include "ui/WindowExporter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QUndoStack>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace vexa {

// The file type offered when a quote file is chosen: one name with three suffixes.
FileType cboeFile1() {
    return {QStringLiteral("CBOE File 1"),
            {QStringLiteral(".dat"), QStringLiteral(".json"), QStringLiteral(".csv")}};
}

// The loader is handed openPlainWindow for making new windows. The data windows and the delayed
// quotes share the preferences, the registry and the loader. The recent-file list is rebuilt on
// each file the loader opens.
App::App(const Clock& clock, Messenger& messenger, DesktopHooks hooks, QObject* parent)
    : QObject(parent), clock_(clock), messenger_(messenger), hooks_(std::move(hooks)),
      loader_(prifs, kinds, expirations, messenger_, hooks_, [this] { return openPlainWindow(); }),
      dataWindows_(prifs, registry, loader_, clock_, messenger_),
      delayedQuotes_(prifs, registry, loader_, clock_, messenger_) {
    connect(&menus.fileName, &ItemArray::chosen, this, &App::windowListCommand);
    connect(&menus.fontName, &ItemArray::chosen, this, &App::fontCommand);
    connectCommands();
    connect(&loader_, &QuoteLoader::fileOpened, this, [this](const QString& path) { addRecentFile(path); });
    rebuildRecentMenu();
    // Undo and Redo speak for the text field that has the focus, or else for the window.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(application, &QApplication::focusChanged, this, [this] { updateHistoryItems(); });
    updateMenus();
}

// Every menu item goes through the one route table.
void App::connectCommands() {
    // Route ids without a menu action are skipped. The id is captured by value, so each action
    // runs its own route.
    for (const CommandRoute& route : commandRoutes()) {
        QAction* action = menus.action(route.id);
        if (!action) continue;
        const QString id = route.id;
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    }
    // Each menu refreshes its items just before it opens.
    for (QMenu* menu : {menus.file.get(), menus.edit.get(), menus.data.get(), menus.tools.get(),
                        menus.view.get(), menus.window.get(), menus.help.get()})
        connect(menu, &QMenu::aboutToShow, this, &App::updateMenus);
}

// The first WindowCommands among the window's direct children, or null if there is none.
WindowCommands* App::commandsOf(const MainWindow& window) {
    return window.findChild<WindowCommands*>(QString(), Qt::FindDirectChildrenOnly);
}

// Unknown ids do nothing. A route may act on the front window's commands, on the application, or
// on both, with the window part first. Without a front window or its commands, the window part is
// skipped but the application part still runs. The menus are refreshed afterwards, since the
// command may change what is allowed.
void App::runCommand(const QString& id) {
    const CommandRoute* route = findRoute(id);
    if (!route) return;
    if (route->window) {
        if (MainWindow* window = frontWindow())
            if (WindowCommands* commands = commandsOf(*window)) route->window(*commands);
    }
    if (route->application) route->application(*this);
    updateMenus();
}

void App::updateMenus() {
    MainWindow* front = frontWindow();
    // The front window's list of enabled ids decides. With no window the list is empty, so every
    // window item turns off.
    const QStringList on = front ? front->EnableMenuItems() : QStringList();
    auto enable = [&](const QString& id) {
        if (QAction* action = menus.action(id)) action->setEnabled(on.contains(id));
    };
    // Only routes tied to a window are touched here, plus Purchase and Sell; other items keep
    // their state.
    for (const CommandRoute& route : commandRoutes())
        if (route.window || route.enabledByWindow) enable(route.id);
    enable(QStringLiteral("ToolsPurchase"));
    enable(QStringLiteral("ToolsSell"));
    // The Help pages need their addresses; "Synchronize Portfolio" has nothing to do.
    // A page without its address says where to set it.
    const std::pair<QAction*, const char*> pages[] = {{menus.webHelp, "Help server"},
                                                      {menus.theory, "Help server"},
                                                      {menus.cboeHelp, "Options education site"},
                                                      {menus.helpBrindle, "EOD data service site"},
                                                      {menus.appleRegister, "EOD data subscription page"}};
    // A page is on when its address is set. Web help also counts as known when the local help page
    // exists. For an unknown page, the tooltip names the preference field to fill in.
    for (const auto& [page, field] : pages) {
        const bool known =
            !webPageOf(page->objectName()).isEmpty() || (page == menus.webHelp && !localHelp().isEmpty());
        page->setEnabled(known);
        page->setToolTip(
            known ? QString()
                  : QStringLiteral("Its address is not set: enter it under Tools \u25B8 Preferences (%1).")
                        .arg(QString::fromLatin1(field)));
    }
    // The report item stays off in every state.
    menus.viewShowReport->setEnabled(false);
    updateHistoryItems();
}

// "Undo Buy 2 AAPL 17 Jan 26 150.00 Call": the front window's next change to take back or
// redo, or the text field's own while one has the focus.
void App::updateHistoryItems() {
    // The field counts only if the focused widget is a line edit. Otherwise the front window's
    // undo stack decides. With neither, the items read plain Undo and Redo and are disabled.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    const QUndoStack* history = frontWindow() ? frontWindow()->history() : nullptr;
    // A text field's own history changes with every key: the items stay on while it has the focus.
    auto show = [&](QAction* item, const QString& word, bool can, const QString& what) {
        if (field) {
            item->setText(word);
            item->setEnabled(true);
        } else {
            item->setText(can && !what.isEmpty() ? word + QLatin1Char(' ') + what : word);
            item->setEnabled(can);
        }
    };
    show(menus.editUndo, QStringLiteral("Undo"), history && history->canUndo(),
         history ? history->undoText() : QString());
    show(menus.editRedo, QStringLiteral("Redo"), history && history->canRedo(),
         history ? history->redoText() : QString());
}

// The list is copied and cleared before any window is deleted, so a lookup of a window during its
// deletion finds no entry.
App::~App() {
    // The trade dialog first: it refers to the windows.
    delete tradeDialog_.data();
    // Windows first: their menu bars show the menus this object owns.
    const std::vector<MainWindow*> windows = registry.OW;
    registry.OW.clear();
    for (MainWindow* window : windows)
        delete window;
}

// The whole start-up sits in one try block, so any exception ends in the start-up failure message
// instead of escaping. WarnOrNot starts out true; the disclaimer shows if it is still true after
// LoadPrefs.
void App::Open(const QString& file) {
    try {
        registry.OW.clear();
        kinds.clear();
        expirations.clear();
        WarnOrNot = true;
        prifs = Preference{};
        LoadPrefs();
        rebuildRecentMenu();
        // The menu marks follow the loaded preferences and marks, and exactly one item of the
        // time-chart pair is checked.
        menus.viewDecimal->setChecked(prifs.viewDecimal);
        menus.viewSensitivities->setChecked(prifs.showSensitivities);
        menus.timeChartShow[0]->setChecked(!marks.showExitProfits);
        menus.timeChartShow[1]->setChecked(marks.showExitProfits);
        menus.fillFonts(QFontDatabase::families(), QString::fromStdString(prifs.userFont));
        // Item 0 of the Window list stands for no particular window and goes with the portfolio
        // print caption; window k sits at item k+1.
        menus.fileName.checkOnly(0);
        setPrintCaption(true);
        if (WarnOrNot) showDisclaimer();
        // A declined disclaimer quits before any data or window is loaded.
        if (declined) {
            if (hooks_.quit) hooks_.quit();
            return;
        }
        // The shared data is read before the first window, which is handed the kinds and
        // templates.
        LoadWebData();
        if (file.isEmpty())
            OpenNewDoc();
        else
            OpenDocument(file);
    } catch (...) {
        messenger_.message(kStartUpFailed);
    }
}

void App::LoadPrefs() {
    // Without a preferences folder, the first-start values stand and decimals are on. Otherwise
    // each warning from loading is shown as a message.
    if (hooks_.prefsFolder.isEmpty()) {
        prifs.setFirstStartValues({});
        prifs.viewDecimal = marks.viewDecimal = true;
        return;
    }
    const Result<FileHandling::PrefsStart> report =
        FileHandling::loadPrefs(hooks_.prefsFolder, prifs, marks, WarnOrNot, hooks_.passwords);
    for (const std::string& message : report.warnings())
        messenger_.message(message);
}

// The disclaimer, modally; declining it ends the application before any window opens.
void App::showDisclaimer() {
    // Without a modal runner the disclaimer is skipped and counts as accepted. On acceptance, its
    // check box decides whether it shows next time.
    if (!hooks_.execModal) return;
    Disclaimer dialog;
    const int answer = hooks_.execModal(dialog);
    if (answer != QDialog::Accepted) {
        declined = true;
        return;
    }
    WarnOrNot = !dialog.dontShowAgain();
}

void App::LoadWebData() {
    // With no preferences folder the settings path is empty, and only the delivered folder is
    // given. Each list is moved out of the result and replaces the current one.
    const QString settings =
        hooks_.prefsFolder.isEmpty() ? QString() : FileHandling::settingsSubfolder(hooks_.prefsFolder);
    Result<SharedData> read = FileHandling::loadWebData(settings, hooks_.deliveredFolder);
    SharedData& data = read.value();
    stratTypes = std::move(data.stratTypes);
    kinds = std::move(data.kinds);
    expirations = std::move(data.expirations);
    for (const std::string& message : read.warnings())
        messenger_.message(message);
}

void App::OpenNewDoc() {
    // The services each window uses, with callbacks into this object for saving, defining kinds
    // and opening help.
    WindowServices services{clock_,
                            messenger_,
                            kinds,
                            hooks_.askToSave,
                            [this](MainWindow& w) { return savePortfolio(w); },
                            hooks_.openUrl,
                            stratTypes,
                            hooks_.confirmReplace,
                            [this](const Chain& chain) { return defineKind(chain); },
                            [this] { helpCommand(); }};
    auto* window = new MainWindow(prifs, services, registry.aw == 0);
    // A new window opens down and to the right of the last, not exactly over it.
    if (!registry.OW.empty()) window->move(registry.OW.back()->pos() + QPoint(24, 24));
    new WindowCommands(*this, *window);
    connect(window, &MainWindow::activated, this, &App::windowActivated);
    connect(window, &MainWindow::commandsChanged, this, [this, window] {
        if (frontWindow() == window) updateMenus();
    });
    connect(window, &MainWindow::closing, this, &App::windowClosing);
    connect(window, &MainWindow::tradeRequested, this, &App::openTrade);
    connect(window, &MainWindow::commandWanted, this, [this](const QString& id) { runCommand(id); });
    // Drops and strategy requests first check that the window is still registered, since it may
    // have closed.
    connect(window, &MainWindow::quoteFileDropped, this, [this](MainWindow* w, const QString& path) {
        if (registry.indexOf(w) >= 0) loader_.load(*w, {QuoteRoad::Drop, path, nullptr, {}, {}});
    });
    connect(window, &MainWindow::assetChainsWanted, this,
            [this](MainWindow* w) { dataWindows_.loadSelectedRows(*w); });
    connect(window, &MainWindow::dayFolderDropped, this, [this](MainWindow* w, const QString& folder) {
        // The day comes from the dropped folder's own name.
        dataWindows_.useDayFolder(*w, folder, dataFolderDay(QFileInfo(folder).fileName().toStdString()));
    });
    connect(window, &MainWindow::historyWanted, this, [this](MainWindow* w) { loader_.updateHistory(*w); });
    connect(window, &MainWindow::strategyWantedInNewWindow, this,
            [this](MainWindow* w, const std::shared_ptr<const Strategy>& chosen) {
                if (registry.indexOf(w) >= 0 && chosen) openStrategyInNewWindow(*w, *chosen);
            });
    menus.viewChainView->setChecked(true);
    menus.viewWhiteBackground->setChecked(prifs.background);
    window->state.exitBands = marks.showExitProfits;
    // The shared menus are attached to this window's menu bar. Changes to its undo stack refresh
    // the Undo and Redo texts.
    menus.attachTo(window->menuBar());
    connect(window->history(), &QUndoStack::indexChanged, this, [this] { updateHistoryItems(); });
    connect(window->history(), &QUndoStack::cleanChanged, this, [this] { updateHistoryItems(); });

    // The window becomes the last entry and the active one, and myIndex records its place in the
    // list when it is created.
    registry.OW.push_back(window);
    const int n = static_cast<int>(registry.OW.size()) - 1;
    registry.aw = n;
    window->myIndex = n;

    // Names count from WinNum, which is incremented here once per window: if WinNum is 2, the
    // window is named Untitled 3.
    window->setUntitledName(QStringLiteral("Untitled ") + QString::number(registry.WinNum + 1));
    menus.fileName.append(windowCaption(*window));
    // The Window menu names each window as its title does.
    connect(window, &QWidget::windowTitleChanged, this, [this, window] {
        const int at = registry.indexOf(window);
        if (at >= 0) menus.fileName.setCaption(at + 1, windowCaption(*window));
    });
    ++registry.WinNum;
    // The new window's item, n+1, takes the mark, and the print item switches to the position
    // caption.
    menus.fileName.checkOnly(n + 1);
    setPrintCaption(false);
    window->show();
    updateMenus();

    // The data action from the preferences. Action 1 asks for a quote file. Action 2 opens the
    // download window, or the delayed quotes when no end-of-day address is set. Action 3, which
    // openPlainWindow and OpenDocument set, does nothing.
    switch (prifs.dataOptions) {
    case 0: // nothing here: the window refreshes its chains whenever it is activated
        break;
    case 1:
        messenger_.message(kFindQuoteFilePrompt);
        LoadData(n, 1);
        break;
    case 2:
        // The end-of-day service needs an address of its own; without one, the exchange's
        // delayed quotes are the data there is.
        if (text::trim(prifs.eodServer).empty())
            delayedQuotes_.showWindow();
        else
            dataWindows_.showDownloadWindow(window);
        break;
    default:
        break;
    }
}

MainWindow* App::openPlainWindow() {
    // With no data action the new window's activation triggers nothing.
    const std::int32_t remembered = prifs.dataOptions;
    // Data action 3 stops OpenNewDoc from starting a load. The old action is restored afterwards,
    // also when an exception passes through. The new window is the last in the list.
    prifs.dataOptions = 3;
    try {
        OpenNewDoc();
    } catch (...) {
        prifs.dataOptions = remembered;
        throw;
    }
    prifs.dataOptions = remembered;
    return registry.OW.back();
}

void App::openStrategyInNewWindow(MainWindow& from, const Strategy& chosen) {
    // The source is watched through a QPointer, so if it closes while the new window opens, the
    // copy is skipped.
    const QPointer<MainWindow> source = &from;
    MainWindow* window = openPlainWindow();
    if (!source || !window) return;
    loader_.copyChains(*source, *window);
    window->document().replacePortfolio(chosen);
    bringForward(window);
}

void App::OpenDocument(const QString& file) {
    // With no data action the new window's activation during the load triggers nothing.
    const std::int32_t remembered = prifs.dataOptions;
    // The same guard as in openPlainWindow, held through the load as well, so activations during
    // the load start nothing. Files that look like portfolios open as portfolios; anything else
    // loads as quotes.
    prifs.dataOptions = 3;
    try {
        OpenNewDoc();
        // A portfolio file handed over by the desktop opens as "Open Portfolio" would.
        if (FileHandling::looksLikePortfolio(file))
            openPortfolioFile(*registry.OW.back(), file);
        else
            loader_.load(*registry.OW.back(), {QuoteRoad::Desktop, file, nullptr, {}, {}});
    } catch (...) {
        prifs.dataOptions = remembered;
        throw;
    }
    prifs.dataOptions = remembered;
}

void App::LoadData(int index, int source, const QString& file) {
    // Out-of-range indexes are ignored. Source 0 reads QuoteData.dat in the application folder, 1
    // asks for a file, and any other value uses file. A path that does not exist beeps, is
    // reported and is asked for once more. An empty path loads nothing, and endLoad runs only if
    // the window still exists.
    if (index < 0 || index >= static_cast<int>(registry.OW.size())) return;
    // Dialogs and the reader let events run: the window may close meanwhile.
    const QPointer<MainWindow> window = registry.OW[static_cast<std::size_t>(index)];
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
    if (!path.isEmpty() && window) loader_.load(*window, {QuoteRoad::Menu, path, nullptr, {}, {}});
    if (window) window->endLoad();
}

QString App::chooseQuoteFile() const {
    // Empty when no file dialog is hooked in, which LoadData treats as nothing to load.
    return hooks_.chooseOpenFile ? hooks_.chooseOpenFile(cboeFile1()) : QString();
}

void App::openTrade(MainWindow* window, OpKind kind, int optionRow) {
    if (!window) return;
    // One trade dialog serves every window and is created on first use.
    if (!tradeDialog_) tradeDialog_ = new TradeDialog;
    tradeDialog_->openFor(*window, kind, optionRow);
}

// The check mark is the item's new state: decimals when it is set, sixteenths otherwise.
// Without a chain in the front window nothing changes, the mark included.
void App::decimalCommand(bool checked) {
    MainWindow* window = frontWindow();
    if (!window || !window->showQuoteNotation(checked)) {
        menus.viewDecimal->setChecked(!checked);
        return;
    }
    // The preference changes only when the front window accepts the notation.
    prifs.viewDecimal = checked;
}

void App::Close() {
    // Nothing is saved without a preferences folder. The decimal mark is taken from the menu, then
    // the state and the current time go to saveOnQuit. A failure beeps, and each text of the
    // report is shown.
    if (hooks_.prefsFolder.isEmpty()) return;
    marks.viewDecimal = menus.viewDecimal->isChecked();
    const FileHandling::QuitState state{prifs, marks,       WarnOrNot,    stratTypes,
                                        kinds, expirations, clock_.now(), hooks_.passwords};
    const Status report = FileHandling::saveOnQuit(hooks_.prefsFolder, state);
    if (!report.ok()) messenger_.beep();
    for (const std::string& message : report.texts())
        messenger_.message(message);
}

void App::windowListCommand(int k) {
    // k is a Window list item: 0 is the portfolio item and k brings window k-1 forward. The mark
    // moves to k even when k lies past the list. Item 0 sets the portfolio print caption, and any
    // other item the position caption.
    if (k > 0 && k - 1 < static_cast<int>(registry.OW.size()))
        bringForward(registry.OW[static_cast<std::size_t>(k) - 1]);
    menus.fileName.checkOnly(k);
    setPrintCaption(k == 0);
}

// Every open window gets the family, and the preference keeps it so Close can save it.
void App::fontCommand(int k) {
    menus.fontName.checkOnly(k);
    const QString family = menus.fontName.caption(k);
    for (MainWindow* window : registry.OW)
        window->setUserFont(family);
    prifs.userFont = family.toStdString();
}

void App::pageSetupCommand() {
    if (!hooks_.pageSetup) return;
    // An accepted dialog keeps its settings; a cancelled one forgets the earlier ones.
    psetup = hooks_.pageSetup(psetup.size() >= 3 ? psetup : QString());
}

void App::printCommand() {
    // Nothing happens without a front window or a printer chooser, and printing follows only when
    // the chooser accepts.
    MainWindow* window = frontWindow();
    if (!window || !hooks_.choosePrinter) return;
    QPrinter printer;
    // The orientation, paper and margins of Page Setup.
    applyPageSetup(printer, psetup);
    printer.setDocName(window->portfolioTitle());
    if (hooks_.choosePrinter(printer)) WindowExporter(*window).printPortfolio(printer);
}

void App::aboutCommand() {
    // Modeless and deleted on close, so several can be open and none is tracked.
    auto* about = new QMessageBox(QMessageBox::Information, QStringLiteral("About Options Vexa"),
                                  QStringLiteral("Options Vexa"), QMessageBox::Ok);
    about->setObjectName(QStringLiteral("AboutWindow"));
    // The licence and the libraries the program links, each with its version and licence.
    about->setInformativeText(
        QStringLiteral("Version ") + QStringLiteral(VEXA_VERSION) +
        QStringLiteral(
            "<br>Options chains, trades and strategies for the private investor.<p>"
            "Copyright &copy; 2026 The Options Vexa developers.<br>Free software under the "
            "<a href=\"https://opensource.org/license/mit\">MIT licence</a>.<p>"
            "Uses Qt %1 (<a href=\"https://doc.qt.io/qt-6/licensing.html\">LGPL 3</a>), "
            "QtKeychain %2 (<a href=\"https://github.com/frankosterfeld/qtkeychain/blob/main/COPYING\">"
            "BSD licence</a>) and libzip %3 (<a href=\"https://libzip.org/license/\">BSD licence</a>).")
            .arg(QString::fromLatin1(qVersion()), QStringLiteral(VEXA_QTKEYCHAIN_VERSION),
                 QStringLiteral(VEXA_LIBZIP_VERSION)));
    about->setTextInteractionFlags(Qt::TextBrowserInteraction);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setWindowModality(Qt::NonModal);
    about->show();
}

void App::preferencesCommand() {
    // Choosing a folder goes through the hook and gives an empty result without one. Without an
    // execModal hook, the dialog runs its own exec.
    PreferencesDialog dialog(prifs, stratTypes, [this](const QString& start) {
        return hooks_.chooseFolder ? hooks_.chooseFolder(QString(), start) : QString();
    });
    const int answer = hooks_.execModal ? hooks_.execModal(dialog) : dialog.exec();
    if (answer != QDialog::Accepted)
        if (MainWindow* front = frontWindow()) front->backgroundChanged(); // redraws the chart
    // Saved at once, so that a crash or a killed session keeps what the user set; the
    // template switches count even after Cancel.
    if (hooks_.prefsFolder.isEmpty()) return;
    marks.viewDecimal = menus.viewDecimal->isChecked();
    Status saved = FileHandling::savePrefs(
        FileHandling::pathIn(hooks_.prefsFolder, FileHandling::kPrefsFileName), prifs, marks);
    // The templates are written only after the preferences were saved, into a settings subfolder
    // that is created if missing. The first failure's message is shown.
    if (saved.ok()) {
        const QString settings = FileHandling::settingsSubfolder(hooks_.prefsFolder);
        QDir().mkpath(settings);
        saved = FileHandling::writeXMLStrategies(
            FileHandling::pathIn(settings, FileHandling::kStrategiesFileName), stratTypes);
    }
    if (!saved.ok()) messenger_.message(saved.message());
    updateMenus();
}

QString App::webPageOf(const QString& id) const {
    // Trailing slashes of the site are trimmed before the path is added, so a site given with or
    // without a final slash gives the same address. An empty site gives no address. The data
    // service and subscription pages are used as given, and unknown ids give none.
    const auto join = [](const std::string& site, const char* path) -> QString {
        if (site.empty()) return QString();
        QString base = QString::fromStdString(site);
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        return base + QLatin1String(path);
    };
    if (id == QLatin1String("WebHelp")) return join(prifs.helpServer, kOnlineHelpPath);
    if (id == QLatin1String("Theory")) return join(prifs.helpServer, "/vexa/VexaHelp/theory.html");
    if (id == QLatin1String("CBOEHelp")) return join(prifs.exchangeSite, "/LearnCenter/");
    if (id == QLatin1String("HelpBrindle")) return QString::fromStdString(prifs.dataServiceSite);
    if (id == QLatin1String("AppleRegister")) return QString::fromStdString(prifs.subscribePage);
    return {};
}

QString App::localHelp() const {
    // Empty unless a delivered folder is set and help/help.html exists inside it.
    const QString page = QDir(hooks_.deliveredFolder).filePath(QStringLiteral("help/help.html"));
    return !hooks_.deliveredFolder.isEmpty() && QFileInfo::exists(page) ? page : QString();
}

void App::helpCommand() {
    // Local help opens as a file address. Without it the online help opens, which needs its
    // address.
    if (!hooks_.openUrl) return;
    const QString local = localHelp();
    if (!local.isEmpty())
        hooks_.openUrl(QUrl::fromLocalFile(local).toString());
    else
        webPageCommand(QStringLiteral("WebHelp"));
}

void App::addRecentFile(const QString& path) {
    // Stored as an absolute path. An existing entry moves to the front instead of appearing twice,
    // and the list is cut to kRecentFiles: adding a to [b, a] gives [a, b].
    const std::string file = QFileInfo(path).absoluteFilePath().toStdString();
    auto& files = marks.recentFiles;
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
    files.insert(files.begin(), file);
    if (files.size() > kRecentFiles) files.resize(kRecentFiles);
    rebuildRecentMenu();
}

void App::clearRecentFiles() {
    marks.recentFiles.clear();
    rebuildRecentMenu();
}

void App::rebuildRecentMenu() {
    // Item i opens entry i. The items are rebuilt whenever the list changes, so each captured
    // index stays in step. Clear Recent follows a separator and is enabled only when there are
    // entries.
    QMenu& menu = *menus.recent;
    menu.clear();
    for (std::size_t i = 0; i < marks.recentFiles.size(); ++i) {
        const QString path = QString::fromStdString(marks.recentFiles[i]);
        QAction* item = menu.addAction(QFileInfo(path).fileName());
        item->setObjectName(QStringLiteral("RecentFile"));
        item->setToolTip(QDir::toNativeSeparators(path));
        connect(item, &QAction::triggered, this, [this, i] { openRecentFile(static_cast<int>(i)); });
    }
    menu.addSeparator();
    menu.addAction(menus.clearRecent);
    menus.clearRecent->setEnabled(!marks.recentFiles.empty());
    menu.setToolTipsVisible(true);
}

void App::openRecentFile(int index) {
    // A missing file is reported, removed from the list, and the menu rebuilt. With no window, one
    // is opened first. A .xml suffix, in any letter case, opens as a portfolio; other files load
    // as quotes.
    if (index < 0 || static_cast<std::size_t>(index) >= marks.recentFiles.size()) return;
    const QString path = QString::fromStdString(marks.recentFiles[static_cast<std::size_t>(index)]);
    if (!QFileInfo::exists(path)) {
        messenger_.message("The file \u201C" + QDir::toNativeSeparators(path).toStdString() +
                           "\u201D is no longer there; it leaves the recent files.");
        marks.recentFiles.erase(marks.recentFiles.begin() + index);
        rebuildRecentMenu();
        return;
    }
    if (!frontWindow()) OpenNewDoc();
    MainWindow* window = frontWindow();
    if (!window) return;
    if (QFileInfo(path).suffix().compare(QStringLiteral("xml"), Qt::CaseInsensitive) == 0)
        openPortfolioFile(*window, path);
    else
        loader_.load(*window, {QuoteRoad::Menu, path, nullptr, {}, {}});
}

void App::webPageCommand(const QString& id) {
    const QString url = webPageOf(id);
    if (!url.isEmpty() && hooks_.openUrl) hooks_.openUrl(url);
}

// The targets point at the application's own preferences, marks, kinds and calendar, so preference
// or calendar files opened this way change them directly. Messages are shown whether or not the
// read succeeds, but positions go in only on success. The window is watched through a QPointer,
// since the read and each asset load may let it close.
void App::openPortfolioFile(MainWindow& w, const QString& path) {
    const QPointer<MainWindow> window = &w;
    w.beginLoad(QStringLiteral("Loading portfolio..."));
    // Read into a portfolio of its own, which the document then takes in: the file's name
    // stays the one the portfolio saves back to unless the file was read whole.
    Portfolio read;
    read.init();
    read.filename = w.doc().portfolio().filename;
    DataParser::Targets targets;
    targets.portfolio = &read;
    targets.prefs = &prifs;
    targets.marks = &marks;
    targets.kinds = &kinds;
    targets.expirations = &expirations;
    targets.settingsFolder = hooks_.prefsFolder;
    targets.clock = &clock_;
    const Status result = FileHandling::openPortfolio(path, targets);
    // A refusal, or the positions left out of a file that was read.
    for (const std::string& text : result.texts())
        messenger_.message(text);
    if (!window) return;
    if (result.ok()) {
        w.document().appendPositions(read, true);
        addRecentFile(path);
    }
    w.endLoad();
    // The chains of the positions' underlyings, from the day listed in the asset table.
    const std::vector<std::string> underlyings = w.doc().portfolio().tickers;
    for (const std::string& symbol : underlyings) {
        if (!window) return;
        dataWindows_.addAssetFromName(*window, symbol);
    }
}

UnderlyingKindPtr App::defineKind(const Chain& chain) {
    // The new kind is added to the list whatever the dialog's result, and the dialog's answer is
    // kept in tempUnderlyingInfo.
    if (!hooks_.execModal) return nullptr; // nobody to ask: an ordinary equity option
    const QString description =
        chain.underlying ? QString::fromStdString(chain.underlying->description) : QString();
    DefineUnderlyingDialog dialog(QString::fromStdString(chain.asset), description);
    hooks_.execModal(dialog);
    UnderlyingKindPtr kind = dialog.kind();
    kinds.push_back(kind);
    tempUnderlyingInfo = dialog.answer();
    return kind;
}

void App::sensitivitiesCommand() {
    // The menu's mark is applied to every window's table.
    prifs.showSensitivities = menus.viewSensitivities->isChecked();
    for (MainWindow* window : registry.OW)
        window->dataTable()->showOptionalColumns(prifs.showSensitivities);
}

void App::whiteBackgroundCommand() {
    prifs.background = menus.viewWhiteBackground->isChecked();
    for (MainWindow* window : registry.OW)
        window->backgroundChanged();
}

void App::timeChartShowCommand(int item) {
    // Item 1's own mark gives the exit choice. For item 0 the choice is the opposite of that
    // item's mark, so checking item 0 gives false and clears item 1.
    const bool exit = item == 1 ? menus.timeChartShow[1]->isChecked() : !menus.timeChartShow[0]->isChecked();
    // Triggering toggled the item's own mark; the pair always has exactly one.
    menus.timeChartShow[0]->setChecked(!exit);
    menus.timeChartShow[1]->setChecked(exit);
    marks.showExitProfits = exit;
    for (MainWindow* window : registry.OW)
        window->showExitBands(exit);
}

bool App::savePortfolio(MainWindow& window) {
    // Saves to the portfolio's own target, or asks for one; an empty target means false. On
    // failure it beeps, shows the message and leaves the document unmarked. On success the
    // document records the name and the file joins the recent list.
    const Portfolio& portfolio = window.doc().portfolio();
    QString target = FileHandling::portfolioSaveTarget(portfolio);
    if (target.isEmpty() && hooks_.chooseSaveFile)
        target = hooks_.chooseSaveFile(vexaPortfolioType(), QStringLiteral("Untitled.xml"));
    if (target.isEmpty()) return false;
    const Status result = FileHandling::savePortfolio(target, portfolio, clock_.now());
    if (!result.ok()) {
        messenger_.beep();
        messenger_.message(result.message());
        return false;
    }
    window.document().markSaved(target.toStdString());
    addRecentFile(target);
    return true;
}

void App::quitCommand() {
    // Closes the windows from the last to the first, over a copy, since each close removes an
    // entry from the list. The first window that refuses to close stops the quit.
    const std::vector<MainWindow*> windows = registry.OW;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->close()) return;
    if (hooks_.quit) hooks_.quit();
}

QString App::windowCaption(const MainWindow& window) {
    // Drops the modified marker's placeholder, so the menu shows the plain title.
    QString caption = window.windowTitle();
    return caption.remove(QStringLiteral("[*]"));
}

void App::windowActivated(MainWindow* window) {
    // A window that is not in the list changes no index, but still sets the strategies mark and
    // refreshes the menus. With data action 0, each activation reloads from the folder.
    const int index = registry.indexOf(window);
    if (index >= 0) registry.aw = index;
    // The Window menu ticks the window in front.
    if (index >= 0) menus.fileName.checkOnly(index + 1);
    // The mark shows the mode of the window in front.
    menus.strategies->setChecked(window->state.strategyMode);
    updateMenus();
    if (prifs.dataOptions == 0) loader_.refreshFromFolder(*window);
}

void App::windowClosing(MainWindow* window) {
    // After the removal, the last window becomes the active one and is brought forward. When none
    // is left, aw is -1.
    const int index = registry.indexOf(window);
    if (index < 0) return;
    menus.strategies->setChecked(false);
    registry.RemoveWindow(index);
    registry.aw = static_cast<int>(registry.OW.size()) - 1;
    if (!registry.OW.empty()) bringForward(registry.OW.back());
    updateMenus();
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
