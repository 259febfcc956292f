#pragma once

#include <QDialog>

class QCheckBox;
class QTimer;

namespace vexa {

// "Warning": what the tool is and is not, to be accepted before the first window opens.
// Unanswered for 30 seconds it closes as Cancel does.
class Disclaimer : public QDialog {
    Q_OBJECT
public:
    explicit Disclaimer(QWidget* parent = nullptr);

    // Accepted with "Don't show this warning again." ticked.
    bool dontShowAgain() const;
    QCheckBox* dontShow() const { return dontShow_; }
    QTimer* quitter() const { return quitter_; }

private:
    QCheckBox* dontShow_ = nullptr;
    QTimer* quitter_ = nullptr;
};

} // namespace vexa
