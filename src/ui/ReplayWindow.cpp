/*
 * Replays a private copy of a portfolio over a series of quote files and shows the result as a
 * chart, a table of steps, a summary and a list of files left out. The user picks files, a folder
 * or the saved snapshots; a worker thread reads them through hooks_.readDays, and back on the
 * interface thread replayDays turns them into the steps that display() shows. A generation counter
 * and a stop flag shared with each reading tie results and progress to the request that started
 * them, so an older or cancelled reading never overwrites a newer one. Exports draw or write into
 * memory and hand the bytes to the save hook; ReplayChartView only paints the steps it is given.
 */
#include "ui/ReplayWindow.h"

#include "charts/ReplayChart.h"
#include "model/Format.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

namespace vexa {
namespace {

// Two decimals with thousands separators; a negative value gets a leading minus.
QString dollars(double v) {
    return QString::fromStdString(formatNumber(v, "#,##0.00;-#,##0.00"));
}

QString figure(double v, const char* mask) {
    return QString::fromStdString(formatNumber(v, mask));
}

// Counts the files read and answers Cancel, from the reading thread.
// What it shows goes through the application, which outlives the window: `show` runs on the
// interface thread and asks there whether the window is still open.
class ReplayProgress final : public ProgressSink {
public:
    ReplayProgress(std::function<void(int)> show, std::shared_ptr<std::atomic<bool>> stop)
        : show_(std::move(show)), stop_(std::move(stop)) {}
    // The running total is kept on the reading thread and each call posts a copy of it, queued on
    // the application object, so show always runs on the interface thread even after this sink is
    // gone.
    void advance(std::int64_t amount) override {
        done_ += static_cast<int>(amount);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [show = show_, done = done_] { show(done); }, Qt::QueuedConnection);
    }
    // The sink holds its own pointer to the flag, so it keeps seeing the flag of its own reading
    // after the window has made a new one.
    bool cancelled() const override { return stop_->load(); }

private:
    std::function<void(int)> show_;
    std::shared_ptr<std::atomic<bool>> stop_;
    int done_ = 0;
};

// Fourteen columns; display() builds its texts in this same order and aligns and colours them by
// these column indexes.
const char* const kColumns[] = {"Quote Time", "Price", "Value",  "Profit/Loss", "Delta",   "Gamma",   "Theta",
                                "Vega",       "Rho",   "Quoted", "Model",       "Expired", "Not Yet", "File"};

} // namespace

ReplayChartView::ReplayChartView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("replayChart"));
    // At least fourteen text lines tall, so the chart never collapses in the splitter.
    setMinimumHeight(fontMetrics().height() * 14);
}

void ReplayChartView::setSteps(std::vector<ReplayStep> steps) {
    steps_ = std::move(steps);
    update();
}

QSize ReplayChartView::sizeHint() const {
    const int line = fontMetrics().height();
    return {line * 48, line * 18};
}

void ReplayChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Drafting::paintReplayChart(p, rect(), steps_);
}

