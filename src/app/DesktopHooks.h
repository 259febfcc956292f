#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace vexa {

class PasswordStore;

// A file type of the open and save dialogs.
struct FileType {
    QString name;
    QStringList extensions; // with the dot: ".dat"
};

// "CBOE File 1": the exchange's delayed-quote file.
FileType cboeFile1();

// What the application asks of the desktop besides messages. Tests stand in for each.
struct DesktopHooks {
    // Lets the user choose a file of `type` to open; empty when cancelled.
    std::function<QString(const FileType& type)> chooseOpenFile;
    // Lets the user choose a folder, starting in `start`; empty when cancelled.
    std::function<QString(const QString& title, const QString& start)> chooseFolder;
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
