#include "AppFixture.h"
#include "storage/FileHandling.h"

#include <QDir>
#include <QFileInfo>

using namespace vexa;

namespace {

// An application whose settings folder is a temporary one, and whose delivered files are
// the project's own.
class SettingsFolder : public AppFixture {
protected:
    QTemporaryDir settings;

    std::unique_ptr<App> startWithFiles() {
        DesktopHooks hooks;
        hooks.quit = [this] { ++quits; };
        hooks.applicationFolder = dir.path();
        hooks.prefsFolder = settings.path();
        hooks.deliveredFolder = FileHandling::deliveredDataFolder();
        auto a = std::make_unique<App>(clock, messenger, hooks);
        return a;
    }
    QString inSettings(const QString& name) const { return QDir(settings.path()).filePath(name); }
};

} // namespace

TEST_F(SettingsFolder, FirstStartWritesDefaultsAndQuitWritesEverything) {
    auto first = startWithFiles();
    first->WarnOrNot = true;
    first->Open();
    ASSERT_TRUE(QFileInfo::exists(inSettings(QStringLiteral("General.xml"))));
    EXPECT_TRUE(QFileInfo(inSettings(QStringLiteral("Additional Data"))).isDir());
    EXPECT_EQ(first->prifs.dataPath,
              QDir(inSettings(QStringLiteral("Additional Data"))).absolutePath().toStdString());
    EXPECT_DOUBLE_EQ(first->prifs.flatFee, 10.0);
    EXPECT_TRUE(first->menus.viewDecimal->isChecked());
    // The delivered library, kinds and calendar stand in for the missing user copies.
    EXPECT_FALSE(first->stratTypes.empty());
    EXPECT_FALSE(first->kinds.empty());
    EXPECT_FALSE(first->expirations.empty());
    ASSERT_EQ(first->registry.OW.size(), 1u);

    first->prifs.flatFee = 7.5;
    first->WarnOrNot = false;
    first->Close();
    for (const char* name :
         {"Warning", "Settings/strategies.xml", "Settings/ExpCalendar.xml", "Settings/AssetList.xml"})
        EXPECT_TRUE(QFileInfo::exists(inSettings(QString::fromLatin1(name)))) << name;
    first.reset();
    flushDeletes();

    // The next start reads what the last one wrote.
    auto second = startWithFiles();
    second->Open();
    EXPECT_DOUBLE_EQ(second->prifs.flatFee, 7.5);
    EXPECT_FALSE(second->WarnOrNot);
    EXPECT_FALSE(second->stratTypes.empty());
}

TEST_F(SettingsFolder, PreferencesThatCannotBeSavedAreReported) {
    auto a = startWithFiles();
    a->Open();
    // "General.xml" cannot be replaced when a folder of that name stands in its way.
    QFile::remove(inSettings(QStringLiteral("General.xml")));
    ASSERT_TRUE(QDir(settings.path()).mkdir(QStringLiteral("General.xml")));
    messenger.seen.clear();
    a->Close();
    ASSERT_FALSE(messenger.seen.empty());
    // "Error 304", then why: the file named, and what stood in its way.
    EXPECT_EQ(messenger.seen.front().rfind("Error 304: ", 0), 0U) << messenger.seen.front();
    EXPECT_NE(messenger.seen.front().find("General.xml"), std::string::npos);
    EXPECT_GE(messenger.beeps, 1);
    EXPECT_TRUE(QFileInfo::exists(inSettings(QStringLiteral("Warning")))); // the others are still written
}
