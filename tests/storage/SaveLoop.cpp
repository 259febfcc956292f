// Saves two versions of one kind of file to the same place, one after the other, until it
// is killed: the process that InterruptedSaveTest kills in the middle of its saves.
//
//   vexa_save_loop <kind> <target> <folder>
//
// First writes the two versions once, as <folder>/old and <folder>/new, and prints
// "ready". Then, for every byte read from its input, it forks a saver that saves the old
// version, the new one, the old one, ... to <target> for ever and, once its first save is
// done, prints "saved <its pid> <microseconds the save took>"; when that saver has ended
// (killed by the test) it prints "ended <wait status>". Forking from one process that has
// built both versions saves starting a program for every kill.
//
// Kinds: portfolio, prefs, strategies, assetlist, calendar, warning, dayarchive. Every
// kind goes through the application's own saver; each version is large enough (but the
// one-word warning flag) that writing it takes many pages. The day archive kind unpacks
// <folder>/old.zip or <folder>/new.zip (written at the start) into the day folder.
#include "portfolio/Portfolio.h"
#include "portfolio/Strategy.h"
#include "storage/AppFiles.h"
#include "storage/DayArchive.h"
#include "storage/PortfolioFile.h"
#include "storage/PrefsFile.h"
#include "storage/ReferenceFiles.h"
#include "storage/StrategiesFile.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QString>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vexa;
using namespace vexa::FileHandling;

namespace {

const DateTime kNow = DateTime::fromFields(2026, 3, 2, 14, 30);
const QString kStockFile = QStringLiteral("Equitiesm10d13y06.txt");

// Version 0 is the old one, 1 the new one; they differ in size and in every figure.
Portfolio portfolio(int version) {
    Portfolio p;
    const int positions = 100 + 20 * version; // a stock and an option each
    for (int i = 0; i < positions; ++i) {
        auto a = std::make_shared<Asset>();
        a->market = "cboe";
        a->asset = "ASSET " + std::to_string(i) + " & SONS <" + std::to_string(version) + ">";
        a->assetType = "equity";
        a->currentDate = DateTime::fromFields(2026, 3, 2, 10, i % 60);
        a->bid = 50 + i * 0.25 + version;
        a->ask = a->bid + 0.05;
        a->operation = DateTime::fromFields(2026, 2, 1 + i % 27, 15, 1);
        a->op_type = i % 2 ? "Sell" : "Buy";
        a->op_amount = 100 + i;
        a->op_bid = a->bid - 1;
        a->op_ask = a->ask - 1;
        a->op_commission = 9.95 + version;
        p.assets.push_back(a);

        auto o = std::make_shared<Option>();
        o->market = "cboe";
        o->asset = a->asset;
        o->Ticker = "T" + std::to_string(i) + (version ? " DP-E" : " DP-F");
        o->type = i % 3 ? "Call" : "Put";
        o->strike = 40 + i % 50 + version * 2.5;
        o->multiple = 100;
        o->expiration = DateTime::fromFields(2026, 1 + i % 12, 20, 23, 59);
        o->currentDate = a->currentDate;
        o->bid = 3.1 + i * 0.01;
        o->ask = o->bid + 0.2;
        o->implied = 0.2 + version * 0.01;
        o->volume = 1000 + i;
        o->oi = 50000 + i * version;
        o->operation = a->operation;
        o->op_type = a->op_type;
        o->op_amount = 1 + i % 10;
        o->op_bid = 2.95;
        o->op_ask = 3.05;
        o->op_commission = 14;
        p.options.push_back(o);
    }
    return p;
}

Preference prefs(int version) {
    Preference p;
    p.flatFee = 9.95 + version;
    p.rfRate = 0.0425;
    p.userFont = version ? "DejaVu Sans" : "Liberation Serif";
    p.defaultAsset = "IBM";
    // Column widths are the one free-length field: long enough for a file of many pages.
    for (int i = 0; i < 12000; ++i)
        p.columnWidths += std::to_string(40 + (i + version) % 60) + ",";
    p.AssetTableWidths = version ? "50,50" : "60,40,*";
    p.dataPath = "/home/t/data " + std::to_string(version);
    p.brindle_login = "trader&co";
    return p;
}

std::vector<StrategyPtr> strategies(int version) {
    std::vector<StrategyPtr> library;
    for (int i = 0; i < 150 + 20 * version; ++i) {
        auto s = std::make_shared<Strategy>();
        s->name = "Spread " + std::to_string(i) + (version ? " (new)" : " (old)");
        s->description = "Buys a call & sells a \"higher\" one, number " + std::to_string(i);
        s->purpose = "Limited <risk> for " + std::to_string(i);
        s->enabled = (i + version) % 2 == 0;
        s->risk = "Limited";
        s->ops = {Option_op{1, "Call", -1, {}, {}, {}},
                  Option_op{0, "Call", 1, "Higher 0", "1 0", "Equal 0"}};
        library.push_back(s);
    }
    return library;
}

std::vector<UnderlyingKindPtr> kinds(int version) {
    std::vector<UnderlyingKindPtr> list;
    for (int i = 0; i < 1000 + 150 * version; ++i) {
        auto k = std::make_shared<UnderlyingKind>();
        k->asset = "SYM" + std::to_string(i);
        k->type = i % 4 ? "equity" : "index";
        k->multiple = version ? 100 : 10;
        k->description = "Company number " + std::to_string(i) + " & \"partners\"";
        list.push_back(k);
    }
    return list;
}

std::vector<ExpirationDatePtr> calendar(int version) {
    std::vector<ExpirationDatePtr> entries;
    for (const char* type : {"Monthly", "Weekly", "Quarterly", "LEAPS"}) {
        auto e = std::make_shared<ExpirationDate>();
        e->type = type;
        e->fechas.clear();
        for (int day = 0; day < 400 + 50 * version; ++day)
            e->fechas.push_back(
                DateTime::fromFields(2026 + day / 336, 1 + day / 28 % 12, 1 + day % 28, 23, 59));
        entries.push_back(e);
    }
    return entries;
}

// The day's files, a few hundred kilobytes; the new day has one file more.
std::vector<ZipEntry> dayEntries(int version) {
    std::string stocks, options;
    for (int i = 0; i < 4000; ++i) {
        stocks += "S" + std::to_string(i) + ",Stock " + std::to_string(i) + ",," + std::to_string(version) +
                  ",2,0.5,1.5,100\n";
        options += "S" + std::to_string(i) + "AE,S" + std::to_string(i) + ",,,,,,3,50,1,1.1,20," +
                   std::to_string(2007 + version) + "\n";
    }
    std::vector<ZipEntry> entries = {{kStockFile.toStdString(), stocks, false},
                                     {"Optionsm10d13y06.txt", options, false}};
    if (version == 1) entries.push_back({"sub/Indexesm10d13y06.txt", stocks + options, false});
    return entries;
}

QString zipOf(const QString& folder, int version) {
    return QDir(folder).filePath(version ? QStringLiteral("new.zip") : QStringLiteral("old.zip"));
}

using Saver = std::function<Status(int version, const QString& target)>;

// The saver of `kind`, holding both versions' records, built once; `folder` holds the day
// archives. Null for a kind it does not know.
Saver saverOf(const std::string& kind, const QString& folder) {
    if (kind == "portfolio")
        return [v = std::array{portfolio(0), portfolio(1)}](int version, const QString& target) {
            return savePortfolio(target, v[static_cast<std::size_t>(version)], kNow);
        };
    if (kind == "prefs")
        return [v = std::array{prefs(0), prefs(1)}](int version, const QString& target) {
            return savePrefs(target, v[static_cast<std::size_t>(version)],
                             MenuMarks{version == 1, version == 0});
        };
    if (kind == "strategies")
        return [v = std::array{strategies(0), strategies(1)}](int version, const QString& target) {
            return writeXMLStrategies(target, v[static_cast<std::size_t>(version)]);
        };
    if (kind == "assetlist")
        return [v = std::array{kinds(0), kinds(1)}](int version, const QString& target) {
            return writeXMLKind(target, v[static_cast<std::size_t>(version)]);
        };
    if (kind == "calendar")
        return [v = std::array{calendar(0), calendar(1)}](int version, const QString& target) {
            return writeXMLCalendar(target, v[static_cast<std::size_t>(version)], kNow);
        };
    if (kind == "warning")
        return [](int version, const QString& target) { return writeWarning(target, version == 1); };
    if (kind == "dayarchive")
        return [folder](int version, const QString& target) {
            return unpackDayArchive(zipOf(folder, version), target, kStockFile);
        };
    return nullptr;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "vexa_save_loop: %s\n", why.c_str());
    return 1;
}

