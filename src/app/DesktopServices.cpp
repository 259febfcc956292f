#include "app/DesktopServices.h"

#include "storage/FileHandling.h"
#include "storage/KeychainPasswordStore.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace vexa {

void MessageBoxMessenger::message(const std::string& text) {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(),
                             QString::fromStdString(text));
}

void MessageBoxMessenger::beep() {
    QApplication::beep();
}

namespace {

QString openDialog(const FileType& type) {
    QStringList patterns;
    for (const QString& extension : type.extensions)
        patterns << QLatin1Char('*') + extension;
    const QString filter =
        type.name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(), filter);
}

} // namespace

DesktopHooks desktopHooks() {
    static KeychainPasswordStore keychain;
    DesktopHooks hooks;
    hooks.chooseOpenFile = &openDialog;
    hooks.chooseFolder = [](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(nullptr, title, start);
    };
    hooks.quit = [] { QCoreApplication::quit(); };
    hooks.applicationFolder = QCoreApplication::applicationDirPath();
    hooks.prefsFolder = FileHandling::getPrefsFolder();
    hooks.passwords = &keychain;
    hooks.deliveredFolder = FileHandling::deliveredDataFolder();
    return hooks;
}

} // namespace vexa
