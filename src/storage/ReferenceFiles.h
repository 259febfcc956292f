#pragma once

#include "model/DateTime.h"
#include "model/Records.h"
#include "model/Result.h"

#include <QString>
#include <string>
#include <vector>

class QDomElement;

// The asset list ("AssetList.xml", the known kinds of underlying) and the expiration
// calendar ("ExpCalendar.xml").
namespace vexa::FileHandling {

// Lines of "AssetList.xml" for `kinds`, in list order. A kind's description is written
// through convertString; its `market` is not written (the root's market stands for all).
std::vector<std::string> assetListLines(const std::vector<UnderlyingKindPtr>& kinds);
Status writeXMLKind(const QString& path, const std::vector<UnderlyingKindPtr>& kinds);

// Appends the kinds of an asset-list file to `kinds` (not emptied first), each with the
// root's `market`. A missing file is not an error; a file that cannot be read or parsed,
// or is not an asset list, appends nothing and gives ok == false with the message. An asset
// whose multiple is not a number, is negative or is beyond 32 bits is left out, and the
// message (ok == true) names it.
Status readKinds(const QString& file, std::vector<UnderlyingKindPtr>& kinds);

// Lines of "ExpCalendar.xml": every date of every entry whose year is the year of `now`
// or later.
std::vector<std::string> calendarLines(const std::vector<ExpirationDatePtr>& calendar, const DateTime& now);
Status writeXMLCalendar(const QString& path, const std::vector<ExpirationDatePtr>& calendar,
                        const DateTime& now);

// One `expiration` element: its date (at 23:59) is appended to the last entry of
// `calendar` of the same type (ignoring case) and null is returned; when there is no such
// entry a new one holding the date is returned for the caller to append. An element
// without a valid date adds nothing.
ExpirationDatePtr nodeToCalendar(const QDomElement& element, const std::vector<ExpirationDatePtr>& calendar);

// The calendar's expiration moment of a day: 23:59.
DateTime expirationMoment(int year, int month, int day);
// True when year, month and day name a real calendar day.
bool isCalendarDay(int year, int month, int day);

} // namespace vexa::FileHandling