// Writes a line to the test, past any buffer a fork would copy.
void say(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(1);
        done += static_cast<std::size_t>(n);
    }
}

[[noreturn]] void saveForEver(const Saver& save, const QString& target) {
    for (long n = 0;; ++n) {
        const auto start = std::chrono::steady_clock::now();
        const Status r = save(static_cast<int>(n % 2), target);
        if (!r.ok()) {
            fail(r.message());
            _exit(1);
        }
        if (n == 0) {
            const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);
            say("saved " + std::to_string(getpid()) + " " + std::to_string(took.count()));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Ends with the test that started it, whatever becomes of the test.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc != 4) return fail("usage: vexa_save_loop <kind> <target> <folder>");
    const std::string kind = argv[1];
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const Saver save = saverOf(kind, folder);
    if (!save) return fail("unknown kind " + kind);

    for (int version : {0, 1}) {
        if (kind == "dayarchive" && !writeZip(zipOf(folder, version), dayEntries(version)))
            return fail("cannot write the day archives");
        const Status r =
            save(version, QDir(folder).filePath(version ? QStringLiteral("new") : QStringLiteral("old")));
        if (!r.ok()) return fail(r.message());
    }
    say("ready");

    char go = 0;
    while (read(STDIN_FILENO, &go, 1) == 1) {
        const pid_t saver = fork();
        if (saver < 0) return fail("cannot fork");
        if (saver == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            saveForEver(save, target);
        }
        int status = 0;
        while (waitpid(saver, &status, 0) < 0)
            if (errno != EINTR) return fail("cannot wait for the saver");
        say("ended " + std::to_string(status));
    }
    return 0;
}
