/*
 * Keeps data-service passwords in the platform credential store through QtKeychain, one entry per
 * login under a fixed service name. Each public method builds a job on its own stack. run() then
 * starts the job and blocks in a local event loop until the job signals that it finished. Finally
 * it maps the job's error to a Status and a found flag.
 */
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

// Runs a job to its end: whether the store answered, and whether it held the entry.
struct JobOutcome {
    Status status;
    bool found = false;
};

JobOutcome run(QKeychain::Job& job) {
    if (!QCoreApplication::instance()) return {Status::failure("the application is not running")};
    // The job lives on the caller's stack, so it must not delete itself. Turning off the insecure
    // fallback stops QtKeychain from using an unencrypted file.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    // The connection uses the loop as its context object. The flag records a finish that happens
    // before exec().
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    // The job may finish inside start(); only wait when it has not.
    if (!done) loop.exec();
    switch (job.error()) {
    case QKeychain::NoError:
        return {Status(), true};
    // A missing entry is a successful answer; readPassword turns it into an empty optional, not a
    // failure.
    case QKeychain::EntryNotFound:
        return {Status(), false};
    default: {
        std::string why = job.errorString().toStdString();
        if (why.empty()) why = "the credential store did not answer";
        return {Status::failure(why)};
    }
    }
}

} // namespace

Result<std::optional<std::string>> KeychainPasswordStore::readPassword(const std::string& login) {
    QKeychain::ReadPasswordJob job(service());
    job.setKey(keyFor(login));
    const JobOutcome r = run(job);
    if (!r.status.ok()) return Result<std::optional<std::string>>::failure(r.status.message());
    if (!r.found) return std::optional<std::string>();
    return std::optional<std::string>(job.textData().toStdString());
}

Status KeychainPasswordStore::writePassword(const std::string& login, const std::string& password) {
    QKeychain::WritePasswordJob job(service());
    job.setKey(keyFor(login));
    job.setTextData(QString::fromStdString(password));
    return run(job).status;
}

Status KeychainPasswordStore::deletePassword(const std::string& login) {
    QKeychain::DeletePasswordJob job(service());
    job.setKey(keyFor(login));
    return run(job).status;
}

} // namespace vexa
