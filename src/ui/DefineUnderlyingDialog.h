#pragma once

#include "model/Records.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace vexa {

// "The options chain you are loading refers to an underlying asset with no previous
// download record": the kind of underlying and the shares per contract, asked once per
// underlying. Its title is the chain's underlying; there is no cancel.
class DefineUnderlyingDialog : public QDialog {
    Q_OBJECT
public:
    DefineUnderlyingDialog(const QString& asset, const QString& description, QWidget* parent = nullptr);

    // The kind the answer makes: the first word of the title as `asset`, its second word as
    // `market`, the type by the chosen row ("equity", "index", "currency"), the whole part
    // of the multiple, the description.
    UnderlyingKindPtr kind() const;
    // The answer as one line: type, multiple as typed, description.
    std::string answer() const;

    QComboBox* type() const { return type_; }
    QLineEdit* multiple() const { return multiple_; }
    QLineEdit* description() const { return description_; }

private:
    QLineEdit* description_ = nullptr;
    QComboBox* type_ = nullptr;
    QLineEdit* multiple_ = nullptr;
};

} // namespace vexa
