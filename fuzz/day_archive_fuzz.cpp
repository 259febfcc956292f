// A day's end-of-day archive ("data_YYYYMMDD.zip"), unpacked into a data folder that
// already holds that day: whatever the archive holds, nothing is written outside the day
// folder, and a refused archive leaves the old day folder as it was.
#include "FuzzSupport.h"
#include "marketdata/DataFolder.h"
#include "storage/DayArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <set>
#include <zip.h>

using namespace vexa;

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The names of the archive's entries, as far as libzip reads them.
std::vector<QString> entryNames(const QString& archive) {
    std::vector<QString> names;
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!z) return names;
    const zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count && i < 10000; ++i)
        if (const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS))
            names.push_back(QString::fromUtf8(name));
    zip_discard(z);
    return names;
}

bool inside(const QString& path, const QString& folder) {
    const QString clean = QDir::cleanPath(path);
    return clean == folder || clean.startsWith(folder + QLatin1Char('/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString run = fuzz::scratchPath("run");
    QDir(run).removeRecursively();
    const QString dataFolder = run + QStringLiteral("/data");
    const DateTime day = fuzz::fuzzNow();
    const QString dayFolder = dataFolder + QLatin1Char('/') + QString::fromStdString(dayFolderName(day));
    const QString required = QString::fromStdString(stockFileName(day));
    const QString archive = run + QStringLiteral("/in.zip");
    const QString keep = dataFolder + QStringLiteral("/keep.txt");
    const QString old = dayFolder + QStringLiteral("/old.txt");
    fuzz::require(QDir().mkpath(dayFolder), "the day folder is laid out");
    fuzz::writeInput(archive, data, size);
    fuzz::writeInput(keep, reinterpret_cast<const std::uint8_t*>("keep"), 4);
    fuzz::writeInput(old, reinterpret_cast<const std::uint8_t*>("old"), 3);

    // Where an entry's name would land if it were taken as it stands.
    std::set<QString> elsewhere;
    for (const QString& name : entryNames(archive)) {
        for (const QString& base :
             {QString(), dataFolder, dayFolder, QDir::tempPath(), QDir::currentPath()}) {
            const QString path = QDir::cleanPath(base.isEmpty() ? name : base + QLatin1Char('/') + name);
            if (!inside(path, dayFolder) && !QFileInfo::exists(path)) elsewhere.insert(path);
        }
    }

    const Status r = unpackDayArchive(archive, dayFolder, required);

    for (const QString& path : elsewhere)
        fuzz::require(!QFileInfo::exists(path), "nothing is written outside the day folder",
                      path.toStdString());
    QDirIterator it(run, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const bool known = path == archive || path == dataFolder || path == keep || inside(path, dayFolder);
        fuzz::require(known, "nothing is left beside the day folder", path.toStdString());
        fuzz::require(!QFileInfo(path).isSymLink(), "no symbolic link is unpacked", path.toStdString());
    }
    fuzz::require(contents(keep) == "keep", "the data folder's other files stay");
    if (r.ok()) {
        fuzz::require(QFileInfo::exists(dayFolder + QLatin1Char('/') + required),
                      "an unpacked day holds its file");
    } else {
        fuzz::require(!r.message().empty(), "a refused archive has a message");
        fuzz::require(
            contents(old) == "old" &&
                QDir(dayFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() == 1,
            "a refused archive leaves the day folder as it was", r.message());
    }
    return 0;
}
