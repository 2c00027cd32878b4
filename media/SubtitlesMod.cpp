#include "media/SubtitlesMod.h"

#include "media/MediaMod.h"
#include "platform/Database.h"
#include "store/LanguageDatabase.h"

#include <QList>

#include <algorithm>
#include <limits>

namespace SubtitlesMod {

SubtitleCue CurrentCues[2];
SubtitleCue ShownCues[2];
QString FirstCaptionText[2];
bool SubtitleTrackLoaded[2] = {false, false};
bool SubtitleTrackShown[2] = {false, false};
bool SubtitlesWindowOpen = false;
std::function<void()> LineParsedHook;

namespace {

int Slot(qint16 track) {
    return track != 0 ? 1 : 0;
}

// The rows of a track in memory, sorted by start time, with the largest end time up to each row, so
// that a moment's cue is found without a query: the last row starting at or before the moment, and
// going back only while an earlier row may still run past it.
class CueCopy {
public:
    // Marks the copy as to be read again from the shared recordset.
    void invalidate() { m_valid = false; }
    void set(const QList<SubtitleCue>& cues) {
        m_rows.clear();
        for (const SubtitleCue& cue : cues)
            m_rows.append({cue, qint32(m_rows.size())});
        m_sourceRows = cues.size();
        sortRows();
    }
    // The cue covering time, or nullptr; reads the rows again first when they may have changed.
    const SubtitleCue* find(platform::Recordset& rs, qint32 time) {
        if (!m_valid || m_sourceRows != rs.recordCount())
            read(rs);
        ++m_searches;
        auto after = std::upper_bound(m_rows.cbegin(), m_rows.cend(), time,
                                      [](qint32 t, const Row& row) { return t < row.cue.StartTime; });
        const Row* found = nullptr;
        for (qsizetype i = (after - m_rows.cbegin()) - 1; i >= 0 && m_latestEnd.at(i) > time; --i) {
            const Row& row = m_rows.at(i);
            if (row.cue.EndTime > time && (!found || row.order < found->order))
                found = &row;
        }
        return found ? &found->cue : nullptr;
    }
    qint64 searches() const { return m_searches; }

private:
    struct Row {
        SubtitleCue cue;
        qint32 order; // position among the stored rows
    };

    static bool toInt32(const QVariant& value, qint32* out) {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (!ok || value.isNull() || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            return false;
        *out = qint32(v);
        return true;
    }
    void read(platform::Recordset& shared) {
        m_rows.clear();
        // A copy, so that the subtitle list's current row stays where it is.
        platform::Recordset rs = shared.copy();
        qint32 order = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++order) {
            SubtitleCue cue;
            // A row without times of its own is never the answer of the query either.
            if (!toInt32(rs.value(QStringLiteral("StartTime")), &cue.StartTime) ||
                !toInt32(rs.value(QStringLiteral("EndTime")), &cue.EndTime))
                continue;
            toInt32(rs.value(QStringLiteral("Number")), &cue.Number);
            cue.CaptionText = rs.value(QStringLiteral("CaptionText")).toString();
            m_rows.append({cue, order});
        }
        m_sourceRows = shared.recordCount();
        sortRows();
    }
    void sortRows() {
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const Row& a, const Row& b) { return a.cue.StartTime < b.cue.StartTime; });
        m_latestEnd.resize(m_rows.size());
        qint32 latest = std::numeric_limits<qint32>::min();
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_latestEnd[i] = latest = std::max(latest, m_rows.at(i).cue.EndTime);
        m_valid = true;
    }

    QList<Row> m_rows;
    QList<qint32> m_latestEnd;
    qsizetype m_sourceRows = 0; // rows of the table the copy was made from
    bool m_valid = false;
    qint64 m_searches = 0;
};

CueCopy& Copy(int slot) {
    static CueCopy copies[2];
    return copies[slot];
}

// Parses the text into the track's table in one transaction through one prepared insert; false when
// the load failed or was abandoned, and then the transaction is rolled back. The first caption line
// is kept as far as the parse got.
bool WriteTrack(qint16 track, const QString& text, ParsedSubtitles* parsed) {
    platform::Database& db = StringMod::LanguageDb();
    platform::Transaction transaction(db); // rolls back on every way out but the commit
    platform::Command insert =
        db.createCommand(QStringLiteral("Insert Into [") + SubTableName(track) + QStringLiteral("] values(?,?,?,?)"));
    if (!transaction.isActive() || !insert.isValid())
        return false;
    *parsed = ParseSubtitleText(text, [] {
        if (LineParsedHook)
            LineParsedHook();
        return MediaMod::MediaBusy;
    });
    FirstCaptionText[Slot(track)] = parsed->FirstCaptionText;
    if (parsed->outcome != ParsedSubtitles::Complete)
        return false;
    for (const SubtitleCue& cue : parsed->Cues) {
        if (!insert.bindInt32(1, cue.Number) || !insert.bindInt32(2, cue.StartTime) ||
            !insert.bindInt32(3, cue.EndTime) || !insert.bindText(4, cue.CaptionText) || !insert.execute())
            return false;
    }
    return transaction.commit();
}

} // namespace

QString SubTableName(qint16 track) {
    return track != 0 ? QStringLiteral("SubT2") : QStringLiteral("SubT1");
}

void LoadSubtitlesFile(qint16 track, const QString& path) {
    const int slot = Slot(track);
    FirstCaptionText[slot].clear();
    ResetCurrentSub(track);
    ClearCaptionsRS(track);

    ParsedSubtitles parsed;
    if (!WriteTrack(track, ReadSubtitleFile(path), &parsed)) {
        // Rolled back already; the rows deleted before the load stay deleted.
        ResetCurrentSub(track);
        ClearCaptionsRS(track);
        return;
    }
    SubtitleTableRs[slot].requery();
    Copy(slot).set(parsed.Cues);
}

void FindCurrentCaption(qint16 track, qint32 time) {
    const int slot = Slot(track);
    platform::Recordset& rs = SubtitleTableRs[slot];
    if (!rs.isValid() || rs.recordCount() == 0) {
        ResetCurrentSub(track);
        return;
    }
    SubtitleCue& current = CurrentCues[slot];
    if (current.StartTime >= 0 && current.EndTime >= 0 && current.StartTime <= time && time < current.EndTime)
        return;
    if (const SubtitleCue* cue = Copy(slot).find(rs, time))
        current = *cue;
    else
        ResetCurrentSub(track);
}

void ClearCaptionsRS(qint16 track) {
    const int slot = Slot(track);
    StringMod::LanguageDb().execute(QStringLiteral("DELETE FROM ") + SubTableName(track));
    SubtitleTableRs[slot].requery();
    Copy(slot).invalidate();
}

void ResetCurrentSub(qint16 track) {
    CurrentCues[Slot(track)] = SubtitleCue();
}

qint64 CueSearches() {
    return Copy(0).searches() + Copy(1).searches();
}

} // namespace SubtitlesMod
