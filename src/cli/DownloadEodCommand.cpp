// download-eod: a day's end-of-day archive fetched and unpacked as the download window does,
// for scheduled jobs.
#include "cli/Commands.h"
#include "cli/Session.h"
#include "marketdata/DataFolder.h"
#include "net/EodServer.h"
#include "net/FeedSocket.h"
#include "storage/DayArchive.h"
#include "storage/KeychainPasswordStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <iostream>
#include <memory>
#include <string>

namespace vexa::cli {
namespace {

std::string pathText(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

} // namespace

int runDownloadEod(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    const auto session = std::move(made).value();
    if (!args.positional().empty())
        return fail("download-eod takes no file; --data DIR names the data folder");
    const Preference& prefs = session->prefs;

    DateTime day = latestTradingDay(session->clock->now(), prefs.lag);
    if (args.has("day")) {
        day = DateTime::fromIso(args.value("day"));
        if (day.isNull()) return fail("--day takes YYYY-MM-DD");
    }
    const QString data = QString::fromStdString(args.has("data") ? args.value("data") : prefs.dataPath);
    if (data.isEmpty()) return fail("No data folder: give --data DIR or set one in the preferences.");
    const QDir dataDir(data);
    const QString archive = dataDir.filePath(QString::fromStdString(dayArchiveName(day)));
    const QString dayFolder = dataDir.filePath(QString::fromStdString(dayFolderName(day)));
    const QString stockFile = QString::fromStdString(stockFileName(day));

    if (QFileInfo(archive).isFile() && holdsDayFile(QFile::encodeName(dayFolder).toStdString(),
                                                    QFile::encodeName(stockFile).toStdString())) {
        std::cout << "The day " << day.toIso().substr(0, 10) << " is already unpacked in "
                  << pathText(dayFolder) << ".\n";
        return 0;
    }

    const Result<QUrl> address =
        eodArchiveAddress(QString::fromStdString(args.has("server") ? args.value("server") : prefs.eodServer),
                          QFileInfo(archive).fileName());
    if (!address.ok()) return fail(address.message());

    const std::unique_ptr<QCoreApplication> app = eventLoopApplication();
    const std::string login = args.has("login") ? args.value("login") : prefs.brindle_login;
    std::string password;
    if (args.has("password-stdin")) {
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r') password.pop_back();
    } else if (!login.empty()) {
        KeychainPasswordStore store;
        const Result<std::optional<std::string>> kept = store.readPassword(login);
        if (!kept.ok())
            return fail("The password of \u201C" + login +
                        "\u201D could not be read from the credential store: " + kept.message() +
                        " Give it with --password-stdin.");
        if (kept.value()) password = *kept.value();
    }

    if (!QDir().mkpath(data))
        return fail("The data folder \u201C" + pathText(data) + "\u201D cannot be created.");

    FeedSocket socket;
    FetchLimits limits = fetchLimits(FetchKind::Archive);
    limits.minBytesPerSecond = prefs.minTransferRate;
    if (args.has("max-size")) {
        bool number = false;
        const qint64 bytes = QString::fromStdString(args.value("max-size")).toLongLong(&number);
        if (!number || bytes <= 0 || bytes > limits.maxBytes)
            return fail("--max-size takes a number of bytes from 1 to " + std::to_string(limits.maxBytes));
        limits.maxBytes = bytes;
    }
    socket.setLimits(limits);
    const QUrl& service = address.value();
    QObject::connect(&socket, &FeedSocket::authenticationRequired, &socket,
                     [&](const QUrl& url, QString& user, QString& pass) {
                         if (!sameService(url, service) || login.empty()) return;
                         user = QString::fromStdString(login);
                         pass = QString::fromStdString(password);
                     });
    Status fetched;
    QEventLoop loop;
    socket.fetch(service.toString().toStdString(), archive, [&](const Status& done) {
        fetched = done;
        loop.quit();
    });
    if (!socket.Done) loop.exec();
    if (!fetched.ok()) return fail(QFileInfo(archive).fileName().toStdString() + ": " + fetched.message());

    const qint64 size = QFileInfo(archive).size();
    const Status unpacked =
        unpackDayArchive(archive, dayFolder, stockFile, unpackLimits(prefs.maxUnpackedMiB));
    if (!unpacked.ok()) {
        // Never kept: it would pass for the day's archive.
        QFile::remove(archive);
        return fail(unpacked.message());
    }
    std::cout << "Downloaded " << pathText(archive) << " (" << size << " bytes) and unpacked the day "
              << day.toIso().substr(0, 10) << " into " << pathText(dayFolder) << ".\n";
    return 0;
}

} // namespace vexa::cli
