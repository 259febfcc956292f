/*
 * Builds an archive at the given path from named in-memory entries, replacing any file already
 * there. An entry flagged as a link gets Unix link attributes, so readers see a symbolic link and
 * not a plain file.
 */
#pragma once

// Writes small zip archives for tests, hostile ones included.
#include <QFile>
#include <QString>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

struct ZipEntry {
    std::string name;
    std::string content;
    bool symlink = false; // stored as a Unix symbolic link whose target is `content`
};

inline bool writeZip(const QString& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return false;
    for (const ZipEntry& e : entries) {
        // The buffer is borrowed, not copied, so the entries must stay alive until zip_close
        // writes them.
        zip_source_t* src = zip_source_buffer(z, e.content.data(), e.content.size(), 0);
        const zip_int64_t i = src ? zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (i < 0) {
            if (src) zip_source_free(src);
            zip_discard(z);
            return false;
        }
        if (e.symlink) {
            const zip_uint32_t mode = S_IFLNK | 0777;
            // The file type and permission bits go in the high 16 bits of the external attributes,
            // where Unix zip readers look for them.
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, mode << 16);
        }
    }
    return zip_close(z) == 0;
}
