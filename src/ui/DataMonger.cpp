#include "ui/DataMonger.h"

#include "marketdata/CboeReader.h"
#include "marketdata/DataFolder.h"
#include "marketdata/QuoteFile.h"
#include "ui/WindowProgress.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <fstream>

namespace vexa {

DataMonger::DataMonger(DataSourceHooks hooks, Messenger& messenger, QWidget* parent)
    : QDialog(parent), hooks_(std::move(hooks)), messenger_(messenger) {
    setWindowTitle(QStringLiteral("Untitled"));
    setObjectName(QStringLiteral("DataMonger"));
    whichData_ = new QComboBox(this);
    whichData_->setObjectName(QStringLiteral("WhichData"));
    whichData_->addItems({QStringLiteral("(Select Data Source)"), QStringLiteral("Single CBOE file"),
                          QStringLiteral("Brindle data folder")});
    whichData_->setCurrentIndex(SelectSource);
    toGo_ = new QProgressBar(this);
    toGo_->setObjectName(QStringLiteral("ToGo"));
    toGo_->setTextVisible(false);
    toGo_->setFixedHeight(12);
    toGo_->hide();
    circles_ = new QProgressBar(this);
    circles_->setObjectName(QStringLiteral("Circles"));
    circles_->setRange(0, 0);
    circles_->setTextVisible(false);
    circles_->setFixedSize(16, 16);
    circles_->hide();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("NotGood"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Good"));
    ok->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(circles_);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(whichData_);
    layout->addWidget(toGo_);
    layout->addLayout(buttons);
    resize(300, 110);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &DataMonger::good);
}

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
    repaint();
    toGo_->setRange(0, 0);
    toGo_->show();
    circles_->show();
    // Whatever goes wrong here is reported; the application and its windows carry on.
    try {
        if (whichData_->currentIndex() == SingleCboeFile)
            loadCboeFile();
        else if (whichData_->currentIndex() == DataFolder)
            useFolder();
    } catch (const std::exception&) {
        messenger_.message(kDataMongerFailed);
    }
    toGo_->hide();
    circles_->hide();
    accept();
}

void DataMonger::loadCboeFile() {
    const QString path = hooks_.chooseCboeFile ? hooks_.chooseCboeFile() : QString();
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    circles_->hide();
    ChainResult result{nullptr, kDataMongerFailed};
    if (hooks_.market) {
        // A folder, an unreadable, empty or binary file is reported before any reading.
        result = readQuoteFile(QFile::encodeName(path).toStdString(), [&](std::istream& in) {
            WindowProgress progress(toGo_, QFileInfo(path).size());
            return Globals::writeoptions(in, hooks_.market(), &progress);
        });
    }
    if (result.ok()) {
        if (hooks_.mergeIntoFrontWindow) hooks_.mergeIntoFrontWindow(result.chain);
        if (!result.warning.empty()) messenger_.message(result.warning);
    } else {
        messenger_.message(result.message);
    }
    if (hooks_.showOptionsChain) hooks_.showOptionsChain();
}

void DataMonger::useFolder() {
    const QString folder = hooks_.chooseDataFolder ? hooks_.chooseDataFolder() : QString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    const DateTime when = dataFolderDay(QFileInfo(folder).fileName().toStdString());
    if (hooks_.useDataFolder) hooks_.useDataFolder(QFileInfo(folder).absoluteFilePath(), when);
}

} // namespace vexa
