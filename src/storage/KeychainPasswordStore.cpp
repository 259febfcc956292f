#include "storage/KeychainPasswordStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace vexa {
namespace {

const QString& service() {
    static const QString name = QStringLiteral("Options Vexa");
    return name;
}

// One entry per login of the end-of-day data service.
QString keyFor(const std::string& login) {
    return QStringLiteral("brindle/") + QString::fromStdString(login);
}

// Runs a job to its end and reports how it went.
PasswordStore::Result run(QKeychain::Job& job) {
    PasswordStore::Result r;
    if (!QCoreApplication::instance()) {
        r.error = "the application is not running";
        return r;
    }
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    // The job may finish inside start(); only wait when it has not.
    if (!done) loop.exec();
    switch (job.error()) {
    case QKeychain::NoError:
        r.ok = r.found = true;
        break;
    case QKeychain::EntryNotFound:
        r.ok = true;
        break;
    default:
        r.error = job.errorString().toStdString();
        if (r.error.empty()) r.error = "the credential store did not answer";
    }
    return r;
}

} // namespace

PasswordStore::Result KeychainPasswordStore::readPassword(const std::string& login) {
    QKeychain::ReadPasswordJob job(service());
    job.setKey(keyFor(login));
    Result r = run(job);
    if (r.found) r.password = job.textData().toStdString();
    return r;
}

PasswordStore::Result KeychainPasswordStore::writePassword(const std::string& login,
                                                           const std::string& password) {
    QKeychain::WritePasswordJob job(service());
    job.setKey(keyFor(login));
    job.setTextData(QString::fromStdString(password));
    return run(job);
}

PasswordStore::Result KeychainPasswordStore::deletePassword(const std::string& login) {
    QKeychain::DeletePasswordJob job(service());
    job.setKey(keyFor(login));
    return run(job);
}

} // namespace vexa
