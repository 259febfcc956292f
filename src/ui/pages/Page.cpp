#include "ui/pages/Page.h"

namespace vexa {

Page::Page(const PageContext& ctx, const char* objectName, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QString::fromLatin1(objectName));
}

} // namespace vexa
