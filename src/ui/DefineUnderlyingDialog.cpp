/*
 * Asks, in a modal dialog, for the type, the assets per contract and the description of an
 * underlying met for the first time. The fields start from the given description, the first type
 * row and a multiple of 100, and Done accepts. After that, kind() builds an UnderlyingKind from
 * the title's words and the fields, and answer() joins the same fields into one line.
 */
#include "ui/DefineUnderlyingDialog.h"

#include "model/Numbers.h"
#include "model/Text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vexa {
namespace {

// Same order as the type_ rows, which index it directly.
const char* const kTypeWords[] = {"equity", "index", "currency"};

} // namespace

DefineUnderlyingDialog::DefineUnderlyingDialog(const QString& asset, const QString& description,
                                               QWidget* parent)
    : QDialog(parent) {
    // Nothing in this file reads this object name.
    setObjectName(QStringLiteral("DefineUnderlyIng"));
    setWindowTitle(asset);
    setModal(true);
    auto* intro =
        new QLabel(QStringLiteral("The options chain you are loading refers to an underlying asset with no "
                                  "previous download record. Please select the asset type and multiple."));
    intro->setWordWrap(true);
    description_ = new QLineEdit(description);
    description_->setObjectName(QStringLiteral("Description"));
    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("Type"));
    type_->addItems(
        {QStringLiteral("Equity Option"), QStringLiteral("Index Option"), QStringLiteral("Currency Option")});
    multiple_ = new QLineEdit(QStringLiteral("100"));
    multiple_->setObjectName(QStringLiteral("Multiple"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Description"), description_);
    form->addRow(QStringLiteral("Type"), type_);
    form->addRow(QStringLiteral("Assets per Option Contract"), multiple_);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("Done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(done, 0, Qt::AlignRight);
    // As wide as its rows need in the font at hand, at least 320 pixels; the text wraps.
    setMinimumWidth(std::max(320, sizeHint().width()));
}

UnderlyingKindPtr DefineUnderlyingDialog::kind() const {
    auto kind = std::make_shared<UnderlyingKind>();
    const std::string title = windowTitle().toStdString();
    // Words are counted from 1, so a title "SPX CBOE" gives asset "SPX" and market "CBOE".
    kind->asset = std::string(text::field(title, ' ', 1));
    kind->market = std::string(text::field(title, ' ', 2));
    const int row = type_->currentIndex();
    // With no current row (index -1), `type` keeps UnderlyingKind's default.
    if (row >= 0 && row < 3) kind->type = kTypeWords[row];
    // Only the whole part is kept: "100.7" becomes 100.
    kind->multiple = toInt32(std::trunc(text::val(multiple_->text().toStdString())));
    kind->description = description_->text().toStdString();
    return kind;
}

std::string DefineUnderlyingDialog::answer() const {
    const UnderlyingKindPtr k = kind();
    // The multiple goes in as typed, not truncated: "equity 100.7 Apple" while kind() holds 100.
    return k->type + " " + multiple_->text().toStdString() + " " + k->description;
}

} // namespace vexa
