#include "app/shell/TextTables.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <limits>
#include <vector>

namespace norvatek {
namespace {

// A run of lines with tabs that follow one another: a table (an analysis-of-variance table, a
// classifier's table of words and their frequencies).
struct Table {
    std::vector<QTextBlock> rows;
    std::vector<qreal> stops;  // where each column after the first starts
    qreal width = 0;           // from the left edge to the end of the last cell with text
};

QFont fontOf(const QTextBlock& row, const QTextDocument& document) {
    return row.begin().atEnd() ? document.defaultFont() : row.begin().fragment().charFormat().font();
}

// Each column starts at the same stop on every row, past the widest cell of the column before it in its
// own font. The default stops, every 80 px, put a heading over a cell of another column as soon as a
// source name or a number was wider than a stop, and a wide number pushed the rest of its row one column
// on.
void measure(Table& table, const QTextDocument& document) {
    std::vector<qreal> widths;
    qreal gap = 0;
    for (const QTextBlock& row : table.rows) {
        const QFontMetricsF metrics(fontOf(row, document));
        // The cells begin and end with a blank already: one more keeps the columns apart.
        gap = std::max(gap, metrics.horizontalAdvance(QLatin1Char(' ')));
        const QStringList cells = row.text().split(QLatin1Char('\t'));
        // The text after the last tab needs no stop of its own.
        for (qsizetype i = 0; i + 1 < cells.size(); ++i) {
            if (widths.size() <= static_cast<std::size_t>(i)) widths.push_back(0);
            widths[static_cast<std::size_t>(i)] =
                std::max(widths[static_cast<std::size_t>(i)], metrics.horizontalAdvance(cells[i]));
        }
    }
    table.stops.clear();
    qreal x = 0;
    for (const qreal width : widths) table.stops.push_back(x += width + gap);
    table.width = 0;
    for (const QTextBlock& row : table.rows) {
        const QFontMetricsF metrics(fontOf(row, document));
        const QStringList cells = row.text().split(QLatin1Char('\t'));
        // The last cell with text ends the row (a row ends with a blank after its last tab).
        for (qsizetype i = cells.size() - 1; i >= 0; --i) {
            if (cells[i].trimmed().isEmpty()) continue;
            const qreal start = i == 0 ? 0 : table.stops[static_cast<std::size_t>(i - 1)];
            table.width = std::max(table.width, start + metrics.horizontalAdvance(cells[i]));
            break;
        }
    }
}

// Sets every font of the table's rows to `scale` times its present size.
void scaleFonts(QTextDocument& document, const Table& table, qreal scale) {
    for (const QTextBlock& row : table.rows) {
        for (auto fragment = row.begin(); !fragment.atEnd(); ++fragment) {
            QTextCharFormat format = fragment.fragment().charFormat();
            QFont font = format.font();
            font.setPointSizeF(font.pointSizeF() * scale);
            format.setFont(font);
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.fragment().position());
            cursor.setPosition(fragment.fragment().position() + fragment.fragment().length(),
                               QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

// The width of a line of text without tabs, each piece in its own font.
qreal lineWidth(const QTextBlock& line) {
    qreal width = 0;
    for (auto fragment = line.begin(); !fragment.atEnd(); ++fragment)
        width += QFontMetricsF(fragment.fragment().charFormat().font()).horizontalAdvance(fragment.fragment().text());
    return width;
}

// A line of nothing but one character drawn again and again ("=====", "-----").
bool isRule(const QString& text) {
    const QString line = text.trimmed();
    return line.size() > 3 && line.count(line.front()) == line.size() && !line.front().isLetterOrNumber();
}

}  // namespace

qreal fitTextLines(QTextDocument& document, qreal room, qreal least) {
    qreal widest = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(QLatin1Char('\t'))) continue;
        // A rule under a heading ("=====") is no text to read: it stays on its line, cut at the view's edge
        // rather than broken onto a second.
        if (isRule(block.text())) {
            QTextBlockFormat format = block.blockFormat();
            if (!format.nonBreakableLines()) {
                format.setNonBreakableLines(true);
                QTextCursor(block).setBlockFormat(format);
            }
            continue;
        }
        qreal width = lineWidth(block);
        if (width > room) {
            const Table line{{block}, {}, 0};
            qreal smallest = std::numeric_limits<qreal>::max();
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
                smallest = std::min(smallest, fragment.fragment().charFormat().font().pointSizeF());
            for (int step = 0; step < 3 && width > room && smallest > least; ++step) {
                const qreal scale = std::max(room / width, least / smallest);
                scaleFonts(document, line, scale);
                smallest *= scale;
                width = lineWidth(block);
            }
        }
        widest = std::max(widest, width);
    }
    return widest;
}

qreal alignTextTables(QTextDocument& document, qreal room, qreal least) {
    qreal widest = 0;
    QTextBlock block = document.begin();
    while (block.isValid()) {
        if (!block.text().contains(QLatin1Char('\t'))) {
            block = block.next();
            continue;
        }
        Table table;
        for (; block.isValid() && block.text().contains(QLatin1Char('\t')); block = block.next())
            table.rows.push_back(block);
        measure(table, document);
        qreal smallest = std::numeric_limits<qreal>::max();
        for (const QTextBlock& row : table.rows) smallest = std::min(smallest, fontOf(row, document).pointSizeF());
        // Text shrinks nearly in proportion; a second step takes up what hinting keeps.
        for (int step = 0; step < 3 && table.width > room && smallest > least; ++step) {
            const qreal scale = std::max(room / table.width, least / smallest);
            scaleFonts(document, table, scale);
            smallest *= scale;
            measure(table, document);
        }
        QList<QTextOption::Tab> stops;
        for (const qreal stop : table.stops) stops.append(QTextOption::Tab(stop, QTextOption::LeftTab));
        for (const QTextBlock& row : table.rows) {
            QTextBlockFormat format = row.blockFormat();
            format.setTabPositions(stops);
            // A row stays on one line in a view that wraps its other text.
            format.setNonBreakableLines(true);
            QTextCursor(row).setBlockFormat(format);
        }
        widest = std::max(widest, table.width);
    }
    return widest;
}

}  // namespace norvatek
