#pragma once

#include "marketdata/Historical.h"
#include "model/Clock.h"
#include "model/Messages.h"
#include "model/Platform.h"
#include "net/FeedSocket.h"

#include <QObject>
#include <QString>
#include <functional>

namespace vexa {

// What the historical-quote download shows and updates in the front document window.
struct HistoryTarget {
    std::function<void()> showBusy;                              // busy indicator and progress bar
    std::function<void(qint64 received, qint64 total)> progress; // total 0: not known
    std::function<void(const QString&)> status;                  // the window's status line
    std::function<void()> hideBusy;
    // The chain selected in the front window when the download ends (may be null).
    std::function<Chain*()> selectedChain;
    std::function<void()> redraw;
};

// Keeps a chain's year of daily quotes fresh: reads the cached file when it is recent,
// otherwise fetches it in the background ("historical" downloads of the fetcher) and
// loads it into whichever chain is selected when the download completes.
class HistoryFeed : public QObject {
    Q_OBJECT
public:
    HistoryFeed(const Clock& clock, Messenger& messenger, HistoryTarget target, QObject* parent = nullptr);

    // Runs the update for `chain` with the data folder and service address of `prefs`.
    // A failure is reported with the routine's stage; nothing quits.
    HistoryState update(Chain& chain, const Preference& prefs);

    FeedSocket& socket() { return socket_; }

private:
    void completed(bool ok, const QString& error);
    void showWarning(const Chain& chain, const std::string& warning);

    const Clock& clock_;
    Messenger& messenger_;
    HistoryTarget target_;
    FeedSocket socket_;
};

} // namespace vexa
