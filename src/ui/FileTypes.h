#pragma once

#include <QString>
#include <QStringList>

namespace vexa {

// A file type of the open and save dialogs.
struct FileType {
    QString name;
    QStringList extensions; // with the dot: ".dat"
};

// "Vexa Portfolio": the application's portfolio files.
inline FileType vexaPortfolioType() {
    return {QStringLiteral("Vexa Portfolio"),
            {QStringLiteral(".xml"), QStringLiteral(".text"), QStringLiteral(".txt")}};
}

} // namespace vexa
