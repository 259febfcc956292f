#pragma once

#include "marketdata/QuoteDays.h"
#include "portfolio/Portfolio.h"
#include "ui/FileTypes.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QThread;

namespace vexa {

// What the replay window takes from the application.
struct ReplayHooks {
    // Lets the user choose quote files; empty when cancelled.
    std::function<QStringList()> chooseFiles;
    // Lets the user choose a folder of quote files; empty when cancelled.
    std::function<QString()> chooseFolder;
    // Lets the user choose where to save a file of `type`, proposing `proposed`; empty when cancelled.
    std::function<QString(const FileType& type, const QString& proposed)> chooseSaveFile;
    // Reads quote files, each as of its own quote time, the end-of-day option files for
    // `underlying`; runs on a thread of its own and may be stopped through `progress`.
    std::function<QuoteDays(const std::vector<std::string>& files, const std::string& underlying,
                            ProgressSink* progress)>
        readDays;
    // Tells the user something (a file that could not be written).
    std::function<void(const QString& message)> tell;
    // Saves `bytes` as the file at `path` as every save of the application does: whole, or
    // not at all with the old file left as it was and the reason given.
    std::function<Status(const QString& path, const QByteArray& bytes)> save;
};

// The chart of a replay: the profit or loss and the underlying's price against the quote time.
class ReplayChartView : public QWidget {
    Q_OBJECT
public:
    explicit ReplayChartView(QWidget* parent = nullptr);
    void setSteps(std::vector<ReplayStep> steps);
    const std::vector<ReplayStep>& steps() const { return steps_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ReplayStep> steps_;
};

// "Replay": what positions really did through the quotes of the following days. The quote
// files (chosen files, a folder, or the snapshots of the underlying kept in the data folder)
// are read on a thread of its own with progress and Cancel; the positions are then valued
// on each, as the portfolio table values them. The window shows the profit or loss against
// the quote time beside the underlying's price, a table of the steps, a summary and the
// files left out with the reason; it exports the table as CSV and the chart as PNG or SVG.
class ReplayWindow : public QWidget {
    Q_OBJECT
public:
    // `positions` are copied; `title` names the portfolio they come from; `dataFolder` holds the snapshots.
    ReplayWindow(const Portfolio& positions, const QString& title, double rfRate, const QString& dataFolder,
                 ReplayHooks hooks, QWidget* parent = nullptr);
    // Stops a reading under way without waiting for it: the reading ends on its own, between
    // two files, and what it read is dropped.
    ~ReplayWindow() override;

    // Replays the positions on these files (a reading under way is stopped first).
    void replayFiles(const QStringList& files);
    // "Quote Files…", "Quote Folder…", "Saved Snapshots".
    void chooseFiles();
    void chooseFolder();
    void useSnapshots();
    // Stops the reading; the files read so far are replayed.
    void cancel();
    // Whether files are being read.
    bool running() const { return !worker_.isNull(); }

    // "Export Table…" (CSV) and "Export Chart…" (PNG or SVG); the file written, or why not.
    void exportTable();
    void exportChart();
    Status writeTable(const QString& path) const;
    Status writeChart(const QString& path) const;

    const ReplayRun& run() const { return run_; }
    // The underlying's symbol read from end-of-day option files.
    const std::string& underlying() const { return underlying_; }

Q_SIGNALS:
    // The files were read and the steps shown (also after Cancel).
    void finished();

private:
    Status save(const QString& path, const QByteArray& bytes) const;
    void started(int files);
    void read(const QuoteDays& days, int generation);
    void display();

    Portfolio positions_;
    double rfRate_;
    QString dataFolder_;
    ReplayHooks hooks_;
    std::string underlying_;
    ReplayRun run_;

    QPointer<QThread> worker_; // deletes itself when its reading ends
    std::shared_ptr<std::atomic<bool>> stop_;
    int generation_ = 0;

    QLabel* about_;
    QPushButton* files_;
    QPushButton* folder_;
    QPushButton* snapshots_;
    QPushButton* exportTable_;
    QPushButton* exportChart_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    ReplayChartView* chart_;
    QLabel* summary_;
    QTableWidget* table_;
    QLabel* skippedLabel_;
    QListWidget* skipped_;
};

} // namespace vexa
