#pragma once

#include "model/Clock.h"
#include "model/Platform.h"
#include "model/Records.h"
#include "model/Result.h"
#include "net/DelayedQuotesClient.h"
#include "ui/DelayedQuotesWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

namespace vexa {

class MainWindow;
class QuoteLoader;
class WindowRegistry;

// Today's chains from the exchange's delayed-quote service: the "Download Delayed Quotes"
// window, "Refresh Quotes", and what becomes of an answer. Each answer is kept as it came
// in the data folder, as a snapshot named by its symbol and quote time, and that snapshot
// reaches the window through the quote loader as any quote file does. A failure saves and
// merges nothing.
class DelayedQuotesFeed : public QObject {
    Q_OBJECT
public:
    // Everything given outlives the feed.
    DelayedQuotesFeed(Preference& prefs, WindowRegistry& registry, QuoteLoader& loader, const Clock& clock,
                      Messenger& messenger, QObject* parent = nullptr);
    ~DelayedQuotesFeed() override;

    // "Download Delayed Quotes…": the window, opened or brought forward. Its downloads go to
    // the document window in front.
    void showWindow();
    // The window while it is open; null otherwise.
    DelayedQuotesWindow* window() const { return window_.data(); }

    // Fetches the chain of the symbol `typed` into `target`; `done` hears what came of it
    // (a failure without a message when the user cancelled or the loader has said why).
    void download(MainWindow& target, const QString& typed, std::function<void(const Status&)> done);
    // "Refresh Quotes": every chain of `target` fetched again; the failures said at the end.
    void refresh(MainWindow& target);

    DelayedQuotesClient& client() { return client_; }

private:
    void fromWindow(const QString& typed);
    // The answer kept as a snapshot and loaded into `target`.
    Status keep(MainWindow& target, const DelayedAnswer& answer);
    void remember(const std::string& symbol);

    Preference& prefs_;
    WindowRegistry& registry_;
    QuoteLoader& loader_;
    const Clock& clock_;
    Messenger& messenger_;
    DelayedQuotesClient client_;
    QPointer<DelayedQuotesWindow> window_;
    std::string asking_; // the symbol the window's download is for
};

// A symbol as the user reads it: an index with '^' ("^SPX" for the service's "_SPX").
std::string shownSymbol(const std::string& serviceSymbol);

} // namespace vexa
