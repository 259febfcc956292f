/*
 * Tests loadWebData, which fills the shared lists of strategy templates, asset kinds and
 * expiration calendars by reading each file from the user settings folder or else from the
 * delivered folder. The fixture writes one entry of each kind into the delivered folder with the
 * same writers the application uses. The cases cover a first start, a broken user file that falls
 * back on its own with a warning, and a file found in neither folder.
 */
#include "storage/SharedData.h"

#include "StorageFixture.h"
#include "storage/FileHandling.h"
#include "storage/ReferenceFiles.h"
#include "storage/StrategiesFile.h"

using namespace vexa;
using namespace vexa::FileHandling;

namespace {

// A delivered folder and a user settings folder, each with files written by the test.
class SharedDataTest : public StorageTest {
protected:
    QString delivered() const { return path("app/share"); }
    QString settings() const { return path("user/Settings"); }

    // Writes one strategy template, one asset (SPX, multiple 100) and one equity calendar with a
    // single expiration. An ASSERT failure here leaves only this helper, so the calling test goes
    // on.
    void deliverAll() {
        auto spread = std::make_shared<Strategy>();
        spread->name = "Delivered Spread";
        spread->ops = {Option_op{1, "Call", -1, "", "", ""}};
        ASSERT_TRUE(writeXMLStrategies(pathIn(delivered(), kStrategiesFileName), {spread}).ok());
        auto spx = std::make_shared<UnderlyingKind>();
        spx->asset = "SPX";
        spx->type = "index";
        spx->multiple = 100;
        ASSERT_TRUE(writeXMLKind(pathIn(delivered(), kAssetListFileName), {spx}).ok());
        auto equity = std::make_shared<ExpirationDate>();
        equity->type = "equity";
        equity->fechas = {DateTime::fromFields(2026, 1, 16, 23, 59)};
        ASSERT_TRUE(writeXMLCalendar(pathIn(delivered(), kCalendarFileName), {equity},
                                     DateTime::fromFields(2026, 1, 1))
                        .ok());
    }

    // Only the delivered folder is created, so the first-start case sees no settings folder at
    // all.
    void setUpFolders() {
        QDir().mkpath(delivered());
        deliverAll();
    }
};

} // namespace

// loadWebData creates the settings folder but copies nothing into it, and the lists come from the
// delivered copies without a warning.
TEST_F(SharedDataTest, FirstStartReadsTheDeliveredCopies) {
    setUpFolders();
    const Result<SharedData> read = loadWebData(settings(), delivered());
    const SharedData& data = read.value();
    EXPECT_TRUE(QFileInfo(settings()).isDir());
    EXPECT_TRUE(QDir(settings()).isEmpty());
    ASSERT_EQ(data.stratTypes.size(), 1U);
    EXPECT_EQ(data.stratTypes[0]->name, "Delivered Spread");
    ASSERT_EQ(data.kinds.size(), 1U);
    EXPECT_EQ(data.kinds[0]->asset, "SPX");
    ASSERT_EQ(data.expirations.size(), 1U);
    EXPECT_TRUE(read.warnings().empty());
}

// The user's strategies file is valid and is used, while the user's asset list is cut off
// mid-element. Only that list falls back to the delivered copy, and the single warning names the
// file and the fallback.
TEST_F(SharedDataTest, AnUnparsableUserAssetListFallsBackAlone) {
    setUpFolders();
    QDir().mkpath(settings());
    auto mine = std::make_shared<Strategy>();
    mine->name = "My Own";
    ASSERT_TRUE(writeXMLStrategies(pathIn(settings(), kStrategiesFileName), {mine}).ok());
    write(pathIn(settings(), kAssetListFileName),
          QByteArray("<assetlist market=\"cboe\"><asset name=\"X\">"));

    const Result<SharedData> read = loadWebData(settings(), delivered());
    const SharedData& data = read.value();
    ASSERT_EQ(data.stratTypes.size(), 1U);
    EXPECT_EQ(data.stratTypes[0]->name, "My Own");
    ASSERT_EQ(data.kinds.size(), 1U);
    EXPECT_EQ(data.kinds[0]->asset, "SPX");
    EXPECT_EQ(data.expirations.size(), 1U);
    ASSERT_EQ(read.warnings().size(), 1U);
    EXPECT_NE(read.warnings()[0].find("AssetList.xml"), std::string::npos);
    EXPECT_NE(read.warnings()[0].find("delivered"), std::string::npos) << read.warnings()[0];
}

// A calendar missing from both folders gives an empty list, not a warning. An empty delivered path
// with no user files leaves all three lists empty.
TEST_F(SharedDataTest, AFileFoundNowhereLeavesItsListEmpty) {
    setUpFolders();
    QFile::remove(pathIn(delivered(), kCalendarFileName));
    const Result<SharedData> read = loadWebData(settings(), delivered());
    const SharedData& data = read.value();
    EXPECT_TRUE(data.expirations.empty());
    EXPECT_EQ(data.kinds.size(), 1U);
    EXPECT_TRUE(read.warnings().empty());

    const SharedData nothing = loadWebData(settings(), QString()).value();
    EXPECT_TRUE(nothing.stratTypes.empty() && nothing.kinds.empty() && nothing.expirations.empty());
}
