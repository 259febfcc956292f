#include "storage/DayArchive.h"

#include "marketdata/DataFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace vexa {
namespace {

// What unpacks that were cut off (the program killed, the machine stopped) left beside the
// day folders: links and files of a staging name at once, folders an hour old (no unpack
// still running takes that long).
void removeAbandonedStaging(const QString& parentPath) {
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QFileInfoList left =
        QDir(parentPath)
            .entryInfoList({QStringLiteral(".unpacking-*")},
                           QDir::Dirs | QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : left) {
        if (entry.isSymLink() || !entry.isDir())
            QFile::remove(entry.absoluteFilePath()); // the link itself, never its target
        else if (entry.lastModified().toUTC() < hourAgo)
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

QString mib(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    return bytes >= kMiB && bytes % kMiB == 0 ? QString::number(bytes >> 20) + QStringLiteral(" MiB")
                                              : QString::number(bytes) + QStringLiteral(" bytes");
}

// Why an entry of `bytes` unpacked (`packed` in the archive, `total` with those before it)
// is refused; empty when it is not.
QString sizeProblem(const QString& name, std::uint64_t bytes, std::uint64_t packed, std::uint64_t total,
                    const UnpackLimits& limits) {
    if (bytes > limits.maxEntryBytes)
        return QStringLiteral("the entry \"%1\" is larger than %2, more than any file of a day.")
            .arg(name, mib(limits.maxEntryBytes));
    if (total > limits.maxTotalBytes)
        return QStringLiteral("its files come to more than %1 with the entry \"%2\", the most the "
                              "preferences let a day unpack to.")
            .arg(mib(limits.maxTotalBytes), name);
    if (bytes > limits.ratioFloor && bytes / std::max<std::uint64_t>(packed, 1) > limits.maxRatio)
        return QStringLiteral("the entry \"%1\" unpacks to more than %2 times its packed size, which no "
                              "file of quotes does.")
            .arg(name)
            .arg(limits.maxRatio);
    return {};
}

QString dayFileTooLarge(const QString& file, const UnpackLimits& limits) {
    return QStringLiteral("the day's file \"%1\" is larger than %2 MiB.")
        .arg(file)
        .arg(limits.maxDayFileBytes >> 20);
}

Status failure(const QString& archive, const QString& why) {
    return Status::failure(QStringLiteral("Options Vexa could not unpack \"%1\": %2")
                               .arg(QFileInfo(archive).fileName(), why)
                               .toStdString());
}

// The entry's path inside the day folder, or empty (with `why` set) when it may not be
// unpacked. `top` is the day folder's own name, which a leading folder may carry.
QString safeRelativePath(const QString& name, const QString& top, QString& why) {
    if (name.isEmpty()) {
        why = QStringLiteral("an entry has no name.");
        return {};
    }
    if (name.contains(QLatin1Char('\\'))) {
        why = QStringLiteral("the entry \"%1\" has a backslash in its path.").arg(name);
        return {};
    }
    if (name.startsWith(QLatin1Char('/')) || (name.size() > 1 && name[1] == QLatin1Char(':'))) {
        why = QStringLiteral("the entry \"%1\" has an absolute path.").arg(name);
        return {};
    }
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("..")) {
            why = QStringLiteral("the entry \"%1\" points outside its folder.").arg(name);
            return {};
        }
    }
    parts.removeAll(QStringLiteral("."));
    if (!parts.isEmpty() && parts.front() == top) parts.removeFirst();
    return parts.join(QLatin1Char('/'));
}

bool isSymbolicLink(zip_t* z, zip_uint64_t i) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, i, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Removes a folder and what it holds; a link or a file of that name is removed itself, its
// target never touched.
void removeTree(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

// Replaces `target` by `staged`; the old folder comes back when the move fails.
bool replaceFolder(const QString& staged, const QString& target) {
    QDir parent = QFileInfo(target).dir();
    const QString name = QFileInfo(target).fileName();
    const QFileInfo now(target);
    // A link or a file where the day folder belongs is removed itself, never followed.
    if (now.isSymLink() || (now.exists() && !now.isDir())) {
        if (!QFile::remove(target)) return false;
    }
    const bool hadOld = QFileInfo(target).isDir() && !QFileInfo(target).isSymLink();
#ifdef __linux__
    // The two folders trade places in one step, so that a day folder, the old one or the
    // new one, is there at every moment; a process that dies between the two moves below
    // leaves none (the old day under ".previous"). After the exchange the staging path
    // holds the old day. A file system that cannot exchange two folders takes the moves.
    if (hadOld && renameat2(AT_FDCWD, QFile::encodeName(staged).constData(), AT_FDCWD,
                            QFile::encodeName(target).constData(), RENAME_EXCHANGE) == 0) {
        QDir(staged).removeRecursively();
        return true;
    }
#endif
    const QString old = name + QStringLiteral(".previous");
    if (hadOld) {
        removeTree(parent.filePath(old));
        if (!parent.rename(name, old)) return false;
    }
    if (!QDir().rename(staged, target)) {
        if (hadOld) parent.rename(old, name);
        return false;
    }
    if (hadOld) removeTree(parent.filePath(old));
    return true;
}

} // namespace

UnpackLimits unpackLimits(std::int64_t maxUnpackedMiB) {
    UnpackLimits limits;
    if (maxUnpackedMiB > 0) limits.maxTotalBytes = static_cast<std::uint64_t>(maxUnpackedMiB) << 20;
    return limits;
}

Status unpackDayArchive(const QString& archive, const QString& dayFolder, const QString& requiredFile,
                        const UnpackLimits& limits, const UnpackProgress& progress) {
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> z(
        zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!z) {
        if (code == ZIP_ER_NOZIP) return failure(archive, QStringLiteral("the file is not a zip archive."));
        if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            return failure(archive, QStringLiteral("the file cannot be read."));
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString why =
            QStringLiteral("the archive is damaged (%1).").arg(QString::fromUtf8(zip_error_strerror(&error)));
        zip_error_fini(&error);
        return failure(archive, why);
    }

    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count > limits.maxEntries)
        return failure(archive, QStringLiteral("it holds too many files (%1).").arg(count));

