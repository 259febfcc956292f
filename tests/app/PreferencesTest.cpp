/*
 * GoogleTest cases for the preferences dialog, which is opened through the Tools menu command and
 * worked by a lambda that stands in for the user through the fixture's modal hook. They check that
 * fields are stored on the "Cool" button and not on "Uncool", that number fields take only fitting
 * keys, and that OK refuses and points to a field it cannot keep. Further cases cover the
 * delayed-quote address, strategy templates and an immediate save into a settings folder. The same
 * file checks that the disclaimer quits when declined or left unanswered, and that the choice of
 * sensitivities columns survives a restart.
 */
#include "AppFixture.h"
#include "ui/ChainTableModel.h"
#include "ui/Disclaimer.h"
#include "ui/PreferencesDialog.h"
#include "ui/TableViews.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace vexa;

namespace {

class Preferences : public AppFixture {
protected:
    // Opens the dialog through its menu command; `user` acts in it and answers.
    void editPreferences(const std::function<int(PreferencesDialog&)>& user) {
        // The hook captures `user` by reference, so it is cleared after the command; later dialogs
        // then never reach a lambda that no longer exists.
        modal = [&](QDialog& dialog) { return user(static_cast<PreferencesDialog&>(dialog)); };
        app->menus.toolsPrefs->trigger();
        modal = nullptr;
    }
    // Clicks OK and returns the dialog's result, which stays Rejected when the dialog refuses a
    // field.
    static int ok(PreferencesDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("Cool"))->click();
        return d.result();
    }
};

} // namespace

TEST_F(Preferences, FieldsAreStoredOnOkAndShownAsStored) {
    editPreferences([](PreferencesDialog& d) {
        // The stored rate of 0.03 is shown as the per cent 3.
        EXPECT_EQ(d.field("RiskFreeRate")->text(), QStringLiteral("3")); // 0.03 shown in per cent
        d.field("RiskFreeRate")->setText(QStringLiteral("5"));
        d.field("CostTrans")->setText(QStringLiteral("1.5"));
        d.findChild<QAbstractButton*>(QStringLiteral("DataOptions_3"))->click();
        return ok(d);
    });
    // The per cent 5 is stored as 0.05.
    EXPECT_DOUBLE_EQ(app->prifs.rfRate, 0.05);
    EXPECT_DOUBLE_EQ(app->prifs.CperT, 1.5);
    EXPECT_EQ(app->prifs.dataOptions, 3);
    editPreferences([](PreferencesDialog& d) {
        EXPECT_EQ(d.field("RiskFreeRate")->text(), QStringLiteral("5"));
        d.field("RiskFreeRate")->setText(QStringLiteral("9"));
        // "Uncool" cancels the dialog.
        d.findChild<QPushButton*>(QStringLiteral("Uncool"))->click();
        return d.result();
    });
    EXPECT_DOUBLE_EQ(app->prifs.rfRate, 0.05); // Cancel stores nothing
}

// "Maximum loss only along the drawn path": off at first, stored on OK, not on Cancel, and
// shown as stored.
TEST_F(Preferences, TheMaximumLossAlongThePathOnlyIsACheckBox) {
    auto box = [](PreferencesDialog& d) {
        return d.findChild<QCheckBox*>(QStringLiteral("MaxLossPathOnly"));
    };
    ASSERT_FALSE(app->prifs.maxLossPathOnly);
    // The first pass cancels and the second keeps; both start unchecked because the cancel stored
    // nothing.
    for (const bool keep : {false, true})
        editPreferences([&](PreferencesDialog& d) {
            QCheckBox* pathOnly = box(d);
            EXPECT_NE(pathOnly, nullptr);
            // Returns early if the box is missing, so the lines below never use a null pointer.
            if (!pathOnly) return int(QDialog::Rejected);
            EXPECT_EQ(pathOnly->text(), QStringLiteral("Maximum loss only along the drawn path"));
            EXPECT_FALSE(pathOnly->isChecked());
            pathOnly->click();
            if (keep) return ok(d);
            d.findChild<QPushButton*>(QStringLiteral("Uncool"))->click();
            return d.result();
        });
    EXPECT_TRUE(app->prifs.maxLossPathOnly);
    editPreferences([&](PreferencesDialog& d) {
        EXPECT_TRUE(box(d)->isChecked());
        box(d)->click();
        return ok(d);
    });
    EXPECT_FALSE(app->prifs.maxLossPathOnly);
}

