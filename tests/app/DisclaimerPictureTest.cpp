#include "AppFixture.h"
#include "ui/Disclaimer.h"

#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

using namespace vexa;

namespace {

// Whether every text of the warning is shown whole: each label as tall as its wrapped
// text and as wide as its longest word, the check box and the buttons at least as large
// as their text, and all of them inside the dialog.
void expectLaidOutWhole(const Disclaimer& dialog, const char* when) {
    const QRect inside = dialog.rect();
    const auto labels = dialog.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Text_")));
    ASSERT_EQ(labels.size(), 4) << when;
    for (const QLabel* label : labels) {
        const std::string name = label->objectName().toStdString() + " " + when;
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
        const QFontMetrics metrics(label->font());
        for (const QString& word : label->text().split(QLatin1Char(' ')))
            EXPECT_GE(label->width(), metrics.horizontalAdvance(word)) << name << ": " << word.toStdString();
        EXPECT_TRUE(inside.contains(label->geometry())) << name;
    }
    std::vector<const QWidget*> boxed = {dialog.dontShow()};
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        boxed.push_back(button);
    for (const QWidget* widget : boxed) {
        const std::string name = widget->objectName().toStdString() + " " + when;
        EXPECT_GE(widget->width(), widget->sizeHint().width()) << name;
        EXPECT_GE(widget->height(), widget->sizeHint().height()) << name;
        EXPECT_TRUE(inside.contains(widget->geometry())) << name;
    }
}

// The application's font at another size, for the length of a test.
class AppFontSize {
public:
    explicit AppFontSize(qreal scale) : saved_(QApplication::font()) {
        QFont larger = saved_;
        larger.setPointSizeF(saved_.pointSizeF() * scale);
        QApplication::setFont(larger);
    }
    ~AppFontSize() { QApplication::setFont(saved_); }
    AppFontSize(const AppFontSize&) = delete;
    AppFontSize& operator=(const AppFontSize&) = delete;

private:
    QFont saved_;
};

} // namespace

// The warning of the first start, in the fonts the machine has (on a clean system "Times"
// falls back to DejaVu Serif): no line is cut off, at the usual size and at a user's larger
// one. Its picture is written as "disclaimer.png" for a person to look at.
TEST(DisclaimerPicture, EveryLineShowsWholeInTheInstalledFonts) {
    int usualHeight = 0;
    for (const qreal scale : {1.0, 1.6}) {
        const AppFontSize size(scale);
        Disclaimer dialog;
        dialog.quitter()->stop();
        dialog.show();
        QApplication::processEvents();
        const std::string when =
            "at " + std::to_string(scale) + " times the size, in " +
            QFontInfo(dialog.findChild<QLabel*>(QStringLiteral("Text_0"))->font()).family().toStdString();
        expectLaidOutWhole(dialog, when.c_str());
        if (scale == 1.0) {
            usualHeight = dialog.height();
            QDir().mkpath(QStringLiteral(VEXA_SCREENSHOT_DIR));
            const QString file =
                QDir(QStringLiteral(VEXA_SCREENSHOT_DIR)).filePath(QStringLiteral("disclaimer.png"));
            ASSERT_TRUE(dialog.grab().toImage().save(file)) << file.toStdString();
        } else {
            EXPECT_GT(dialog.height(), usualHeight) << "the dialog did not grow with its text";
        }
        dialog.close();
    }
}

// About names the version, the licence, and the libraries with their versions and a link to
// each one's licence.
TEST_F(AppFixture, AboutNamesTheLicenceAndTheLibrariesWithTheirLicences) {
    app->menus.appleAbout->trigger();
    QMessageBox* about = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("AboutWindow") && top->isVisible())
            about = qobject_cast<QMessageBox*>(top);
    ASSERT_NE(about, nullptr);
    const QString text = about->informativeText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Version "))) << text.toStdString();
    for (const QString& part :
         {QStringLiteral("MIT licence</a>"), QString(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())),
          QStringLiteral("https://doc.qt.io/qt-6/licensing.html"),
          QStringLiteral("qtkeychain/blob/main/COPYING"), QStringLiteral("https://libzip.org/license/")})
        EXPECT_TRUE(text.contains(part)) << "About lacks " << part.toStdString();
    for (const char* library : {"QtKeychain", "libzip"})
        EXPECT_TRUE(
            text.contains(QRegularExpression(QString::fromLatin1(library) + QStringLiteral(" \\d+\\.\\d+"))))
            << "About lacks the version of " << library;
    // The links can be followed.
    EXPECT_TRUE(about->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    about->close();
}