ReplayWindow::ReplayWindow(const Portfolio& positions, const QString& title, double rfRate,
                           const QString& dataFolder, ReplayHooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window), rfRate_(rfRate), dataFolder_(dataFolder), hooks_(std::move(hooks)),
      stop_(std::make_shared<std::atomic<bool>>(false)) {
    setObjectName(QStringLiteral("ReplayWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Replay: %1").arg(title));
    // The positions are cloned and null entries skipped, so the replay keeps its own copies for
    // its whole life.
    for (const AssetPtr& a : positions.assets)
        if (a) positions_.assets.push_back(a->clone());
    for (const OptionPtr& o : positions.options)
        if (o) positions_.options.push_back(o->cloneOption());
    // The underlying comes from the first option's asset, else the first asset's Ticker, else it
    // is empty.
    const std::string asset = !positions_.options.empty()  ? positions_.options.front()->asset
                              : !positions_.assets.empty() ? positions_.assets.front()->Ticker
                                                           : std::string();
    underlying_ = eodSymbolOf(asset);

    auto* layout = new QVBoxLayout(this);
    const std::size_t count = positions_.options.size() + positions_.assets.size();
    about_ = new QLabel(
        QStringLiteral("%1 position%2 of %3 from %4, valued on the quotes of each file as the "
                       "portfolio table values them: at the file's quotes; on the tree where a "
                       "file no longer lists an option (\u201Cmodel\u201D); at its payoff on its "
                       "expiration day once expired; not before the day it was opened. Value is "
                       "what the positions would fetch: longs at the bid, shorts at minus the ask.")
            .arg(count)
            .arg(count == 1 ? QString() : QStringLiteral("s"))
            .arg(QString::fromStdString(asset), title),
        this);
    about_->setObjectName(QStringLiteral("replayAbout"));
    about_->setWordWrap(true);
    layout->addWidget(about_);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption, void (ReplayWindow::*act)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, act);
        buttons->addWidget(b);
        return b;
    };
    files_ = button("replayFiles", QStringLiteral("Quote Files\u2026"), &ReplayWindow::chooseFiles);
    folder_ = button("replayFolder", QStringLiteral("Quote Folder\u2026"), &ReplayWindow::chooseFolder);
    snapshots_ = button("replaySnapshots", QStringLiteral("Saved Snapshots"), &ReplayWindow::useSnapshots);
    snapshots_->setToolTip(
        QStringLiteral("The delayed quotes of %1 downloaded so far, kept in the data folder")
            .arg(QString::fromStdString(underlying_)));
    buttons->addStretch(1);
    exportTable_ =
        button("replayExportTable", QStringLiteral("Export Table\u2026"), &ReplayWindow::exportTable);
    exportChart_ =
        button("replayExportChart", QStringLiteral("Export Chart\u2026"), &ReplayWindow::exportChart);
    layout->addLayout(buttons);

    auto* working = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("replayProgress"));
    progress_->setFormat(QStringLiteral("Reading file %v of %m"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("replayCancel"));
    connect(cancel_, &QPushButton::clicked, this, &ReplayWindow::cancel);
    working->addWidget(progress_, 1);
    working->addWidget(cancel_);
    // Both keep their space while hidden, so showing them during a reading does not shift the rest
    // of the layout.
    for (QWidget* w : {static_cast<QWidget*>(progress_), static_cast<QWidget*>(cancel_)}) {
        QSizePolicy keep = w->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        w->setSizePolicy(keep);
        w->hide();
    }
    layout->addLayout(working);

    auto* split = new QSplitter(Qt::Vertical, this);
    chart_ = new ReplayChartView(split);
    auto* lower = new QWidget(split);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    summary_ = new QLabel(lower);
    summary_->setObjectName(QStringLiteral("replaySummary"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary_->setMinimumHeight(fontMetrics().lineSpacing() * 2 + 4);
    lowerLayout->addWidget(summary_);
    table_ = new QTableWidget(0, static_cast<int>(std::size(kColumns)), lower);
    table_->setObjectName(QStringLiteral("replaySteps"));
    QStringList headings;
    for (const char* c : kColumns)
        headings << QString::fromLatin1(c);
    table_->setHorizontalHeaderLabels(headings);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setMinimumHeight(fontMetrics().height() * 9);
    lowerLayout->addWidget(table_, 1);
    skippedLabel_ = new QLabel(QStringLiteral("Files left out:"), lower);
    skipped_ = new QListWidget(lower);
    skipped_->setObjectName(QStringLiteral("replaySkipped"));
    skipped_->setMaximumHeight(fontMetrics().height() * 5);
    skippedLabel_->hide();
    skipped_->hide();
    lowerLayout->addWidget(skippedLabel_);
    lowerLayout->addWidget(skipped_);
    split->addWidget(chart_);
    split->addWidget(lower);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    layout->addWidget(split, 1);

    const int line = fontMetrics().height();
    resize(line * 66, line * 54);
}

ReplayWindow::~ReplayWindow() {
    // A file being read (a large one, or one on a slow disk) is not waited for: the reading
    // stops at the next file and its thread deletes itself.
    stop_->store(true);
}

void ReplayWindow::chooseFiles() {
    if (!hooks_.chooseFiles) return;
    const QStringList files = hooks_.chooseFiles();
    if (!files.isEmpty()) replayFiles(files);
}

void ReplayWindow::chooseFolder() {
    if (!hooks_.chooseFolder) return;
    const QString folder = hooks_.chooseFolder();
    if (folder.isEmpty()) return;
    std::string problem;
    QStringList files;
    // filesInFolder reports failure through `problem`; a failure is told before an empty folder
    // is.
    for (const std::string& file : filesInFolder(QFile::encodeName(folder).toStdString(), problem))
        files << QFile::decodeName(QByteArray::fromStdString(file));
    if (!problem.empty()) {
        if (hooks_.tell) hooks_.tell(QString::fromStdString(problem));
        return;
    }
    if (files.isEmpty()) {
        if (hooks_.tell) hooks_.tell(QStringLiteral("The folder \u201C%1\u201D holds no files.").arg(folder));
        return;
    }
    replayFiles(files);
}

void ReplayWindow::useSnapshots() {
    QStringList files;
    // The snapshots are those of underlying_ found in the data folder given at construction.
    for (const std::string& file : savedSnapshots(QFile::encodeName(dataFolder_).toStdString(), underlying_))
        files << QFile::decodeName(QByteArray::fromStdString(file));
    if (files.isEmpty()) {
        if (hooks_.tell)
            hooks_.tell(
                QStringLiteral("No delayed quotes of %1 are kept in the data folder \u201C%2\u201D yet: "
                               "Data \u25B8 Download Delayed Quotes keeps each download there.")
                    .arg(QString::fromStdString(underlying_), dataFolder_));
        return;
    }
    replayFiles(files);
}

// Starts a fresh reading of `files`, replacing any reading still under way.
void ReplayWindow::replayFiles(const QStringList& files) {
    if (worker_) {
        // A reading under way stops between two files; what it read is dropped.
        stop_->store(true);
        worker_ = nullptr;
    }
    // Without readDays, a reading already under way is still stopped and nothing new starts.
    if (!hooks_.readDays) return;
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // Each reading gets the next number: if reading 1 is still running when reading 2 starts, both
    // the progress and the result of reading 1 arrive with 1 and are ignored.
    const int generation = ++generation_;
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& f : files)
        paths.push_back(QFile::encodeName(f).toStdString());
    started(static_cast<int>(paths.size()));
    // The window deletes itself on close, so every posted callback reaches it only through this
    // guarded pointer.
    const QPointer<ReplayWindow> window = this;
    auto show = [window, generation](int done) {
        if (ReplayWindow* open = window.data(); open != nullptr && generation == open->generation_)
            open->progress_->setValue(done);
    };
    // The thread captures copies of the paths, reader, underlying and flag, so it touches no
    // member of the window while it runs.
    QThread* worker = QThread::create([window, paths = std::move(paths), reader = hooks_.readDays,
                                       underlying = underlying_, stop = stop_, show, generation] {
        ReplayProgress progress(show, stop);
        QuoteDays days;
        try {
            days = reader(paths, underlying, &progress);
        } catch (const std::exception&) {
            days.cancelled = true;
        }
        // The result is posted to the application object, queued, so read() runs on the interface
        // thread and only if the window still exists.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window, days = std::move(days), generation] {
                if (ReplayWindow* open = window.data(); open != nullptr) open->read(days, generation);
            },
            Qt::QueuedConnection);
    });
    // The thread deletes itself once finished; worker_ only marks a reading as busy and is never
    // used to reach the thread after start().
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker_ = worker;
    worker->start();
}

