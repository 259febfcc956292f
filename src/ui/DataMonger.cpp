/*
 * Runs the data-source window: a combo box of four rows, where Up and Down step through the rows
 * and OK runs good(). good() calls the chooser the constructor was given for the chosen row,
 * stores the result as a DataSourceChoice, and always accepts. So callers must read choice() after
 * the dialog closes, rather than rely on its result code, to know whether a source was picked.
 */
#include "ui/DataMonger.h"

#include "marketdata/DataFolder.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa {

DataMonger::DataMonger(std::function<QString()> chooseCboeFile, std::function<QString()> chooseDataFolder,
                       QWidget* parent)
    : QDialog(parent), chooseCboeFile_(std::move(chooseCboeFile)),
      chooseDataFolder_(std::move(chooseDataFolder)) {
    setWindowTitle(QStringLiteral("Data Source"));
    setObjectName(QStringLiteral("DataMonger"));
    whichData_ = new QComboBox(this);
    whichData_->setObjectName(QStringLiteral("WhichData"));
    whichData_->addItems({QStringLiteral("(Select Data Source)"), QStringLiteral("Single CBOE file"),
                          QStringLiteral("Brindle data folder"),
                          QStringLiteral("Delayed quotes from the exchange")});
    // Opens on the placeholder row, so OK without a selection yields Nothing.
    whichData_->setCurrentIndex(SelectSource);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("NotGood"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Good"));
    ok->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(whichData_);
    layout->addLayout(buttons);
    resize(300, 90);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &DataMonger::good);
}

// Up and Down stop at the first and last rows and are not passed on. Every other key keeps the
// dialog's handling.
void DataMonger::keyPressEvent(QKeyEvent* event) {
    const int row = whichData_->currentIndex();
    if (event->key() == Qt::Key_Down) {
        whichData_->setCurrentIndex(std::min(row + 1, whichData_->count() - 1));
        return;
    }
    if (event->key() == Qt::Key_Up) {
        whichData_->setCurrentIndex(std::max(row - 1, 0));
        return;
    }
    QDialog::keyPressEvent(event);
}

void DataMonger::good() {
    // Cleared first, so a choice from an earlier OK never survives a cancelled chooser.
    choice_ = {};
    if (whichData_->currentIndex() == SingleCboeFile) {
        const QString path = chooseCboeFile_ ? chooseCboeFile_() : QString();
        if (!path.isEmpty()) choice_ = {DataSourceChoice::CboeFile, path, {}};
    } else if (whichData_->currentIndex() == DataFolder) {
        const QString folder = chooseDataFolder_ ? chooseDataFolder_() : QString();
        // The folder must exist as a directory. Its own name, not its path, gives the day.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            choice_ = {DataSourceChoice::DayFolder, QFileInfo(folder).absoluteFilePath(),
                       dataFolderDay(QFileInfo(folder).fileName().toStdString())};
    } else if (whichData_->currentIndex() == DelayedQuotes) {
        // No path is asked for here.
        choice_.kind = DataSourceChoice::DelayedQuotes;
    }
    // Accepts even when the choice stayed Nothing.
    accept();
}

} // namespace vexa