// Keys that cannot make a number in the field's range are not taken: no letters, and no
// minus sign where the preference cannot go below 0.
TEST_F(Preferences, ANumberFieldTakesOnlyTheKeysOfANumberInItsRange) {
    // TimeZone keeps the minus sign because its range reaches -24; every other field drops the
    // letters and the minus and keeps "99".
    const struct {
        const char* field;
        const char* left;
    } cases[] = {{"TimeZone", "-9"},     {"MaxLoss", "99"}, {"RiskFreeRate", "99"},
                 {"MaxDataLapse", "99"}, {"Flatfee", "99"}, {"CostTrans", "99"}};
    editPreferences([&](PreferencesDialog& d) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.field);
            QLineEdit* edit = d.field(c.field);
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("abc-99"));
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.left));
            edit->clear();
            // The comma is dropped, so "1,5" becomes "15".
            QTest::keyClicks(edit, QStringLiteral("1,5")); // the files' decimal point is "."
            EXPECT_EQ(edit->text(), QStringLiteral("15"));
        }
        // Rejected, so none of these edits is stored.
        return int(QDialog::Rejected);
    });
}

// A text a field cannot hold (pasted, or set by a program) keeps the dialog open on OK, on
// that field's tab, says which field takes what, and stores nothing; the field corrected,
// OK stores it.
TEST_F(Preferences, OkRefusesATextAFieldCannotHoldNamingTheField) {
    // A pointer to a Preference member lets one table check a different stored value in each case.
    const struct {
        const char* field;
        const char* bad;
        const char* message;
        int tab;
        const char* good;
        double Preference::*value;
        double stored;
    } cases[] = {
        {"MaxDataLapse", "-5",
         "Maximum Delay for Data takes a number of hours above 0; \u201C-5\u201D cannot be kept.", 0, "0.5",
         &Preference::maxLapse, 0.5},
        {"MaxDataLapse", "0",
         "Maximum Delay for Data takes a number of hours above 0; \u201C0\u201D cannot be kept.", 0, "400",
         &Preference::maxLapse, 400},
        {"RiskFreeRate", "",
         "Risk Free Interest Rate for US$ takes a per cent from 0 to 100; it cannot be left empty.", 0,
         "4.25", &Preference::rfRate, 0.0425},
        {"RiskFreeRate", "abc-99",
         "Risk Free Interest Rate for US$ takes a per cent from 0 to 100; \u201C"
         "abc-99\u201D cannot be kept.",
         0, "0", &Preference::rfRate, 0},
        {"TimeZone", "25",
         "Hour Difference with USA ET takes a number of hours from -24 to 24; \u201C25\u201D cannot "
         "be kept.",
         0, "-5.5", &Preference::lag, -5.5},
        {"MaxLoss", "-1", "Maximum Loss takes an amount of 0 US$ or more; \u201C-1\u201D cannot be kept.", 0,
         "2500", &Preference::maxLoss, 2500},
        {"Flatfee", "12abc", "Flat Fee takes an amount of 0 US$ or more; \u201C12abc\u201D cannot be kept.",
         1, "0", &Preference::flatFee, 0},
        {"CostTrans", "1,5",
         "Cost per Contract takes an amount of 0 US$ or more; \u201C1,5\u201D cannot be kept.", 1, "0.65",
         &Preference::CperT, 0.65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.bad + "\"");
        // Each case starts from the first-start values, so `before` is known.
        app->prifs.setFirstStartValues({});
        const Preference before = app->prifs;
        editPreferences([&](PreferencesDialog& d) {
            d.show();
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            // Tab 4 is shown first, so that OK must switch back to the tab of the faulty field (0
            // or 1).
            d.tabs()->setCurrentIndex(4);
            d.field(c.field)->setText(QString::fromUtf8(c.bad));
            // A second, valid edit shows that a refused OK stores nothing at all, not just the
            // faulty field.
            d.field("HelpServer")->setText(QStringLiteral("https://help.example"));
            // OK returns Rejected, the dialog stays open, and the warning is shown with the focus
            // on the field.
            EXPECT_EQ(ok(d), int(QDialog::Rejected));
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.warning()->text(), QString::fromUtf8(c.message));
            EXPECT_TRUE(d.warning()->isVisible());
            EXPECT_EQ(d.tabs()->currentIndex(), c.tab);
            EXPECT_EQ(QApplication::focusWidget(), d.field(c.field));
            EXPECT_DOUBLE_EQ(app->prifs.*c.value, before.*c.value);
            EXPECT_EQ(app->prifs.helpServer, before.helpServer); // nothing is stored
            d.field(c.field)->setText(QString::fromLatin1(c.good));
            return ok(d);
        });
        // For example, "4.25" per cent is stored as 0.0425, and "-5.5" hours is stored as-is.
        EXPECT_DOUBLE_EQ(app->prifs.*c.value, c.stored);
        EXPECT_EQ(app->prifs.helpServer, "https://help.example");
    }
}

