#!/usr/bin/env python3
"""Writes data/ExpCalendar.xml: the monthly expirations of equity options, 2000 to 2035.

Monthly equity options expired on the Saturday after the third Friday of the month up
to January 2015, and expire on the third Friday itself from February 2015 on. When the
exchange is closed on that Friday (Good Friday; Juneteenth from 2022, moved to the
Friday before when it falls on a Saturday), a Friday expiration moves to the Thursday
before it; a Saturday expiration stays on the Saturday.

Usage: scripts/make_calendar.py [OUTPUT]   (default: data/ExpCalendar.xml beside this folder)
"""

import datetime
import pathlib
import sys

FIRST_YEAR = 2000
LAST_YEAR = 2035
DTD_SERVER = "http://www.optionsvexa.example"


def easter(year):
    """Easter Sunday of the Gregorian calendar (anonymous algorithm)."""
    a = year % 19
    b, c = divmod(year, 100)
    d, e = divmod(b, 4)
    f = (b + 8) // 25
    g = (b - f + 1) // 3
    h = (19 * a + b - d - g + 15) % 30
    i, k = divmod(c, 4)
    l = (32 + 2 * e + 2 * i - h - k) % 7
    m = (a + 11 * h + 22 * l) // 451
    month, day = divmod(h + l - 7 * m + 114, 31)
    return datetime.date(year, month, day + 1)


def exchange_closed(day):
    """Holidays that can fall on a third Friday."""
    if day == easter(day.year) - datetime.timedelta(days=2):
        return True
    if day.year >= 2022:
        juneteenth = datetime.date(day.year, 6, 19)
        if juneteenth.weekday() == 5:
            juneteenth -= datetime.timedelta(days=1)
        elif juneteenth.weekday() == 6:
            juneteenth += datetime.timedelta(days=1)
        if day == juneteenth:
            return True
    return False


def third_friday(year, month):
    first = datetime.date(year, month, 1)
    return first + datetime.timedelta(days=(4 - first.weekday()) % 7 + 14)


def expiration(year, month):
    friday = third_friday(year, month)
    if (year, month) <= (2015, 1):
        return friday + datetime.timedelta(days=1)
    if exchange_closed(friday):
        return friday - datetime.timedelta(days=1)
    return friday


def lines():
    yield "<?xml version='1.0' encoding='UTF-8' standalone='no'?>"
    yield "<!DOCTYPE expcalendar SYSTEM {'" + DTD_SERVER + "/software/DTDs/cboecalendar10.dtd'}>"
    yield '<expcalendar market="cboe">'
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        for month in range(1, 13):
            d = expiration(year, month)
            yield f'\t<expiration type="equity" day="{d.day}" month="{d.month}" year="{d.year}"></expiration>'
    yield "</expcalendar>"


def main(argv):
    default = pathlib.Path(__file__).resolve().parent.parent / "data" / "ExpCalendar.xml"
    out = pathlib.Path(argv[1]) if len(argv) > 1 else default
    out.write_text("".join(line + "\n" for line in lines()), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
