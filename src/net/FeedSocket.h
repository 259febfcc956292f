#pragma once

#include <QObject>

namespace vexa {

// Fetches an address into a file; the historical-quote and end-of-day downloads use it.
class FeedSocket : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

} // namespace vexa