// The delayed-quote service's address shows the default until changed, and is kept only
// when it differs from it.
TEST_F(Preferences, TheDelayedQuotesServiceIsKeptOnlyWhenChanged) {
    // With no stored address, the field shows kDefaultDelayedQuotes, and OK leaves the stored
    // value empty.
    app->prifs.delayedQuotes.clear();
    editPreferences([](PreferencesDialog& d) {
        EXPECT_EQ(d.field("DelayedQuotes")->text(), QString::fromLatin1(kDefaultDelayedQuotes));
        return ok(d);
    });
    EXPECT_TRUE(app->prifs.delayedQuotes.empty());
    editPreferences([](PreferencesDialog& d) {
        // The spaces around the address are trimmed before it is stored.
        d.field("DelayedQuotes")->setText(QStringLiteral(" https://quotes.example/api "));
        return ok(d);
    });
    EXPECT_EQ(app->prifs.delayedQuotes, "https://quotes.example/api");
    editPreferences([](PreferencesDialog& d) {
        EXPECT_EQ(d.field("DelayedQuotes")->text(), QStringLiteral("https://quotes.example/api"));
        // Setting the address back to the default empties the stored value again.
        d.field("DelayedQuotes")->setText(QString::fromLatin1(kDefaultDelayedQuotes));
        return ok(d);
    });
    EXPECT_TRUE(app->prifs.delayedQuotes.empty());
}

TEST_F(Preferences, ATemplateSwitchedOffSurvivesCancel) {
    for (const char* name : {"Long Call", "Long Put"}) {
        auto t = std::make_shared<Strategy>();
        t->name = name;
        t->description = std::string(name) + " described";
        t->enabled = true;
        app->stratTypes.push_back(t);
    }
    editPreferences([](PreferencesDialog& d) {
        QTableWidget& table = *d.strategyTable();
        EXPECT_EQ(table.rowCount(), 2);
        EXPECT_EQ(table.item(1, 1)->text(), QStringLiteral("Long Put"));
        // Unchecks "Long Put" in column 0; after Cancel it stays disabled while "Long Call" stays
        // enabled, so the switch applies without OK.
        table.item(1, 0)->setCheckState(Qt::Unchecked);
        d.findChild<QPushButton*>(QStringLiteral("Uncool"))->click();
        return d.result();
    });
    EXPECT_TRUE(app->stratTypes[0]->enabled);
    EXPECT_FALSE(app->stratTypes[1]->enabled);
}

TEST_F(Preferences, ARaisedMaximumLapseLetsTheNextQuoteFileLoad) {
    MainWindow& w = openWindow();
    // A file 300 hours old is refused under the starting maximum lapse and is accepted once the
    // lapse is 400.
    const QString old = writeQuotes(QStringLiteral("old.dat"), "XYZ CORP (XYZ)", 300); // 300 hours old
    app->LoadData(w.myIndex, 2, old);
    EXPECT_TRUE(w.doc().chains().empty());
    editPreferences([](PreferencesDialog& d) {
        d.field("MaxDataLapse")->setText(QStringLiteral("400"));
        return ok(d);
    });
    app->LoadData(w.myIndex, 2, old);
    EXPECT_EQ(w.doc().chains().size(), 1u);
}

// A separate App with its own hooks saves into a settings folder under the fixture's directory.
TEST_F(Preferences, SavedAtOnceIntoTheSettingsFolder) {
    vexa::DesktopHooks hooks;
    hooks.prefsFolder = dir.filePath(QStringLiteral("settings"));
    // This App runs the dialog through its own execModal, which sets the time zone and the help
    // address and clicks OK.
    hooks.execModal = [](QDialog& dialog) {
        auto& d = static_cast<PreferencesDialog&>(dialog);
        d.field("TimeZone")->setText(QStringLiteral("2"));
        d.field("HelpServer")->setText(QStringLiteral("https://help.example"));
        d.findChild<QPushButton*>(QStringLiteral("Cool"))->click();
        return d.result();
    };
    hooks.openUrl = [this](const QString& url) { opened.push_back(url); };
    App own(clock, messenger, hooks);
    own.prifs.setFirstStartValues({});
    QDir().mkpath(hooks.prefsFolder);
    // Without a help address, the help command is disabled.
    EXPECT_FALSE(own.menus.webHelp->isEnabled()); // no address yet
    own.menus.toolsPrefs->trigger();
    QFile general(QDir(hooks.prefsFolder).filePath(QStringLiteral("General.xml")));
    ASSERT_TRUE(general.open(QIODevice::ReadOnly));
    const QByteArray text = general.readAll();
    // General.xml already holds the new lag after OK, with no closing of the App; strategies.xml
    // is written as well.
    EXPECT_TRUE(text.contains("<lag>2</lag>"));
    EXPECT_TRUE(QFile::exists(QDir(hooks.prefsFolder).filePath(QStringLiteral("Settings/strategies.xml"))));
    EXPECT_TRUE(own.menus.webHelp->isEnabled());
    own.menus.webHelp->trigger();
    own.menus.theory->trigger();
    // Both help pages are built from the help address.
    EXPECT_EQ(opened,
              (std::vector<QString>{QStringLiteral("https://help.example/vexa/VexaHelp/help.html"),
                                    QStringLiteral("https://help.example/vexa/VexaHelp/theory.html")}));
}

