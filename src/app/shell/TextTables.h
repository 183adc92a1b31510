#pragma once
// Tables written as lines of text with tabs between the cells (an analysis of variance, a table of words and
// their frequencies by class): each column starts at one stop on every row, past the widest cell of the
// column before it. With the default stops, every 80 px, a long word or a wide number pushed the rest of
// its row one column on, under another column's heading.

#include <QtGlobal>

class QTextDocument;

namespace norvatek {

// Aligns the columns of every table of the document (a run of lines that hold a tab). A table wider than
// `room` is set smaller until it fits, its smallest text never below `least` points (the size of the
// window's own labels): on a screen of 1280 x 720 points the tables' 11 and 12 points ran past the view
// beside the charts. A table that does not fit even so keeps that least size, and the view scrolls to its
// last column. A table's rows are never broken into lines, in a view that wraps its other text. Returns
// the width of the widest table.
qreal alignTextTables(QTextDocument& document, qreal room, qreal least);

// Sets each line of the document that holds no tab and is wider than `room` smaller until it fits, never
// below `least` points (a heading, a statistic and its value); a rule of one character ("=====") is left
// as it is, on one line. Returns the width of the widest line set so.
qreal fitTextLines(QTextDocument& document, qreal room, qreal least);

}  // namespace norvatek
