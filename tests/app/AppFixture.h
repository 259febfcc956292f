#pragma once

#include "app/App.h"
#include "app/WindowCommands.h"
#include "marketdata/DataFolder.h"
#include "marketdata/SampleQuotes.h"
#include "ui/MainWindow.h"
#include "ui/PortfolioPanel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

struct RecordingMessenger : vexa::Messenger {
    std::vector<std::string> seen;
    int beeps = 0;
    void message(const std::string& text) override { seen.push_back(text); }
    void beep() override { ++beeps; }
};

// An application on a fixed clock, with a recording messenger, an open dialog that
// answers from a queue and a quit that is only counted. Quote files are written into a
// temporary folder, which also stands for the application's folder.
class AppFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    vexa::FixedClock clock{vexa::DateTime::fromFields(2024, 3, 15, 12, 0, 0)};
    RecordingMessenger messenger;
    std::deque<QString> dialogAnswers;       // an empty answer is a cancel
    std::vector<QString> dialogTypes;        // the file type of every dialog shown
    QStringList filesAnswer;                 // the files chosen where several may be; empty: Cancel
    std::deque<QString> saveAnswers;         // the save dialog's answers; an empty one cancels
    std::deque<QString> folderAnswers;       // the folder dialog's answers; an empty one cancels
    std::deque<vexa::SaveAnswer> askAnswers; // answers to "save the changes?", Discard when none are left
    std::vector<QString> askedFor;           // the portfolio named by every such question
    std::vector<QString> opened;             // addresses handed to the browser
    // Answers a modal dialog for the user; none: every dialog is accepted as it stands.
    std::function<int(QDialog&)> modal;
    int replaceQuestions = 0;              // "Replace the portfolio?" asked
    std::deque<bool> confirmAnswers;       // answers to other questions; Cancel when none are left
    std::vector<QString> confirmed;        // the details of every such question
    QString itemAnswer;                    // the item chosen when a list is offered; empty: Cancel
    std::vector<QStringList> listsOffered; // every list offered to choose from
    vexa::ReplaceAnswer replaceAnswer = vexa::ReplaceAnswer::Replace;
    bool replaceChanged = false; // what the last replace question said of the positions
    int quits = 0;
    std::unique_ptr<vexa::App> app;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app = makeApp<vexa::App>();
        // A plain window: first-start preferences without a data action.
        app->prifs.setFirstStartValues({});
        app->prifs.dataOptions = 3;
        offTheInternet(app->prifs);
    }

    // Quotes and daily prices are never fetched from the Internet: every service's address
    // points at a port of this computer where nothing listens.
    static void offTheInternet(vexa::Preference& prefs) {
        prefs.historical = "http://127.0.0.1:9/table.csv?";
        prefs.delayedQuotes = "http://127.0.0.1:9";
    }
    // An application whose start-up preferences, first start included, are kept off the
    // Internet the same way.
    template <class A> class OffTheInternet final : public A {
    public:
        using A::A;

    protected:
        void LoadPrefs() override {
            A::LoadPrefs();
            offTheInternet(this->prifs);
        }
    };

    void TearDown() override {
        app.reset();
        flushDeletes();
    }

    template <class A> std::unique_ptr<A> makeApp() {
        vexa::DesktopHooks hooks;
        hooks.chooseOpenFile = [this](const vexa::FileType& type) {
            dialogTypes.push_back(type.name);
            if (dialogAnswers.empty()) return QString();
            QString answer = dialogAnswers.front();
            dialogAnswers.pop_front();
            return answer;
        };
        hooks.chooseOpenFiles = [this](const vexa::FileType& type) {
            dialogTypes.push_back(type.name);
            return filesAnswer;
        };
        hooks.chooseSaveFile = [this](const vexa::FileType& type, const QString&) {
            dialogTypes.push_back(type.name);
            if (saveAnswers.empty()) return QString();
            QString answer = saveAnswers.front();
            saveAnswers.pop_front();
            return answer;
        };
        hooks.chooseFolder = [this](const QString&, const QString&) {
            if (folderAnswers.empty()) return QString();
            QString answer = folderAnswers.front();
            folderAnswers.pop_front();
            return answer;
        };
        hooks.askToSave = [this](const QString& title) {
            askedFor.push_back(title);
            if (askAnswers.empty()) return vexa::SaveAnswer::Discard;
            const vexa::SaveAnswer answer = askAnswers.front();
            askAnswers.pop_front();
            return answer;
        };
        hooks.openUrl = [this](const QString& url) { opened.push_back(url); };
        hooks.execModal = [this](QDialog& dialog) { return modal ? modal(dialog) : int(QDialog::Accepted); };
        hooks.confirmReplace = [this](bool changed) {
            ++replaceQuestions;
            replaceChanged = changed;
            return replaceAnswer;
        };
        hooks.confirm = [this](const QString&, const QString& details, const QString&) {
            confirmed.push_back(details);
            if (confirmAnswers.empty()) return false;
            const bool answer = confirmAnswers.front();
            confirmAnswers.pop_front();
            return answer;
        };
        hooks.quit = [this] { ++quits; };
        hooks.chooseItem = [this](const QString&, const QString&, const QStringList& items) {
            listsOffered.push_back(items);
            return itemAnswer;
        };
        hooks.applicationFolder = dir.path();
        adjustHooks(hooks);
        return std::make_unique<OffTheInternet<A>>(clock, messenger, hooks);
    }
    // What a fixture adds to the desktop's hooks of the applications it makes (a settings
    // folder, a credential store); nothing here.
    virtual void adjustHooks(vexa::DesktopHooks&) {}

    // Closed windows delete themselves once control returns to the event loop.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A generated quote file for `underlying`, quoted `hoursAgo` hours before the clock.
    QString writeQuotes(const QString& name, const std::string& underlying, int hoursAgo = 0,
                        int expirations = 2, int strikes = 5) {
        vexa::SampleSpec sample;
        sample.underlying = underlying;
        sample.now = clock.now();
        sample.now.setHour(sample.now.hour() - hoursAgo);
        sample.expirations = expirations;
        sample.strikes = strikes;
        return writeFile(name, vexa::makeSampleQuotes(sample));
    }

    // A generated day of end-of-day data in `dataFolder`/data_YYYYMMDD; returns that folder.
    QString writeEodDay(const QString& dataFolder, const vexa::DateTime& day,
                        const std::vector<vexa::SampleStock>& stocks) {
        const vexa::SampleEodDay files = vexa::makeSampleEodDay(day, stocks);
        const QString folder = QDir(dataFolder).filePath(QString::fromStdString(vexa::dayFolderName(day)));
        QDir().mkpath(folder);
        writeFile(QDir(folder).filePath(QString::fromStdString(vexa::stockFileName(day))), files.stocks);
        writeFile(QDir(folder).filePath(QString::fromStdString(vexa::optionFileName(day))), files.options);
        return folder;
    }

    QString writeFile(const QString& name, const std::string& body) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body.data(), static_cast<qint64>(body.size()));
        return path;
    }

    vexa::MainWindow& window(int index) { return *app->registry.OW.at(static_cast<std::size_t>(index)); }

    // A registered window with no data action.
    vexa::MainWindow& openWindow() {
        app->OpenNewDoc();
        return window(static_cast<int>(app->registry.OW.size()) - 1);
    }

    template <class T> static T* control(QWidget& w, const char* name) {
        T* found = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Drops `text` on `target` as a drag from another control would, with `keys` held.
    static bool dropText(QWidget* target, const QString& text, Qt::KeyboardModifiers keys) {
        QMimeData mime;
        mime.setText(text);
        return dropMime(target, &mime, keys);
    }
    static bool dropMime(QWidget* target, QMimeData* mime, Qt::KeyboardModifiers keys) {
        const QPoint at(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, keys);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, keys);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }

    // Options of the selected chain recorded as if their codes (joined by "____") were
    // dropped on the portfolio table.
    static void addOptions(vexa::MainWindow& w, const QString& codes, bool sale) {
        std::vector<std::string> symbols;
        for (const QString& code : codes.split(QStringLiteral("____"), Qt::SkipEmptyParts))
            symbols.push_back(code.toStdString());
        w.document().addOptionsByCode(symbols, sale);
    }
    static void addOptions(vexa::MainWindow* w, const QString& codes, bool sale) {
        addOptions(*w, codes, sale);
    }

    // A quote file dropped on the window's options chain table.
    void dropFile(vexa::MainWindow& w, const QString& path) {
        app->loader().load(w, {vexa::QuoteRoad::Drop, path, nullptr, {}, {}});
    }
    // A day folder dropped on the window's asset table.
    void useDayFolder(vexa::MainWindow& w, const QString& folder) {
        app->dataWindows().useDayFolder(w, folder,
                                        vexa::dataFolderDay(QFileInfo(folder).fileName().toStdString()));
    }

    QStringList windowList() const {
        QStringList captions;
        for (int k = 0; k < app->menus.fileName.count(); ++k)
            captions << app->menus.fileName.caption(k);
        return captions;
    }
};

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
