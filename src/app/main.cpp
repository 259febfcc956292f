// vexa: the desktop application. Every argument names a quote or portfolio file to open in a window
// of its own, as a file handed over by the desktop is.

#include "app/App.h"
#include "app/DesktopServices.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <exception>

namespace {

// The platform's application object: hands files from the desktop to the application
// and is the last resort for errors that no routine handled.
class VexaApplication final : public QApplication {
public:
    VexaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    void setApp(vexa::App* app) { app_ = app; }

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            unhandled(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            unhandled(QStringLiteral("Unknown error"));
        }
        return false;
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::FileOpen && app_) {
            app_->OpenDocument(static_cast<QFileOpenEvent*>(event)->file());
            return true;
        }
        return QApplication::event(event);
    }

private:
    static void unhandled(const QString& message) {
        QMessageBox::critical(nullptr, applicationName(), message);
        QCoreApplication::exit(1);
    }

    QPointer<vexa::App> app_;
};

} // namespace

int main(int argc, char** argv) {
    VexaApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Options Vexa"));
    // Docks and task bars match the windows to the launcher "optionsvexa.desktop" by this
    // name (Wayland) or by the executable's name "vexa" (X11, the launcher's StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral("optionsvexa"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/optionsvexa.svg")));
#ifndef Q_OS_MACOS
    // Without a global menu bar nothing is left to choose a command from once the last
    // document window has closed, so the application ends with it.
    QApplication::setQuitOnLastWindowClosed(true);
#else
    QApplication::setQuitOnLastWindowClosed(false);
#endif

    vexa::SystemClock clock;
    vexa::MessageBoxMessenger messenger;
    vexa::App app(clock, messenger, vexa::desktopHooks());
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &app, &vexa::App::Close);
    application.setApp(&app);

    // The first file opens in the first window; each further one in a window of its own.
    const QStringList arguments = QCoreApplication::arguments();
    app.Open(arguments.size() > 1 ? arguments[1] : QString());
    if (app.declined) return 0; // the disclaimer was not accepted
    for (qsizetype i = 2; i < arguments.size(); ++i)
        app.OpenDocument(arguments[i]);
    // A start-up that failed before its first window leaves nothing to quit from.
    if (app.registry.OW.empty() && QApplication::quitOnLastWindowClosed()) return 1;
    return QApplication::exec();
}