void ReplayWindow::started(int files) {
    // The range is the file count, so the bar's text reads "Reading file 3 of 10" while the third
    // of ten files is being read.
    progress_->setRange(0, files);
    progress_->setValue(0);
    progress_->show();
    cancel_->show();
    summary_->setText(QStringLiteral("Reading %1 files\u2026").arg(files));
}

void ReplayWindow::cancel() {
    // Only the current reading's flag is set; ReplayProgress::cancelled passes it to the reader.
    stop_->store(true);
}

void ReplayWindow::read(const QuoteDays& days, int generation) {
    // A result from a replaced reading is dropped.
    if (generation != generation_) return;
    // Clearing worker_ lets the next replayFiles start without stopping anything.
    worker_ = nullptr; // its work is done; it deletes itself
    progress_->hide();
    cancel_->hide();
    run_ = replayDays(positions_, days, rfRate_);
    display();
    // The "Stopped" note goes in front of whatever summary display() wrote.
    if (days.cancelled)
        summary_->setText(QStringLiteral("Stopped: the files read before Cancel are replayed. ") +
                          summary_->text());
    Q_EMIT finished();
}

void ReplayWindow::display() {
    chart_->setSteps(run_.steps);
    // The row count is set first, then every cell is given a new item, replacing the items of the
    // previous run.
    table_->setRowCount(static_cast<int>(run_.steps.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const ReplayStep& s = run_.steps[static_cast<std::size_t>(row)];
        const DateTime& t = s.quoteTime;
        const QString texts[] = {
            QStringLiteral("%1-%2-%3 %4:%5")
                .arg(t.year(), 4, 10, QLatin1Char('0'))
                .arg(t.month(), 2, 10, QLatin1Char('0'))
                .arg(t.day(), 2, 10, QLatin1Char('0'))
                .arg(t.hour(), 2, 10, QLatin1Char('0'))
                .arg(t.minute(), 2, 10, QLatin1Char('0')),
            dollars(s.price),
            dollars(s.marketValue),
            dollars(s.result),
            figure(s.sensitivities.delta, "0.00;-0.00"),
            figure(s.sensitivities.gamma, "0.0000;-0.0000"),
            figure(s.sensitivities.theta, "0.00;-0.00"),
            figure(s.sensitivities.vega, "0.00;-0.00"),
            figure(s.sensitivities.rho, "0.00;-0.00"),
            QString::number(s.quoted),
            QString::number(s.modelled),
            QString::number(s.expired),
            QString::number(s.notYet),
            QFileInfo(QFile::decodeName(QByteArray::fromStdString(s.source))).fileName()};
        for (int column = 0; column < static_cast<int>(std::size(texts)); ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            // Columns 1 to 12 hold numbers and are right-aligned; the time and the file name stay
            // left-aligned.
            if (column > 0 && column < 13) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Profit/loss is red below zero and green at zero or above.
            if (column == 3) item->setForeground(s.result < 0 ? QColor(217, 0, 0) : QColor(0, 130, 0));
            // The cell shows only the file name; its tooltip keeps the full path.
            if (column == 13) item->setToolTip(QFile::decodeName(QByteArray::fromStdString(s.source)));
            table_->setItem(row, column, item);
        }
    }
    table_->resizeColumnsToContents();

    skipped_->clear();
    for (const QuoteDay& day : run_.skipped)
        skipped_->addItem(QString::fromStdString(day.message));
    skippedLabel_->setVisible(!run_.skipped.empty());
    skipped_->setVisible(!run_.skipped.empty());

    // With no steps and nothing skipped, no files were given and the summary is empty; with
    // skipped files it names run_.held.
    if (run_.steps.empty()) {
        summary_->setText(run_.skipped.empty()
                              ? QString()
                              : QStringLiteral("No file holds the quotes of %1: nothing to replay.")
                                    .arg(QString::fromStdString(run_.held)));
    } else {
        const ReplaySummary& s = run_.summary;
        summary_->setText(
            QStringLiteral(
                "%1 quote files over %2 days. Profit/loss at the end US$ %3, best US$ %4, worst US$ "
                "%5, largest drawdown from a high US$ %6.\nAt the last price (US$ %7) the exercise "
                "curve predicted US$ %8.")
                .arg(run_.steps.size())
                .arg(figure(s.days, s.days == std::floor(s.days) ? "0" : "0.0"), dollars(s.last),
                     dollars(s.best), dollars(s.worst), dollars(s.drawdown), dollars(run_.steps.back().price),
                     dollars(s.predicted)));
    }
    // Both exports are offered only when there are steps to export.
    exportTable_->setEnabled(!run_.steps.empty());
    exportChart_->setEnabled(!run_.steps.empty());
}

void ReplayWindow::exportTable() {
    if (!hooks_.chooseSaveFile || run_.steps.empty()) return;
    const QString path = hooks_.chooseSaveFile({QStringLiteral("CSV"), {QStringLiteral(".csv")}},
                                               QStringLiteral("Replay.csv"));
    if (path.isEmpty()) return;
    // A failed write is reported only when a tell hook exists; otherwise it passes silently.
    if (Status written = writeTable(path); !written.ok() && hooks_.tell)
        hooks_.tell(QString::fromStdString(written.message()));
}

void ReplayWindow::exportChart() {
    if (!hooks_.chooseSaveFile || run_.steps.empty()) return;
    const QString path =
        hooks_.chooseSaveFile({QStringLiteral("Picture"), {QStringLiteral(".png"), QStringLiteral(".svg")}},
                              QStringLiteral("Replay.png"));
    if (path.isEmpty()) return;
    if (Status written = writeChart(path); !written.ok() && hooks_.tell)
        hooks_.tell(QString::fromStdString(written.message()));
}

Status ReplayWindow::save(const QString& path, const QByteArray& bytes) const {
    // Without a save hook, every export fails with this message.
    if (!hooks_.save) return Status::failure("The replay cannot be saved here.");
    return hooks_.save(path, bytes);
}

Status ReplayWindow::writeTable(const QString& path) const {
    const std::string csv = replayCsv(run_.steps);
    return save(path, QByteArray::fromStdString(csv));
}

Status ReplayWindow::writeChart(const QString& path) const {
    // The picture is at least the view's size hint, so a view that is small or not yet laid out
    // still exports at a readable size.
    const QSize size = chart_->size().expandedTo(chart_->sizeHint());
    const std::string name = QFileInfo(path).fileName().toStdString();
    // Drawn into memory first, then saved whole or not at all.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Only a name ending in .svg, in any letter case, gives SVG; every other name gets PNG bytes.
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(windowTitle());
        {
            QPainter p(&svg);
            p.setFont(chart_->font());
            Drafting::paintReplayChart(p, QRectF(QPointF(0, 0), size), run_.steps);
        }
        return save(path, bytes);
    }
    // The PNG is drawn at twice the pixel count with a device pixel ratio of 2, so painting still
    // uses logical sizes: 600 by 400 gives a 1200 by 800 picture.
    QImage picture(size * 2, QImage::Format_RGB32);
    picture.setDevicePixelRatio(2);
    {
        QPainter p(&picture);
        p.setFont(chart_->font());
        Drafting::paintReplayChart(p, QRectF(QPointF(0, 0), size), run_.steps);
    }
    // If PNG encoding fails, nothing is saved and the message names the file.
    if (!picture.save(&buffer, "PNG"))
        return Status::failure("The chart could not be written to \u201C" + name +
                               "\u201D: the picture could not be made.");
    return save(path, bytes);
}

} // namespace vexa