    // Every entry is checked before anything is written.
    const QString top = QFileInfo(dayFolder).fileName();
    std::uint64_t total = 0;
    QStringList paths;
    std::vector<std::uint64_t> packedSizes;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return failure(archive, QStringLiteral("an entry cannot be read."));
        const QString name = QString::fromUtf8(st.name);
        QString why;
        const QString path = safeRelativePath(name, top, why);
        if (!why.isEmpty()) return failure(archive, why);
        if (isSymbolicLink(z.get(), index))
            return failure(archive, QStringLiteral("the entry \"%1\" is a symbolic link.").arg(name));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return failure(archive, QStringLiteral("the entry \"%1\" is encrypted.").arg(name));
        const std::uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        // An entry that does not say what it takes packed is held to its size alone.
        const std::uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : size;
        total += size;
        if (const QString tooLarge = sizeProblem(name, size, packed, total, limits); !tooLarge.isEmpty())
            return failure(archive, tooLarge);
        packedSizes.push_back(packed);
        if (!requiredFile.isEmpty() && path == requiredFile && size > limits.maxDayFileBytes)
            return failure(archive, dayFileTooLarge(requiredFile, limits));
        paths.push_back(name.endsWith(QLatin1Char('/')) ? QString() : path);
    }

    const QString parentPath = QFileInfo(dayFolder).absolutePath();
    if (!QDir().mkpath(parentPath))
        return failure(archive, QStringLiteral("the data folder cannot be created."));
    removeAbandonedStaging(parentPath);
    QTemporaryDir staging(QDir(parentPath).filePath(QStringLiteral(".unpacking-XXXXXX")));
    if (!staging.isValid()) return failure(archive, QStringLiteral("no folder can be created beside it."));
    const QDir stage(staging.path());

    std::uint64_t written = 0;
    std::vector<char> buffer(1 << 16);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString& path = paths[static_cast<qsizetype>(i)];
        if (path.isEmpty()) continue;
        const QString target = stage.filePath(path);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return failure(archive, QStringLiteral("the folder for \"%1\" cannot be created.").arg(path));
        std::unique_ptr<zip_file_t, ZipFileCloser> in(
            zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0));
        QFile out(target);
        if (!in || !out.open(QIODevice::WriteOnly))
            return failure(archive, QStringLiteral("the entry \"%1\" cannot be unpacked.").arg(path));
        std::uint64_t entryBytes = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
            if (n < 0) return failure(archive, QStringLiteral("the entry \"%1\" is damaged.").arg(path));
            if (n == 0) break;
            // The sizes an archive declares are not trusted: the bytes written count.
            entryBytes += static_cast<std::uint64_t>(n);
            written += static_cast<std::uint64_t>(n);
            if (const QString tooLarge =
                    sizeProblem(path, entryBytes, packedSizes[static_cast<std::size_t>(i)], written, limits);
                !tooLarge.isEmpty())
                return failure(archive, tooLarge);
            if (path == requiredFile && entryBytes > limits.maxDayFileBytes)
                return failure(archive, dayFileTooLarge(requiredFile, limits));
            if (out.write(buffer.data(), n) != n)
                return failure(archive, QStringLiteral("the disk does not take \"%1\".").arg(path));
            if (progress && !progress(written, total))
                return failure(archive, QStringLiteral("the unpack was cancelled."));
        }
        if (!out.flush()) return failure(archive, QStringLiteral("the disk does not take \"%1\".").arg(path));
    }

    if (!requiredFile.isEmpty()) {
        const QFileInfo day(stage.filePath(requiredFile));
        if (!day.exists() && !day.isSymLink())
            return failure(archive,
                           QStringLiteral("it does not hold the day's file \"%1\".").arg(requiredFile));
        if (!holdsDayFile(QFile::encodeName(stage.path()).toStdString(),
                          QFile::encodeName(requiredFile).toStdString()))
            return failure(archive,
                           QStringLiteral("the day's file \"%1\" is empty or not a file.").arg(requiredFile));
    }
    staging.setAutoRemove(false);
    if (!replaceFolder(staging.path(), dayFolder)) {
        QDir(staging.path()).removeRecursively();
        return failure(archive, QStringLiteral("the folder \"%1\" cannot be replaced.").arg(top));
    }
    return {};
}

} // namespace vexa
