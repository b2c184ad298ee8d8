#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Each target takes its small choices (layouts, dates, read sizes) from the end of its
input, last byte first, and the contents of its files from the front; this script
builds inputs in that form so the fuzzer starts from meaningful files.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def crlf(text):
    """Text lines with DOS line ends."""
    return "".join(line + "\r\n" for line in text.strip("\n").split("\n")).encode("ascii")


def seed(body, choices):
    """An input: the file bytes, then the choices in reverse so they are read first."""
    return body + bytes(reversed(choices))


def whole():
    """Choices of a file read in reads as large as asked, without an error."""
    return [0x00]


def pieces(a, b, c):
    """Choices of a file read in reads of three sizes in turn."""
    return [0x02, a, b, c]


def failing_after(count):
    """Choices of a file read whole whose reads fail after count bytes."""
    return [0x70, (count >> 8) & 0xFF, count & 0xFF]


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


MAIN_CONFIG = crlf("""
#C_DAY
20
#TELBASE
1800
#FEETARGET
150000
#TELEJAWSTYPE
2
#GRAPHMAX
300
#GRAPHMX2
120
#GRAPHTYPE
1
#WORDCOLOR
7
#SPECIALPARAMETER
6
#TITLECOLOR
5
#WINDOWTITLECOLOR
3
#BACKCOLOR
0,0,4
#WINDOWCOLOR
8,8,8
#GRAPHCOLOR1
15,15,0
#GRAPHCOLOR2
15,8,0
@TERM(1,10,19,28,35,0,0,20,/-)
A:\\LOG\\TERM.LOG
@MON(8,11,20,29,36,1,1,8,1)
mon.log
; comment
""")

# Keys whose value line is itself a key, a key on the last line, a program line without
# its '(' and with too many values.
CHAINED_CONFIG = crlf("""
#C_DAY
#TELBASE
1800
@ODD,NAME)(1,2,3)
odd.log
@MANY(1,2,3,4,5,6,7,8,.-/:x,10,11)
many.log
#GRAPHCOLOR3
1,2,3
#GRAPHCOLOR1
1,2
#TELEJAWSTYPE
""")

NETS = crlf("""
#START
TITLE:My Net
NAME1:MYNET
NAME9:LAST
FEE0:10/1
FEE1:8/1(23:00-08:00)
BASEFEE:500
FEEMAX:2000
FEEMIN:300
CHANGESEC:30
FIX:5
C_DAY:15
GRAPHMAX1:300
GRAPHMAX2:3000
GRAPHTYPE:1
TARGET:2500
#END
#START
TITLE = :Tier
NAME1:MY
FEE0:10/1
FEE1:15[0-60]
FEE2:10/3[60-]
C_DAY:
#END
""")

# A block left open by a second #START, empty values, marks missing.
ODD_NETS = crlf("""
junk before
#START
TITLE:Open
#START
FEE0:
FEE3:5
FEE1:8/(23:00-
FEE2:10[60
FEE7:1/1
NAME0:zero
NAMEX:x
GRAPHMAX3:1
FIX
#END
#START
TITLE:Unclosed
FEE0:0/0
""")

NUMERIC_LOG = crlf("""
94/03/15 23:10:05 00:12:30    180 MYNET
94-03/15 23:10:05 00:12:30    180 MYNET
94/03/22 23.10.05 00:12:30    180 MYNET

94/03/22 06:00:00 00:30:00  1,234 OTHER
94/03/23 22:10:00 00:30:00 12,345 MYNET-2
94/03/25 14:00:00 01:00:00    -   [[TEST]]
94/02/25 20:00:00 00:20:00     40 MY
""")

MONTH_LOG = crlf("""
Mar 15 94 23:10:05 00:12:30   9999 [[TEST]] NET   123
Mar 22 94 00:05:00 00:10:00  12345 X[[TEST]] NET   123
Xyz 22 94 00:05:00 00:10:00    100 MYNET  1
Feb 27 94 08:10:00 00:10:00    100 OTHER  2
""")

END_TIME_LOG = crlf("""
96/03/01 00:05:00 00:10:00    100 MYNET
95/01/01 00:05:00 00:10:00    100 MYNET
94/03/21 23:59:59 99:00:00    100 MYNET
""")


def log_layout(program, date, time, duration, charge, dest, trim, time_is_end, key,
               month_column=None, separators=b"/-"):
    """The log-line target's layout choices (columns 1-based, as a configuration writes them)."""
    forms = (1 if trim else 0) | (2 if time_is_end else 0) | (4 if month_column else 0)
    choices = [program, date, time, duration, charge, dest, forms, key + 5]
    if month_column:
        choices.append(month_column)
    else:
        choices.append(len(separators))
        choices.extend(separators)
    return choices


