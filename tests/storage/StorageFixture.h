#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

// A temporary folder per test, with small helpers to lay out and inspect files in it.
class StorageTest : public ::testing::Test {
public:
    QTemporaryDir tmp;

    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    QString path(const QString& name) const { return tmp.filePath(name); }
    QString path(const char* name) const { return tmp.filePath(QString::fromUtf8(name)); }

    static void write(const QString& file, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static void write(const QString& file, const std::string& text) {
        write(file, QByteArray::fromStdString(text));
    }

    static QByteArray read(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }

    static std::vector<std::string> lines(const QString& file) {
        std::vector<std::string> out;
        for (const QByteArray& l : read(file).split('\n'))
            out.push_back(l.toStdString());
        if (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }

    // A path no one can save to, root included: its parent is a regular file.
    QString unwritablePath(const char* name) {
        const QString blocker = path("blocker");
        write(blocker, QByteArray("not a folder"));
        return blocker + QStringLiteral("/") + QString::fromUtf8(name);
    }

    // Files below `folder` whose bytes contain `needle`.
    static std::vector<QString> filesContaining(const QString& folder, const QByteArray& needle) {
        std::vector<QString> hits;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (read(f).contains(needle)) hits.push_back(f);
        }
        return hits;
    }
};

// While alive, any file this process writes beyond `bytes` fails, whoever runs the tests:
// the write device that breaks in the middle of a save.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};
