#pragma once

#include "model/Messages.h"
#include "model/Platform.h"
#include "portfolio/Document.h"
#include "portfolio/Search.h"
#include "ui/pages/Page.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vexa {

// What to do with the positions a window holds when a found strategy is picked.
enum class ReplaceAnswer { Replace, NewWindow, Cancel };

// The strategy maker: in strategy mode a click on the time chart sets the predicted
// price and day, "Calculate" searches the template library for the best combinations
// under the chosen criterion within the amount to invest, and choosing one of the
// strategies found makes it the portfolio. The search runs on a thread of its own on
// copies of the chain and the templates; the window stays responsive and Cancel stops it.
class StrategyMakerPanel : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> showTimeChart;   // the time chart page, drawn anew
        std::function<void()> confirmEndPoint; // the end point clicked becomes the prediction
        std::function<void(bool on)> busy;     // the busy indicator and the progress bar
        std::function<void(int done, int total)> progress;
        // Whether the positions held may be replaced by a found strategy, or the strategy
        // opened in a new window; `changed`: they changed since the last save.
        std::function<ReplaceAnswer(bool changed)> confirmReplace;
        // Opens the chosen strategy in a new window of its own.
        std::function<void(const Strategy& chosen)> openInNewWindow;
        // The document's intents: the strategies found, and the one chosen as the portfolio.
        std::function<void(std::vector<StrategyPtr> found)> found;
        std::function<void(const Strategy& chosen)> replacePortfolio;
    };

    StrategyMakerPanel(const Document& doc, WindowState& state, const std::vector<StrategyPtr>& templates,
                       Messenger& messenger, Hooks hooks, QWidget* parent = nullptr);
    ~StrategyMakerPanel() override;

    // Strategy mode on or off; either way a new trend click is needed before calculating.
    void setMode(bool on);
    bool mode() const { return state_.strategyMode; }
    // A click on the time chart in strategy mode: the end point is confirmed 2 seconds later.
    void trendClicked();
    // What the timer does 2 seconds after the trend click: the end point becomes the
    // document's prediction and the time chart draws its bar.
    void endPointConfirmed();
    // "Calculate".
    void calculate();
    // Stops a running search; its result, if any, is dropped.
    void cancel();
    bool searching() const { return job_ != nullptr; }
    // Row `row` of the strategies found becomes the portfolio.
    void choose(int row);

    QComboBox* riskSelector() const { return risk_; }
    QComboBox* stratSelector() const { return selector_; }
    QLineEdit* amount() const { return amount_; }
    QPushButton* calculateButton() const { return calculate_; }
    QPushButton* cancelButton() const { return cancel_; }
    QTimer* stratTimer() const { return timer_; }

Q_SIGNALS:
    // A search ended (found, empty, or cancelled).
    void searchFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Job;
    void finish(Job* job, const SearchResult& result);
    void showFound(const SearchResult& result);
    // Fills the list's columns beside the names: each strategy's cost, maximum, minimum
    // and average result, and its worst result at expiration.
    void showFigures(const SearchResult& result);

    const Document& doc_;
    WindowState& state_;
    const std::vector<StrategyPtr>& templates_;
    Messenger& messenger_;
    Hooks hooks_;
    QComboBox* selector_ = nullptr;
    QGroupBox* box_ = nullptr;
    QComboBox* risk_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* timer_ = nullptr;
    std::unique_ptr<Job> job_;
};

} // namespace vexa
