/*
 * Tests what the application shows and sets up when it opens. A plain start gets the default
 * preferences, one untitled window registered as active, the delayed-quotes window and a font menu
 * listing every installed family with none checked. ScriptedApp runs the normal preference loading
 * and then a step the test gives, so a test can set a preference or make start-up throw. A throw
 * during opening is reported once as kStartUpFailed, opens no window and leaves the font menu
 * unbuilt, yet New Portfolio still opens a window afterwards.
 */
#include "AppFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QProgressBar>
#include <QTabWidget>
#include <stdexcept>

using namespace vexa;

namespace {

class StartUp : public AppFixture {};

// An application whose preference step does what a test asks.
class ScriptedApp : public App {
public:
    using App::App;
    std::function<void(App&)> prefsStep;

protected:
    // The base loading runs first, so the step overrides the values it loaded; an exception from
    // the step leaves LoadPrefs and reaches Open.
    void LoadPrefs() override {
        App::LoadPrefs();
        if (prefsStep) prefsStep(*this);
    }
};

} // namespace

TEST_F(StartUp, FirstWindowIsListedAsUntitledOne) {
    app->Open();

    EXPECT_TRUE(messenger.seen.empty());
    // Every start is a first start for now.
    EXPECT_EQ(app->prifs.dataOptions, 2);
    EXPECT_DOUBLE_EQ(app->prifs.maxLapse, 200.0);
    EXPECT_DOUBLE_EQ(app->prifs.flatFee, 10.0);
    EXPECT_EQ(app->prifs.defaultAsset, "(enter ticker name)");
    EXPECT_TRUE(app->WarnOrNot);

    ASSERT_EQ(app->registry.OW.size(), 1u);
    EXPECT_EQ(app->registry.aw, 0);
    EXPECT_EQ(app->registry.WinNum, 1);
    EXPECT_EQ(window(0).myIndex, 0);
    EXPECT_EQ(windowList(), QStringList({QStringLiteral("Untitled Portfolio"),
                                         QStringLiteral("Options Vexa - Untitled 1")}));
    EXPECT_EQ(app->menus.fileName.checkedIndex(), 1);
    EXPECT_EQ(app->menus.filePrint->text(), QStringLiteral("Print Position"));

    // dataOptions 2 without an end-of-day service: the window shows, and the delayed-quotes
    // window beside it.
    MainWindow& w = window(0);
    EXPECT_FALSE(app->registry.brindle);
    ASSERT_NE(app->delayedQuotes().window(), nullptr);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("Options Vexa - Untitled 1[*]")); // [*]: the unsaved mark's place
    EXPECT_FALSE(w.isWindowModified());
    EXPECT_EQ(w.pos(), QPoint(30, 70)); // opened while window 0 counts as the active one
    EXPECT_EQ(control<QTabWidget>(w, "Shifter")->currentIndex(), 4);
    EXPECT_FALSE(control<QProgressBar>(w, "togo")->isVisible());
    EXPECT_FALSE(control<QProgressBar>(w, "Arrows")->isVisible());
    EXPECT_EQ(control<QComboBox>(w, "CurrentAsset")->count(), 0);

    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    // One item per installed family, in the font database's order, so the first and last captions
    // match its first and last.
    ASSERT_EQ(app->menus.fontName.count(), families.size());
    EXPECT_EQ(app->menus.fontName.caption(0), families.front());
    EXPECT_EQ(app->menus.fontName.caption(app->menus.fontName.count() - 1), families.back());
    EXPECT_EQ(app->menus.fontName.checkedIndex(), -1); // no font chosen yet
}

TEST_F(StartUp, FontItemMatchingThePreferenceIsChecked) {
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    auto scripted = makeApp<ScriptedApp>();
    // The preferred name is upper-cased, yet the last family is the one checked: the match ignores
    // case.
    scripted->prefsStep = [&](App& a) { a.prifs.userFont = families.back().toUpper().toStdString(); };
    scripted->Open();
    EXPECT_EQ(scripted->menus.fontName.checkedIndex(), families.size() - 1);
    // The last item is left out because it is the one checked; every other item must stay
    // unchecked.
    for (int k = 0; k < scripted->menus.fontName.count() - 1; ++k)
        EXPECT_FALSE(scripted->menus.fontName.at(k)->isChecked()) << k;
}

TEST_F(StartUp, AnErrorShowsErrorOneSkipsTheRestAndTheApplicationGoesOn) {
    auto scripted = makeApp<ScriptedApp>();
    scripted->prefsStep = [](App&) { throw std::runtime_error("unreadable preferences"); };
    scripted->Open();

    EXPECT_EQ(messenger.seen, std::vector<std::string>{kStartUpFailed});
    EXPECT_TRUE(scripted->registry.OW.empty());
    EXPECT_EQ(scripted->menus.fontName.count(), 1); // the font menu was never built
    EXPECT_EQ(scripted->menus.fontName.caption(0), QStringLiteral("(none)"));
    // The failure is reported without quitting, which is why the menu action below can still open
    // a window.
    EXPECT_EQ(quits, 0);

    scripted->menus.newPort->trigger();
    EXPECT_EQ(scripted->registry.OW.size(), 1u);
}