def calendar(start_day, year, month, day, offset):
    """Main first day, today (two-digit year) and period offset (0, -1, -2)."""
    return [start_day, year, month - 1, day - 1, -offset]


def log_seeds():
    numeric = log_layout(0, 1, 10, 19, 28, 35, False, False, 20)
    rest = [21, 21, 1, 0] + [30, 5]  # net first days, CHANGESEC, FIX
    write("log_line", "numeric", seed(NUMERIC_LOG, numeric + calendar(21, 94, 3, 25, 0)
                                      + rest + whole()))
    months = log_layout(3, 8, 11, 20, 29, 36, True, True, 8, month_column=1)
    write("log_line", "monthname", seed(MONTH_LOG, months + calendar(21, 94, 3, 25, -1)
                                        + rest + pieces(1, 7, 200)))
    ends = log_layout(9, 1, 10, 19, 28, 35, False, True, 3, separators=b"/")
    write("log_line", "endtime", seed(END_TIME_LOG, ends + calendar(1, 96, 3, 1, 0)
                                      + [1, 16, 0, 0, 0, 0] + failing_after(60)))


def adjustment_seeds():
    lines = crlf("""
94/03    TM    -500 NOON
94/03    TM     300 NIGHTJAWS
94/03    TM    -100 MIDNIGHT
94/02    TM   -9999 NIGHT
94/02    FM    1000 NIFTY
94/03    FP     200 NIFTY-Serve
94/03    FG    -100
94/03    FM -999999 PC-VAN
94/03    XX     100 NOON
""")
    nets = [3, 0, 21, 0x10, 0x00, 1, 33, 0x20, 0x00, 2, 1, 0x05, 0x00]
    bands = [0x40, 0x00, 0x30, 0x00, 50, 30, 20]
    write("adjustments", "kinds", seed(lines, calendar(21, 94, 3, 25, 0)[:4] + [0] + nets
                                       + bands + [0] + whole()))
    many = [10] + [i for n in range(10) for i in (n, 33 if n % 2 else 16, 0x01, 0x00)]
    write("adjustments", "searched", seed(lines, calendar(21, 94, 4, 2, -1)[:4] + [1] + many
                                          + bands + [6] + pieces(3, 0, 11)))


def period_seeds():
    config = crlf("""
#C_DAY
20
#TELBASE
1800
#GRAPHMAX
3000
#GRAPHMX2
600
#GRAPHTYPE
1
@TERM(1,10,19,28,35,0,0,20,/-)
a.log
@MON(8,11,20,29,36,1,1,8,1)
b.log
""")
    adjust = crlf("""
94/03    TM    -500 NOON
94/02    FM    1000 My Net
94/03    FP     200 Tier
""")
    mark = b"\xff\xff"
    body = mark.join([config, NUMERIC_LOG, MONTH_LOG, NETS, adjust])
    # Today, then the steps (count first), then each file's read choices.
    today = [94, 2, 24]
    steps = [3, 1, 1, 0, 0]  # back, back, forward; the first net's views
    files = whole() + pieces(5, 0, 1) + whole() + whole() + whole()
    write("period_load", "typical", seed(body, today + steps + files))
    files = whole() + whole() + failing_after(100) + pieces(2, 3, 0) + whole()
    write("period_load", "faults", seed(mark.join([config, END_TIME_LOG, MONTH_LOG, ODD_NETS,
                                                   adjust]), [96, 2, 0, 0, 1] + files))


def text_seeds():
    long_line = b"x" * 300 + b"\r\n"
    exact = b"y" * 254 + b"\r\n" + b"z" * 255 + b"\r\nlast"
    write("text_lines", "lines", seed(b"one\r\ntwo\n\r\nlone\rcr\r\r\n" + long_line + exact, whole()))
    write("text_lines", "pieces", seed(exact + b"\r", pieces(16, 1, 255)))
    write("text_lines", "stops", seed(b"a\r\nb\x1a\r\nhidden\r\n", failing_after(9)))


def main():
    text_seeds()
    # Read choices, then the place: 0 the bare name, 1-11 behind search entry 0-10.
    write("main_config", "typical", seed(MAIN_CONFIG, whole() + [0]))
    path = b"/usr/bin::/opt/mibo/:rel/dir:/a:/b:/c:/d:/e:/f:/g:/h:/i"
    write("main_config", "searched", seed(MAIN_CONFIG + b"\xff\xff" + path,
                                          pieces(1, 2, 255) + [4]))
    write("main_config", "chained", seed(CHAINED_CONFIG, failing_after(70) + [0]))
    write("net_definitions", "typical", seed(NETS, [21] + whole()))
    write("net_definitions", "odd", seed(ODD_NETS, [0] + pieces(4, 0, 9)))
    log_seeds()
    adjustment_seeds()
    period_seeds()


if __name__ == "__main__":
    main()
