/*
 * Provides the desktop side of the application: a messenger built on message boxes, the Qt dialogs
 * and services behind the DesktopHooks members, and the page-setup text. desktopHooks fills each
 * hook with a Qt dialog or call, and points passwords at a keychain store that lasts for the whole
 * process. pageSetupDialog writes the "orientation;page size id;margins" text that applyPageSetup
 * reads back, so the two must keep the same format.
 */
#include "app/DesktopServices.h"

#include "model/Text.h"
#include "storage/FileHandling.h"
#include "storage/KeychainPasswordStore.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>

namespace vexa {

// The text is passed through withoutControls before it is shown, and the box is parented on the
// active window, so it is modal to it.
void MessageBoxMessenger::message(const std::string& text) {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(),
                             QString::fromStdString(text::withoutControls(text, true)));
}

void MessageBoxMessenger::beep() {
    QApplication::beep();
}

namespace {

// A type named "Data" with extensions ".dat" and ".csv" gives "Data (*.dat *.csv)"; each extension
// only gets a '*' before it.
QString filterOf(const FileType& type) {
    QStringList patterns;
    for (const QString& extension : type.extensions)
        patterns << QLatin1Char('*') + extension;
    return type.name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString openDialog(const FileType& type) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(), filterOf(type));
}

QStringList openFilesDialog(const FileType& type) {
    return QFileDialog::getOpenFileNames(QApplication::activeWindow(), QString(), QString(), filterOf(type));
}

QString saveDialog(const FileType& type, const QString& proposed) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), proposed, filterOf(type));
}

SaveAnswer askToSave(const QString& title) {
    QMessageBox box(
        QMessageBox::Warning, QApplication::applicationName(),
        QStringLiteral("Do you want to save the changes made to the portfolio \"%1\"?").arg(title),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QApplication::activeWindow());
    box.setInformativeText(QStringLiteral("Your trades will be lost if you don't save them."));
    box.setDefaultButton(QMessageBox::Save);
    // Escape or the title bar's close button lands in default and counts as Cancel.
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}

// The page setup is kept as "orientation;page size id;left top right bottom margins (mm)".
QString pageSetupDialog(const QString& settings) {
    QPrinter printer;
    applyPageSetup(printer, settings);
    QPageSetupDialog dialog(&printer, QApplication::activeWindow());
    // An empty text means cancelled to the pageSetup hook's callers, so the stored setup stays as
    // it was.
    if (dialog.exec() != QDialog::Accepted) return {};
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    // Landscape with 10 mm on every side gives "landscape;<id>;10 10 10 10", where the id is
    // QPageSize's own enum value.
    return (layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                           : QStringLiteral("portrait")) +
           QLatin1Char(';') + QString::number(static_cast<int>(layout.pageSize().id())) + QLatin1Char(';') +
           QStringLiteral("%1 %2 %3 %4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
}

} // namespace

void applyPageSetup(QPrinter& printer, const QString& settings) {
    const QStringList parts = settings.split(QLatin1Char(';'));
    // Text shorter than three characters or not made of exactly three parts leaves the printer
    // untouched, which covers the empty text of a first run.
    if (settings.size() < 3 || parts.size() != 3) return;
    // Any first part other than "landscape" gives portrait.
    printer.setPageOrientation(parts[0] == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                      : QPageLayout::Portrait);
    bool known = false;
    const int id = parts[1].toInt(&known);
    // A page-size id that is not a number or lies outside QPageSize's range keeps the printer's
    // current size.
    if (known && id >= 0 && id <= static_cast<int>(QPageSize::LastPageSize))
        printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(id)));
    const QStringList m = parts[2].split(QLatin1Char(' '));
    if (m.size() == 4)
        printer.setPageMargins(QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble()),
                               QPageLayout::Millimeter);
}

DesktopHooks desktopHooks() {
    // The store is static so that hooks.passwords still points at a live object after this
    // function returns.
    static KeychainPasswordStore keychain;
    DesktopHooks hooks;
    hooks.chooseOpenFile = &openDialog;
    hooks.chooseOpenFiles = &openFilesDialog;
    // Unlike the other dialogs, the folder chooser has no parent window.
    hooks.chooseFolder = [](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(nullptr, title, start);
    };
    hooks.chooseSaveFile = &saveDialog;
    hooks.askToSave = &askToSave;
    hooks.execModal = [](QDialog& dialog) { return dialog.exec(); };
    // "Open in a New Window" is the default so that Return never replaces positions. Closing the
    // box without a button, or pressing Cancel, gives Cancel.
    hooks.confirmReplace = [](bool changed) {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
                        QStringLiteral("Replace the portfolio by the strategy you chose?"),
                        QMessageBox::Cancel, QApplication::activeWindow());
        box.setInformativeText(
            changed ? QStringLiteral("Its positions changed since they were last saved. The strategy can "
                                     "also open in a new window, leaving them as they are.")
                    : QStringLiteral("The strategy can also open in a new window, leaving the "
                                     "portfolio as it is."));
        QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
        QPushButton* newWindow =
            box.addButton(QStringLiteral("Open in a New Window"), QMessageBox::AcceptRole);
        box.setDefaultButton(newWindow);
        box.exec();
        if (box.clickedButton() == replace) return ReplaceAnswer::Replace;
        if (box.clickedButton() == newWindow) return ReplaceAnswer::NewWindow;
        return ReplaceAnswer::Cancel;
    };
    // Cancel is the default button, so Return does not accept; only a click on the `accept` button
    // answers true.
    hooks.confirm = [](const QString& message, const QString& details, const QString& accept) {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), message, QMessageBox::Cancel,
                        QApplication::activeWindow());
        box.setInformativeText(details);
        QPushButton* yes = box.addButton(accept, QMessageBox::AcceptRole);
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == yes;
    };
    // The list cannot be edited and starts on its first item; cancelling gives an empty text.
    hooks.chooseItem = [](const QString& title, const QString& label, const QStringList& items) {
        bool ok = false;
        const QString chosen =
            QInputDialog::getItem(QApplication::activeWindow(), title, label, items, 0, false, &ok);
        return ok ? chosen : QString();
    };
    hooks.openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    hooks.pageSetup = &pageSetupDialog;
    hooks.choosePrinter = [](QPrinter& printer) {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    };
    hooks.quit = [] { QCoreApplication::quit(); };
    hooks.applicationFolder = QCoreApplication::applicationDirPath();
    hooks.prefsFolder = FileHandling::getPrefsFolder();
    hooks.passwords = &keychain;
    hooks.deliveredFolder = FileHandling::deliveredDataFolder();
    return hooks;
}

} // namespace vexa
