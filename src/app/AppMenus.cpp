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

QAction* addCommand(QMenu& menu, const QString& name, const QString& caption, const QKeySequence& keys) {
    QAction* action = menu.addAction(caption);
    action->setObjectName(name);
    action->setShortcut(keys);
    return action;
}

} // namespace

AppMenus::AppMenus()
    : file(makeMenu(QStringLiteral("UntitledMenu14"), QStringLiteral("File"))),
      view(makeMenu(QStringLiteral("View"), QStringLiteral("View"))),
      window(makeMenu(QStringLiteral("WindowMenu"), QStringLiteral("Window"))),
      font(view->addMenu(QStringLiteral("Font"))), fileName(QStringLiteral("FileName"), window.get()),
      fontName(QStringLiteral("FontName"), font) {
    font->setObjectName(QStringLiteral("ViewFont"));
    font->menuAction()->setObjectName(QStringLiteral("ViewFont"));

    newPort = addCommand(*file, QStringLiteral("NewPort"), QStringLiteral("New Portfolio"),
                         QKeySequence(Qt::CTRL | Qt::Key_N));
    file->addSeparator();
    filePrint = addCommand(*file, QStringLiteral("FilePrint"), QStringLiteral("Print"),
                           QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    fileQuit = addCommand(*file, QStringLiteral("FileQuit"), QStringLiteral("Quit"),
                          QKeySequence(Qt::CTRL | Qt::Key_Q));
    fileQuit->setMenuRole(QAction::QuitRole);

    fontName.append(QStringLiteral("(none)"));
    fileName.append(QStringLiteral("Untitled Portfolio"));
}

AppMenus::~AppMenus() = default;

void AppMenus::attachTo(QMenuBar* bar) const {
    bar->addMenu(file.get());
    bar->addMenu(view.get());
    bar->addMenu(window.get());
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
