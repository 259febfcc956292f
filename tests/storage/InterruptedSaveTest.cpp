// Saves cut short by the sudden end of the program, as in a crash: a child process
// (vexa_save_loop) saves an old and a new version of one kind of file to the same place
// over and over and is killed with SIGKILL at a random moment; whatever the moment, the
// place must hold the old version or the new one, whole.
#include "StorageFixture.h"

#include <QDirIterator>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kKills = 200;

struct SavedKind {
    const char* kind; // as vexa_save_loop names it
    const char* target;
};

const SavedKind kKinds[] = {
    {"portfolio", "Portfolio.xml"},  {"prefs", "General.xml"},        {"strategies", "strategies.xml"},
    {"assetlist", "AssetList.xml"},  {"calendar", "ExpCalendar.xml"}, {"warning", "Warning"},
    {"dayarchive", "data_20061013"},
};

void PrintTo(const SavedKind& saved, std::ostream* os) {
    *os << saved.kind;
}

// What `path` holds as one byte string: a file's bytes; for a folder, the path and bytes of
// every file below it in name order; a marker when nothing is there.
QByteArray contentsOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return QByteArrayLiteral("(nothing)");
    if (!info.isDir()) return StorageTest::read(path);
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.push_back(it.next());
    files.sort();
    QByteArray all = QByteArrayLiteral("(folder)\n");
    for (const QString& f : files) {
        const QByteArray bytes = StorageTest::read(f);
        all +=
            QDir(path).relativeFilePath(f).toUtf8() + '\n' + QByteArray::number(bytes.size()) + '\n' + bytes;
    }
    return all;
}

// vexa_save_loop for one kind of file, talked to through pipes: on each request it forks
// a saver that saves the old and the new version in turn until it is killed.
class SaveLoop {
public:
    SaveLoop(const char* kind, const QString& target, const QString& folder) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const std::string args[] = {VEXA_SAVE_LOOP, kind, target.toStdString(), folder.toStdString()};
        char* argv[] = {const_cast<char*>(args[0].c_str()), const_cast<char*>(args[1].c_str()),
                        const_cast<char*>(args[2].c_str()), const_cast<char*>(args[3].c_str()), nullptr};
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        requests_ = in[1];
        replies_ = out[0];
    }
    ~SaveLoop() {
        if (saver_ > 0) ::kill(saver_, SIGKILL);
        close(requests_); // the loop ends at the end of its input
        close(replies_);
        int status = 0;
        if (pid_ > 0)
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
    }
    SaveLoop(const SaveLoop&) = delete;
    SaveLoop& operator=(const SaveLoop&) = delete;

    // The loop's next line, without its line end; empty when it ended without one.
    std::string line() {
        std::string text;
        char c = 0;
        for (;;) {
            const ssize_t n = read(replies_, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || c == '\n') return text;
            text += c;
        }
    }
    // Starts a saver; once its first save is done, the time that save took.
    std::optional<std::chrono::microseconds> startSaver() {
        if (write(requests_, "\n", 1) != 1) return std::nullopt;
        long long pid = 0, took = 0;
        if (std::sscanf(line().c_str(), "saved %lld %lld", &pid, &took) != 2) return std::nullopt;
        saver_ = static_cast<pid_t>(pid);
        return std::chrono::microseconds(took);
    }
    // Kills the saver; whether SIGKILL is what ended it.
    bool killSaver() {
        ::kill(saver_, SIGKILL);
        saver_ = -1;
        int status = 0;
        return std::sscanf(line().c_str(), "ended %d", &status) == 1 && WIFSIGNALED(status) &&
               WTERMSIG(status) == SIGKILL;
    }

    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    pid_t saver_ = -1;
    int requests_ = -1;
    int replies_ = -1;
};

class InterruptedSave : public StorageTest, public ::testing::WithParamInterface<SavedKind> {};

TEST_P(InterruptedSave, AKilledSaverLeavesTheOldOrTheNewVersionWhole) {
    const SavedKind& kind = GetParam();
    const QString versions = path("versions");
    const QString place = path("place"); // holds the target and nothing else of the test's
    ASSERT_TRUE(QDir().mkpath(versions) && QDir().mkpath(place));
    const QString target = QDir(place).filePath(QString::fromUtf8(kind.target));

    SaveLoop loop(kind.kind, target, versions);
    ASSERT_TRUE(loop.started());
    ASSERT_EQ(loop.line(), "ready") << "the versions were not written";
    const QByteArray oldVersion = contentsOf(QDir(versions).filePath(QStringLiteral("old")));
    const QByteArray newVersion = contentsOf(QDir(versions).filePath(QStringLiteral("new")));
    ASSERT_NE(oldVersion, newVersion);

    // Seeded, so that a failing run draws the same moments again.
    std::mt19937 random(20260302U);
    std::uniform_real_distribution<double> share(0.0, 2.0);
    int seenOld = 0, seenNew = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        // Once the first save is done the next one has begun: the kill comes up to two
        // saves' time later, within that save or the one after it.
        const std::optional<std::chrono::microseconds> firstSave = loop.startSaver();
        ASSERT_TRUE(firstSave) << "kill " << kill << ": the saver ended before its first save";
        const auto delay =
            std::chrono::microseconds(static_cast<long long>(share(random) * firstSave->count()));
        std::this_thread::sleep_for(delay);
        ASSERT_TRUE(loop.killSaver()) << "kill " << kill << ": the saver had already ended";

        const QByteArray now = contentsOf(target);
        if (now == oldVersion) {
            ++seenOld;
        } else if (now == newVersion) {
            ++seenNew;
        } else {
            FAIL() << "kill " << kill << " after " << delay.count() << " µs left " << now.size()
                   << " bytes that are neither version (old " << oldVersion.size() << ", new "
                   << newVersion.size() << "): " << now.left(200).toStdString();
        }
    }
    // The kills fell both before and after a save's replacement of the file.
    EXPECT_GT(seenOld, 0);
    EXPECT_GT(seenNew, 0);

    QStringList beside = QDir(place).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    beside.removeAll(QString::fromUtf8(kind.target));
    RecordProperty("old", seenOld);
    RecordProperty("new", seenNew);
    RecordProperty("left_beside_target", static_cast<int>(beside.size()));
    std::printf("%s: %d kills, old %d, new %d; beside the target: %lld %s\n", kind.kind, kKills, seenOld,
                seenNew, static_cast<long long>(beside.size()),
                qPrintable(beside.mid(0, 5).join(QLatin1Char(' '))));
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfFile, InterruptedSave, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<SavedKind>& each) {
                             return std::string(each.param.kind);
                         });

} // namespace
