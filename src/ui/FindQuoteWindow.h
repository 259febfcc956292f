#pragma once

#include "model/Clock.h"
#include "model/Messages.h"
#include "model/Platform.h"
#include "model/Records.h"
#include "model/Result.h"
#include "net/FeedSocket.h"

#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vexa {

// Told the bytes unpacked so far and the archive's total; false stops the unpack.
using UnpackProgress = std::function<bool(std::uint64_t written, std::uint64_t total)>;

// What the download window takes from the application.
struct FindQuoteHooks {
    // Unpacks `archive` into the folder `dayFolder`, which must then hold `stockFile`,
    // telling `progress`; runs on a thread of its own.
    std::function<Status(const QString& archive, const QString& dayFolder, const QString& stockFile,
                         const UnpackProgress& progress)>
        unpack;
    // Fills the front window's asset table from `dayFolder`, the data of `day`.
    std::function<void(const QString& dayFolder, const DateTime& day)> loadAssetTable;
};

// "Quote Window" (`FindQuote`): downloads the archive of the latest trading day's
// end-of-day data from the data service with the user's login, unpacks it into the data
// folder and lists the day's underlyings in the front window's asset table.
class FindQuoteWindow : public QDialog {
    Q_OBJECT
public:
    // `brindle` is the application's flag set by whoever opened the window; a completed
    // download clears it. `prefs` outlives the window.
    FindQuoteWindow(Preference& prefs, bool& brindle, const Clock& clock, Messenger& messenger,
                    FindQuoteHooks hooks, QWidget* parent = nullptr);
    // Closing the window during an unpack stops it; the day folder stays as it was.
    ~FindQuoteWindow() override;

    // "Download Now": fetches the day's archive unless it is already unpacked.
    void getBrindle();

    // The archive the last "Download Now" asked for (its full path).
    QString zippedfile() const { return zippedfile_; }
    FeedSocket& socket() { return socket_; }
    // Whether a download or an unpack is under way.
    bool working() const { return socket_.busy() || unpacking_ != nullptr; }

    // The progress of loading chains while the window is open: `maximum` steps.
    void showLoading(int maximum);
    void advanceLoading();
    void hideLoading();

private:
    void onConnected();
    void onProgress(qint64 received, qint64 total);
    void onError(int code, const QString& why);
    void onComplete(bool ok, const QString& why);
    void unpacked(const Status& result);
    void answerLogin(const QUrl& url, QString& user, QString& password) const;

    Preference& prefs_;
    bool& brindle_;
    const Clock& clock_;
    Messenger& messenger_;
    FindQuoteHooks hooks_;
    FeedSocket socket_;
    QLineEdit* nameSlot_ = nullptr;
    QLineEdit* passwordSlot_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QProgressBar* downloadArrows_ = nullptr;
    QProgressBar* toGo_ = nullptr;
    QLabel* status_ = nullptr;
    // The unpack under way on its own thread: its progress and its wish to stop.
    struct Unpacking {
        std::atomic<bool> cancel{false};
        std::atomic<std::uint64_t> written{0}, total{0};
        Status result;
    };
    std::shared_ptr<Unpacking> unpacking_;
    QPointer<QThread> unpackThread_;
    QTimer unpackTicker_;
    QString zippedfile_;
    QString dayFolder_;
    DateTime day_;
    QUrl service_;
};

} // namespace vexa
