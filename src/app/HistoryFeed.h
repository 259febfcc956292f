#pragma once

#include "marketdata/Historical.h"
#include "model/Platform.h"
#include "net/DelayedQuotesClient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace vexa {

class FeedSocket;
class MainWindow;

// Keeps the year of daily quotes of the chains fresh: read from the cached file when it is
// recent, otherwise fetched in the background, and in either case delivered to the chain
// that asked, in the window that asked, whichever chain or window is in front by then.
// Each file is fetched once at a time; chains that ask for a file being fetched wait for
// it. The window that asked shows the busy indicator, the progress and the status line.
class HistoryFeed : public QObject {
    Q_OBJECT
public:
    // `prefs` (data folder, service address) and `messenger` outlive the feed.
    HistoryFeed(const Preference& prefs, Messenger& messenger, QObject* parent = nullptr);
    ~HistoryFeed() override;

    // Brings the daily quotes of `chain` in `window` up to date.
    void request(MainWindow& window, const ConstChainPtr& chain);
    // Downloads under way.
    std::size_t downloading() const { return downloads_.size(); }
    // What fetches the exchange's daily prices.
    DelayedQuotesClient& exchange() { return exchange_; }

private:
    struct Waiter {
        QPointer<MainWindow> window;
        ConstChainPtr chain;
    };
    struct Download {
        std::unique_ptr<FeedSocket> socket; // the user's service; none for the exchange's
        std::shared_ptr<Chain> read;        // the first asker's copy, which reads the file
        std::vector<Waiter> waiters;
    };
    // Fetches for getHistorical, joining a download of the same file under way.
    class Fetcher;

    void completed(const QString& file, const Status& status);
    void deliver(const Waiter& waiter, const Chain& withHistory, const Status& read);
    void showStatus(MainWindow* window, const QString& text);

    const Preference& prefs_;
    Messenger& messenger_;
    std::map<QString, Download> downloads_;
    DelayedQuotesClient exchange_;
};

} // namespace vexa
