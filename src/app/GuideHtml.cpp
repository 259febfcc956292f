// Writes the user guide (Markdown) as the HTML page the Help commands open without a
// network: guide-html GUIDE.md OUT.html. Its pictures are copied beside it by the build.
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: guide-html GUIDE.md OUT.html\n");
        return 2;
    }
    // No screen is needed to lay out text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "guide-html: %s cannot be read\n", argv[1]);
        return 1;
    }
    QTextDocument guide;
    guide.setMarkdown(QString::fromUtf8(in.readAll()));
    guide.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Options Vexa \u2014 User Guide"));
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "guide-html: %s cannot be written\n", argv[2]);
        return 1;
    }
    QTextStream(&out) << guide.toHtml();
    return 0;
}
