#include "storage/AtomicFile.h"

#include "storage/XmlDocument.h"

#include <QSaveFile>

namespace vexa {

Status writeFileAtomically(const QString& path, const QByteArray& data) {
    const auto failed = [&](const QString& why) { return Status::failure(xmlfile::cannotSave(path, why)); };
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a size limit) is seen here: a
    // buffered QSaveFile flushes at commit() and takes a partial flush for success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed(file.errorString());
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = file.write(data.constData() + written, data.size() - written);
        if (n <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            return failed(why);
        }
        written += n;
    }
    if (!file.commit()) return failed(file.errorString());
    return {};
}

} // namespace vexa
