#include "storage/AtomicFile.h"

#include "storage/XmlDocument.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace vexa {

namespace {

// Why a write failed, in the user's words: the system's reason for a full disk or a file
// size limit, which Qt's own text ("Unknown error") does not say.
QString whyNotWritten(const QFileDevice& file, int error) {
    const auto says = [&](int code) {
        return file.errorString() == QString::fromLocal8Bit(std::strerror(code));
    };
    if (error == ENOSPC || error == EDQUOT || says(ENOSPC) || says(EDQUOT))
        return QStringLiteral("the disk is full");
    if (error == EFBIG) return QStringLiteral("the file would be larger than this computer lets it be");
    QString why = file.errorString();
    if (why.isEmpty() || why == QLatin1String("Unknown error"))
        why =
            error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("the disk refused it");
    return why;
}

} // namespace

Status writeFileAtomically(const QString& path, const QByteArray& data, AtALink link) {
    const auto failed = [&](const QString& why) { return Status::failure(xmlfile::cannotSave(path, why)); };
    // A save would otherwise write the file the link points to, wherever that is.
    if (link == AtALink::Replace && QFileInfo(path).isSymLink() && !QFile::remove(path))
        return failed(QStringLiteral("a link of that name is in the way and cannot be removed"));
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a size limit) is seen here: a
    // buffered QSaveFile flushes at commit() and takes a partial flush for success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed(file.errorString());
    qint64 written = 0;
    while (written < data.size()) {
        errno = 0;
        const qint64 n = file.write(data.constData() + written, data.size() - written);
        if (n <= 0) {
            const QString why = whyNotWritten(file, errno);
            file.cancelWriting();
            return failed(why);
        }
        written += n;
    }
    errno = 0;
    if (!file.commit()) return failed(whyNotWritten(file, errno));
    return {};
}

} // namespace vexa
