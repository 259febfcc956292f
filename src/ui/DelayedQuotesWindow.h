#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vexa {

// "Download Delayed Quotes": a symbol (the last ones downloaded offered), Download,
// Cancel, a progress bar and a status line. It asks; the application fetches.
class DelayedQuotesWindow : public QDialog {
    Q_OBJECT
public:
    explicit DelayedQuotesWindow(const std::vector<std::string>& recent, QWidget* parent = nullptr);

    QString symbol() const;
    // The symbols offered, the latest first; the text typed stays.
    void setRecent(const std::vector<std::string>& recent);
    // While a download is under way the symbol and Download wait, and Cancel stops it.
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    void showProgress(qint64 received, qint64 total);
    // The status line; `problem` beeps and shows it as a failure.
    void showStatus(const QString& text, bool problem = false);
    QString statusText() const;

    QComboBox* symbolBox() const { return symbol_; }
    QPushButton* downloadButton() const { return download_; }
    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* progressBar() const { return progress_; }

Q_SIGNALS:
    void downloadRequested(const QString& symbol);
    // Cancel while a download is under way; without one Cancel closes the window.
    void cancelRequested();

private:
    QComboBox* symbol_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    bool busy_ = false;
};

} // namespace vexa
