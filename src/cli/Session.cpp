/*
 * Builds the Session every subcommand starts from, in a fixed order. First the clock (--now or the
 * system's) and the JSON flag are set. Next the preferences are read from --settings, falling back
 * to first-start values when no preferences file was read successfully. --model then overrides
 * either source. Last, the kinds, calendar and strategy templates are loaded from the lists folder
 * and the delivered data. Warnings from reading go to the session's stderr messenger rather than
 * failing the session.
 */
#include "cli/Session.h"

#include "storage/FileHandling.h"
#include "storage/PrefsFile.h"
#include "storage/SharedData.h"

#include <QDir>
#include <QFileInfo>

namespace vexa::cli {
namespace {

// The folder that holds the list files: DIR itself, or its "Settings" folder when DIR is
// laid out like the application's settings folder.
QString listsFolder(const QString& dir) {
    const QDir d(dir);
    // Any one of the three list files makes DIR itself the folder. Otherwise the Settings
    // subfolder is used when it is a folder, else DIR again.
    for (const char* name : {FileHandling::kStrategiesFileName, FileHandling::kAssetListFileName,
                             FileHandling::kCalendarFileName})
        if (d.exists(QString::fromUtf8(name))) return dir;
    const QString settings = FileHandling::settingsSubfolder(dir);
    return QFileInfo(settings).isDir() ? settings : dir;
}

} // namespace

Result<std::unique_ptr<Session>> makeSession(const Args& args) {
    using Made = Result<std::unique_ptr<Session>>;
    auto s = std::make_unique<Session>();
    if (args.has("now")) {
        const DateTime now = DateTime::fromIso(args.value("now"));
        // An unparsable --now yields a null DateTime, which is refused here.
        if (now.isNull()) return Made::failure("--now takes a date as YYYY-MM-DD HH:MM[:SS]");
        s->clock = std::make_unique<FixedClock>(now);
    } else {
        s->clock = std::make_unique<SystemClock>();
    }
    s->json = args.has("json");

    QString lists;
    bool prefsRead = false;
    if (args.has("settings")) {
        const QString dir = QString::fromStdString(args.value("settings"));
        if (!QFileInfo(dir).isDir())
            return Made::failure("--settings takes a folder; " + args.value("settings") + " is not one");
        const QString prefsFile = FileHandling::pathIn(dir, FileHandling::kPrefsFileName);
        if (QFileInfo::exists(prefsFile)) {
            MenuMarks marks;
            const Status r = FileHandling::readPrefs(prefsFile, PrefsTarget{s->prefs, marks, dir});
            for (const std::string& text : r.texts())
                s->messenger.message(text);
            // A preferences file whose read fails still has its messages printed, but then gets
            // the first-start values below, overwriting whatever was partly read.
            prefsRead = r.ok();
        }
        lists = listsFolder(dir);
    }
    // Without a preferences file the application starts with these values.
    if (!prefsRead) s->prefs.setFirstStartValues({});
    // --model comes after the preferences, so it overrides the file's pricing choice and the
    // first-start one alike.
    if (args.has("model")) {
        const std::string model = args.value("model");
        if (model == "tree")
            s->prefs.pricing = Preference::Pricing::Tree;
        else if (model == "market")
            s->prefs.pricing = Preference::Pricing::Market;
        else
            return Made::failure("--model takes tree or market");
    }

    // Without --settings, `lists` stays an empty QString when passed here.
    Result<SharedData> read = FileHandling::loadWebData(lists, FileHandling::deliveredDataFolder());
    for (const std::string& m : read.warnings())
        s->messenger.message(m);
    SharedData& data = read.value();
    s->kinds = std::move(data.kinds);
    s->calendar = std::move(data.expirations);
    s->stratTypes = std::move(data.stratTypes);
    return s;
}

std::unique_ptr<QCoreApplication> eventLoopApplication() {
    if (QCoreApplication::instance()) return nullptr;
    // QCoreApplication keeps references to argc and argv for its lifetime, so they are statics
    // that outlive the returned object.
    static int argc = 1;
    static char name[] = "vexa-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace vexa::cli
