/*
 * Fetches one trading day's end-of-day archive and unpacks it. A click works out the day and its
 * paths. If the archive and its stock file are already there, it goes straight to loading;
 * otherwise it asks the FeedSocket to fetch the archive into the data folder. The socket's signals
 * drive the bars and the status line. A finished download starts the unpack hook on its own
 * QThread, which shares only an Unpacking record with the window. The thread's end hands its
 * Status to unpacked, which either discards the archive or stores the login, loads the asset table
 * and accepts the dialog.
 */
#include "ui/FindQuoteWindow.h"

#include "marketdata/DataFolder.h"
#include "net/EodServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace vexa {

FindQuoteWindow::FindQuoteWindow(Preference& prefs, bool& brindle, const Clock& clock, Messenger& messenger,
                                 FindQuoteHooks hooks, QWidget* parent)
    : QDialog(parent), prefs_(prefs), brindle_(brindle), clock_(clock), messenger_(messenger),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("FindQuote"));
    setWindowTitle(QStringLiteral("Quote Window"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Login"), this), 0, 0);
    nameSlot_ = new QLineEdit(this);
    nameSlot_->setObjectName(QStringLiteral("NameSlot"));
    grid->addWidget(nameSlot_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Password"), this), 1, 0);
    passwordSlot_ = new QLineEdit(this);
    passwordSlot_->setObjectName(QStringLiteral("PasswordSlot"));
    passwordSlot_->setEchoMode(QLineEdit::Password);
    grid->addWidget(passwordSlot_, 1, 1, 1, 2);

    auto* progressRow = new QHBoxLayout;
    downloadArrows_ = new QProgressBar(this);
    downloadArrows_->setObjectName(QStringLiteral("DownloadArrows"));
    // A range of 0 to 0 makes Qt draw a busy indicator with no percentage.
    downloadArrows_->setRange(0, 0);
    downloadArrows_->setTextVisible(false);
    downloadArrows_->setFixedSize(20, 12);
    toGo_ = new QProgressBar(this);
    toGo_->setObjectName(QStringLiteral("ToGo"));
    toGo_->setRange(0, 100);
    toGo_->setTextVisible(false);
    toGo_->setFixedHeight(12);
    progressRow->addWidget(downloadArrows_);
    progressRow->addWidget(toGo_, 1);
    grid->addLayout(progressRow, 2, 0, 1, 3);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Status"));
    status_->setWordWrap(true);
    status_->setMinimumWidth(380);
    grid->addWidget(status_, 3, 0, 1, 3);

    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("uncool"));
    download_ = new QPushButton(QStringLiteral("Download Now"), this);
    download_->setObjectName(QStringLiteral("Download"));
    download_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(download_);
    grid->addLayout(buttons, 4, 0, 1, 3);
    downloadArrows_->hide();
    toGo_->hide();
    status_->hide();

    // The fields start from the login kept in prefs, which unpacked writes there after a
    // successful unpack.
    if (brindle_) {
        nameSlot_->setText(QString::fromStdString(prefs_.brindle_login));
        passwordSlot_->setText(QString::fromStdString(prefs_.brindle_password));
    }
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // With brindle_ false, as after a completed download, the button does nothing.
    connect(download_, &QPushButton::clicked, this, [this] {
        if (brindle_) getBrindle();
    });
    connect(&socket_, &FeedSocket::connected, this, &FindQuoteWindow::onConnected);
    connect(&socket_, &FeedSocket::receiveProgress, this, &FindQuoteWindow::onProgress);
    connect(&socket_, &FeedSocket::error, this, &FindQuoteWindow::onError);
    connect(&socket_, &FeedSocket::downloadComplete, this, &FindQuoteWindow::onComplete);
    // The socket passes user and password by reference; answerLogin fills them or leaves them as
    // they are.
    connect(&socket_, &FeedSocket::authenticationRequired, this, &FindQuoteWindow::answerLogin);
    unpackTicker_.setInterval(100);
    // The unpack thread never touches widgets; this timer reads its atomic counters instead. For
    // 3,000,000 bytes written of 12,000,000 the bar shows 25; a total of 0 leaves the bar in the
    // busy state onComplete set.
    connect(&unpackTicker_, &QTimer::timeout, this, [this] {
        if (!unpacking_) return;
        const std::uint64_t total = unpacking_->total, written = unpacking_->written;
        if (total > 0) {
            toGo_->setRange(0, 100);
            toGo_->setValue(static_cast<int>(std::min(written, total) * 100 / total));
        }
    });
}

// Setting cancel makes the unpack's progress callback return false on its next call, and the wait
// blocks until the thread ends. The QPointer is null once the thread has finished and deleted
// itself.
FindQuoteWindow::~FindQuoteWindow() {
    if (unpacking_) {
        unpacking_->cancel = true;
        if (QThread* t = unpackThread_.data()) t->wait();
        // A cancelled unpack leaves no archive to be taken for the day's.
        QFile::remove(zippedfile_);
    }
}

void FindQuoteWindow::getBrindle() {
    // The day follows the clock and prefs_.lag; the archive and the day folder are both placed
    // directly in prefs_.dataPath.
    day_ = latestTradingDay(clock_.now(), prefs_.lag);
    const QDir dataDir(QString::fromStdString(prefs_.dataPath));
    zippedfile_ = dataDir.filePath(QString::fromStdString(dayArchiveName(day_)));
    dayFolder_ = dataDir.filePath(QString::fromStdString(dayFolderName(day_)));
    const QString stockFile = QString::fromStdString(stockFileName(day_));

    // The day is already here, its stock file whole: list it at once.
    if (QFileInfo(zippedfile_).isFile() && holdsDayFile(QFile::encodeName(dayFolder_).toStdString(),
                                                        QFile::encodeName(stockFile).toStdString())) {
        if (hooks_.loadAssetTable) hooks_.loadAssetTable(dayFolder_, day_);
        accept();
        return;
    }

    const Result<QUrl> address =
        eodArchiveAddress(QString::fromStdString(prefs_.eodServer), QFileInfo(zippedfile_).fileName());
    // A bad service address beeps and shows its reason; nothing is fetched and the button stays
    // enabled.
    if (!address.ok()) {
        messenger_.beep();
        status_->setText(QString::fromStdString(address.message()));
        status_->show();
        adjustSize();
        return;
    }
    if (!QDir().mkpath(dataDir.path())) {
        status_->setText(QStringLiteral("The data folder \"%1\" cannot be created.").arg(dataDir.path()));
        status_->show();
        return;
    }
    // Kept for answerLogin, which gives the login only to this service.
    service_ = address.value();
    // Re-enabled by onError or by a failed unpack; a success closes the dialog instead.
    download_->setEnabled(false);
    FetchLimits limits = fetchLimits(FetchKind::Archive);
    // The archive limits apply except for the minimum rate, which comes from the user's
    // preferences.
    limits.minBytesPerSecond = prefs_.minTransferRate;
    socket_.setLimits(limits);
    socket_.get(service_, zippedfile_);
}

void FindQuoteWindow::answerLogin(const QUrl& url, QString& user, QString& password) const {
    // The login goes only to the server of the configured address, over the scheme checked
    // before the download started.
    if (!sameService(url, service_)) return;
    user = nameSlot_->text();
    password = passwordSlot_->text();
}

void FindQuoteWindow::onConnected() {
    downloadArrows_->show();
    toGo_->show();
    status_->show();
    status_->setText(QStringLiteral("Connected..."));
}

// For 512 of 2,048 bytes the bar shows 25. A total of 0 or less, as when the length is unknown,
// switches the bar to busy mode. received is capped at total so the value never passes 100.
void FindQuoteWindow::onProgress(qint64 received, qint64 total) {
    status_->setText(QStringLiteral("Downloading file..."));
    if (total > 0) {
        toGo_->setRange(0, 100);
        toGo_->setValue(static_cast<int>(std::min<qint64>(received, total) * 100 / total));
    } else {
        toGo_->setRange(0, 0);
    }
}

void FindQuoteWindow::onError(int code, const QString& why) {
    toGo_->hide();
    downloadArrows_->hide();
    toGo_->setRange(0, 100);
    status_->setText(QStringLiteral("%1: %2").arg(QFileInfo(zippedfile_).fileName(), why));
    status_->show();
    adjustSize();
    download_->setEnabled(true);
    // A download the socket stopped says why; a network failure, where to look.
    messenger_.message(isFetchRefusal(code) ? why.toStdString() : std::string(kNoInternet));
}

void FindQuoteWindow::onComplete(bool ok, const QString& /*why*/) {
    // A completion while an unpack runs is ignored, so no second unpack thread is started.
    if (!ok || unpacking_) return; // the error said why
    downloadArrows_->show();
    toGo_->setRange(0, 0);
    toGo_->show();
    status_->setText(QStringLiteral("Unpacking..."));
    // Without an unpack hook a default-constructed Status goes straight to unpacked, with no
    // thread.
    if (!hooks_.unpack) {
        unpacked(Status());
        return;
    }
    // The unpack runs on a thread of its own: the window answers, shows its progress and
    // can be closed, which stops it.
    auto job = std::make_shared<Unpacking>();
    unpacking_ = job;
    const auto unpack = hooks_.unpack;
    // The thread's lambda gets copies of the paths and the hook, so it reads none of the window's
    // members.
    const QString archive = zippedfile_, folder = dayFolder_;
    const QString stockFile = QString::fromStdString(stockFileName(day_));
    QThread* thread = QThread::create([job, unpack, archive, folder, stockFile] {
        // The callback stores each report and returns false once cancel is set, which is how the
        // destructor stops the unpack.
        job->result = unpack(archive, folder, stockFile, [job](std::uint64_t written, std::uint64_t total) {
            job->written = written;
            job->total = total;
            return !job->cancel.load();
        });
    });
    unpackThread_ = thread;
    // The thread deletes itself when it ends, which nulls the unpackThread_ QPointer.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, job] {
        // Only the job still held in unpacking_ is reported. unpacking_ is reset before unpacked
        // runs, so working() reads false and a later completion may start a new unpack.
        if (job != unpacking_) return;
        unpackTicker_.stop();
        unpacking_.reset();
        unpacked(job->result);
    });
    unpackTicker_.start();
    thread->start();
}

