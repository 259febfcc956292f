#include "app/AppMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>

namespace vexa {
namespace {

std::unique_ptr<QMenu> makeMenu(const QString& name, const QString& title) {
    auto menu = std::make_unique<QMenu>(title);
    menu->setObjectName(name);
    return menu;
}

QAction* addCommand(QMenu& menu, const QString& name, const QString& caption, const QKeySequence& keys = {}) {
    QAction* action = menu.addAction(caption);
    action->setObjectName(name);
    action->setShortcut(keys);
    return action;
}

QMenu* addSubmenu(QMenu& menu, const QString& name, const QString& caption) {
    QMenu* sub = menu.addMenu(caption);
    sub->setObjectName(name);
    sub->menuAction()->setObjectName(name);
    return sub;
}

} // namespace

AppMenus::AppMenus()
    : file(makeMenu(QStringLiteral("UntitledMenu14"), QStringLiteral("File"))),
      edit(makeMenu(QStringLiteral("UntitledMenu11"), QStringLiteral("Edit"))),
      data(makeMenu(QStringLiteral("DataMenu"), QStringLiteral("Data"))),
      tools(makeMenu(QStringLiteral("ToolsMenu"), QStringLiteral("Tools"))),
      view(makeMenu(QStringLiteral("View"), QStringLiteral("View"))),
      window(makeMenu(QStringLiteral("WindowMenu"), QStringLiteral("Window"))),
      help(makeMenu(QStringLiteral("Help"), QStringLiteral("Help"))),
      font(view->addMenu(QStringLiteral("Font"))), fileName(QStringLiteral("FileName"), window.get()),
      fontName(QStringLiteral("FontName"), font) {
    font->setObjectName(QStringLiteral("ViewFont"));
    font->menuAction()->setObjectName(QStringLiteral("ViewFont"));

    newPort = addCommand(*file, QStringLiteral("NewPort"), QStringLiteral("New Portfolio"),
                         QKeySequence(Qt::CTRL | Qt::Key_N));
    openPort = addCommand(*file, QStringLiteral("OpenPort"), QStringLiteral("Open Portfolio"),
                          QKeySequence(Qt::CTRL | Qt::Key_O));
    recent = addSubmenu(*file, QStringLiteral("FileRecent"), QStringLiteral("Open Recent"));
    // Owned by the File menu: the recent files' menu is emptied and filled again.
    clearRecent = new QAction(QStringLiteral("Clear Menu"), file.get());
    clearRecent->setObjectName(QStringLiteral("FileClearRecent"));
    recent->addAction(clearRecent);
    savePort = addCommand(*file, QStringLiteral("SavePort"), QStringLiteral("Save Portfolio"),
                          QKeySequence(Qt::CTRL | Qt::Key_S));
    fileClose = addCommand(*file, QStringLiteral("FileClose"), QStringLiteral("Close Portfolio"),
                           QKeySequence(Qt::CTRL | Qt::Key_W));
    file->addSeparator();
    exportGraphics = addCommand(*file, QStringLiteral("ExportGraphics"), QStringLiteral("Export Graphics"),
                                QKeySequence(Qt::CTRL | Qt::Key_E));
    exportChart = addCommand(*file, QStringLiteral("ExportChart"), QStringLiteral("Export Chart"));
    file->addSeparator();
    filePageSetup = addCommand(*file, QStringLiteral("FilePageSetup"), QStringLiteral("Page Setup"),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    filePrint = addCommand(*file, QStringLiteral("FilePrint"), QStringLiteral("Print"),
                           QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    fileQuit = addCommand(*file, QStringLiteral("FileQuit"), QStringLiteral("Quit"),
                          QKeySequence(Qt::CTRL | Qt::Key_Q));
    fileQuit->setMenuRole(QAction::QuitRole);

    editUndo = addCommand(*edit, QStringLiteral("EditUndo"), QStringLiteral("Undo"),
                          QKeySequence(Qt::CTRL | Qt::Key_Z));
    editRedo = addCommand(*edit, QStringLiteral("EditRedo"), QStringLiteral("Redo"),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    editCut = addCommand(*edit, QStringLiteral("EditCut"), QStringLiteral("Cut"),
                         QKeySequence(Qt::CTRL | Qt::Key_X));
    editCopy = addCommand(*edit, QStringLiteral("EditCopy"), QStringLiteral("Copy"),
                          QKeySequence(Qt::CTRL | Qt::Key_C));
    editPaste = addCommand(*edit, QStringLiteral("EditPaste"), QStringLiteral("Paste"),
                           QKeySequence(Qt::CTRL | Qt::Key_V));
    editClear = addCommand(*edit, QStringLiteral("EditClear"), QStringLiteral("Clear"));
    editClearAll = addCommand(*edit, QStringLiteral("EditClearAll"), QStringLiteral("Clear All"),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    edit->addSeparator();
    editSelectAll = addCommand(*edit, QStringLiteral("EditSelectAll"), QStringLiteral("Select All"),
                               QKeySequence(Qt::CTRL | Qt::Key_A));

    loadDelayed = addCommand(*data, QStringLiteral("DataDelayedQuotes"),
                             QStringLiteral("Download Delayed Quotes\u2026"));
    refreshQuotes = addCommand(*data, QStringLiteral("DataRefreshQuotes"), QStringLiteral("Refresh Quotes"),
                               QKeySequence(Qt::CTRL | Qt::Key_R));
    loadFromWeb = addCommand(*data, QStringLiteral("LoadFromWWW"), QStringLiteral("Download EOD Data"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    loadFromDisk = addCommand(*data, QStringLiteral("LoadFromDIsk"),
                              QStringLiteral("Load CBOE Data from Disk"), QKeySequence(Qt::CTRL | Qt::Key_L));
    data->addSeparator();
    loadChain = addCommand(*data, QStringLiteral("DataLoadChain"), QStringLiteral("Load Options Chain"));
    loadHistorical =
        addCommand(*data, QStringLiteral("ToolsLoadHistorical"), QStringLiteral("Load Historical Data"));

    purchase = addSubmenu(*tools, QStringLiteral("ToolsPurchase"), QStringLiteral("Purchase..."));
    trade[0] = addCommand(*purchase, QStringLiteral("PurchaseStocks"), QStringLiteral("Stocks"),
                          QKeySequence(Qt::CTRL | Qt::Key_1));
    trade[2] = addCommand(*purchase, QStringLiteral("PurchaseCalls"), QStringLiteral("Calls"),
                          QKeySequence(Qt::CTRL | Qt::Key_3));
    trade[4] = addCommand(*purchase, QStringLiteral("PurchasePuts"), QStringLiteral("Puts"),
                          QKeySequence(Qt::CTRL | Qt::Key_5));
    sell = addSubmenu(*tools, QStringLiteral("ToolsSell"), QStringLiteral("Sell"));
    trade[1] = addCommand(*sell, QStringLiteral("SellStocks"), QStringLiteral("Stocks"),
                          QKeySequence(Qt::CTRL | Qt::Key_2));
    trade[3] = addCommand(*sell, QStringLiteral("SellCalls"), QStringLiteral("Calls"),
                          QKeySequence(Qt::CTRL | Qt::Key_4));
    trade[5] = addCommand(*sell, QStringLiteral("SellPuts"), QStringLiteral("Puts"),
                          QKeySequence(Qt::CTRL | Qt::Key_6));

    tools->addSeparator();
    const char* readingIds[] = {"ReadMarketVolatility", "ToolsReadTrend", "ToolsVolume", "ReadImpliedV"};
    const char* readingCaptions[] = {"Read Market Volatility", "Read Stock Trend", "Read Traded Volume",
                                     "Read Implied Volatility"};
    const QKeySequence readingKeys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_7), QKeySequence(Qt::CTRL | Qt::Key_8),
        QKeySequence(Qt::CTRL | Qt::Key_9), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)};
    for (int i = 0; i < 4; ++i)
        readings[i] = addCommand(*tools, QString::fromLatin1(readingIds[i]),
                                 QString::fromLatin1(readingCaptions[i]), readingKeys[i]);

    tools->addSeparator();
    strategies = addCommand(*tools, QStringLiteral("Strategies"), QStringLiteral("Strategy Maker"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    strategies->setCheckable(true);
    replay = addCommand(*tools, QStringLiteral("ToolsReplay"), QStringLiteral("Replay\u2026"));
    tools->addSeparator();
    toolsPrefs = addCommand(*tools, QStringLiteral("ToolsPrefs"), QStringLiteral("Preferences"),
                            QKeySequence(Qt::CTRL | Qt::Key_Semicolon));
    toolsPrefs->setMenuRole(QAction::PreferencesRole);

    // View: the notation before the Font submenu, the chain's form after it.
    viewDecimal = new QAction(QStringLiteral("Use Decimal Notation"), view.get());
    viewDecimal->setObjectName(QStringLiteral("ViewDecimal"));
    viewDecimal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    viewDecimal->setCheckable(true);
    view->insertAction(font->menuAction(), viewDecimal);
    view->insertSeparator(font->menuAction());
    viewChainView =
        addCommand(*view, QStringLiteral("ViewChainView"), QStringLiteral("Show Absolutes in Chain"));
    viewChainView->setCheckable(true);
    viewSensitivities =
        addCommand(*view, QStringLiteral("ViewSensitivities"), QStringLiteral("Show Sensitivities in Chain"));
    viewSensitivities->setCheckable(true);
    view->addSeparator();
    timeChartMenu = addSubmenu(*view, QStringLiteral("ViewTimeZone"), QStringLiteral("Time Chart"));
    timeChartShow[0] = addCommand(*timeChartMenu, QStringLiteral("TimeChartShow0"),
                                  QStringLiteral("Show Exercise Profits/Losses"));
    timeChartShow[1] = addCommand(*timeChartMenu, QStringLiteral("TimeChartShow1"),
                                  QStringLiteral("Show Exit Profits/Losses"));
    for (QAction* item : timeChartShow)
        item->setCheckable(true);
    timeChartShow[0]->setChecked(true);
    view->addSeparator();
    viewZoomIn = addCommand(*view, QStringLiteral("ViewZoomIn"), QStringLiteral("Zoom In"),
                            QKeySequence(Qt::CTRL | Qt::Key_Equal));
    viewZoomOut = addCommand(*view, QStringLiteral("ViewZoomOut"), QStringLiteral("Zoom Out"),
                             QKeySequence(Qt::CTRL | Qt::Key_Plus));
    view->addSeparator();
    viewShowReport =
        addCommand(*view, QStringLiteral("ViewShowReport"), QStringLiteral("Synchronize Portfolio"),
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    viewWhiteBackground =
        addCommand(*view, QStringLiteral("ViewWhiteBackground"), QStringLiteral("Use White Background"));
    viewWhiteBackground->setCheckable(true);

    // A Help page without its address says in its tooltip where to set it.
    help->setToolTipsVisible(true);
    webHelp = addCommand(*help, QStringLiteral("WebHelp"), QStringLiteral("Options Vexa Online Help"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
    theory = addCommand(*help, QStringLiteral("Theory"), QStringLiteral("Basic Options Theory"));
    help->addSeparator();
    helpBrindle = addCommand(*help, QStringLiteral("HelpBrindle"), QStringLiteral("Brindle Data Web Site"));
    help->addSeparator();
    cboeHelp = addCommand(*help, QStringLiteral("CBOEHelp"), QStringLiteral("CBOE Options Education"));
    appleAbout = addCommand(*help, QStringLiteral("AppleAbout"), QStringLiteral("About Options Vexa"));
    appleAbout->setMenuRole(QAction::AboutRole);
    appleRegister =
        addCommand(*help, QStringLiteral("AppleRegister"), QStringLiteral("Subscribe to EOD Data"));

    fontName.append(QStringLiteral("(none)"));
    fileName.append(QStringLiteral("Untitled Portfolio"));
}

AppMenus::~AppMenus() = default;

void AppMenus::attachTo(QMenuBar* bar) const {
    bar->addMenu(file.get());
    bar->addMenu(edit.get());
    bar->addMenu(data.get());
    bar->addMenu(tools.get());
    bar->addMenu(view.get());
    bar->addMenu(window.get());
    bar->addMenu(help.get());
}

QAction* AppMenus::action(const QString& id) const {
    for (const auto* menu :
         {file.get(), edit.get(), data.get(), tools.get(), view.get(), window.get(), help.get()})
        for (QAction* a : menu->findChildren<QAction*>(id))
            return a;
    return nullptr;
}

void AppMenus::fillFonts(const QStringList& families, const QString& userFont) {
    while (fontName.count() > 1)
        fontName.removeAt(fontName.count() - 1);
    for (qsizetype i = 0; i < families.size(); ++i) {
        if (i == 0)
            fontName.setCaption(0, families.front());
        else
            fontName.append(families[i]);
    }
    for (int k = 0; k < fontName.count(); ++k)
        fontName.at(k)->setChecked(fontName.caption(k).compare(userFont, Qt::CaseInsensitive) == 0);
}

} // namespace vexa