TEST_F(Preferences, Screenshot) {
    editPreferences([](PreferencesDialog& d) {
        d.show();
        // Processing events before each grab lets the dialog lay itself out and paint; the images
        // go to VEXA_SCREENSHOT_DIR.
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
        EXPECT_TRUE(d.grab().toImage().save(
            QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("preferences.png"))));
        d.tabs()->setCurrentIndex(4);
        QApplication::processEvents();
        EXPECT_TRUE(d.grab().toImage().save(
            QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("preferences-data.png"))));
        return int(QDialog::Rejected);
    });
}

TEST_F(AppFixture, TheDisclaimerQuitsUnansweredAndDontShowStopsIt) {
    struct Case {
        const char* name;
        std::function<void(Disclaimer&)> user;
        bool declined, warnNextTime;
    };
    const std::vector<Case> cases = {
        {"accepted", [](Disclaimer& d) { d.findChild<QPushButton*>(QStringLiteral("Accept"))->click(); },
         false, true},
        {"accepted, don't show",
         [](Disclaimer& d) {
             d.dontShow()->setChecked(true);
             d.findChild<QPushButton*>(QStringLiteral("Accept"))->click();
         },
         false, false},
        {"cancelled", [](Disclaimer& d) { d.findChild<QPushButton*>(QStringLiteral("DontAccept"))->click(); },
         true, true},
        {"30 seconds unanswered",
         [](Disclaimer& d) {
             // The quitter is a 30000 ms timer that is already running when the dialog opens.
             EXPECT_EQ(d.quitter()->interval(), 30000);
             EXPECT_TRUE(d.quitter()->isActive());
             // Shortening the interval to 1 ms and restarting it lets the 50 ms wait see it fire.
             d.quitter()->setInterval(1); // the same timer, sooner
             d.quitter()->start();
             QTest::qWait(50);
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts its own quits and builds a fresh App.
        quits = 0;
        auto fresh = makeApp<App>();
        modal = [&](QDialog& dialog) {
            auto& d = static_cast<Disclaimer&>(dialog);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Warning"));
            c.user(d);
            return d.result();
        };
        fresh->Open();
        modal = nullptr;
        EXPECT_EQ(fresh->declined, c.declined);
        EXPECT_EQ(quits, c.declined ? 1 : 0);
        // A declined disclaimer quits once and opens no window; otherwise one window opens.
        EXPECT_EQ(fresh->registry.OW.size(), c.declined ? 0u : 1u);
        if (!c.declined) {
            // WarnOrNot stays true unless "don't show" was checked before accepting.
            EXPECT_EQ(fresh->WarnOrNot, c.warnNextTime);
        }
        fresh.reset();
        // Deferred deletions are carried out before the next App is built.
        flushDeletes();
    }
}

TEST_F(AppFixture, TheSensitivitiesColumnsChoiceSurvivesARestart) {
    vexa::DesktopHooks hooks;
    hooks.prefsFolder = dir.filePath(QStringLiteral("settings"));
    QDir().mkpath(hooks.prefsFolder);
    {
        App first(clock, messenger, hooks);
        first.Open();
        ASSERT_EQ(first.registry.OW.size(), 1u);
        EXPECT_FALSE(first.menus.viewSensitivities->isChecked());
        // The Delta column is hidden at first; the menu command shows it.
        EXPECT_TRUE(first.registry.OW.front()->dataTable()->isColumnHidden(ChainTableModel::Delta));
        first.menus.viewSensitivities->trigger();
        EXPECT_FALSE(first.registry.OW.front()->dataTable()->isColumnHidden(ChainTableModel::Delta));
        first.Close();
    }
    flushDeletes();
    App second(clock, messenger, hooks);
    second.Open();
    ASSERT_EQ(second.registry.OW.size(), 1u);
    EXPECT_TRUE(second.menus.viewSensitivities->isChecked());
    // The second App starts with the choice checked and the Rho column shown.
    EXPECT_FALSE(second.registry.OW.front()->dataTable()->isColumnHidden(ChainTableModel::Rho));
}