void FindQuoteWindow::unpacked(const Status& result) {
    downloadArrows_->hide();
    toGo_->hide();
    toGo_->setRange(0, 100);
    const QString refused = QString::fromStdString(result.message());
    // A failed unpack deletes the downloaded archive, shows and sends the Status's message, and
    // lets the user try again.
    if (!result.ok()) {
        // Never kept: a later start would take it for the day's archive.
        QFile::remove(zippedfile_);
        status_->setText(refused);
        adjustSize();
        download_->setEnabled(true);
        messenger_.message(refused.toStdString());
        return;
    }
    status_->setText(QStringLiteral("Done"));
    // Clearing the application's flag makes later Download Now clicks do nothing.
    brindle_ = false;
    prefs_.brindle_login = nameSlot_->text().toStdString();
    prefs_.brindle_password = passwordSlot_->text().toStdString();
    if (hooks_.loadAssetTable) hooks_.loadAssetTable(dayFolder_, day_);
    accept();
}

void FindQuoteWindow::showLoading(int maximum) {
    // A negative maximum is raised to 0, which turns the bar into a busy indicator.
    toGo_->setRange(0, std::max(0, maximum));
    toGo_->setValue(0);
    toGo_->show();
    downloadArrows_->show();
    status_->setText(QStringLiteral("Loading options..."));
    status_->show();
}

void FindQuoteWindow::advanceLoading() {
    // QProgressBar ignores values outside its range, so steps beyond the maximum leave it full.
    toGo_->setValue(toGo_->value() + 1);
}

void FindQuoteWindow::hideLoading() {
    toGo_->hide();
    downloadArrows_->hide();
    status_->hide();
}

} // namespace vexa
