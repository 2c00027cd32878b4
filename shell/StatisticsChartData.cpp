/*
 * Builds the 30-day chart data for one card set from a single ranged query, and picks the
 * value-axis scale for the result. Build first fills all 30 labels and zero counts, so even a
 * failed query leaves 30 labelled zero bars. It then places each row in the slot of its day stamp.
 * ScaleFor is applied to data.cap by the chart view.
 */
#include "shell/StatisticsChartData.h"

#include "store/CardDatabase.h"
#include "store/HotQuery.h"
#include "store/Stamps.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace StatisticsChartData {

namespace {

constexpr int Days = 30;

// Negative stored counts become 0 before adding, and the 64-bit sum is clamped to qint32's maximum
// so two large values cannot wrap; for example -3 and 5 give 5.
qint32 dayCount(const QVariant& newCards, const QVariant& dueCards) {
    const qint64 sum = std::max<qint64>(newCards.toLongLong(), 0) + std::max<qint64>(dueCards.toLongLong(), 0);
    return qint32(std::min<qint64>(sum, std::numeric_limits<qint32>::max()));
}

} // namespace

ChartData Build(qint32 cardSetId, qint32 studiedEver, const QDate& today) {
    ChartData data;
    QHash<QString, int> dayIndex;
    // Slot i holds the day today-29+i, so slot 0 is 29 days ago and slot 29 is today; the hash
    // maps each day's stamp to its slot for the row lookup below.
    for (int i = 0; i < Days; ++i) {
        const QDate day = today.addDays(i - Days + 1);
        data.labels << day.toString(QStringLiteral("dd-MM"));
        data.counts << 0;
        dayIndex.insert(Stamps::DayStamp(day), i);
    }

    // Same-width stamps compare as text in date order; rows in ID order, so a day's first row comes first.
    QVector<QVariant> rows;
    const QString sql = QStringLiteral("SELECT StudyDate, NewCards, DueCards FROM [StatisticsTable] WHERE "
                                       "CardSetID=?1 AND StudyDate>=?2 AND StudyDate<=?3 ORDER BY ID");
    if (!HotQuery::QueryRows(NewDBFunctionsMod::CardDb(), sql,
                             {cardSetId, Stamps::DayStamp(today.addDays(1 - Days)), Stamps::DayStamp(today)}, &rows)) {
        data.ok = false;
        return data;
    }
    QVector<bool> seen(Days, false);
    // QueryRows returns the three columns flattened, so each row takes three entries; an
    // incomplete trailing group fails r + 2 < size and is ignored.
    for (qsizetype r = 0; r + 2 < rows.size(); r += 3) {
        const auto it = dayIndex.constFind(rows.at(r).toString());
        // Stamps outside the 30 days are skipped, and seen keeps only a day's first row.
        if (it == dayIndex.cend() || seen[*it])
            continue;
        seen[*it] = true;
        data.counts[*it] = dayCount(rows.at(r + 1), rows.at(r + 2));
    }
    // counts always holds 30 entries here, so max_element never returns end.
    data.largest = *std::max_element(data.counts.cbegin(), data.counts.cend());
    // The cap is the smaller of largest and studiedEver, never below 0: largest 12 with
    // studiedEver 8 gives 8, and a negative studiedEver gives 0.
    data.cap = std::max(0, data.largest < studiedEver ? data.largest : studiedEver);
    return data;
}

Scale ScaleFor(qint32 cap) {
    Scale scale;
    if (cap > 10) {
        scale.automatic = true;
        return scale;
    }
    if (cap <= 0)
        return scale; // 0 to 1, one division
    // For example, a cap of 4 gives an axis from 0 to 4 with 5 ticks.
    scale.max = cap;
    scale.tickCount = cap + 1;
    return scale;
}

} // namespace StatisticsChartData
