/*
 * Builds a valuation context from the document and gives each page its object name and its copy of
 * the shared context.
 */
#include "ui/pages/Page.h"

namespace vexa {

CurveContext valuationOf(const Document& doc) {
    CurveContext ctx;
    const ConstChainPtr chain = doc.selectedChain();
    ctx.chain = chain.get();
    ctx.rfRate = doc.prefs().rfRate;
    ctx.flatFee = doc.prefs().flatFee;
    ctx.CperT = doc.prefs().CperT;
    // "Now" comes from the document rather than from a clock.
    ctx.now = doc.now();
    return ctx;
}

Page::Page(const PageContext& ctx, const char* objectName, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QString::fromLatin1(objectName));
}

} // namespace vexa
