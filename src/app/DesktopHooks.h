#pragma once

#include "ui/FileTypes.h"
#include "ui/MainWindow.h"

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QPrinter;

namespace vexa {

class PasswordStore;

// "CBOE File 1": the exchange's delayed-quote file.
FileType cboeFile1();

// What the application asks of the desktop besides messages. Tests stand in for each.
struct DesktopHooks {
    // Lets the user choose a file of `type` to open; empty when cancelled.
    std::function<QString(const FileType& type)> chooseOpenFile;
    // Lets the user choose any number of files of `type`; empty when cancelled.
    std::function<QStringList(const FileType& type)> chooseOpenFiles;
    // Lets the user choose one of `items` (a question titled `title`, `label` above the list);
    // empty when cancelled.
    std::function<QString(const QString& title, const QString& label, const QStringList& items)> chooseItem;
    // Lets the user choose a folder, starting in `start`; empty when cancelled.
    std::function<QString(const QString& title, const QString& start)> chooseFolder;
    // Lets the user choose where to save a file of `type`, proposing `proposed`; empty when cancelled.
    std::function<QString(const FileType& type, const QString& proposed)> chooseSaveFile;
    // Asks whether to save the changed portfolio named `title` before its window closes.
    std::function<SaveAnswer(const QString& title)> askToSave;
    // Opens a web page or a local file in the user's browser.
    std::function<void(const QString& url)> openUrl;
    // Runs a modal dialog and answers its result (QDialog::exec); tests answer for the user.
    // None: the disclaimer and the underlying-kind question are not shown, and the
    // preferences dialog runs modally as it is.
    std::function<int(QDialog& dialog)> execModal;
    // Asks whether the positions a window holds may be replaced by a found strategy, or the
    // strategy opened in a new window; `changed`: they changed since they were last saved.
    std::function<ReplaceAnswer(bool changed)> confirmReplace;
    // Shows `message` with the details `details`, a button `accept` and Cancel; whether
    // `accept` was chosen. None: the answer is Cancel.
    std::function<bool(const QString& message, const QString& details, const QString& accept)> confirm;
    // The page-setup dialog, pre-filled from `settings` (the platform's form, may be
    // empty); the accepted settings, or an empty text when cancelled.
    std::function<QString(const QString& settings)> pageSetup;
    // The print dialog on `printer`; true when the user chose to print.
    std::function<bool(QPrinter& printer)> choosePrinter;
    // Ends the application once control returns to the event loop.
    std::function<void()> quit;
    // The folder the application stands in ("QuoteData.dat" may stand there too).
    QString applicationFolder;
    // The settings folder ("General.xml", "Warning", "Settings"); empty: nothing is read
    // from or written to disk, every start is a first start in memory.
    QString prefsFolder;
    // Where the data service's password is kept; none: it is kept for the run only.
    PasswordStore* passwords = nullptr;
    // Where the delivered copies of the shared files stand.
    QString deliveredFolder;
};

} // namespace vexa
