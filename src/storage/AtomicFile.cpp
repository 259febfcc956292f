#include "storage/AtomicFile.h"

#include <QSaveFile>

namespace vexa {

QString writeFileAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a size limit) is seen here: a
    // buffered QSaveFile flushes at commit() and takes a partial flush for success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = file.write(data.constData() + written, data.size() - written);
        if (n <= 0) {
            QString why = file.errorString();
            file.cancelWriting();
            return why;
        }
        written += n;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

} // namespace vexa
