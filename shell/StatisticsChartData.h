#pragma once

#include <QDate>
#include <QStringList>
#include <QVector>

// The rows of the statistics chart: how many cards of a card set were answered on each of the last 30
// days, and the value scale, apart from any window.
namespace StatisticsChartData {

struct ChartData {
    QStringList labels;     // 30 days as "dd-mm", the oldest first, today last
    QVector<qint32> counts; // new and due cards answered on each day; 0 without a row
    qint32 largest = 0;     // the largest daily count
    qint32 cap = 0;         // the scale's cap: the largest daily count, at most the studied-ever count
    bool ok = true;         // false: the rows could not be read, and every count is 0
};

struct Scale {
    bool automatic = false; // the axis takes nice numbers around the data
    qint32 min = 0;
    qint32 max = 1;
    qint32 tickCount = 2; // major ticks, both ends included
};

// One query of the set's StatisticsTable rows in the 30 days that end with today. A day with more than
// one row counts its first row; negative stored counts count 0.
ChartData Build(qint32 cardSetId, qint32 studiedEver, const QDate& today);

// Above a cap of 10 the axis is automatic; otherwise it runs from 0 to the cap with a tick at every
// whole number. A cap of 0 gives 0 to 1 with one division, so that the axis never collapses.
Scale ScaleFor(qint32 cap);

} // namespace StatisticsChartData
