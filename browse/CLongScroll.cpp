#include "browse/CLongScroll.h"

#include "platform/Twips.h"
#include "store/RunTimeError.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace {

const QString kSource = QStringLiteral("CLongScroll");

qint64 sign(qint64 value) {
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

} // namespace

CLongScroll::CLongScroll(QObject* parent) : QObject(parent) {}

void CLongScroll::setClient(QObject* client) {
    auto* bar = qobject_cast<QScrollBar*>(client);
    if (client && !bar)
        throw RunTimeError(ClientRefused, kSource, QStringLiteral("Client object must be a scrollbar."));
    if (m_client)
        disconnect(m_client, nullptr, this, nullptr);
    m_client = bar;
    m_horizontal = bar && bar->orientation() == Qt::Horizontal;
    if (!bar)
        return;
    connect(bar, &QAbstractSlider::valueChanged, this, [this] { SyncFromClientChange(); });
    connect(bar, &QAbstractSlider::sliderMoved, this, [this] { SyncFromClientScroll(); });
    connect(bar, &QAbstractSlider::sliderReleased, this, [this] { onClientReleased(); });
    // The bar's own range clamps its value; that is no change of the user's.
    const QScopedValueRollback<bool> writing(m_writing, true);
    bar->setTracking(false);
    bar->setMinimum(0);
    bar->setMaximum(32767);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setValue(0);
    // What was just written is what the bar holds: an end rule applied before the next read must
    // see the bar's real ends, not an empty snapshot.
    ReadClientState();
}

QScrollBar* CLongScroll::requireClient() const {
    if (!m_client)
        throw RunTimeError(91, kSource, QStringLiteral("Object variable or With block variable not set"));
    return m_client;
}

void CLongScroll::ReadClientState() {
    const QScrollBar* bar = requireClient();
    // While the thumb is dragged the bar's value waits for the release; the thumb is where it is.
    m_clientPosition = bar->sliderPosition();
    m_clientMin = bar->minimum();
    m_clientMax = bar->maximum();
    m_clientSmallChange = bar->singleStep();
    m_clientLargeChange = bar->pageStep();
}

void CLongScroll::WriteClientValue() {
    QScrollBar* bar = requireClient();
    int position = m_clientPosition;
    if (position == m_clientMin && m_Value > m_Min)
        position = m_clientMin + 1;
    else if (position == m_clientMax && m_Value < m_Max)
        position = m_clientMax - 1;
    m_clientPosition = position;
    const QScopedValueRollback<bool> writing(m_writing, true);
    bar->setValue(position);
}

qint64 CLongScroll::span() const {
    const qint64 span = qAbs(qint64(m_Max) - qint64(m_Min));
    if (span > std::numeric_limits<qint32>::max())
        throw RunTimeError(6, kSource, QStringLiteral("Overflow"));
    return span;
}

qint64 CLongScroll::clampToRange(qint64 value) const {
    return std::clamp<qint64>(value, std::min(m_Min, m_Max), std::max(m_Min, m_Max));
}

int CLongScroll::toClientPosition(qint64 value) const {
    const qint64 range = span();
    const qint64 low = std::min(m_Min, m_Max);
    const double f = range == 0 ? 0.0 : double(qAbs(value - low)) / double(range);
    const double clientSpan = qAbs(double(m_clientMax) - double(m_clientMin));
    const double position = m_Min <= m_Max ? m_clientMin + clientSpan * f : m_clientMax - clientSpan * f;
    return int(platform::Twips::RoundHalfEven(position));
}

qint64 CLongScroll::fromClientPosition(int position) const {
    const qint64 range = span();
    const double clientSpan = qAbs(double(m_clientMax) - double(m_clientMin));
    const double g = clientSpan == 0 ? 0.0 : qAbs(double(position) - double(m_clientMin)) / clientSpan;
    const double value = m_Min <= m_Max ? double(std::min(m_Min, m_Max)) + double(range) * g
                                        : double(std::max(m_Min, m_Max)) - double(range) * g;
    return clampToRange(platform::Twips::RoundHalfEven(value));
}

void CLongScroll::setValue(qint32 value) {
    ReadClientState();
    const qint64 clamped = clampToRange(value);
    const int position = toClientPosition(clamped); // an overflow leaves everything as it was
    m_Value = qint32(clamped);
    m_clientPosition = position;
    WriteClientValue();
    emit Change();
}

void CLongScroll::setMax(qint32 value) {
    m_Max = value;
    if (m_Min < value) {
        if (m_Value > value)
            setValue(value);
    } else if (m_Min > value) {
        if (m_Value > m_Min)
            setValue(m_Min);
    } else if (m_Value != value) {
        setValue(value);
    }
    // The last position again, with the end rule against the new Max.
    WriteClientValue();
}

void CLongScroll::setMin(qint32 value) {
    m_Min = value;
    if (value < m_Max) {
        if (m_Value < value)
            setValue(value);
    } else if (value > m_Max) {
        if (m_Value < m_Max)
            setValue(value);
    } else if (m_Value != value) {
        setValue(value);
    }
}

void CLongScroll::SyncFromClientChange() {
    if (m_writing || !m_client)
        return;
    try {
        qint64 d = qint64(m_client->sliderPosition()) - m_clientPosition;
        ReadClientState();
        if (m_Max < m_Min)
            d = -d;
        qint64 value = 0;
        int position = m_clientPosition;
        // One arrow or page click is exactly one step of the 32-bit value, whatever the range.
        if (qAbs(d) == m_clientLargeChange || qAbs(d) == m_clientSmallChange) {
            const qint64 step = qAbs(d) == m_clientLargeChange ? m_LargeChange : m_SmallChange;
            value = clampToRange(qint64(m_Value) + sign(d) * step);
            position = toClientPosition(value);
        } else {
            value = fromClientPosition(position);
        }
        m_Value = qint32(value);
        m_clientPosition = position;
        WriteClientValue();
    } catch (const RunTimeError&) {
        return; // a range wider than 32 bits: the user's step is dropped
    }
    emit Change();
}

void CLongScroll::SyncFromClientScroll() {
    if (m_writing || !m_client)
        return;
    try {
        ReadClientState();
        m_Value = qint32(fromClientPosition(m_clientPosition));
    } catch (const RunTimeError&) {
        return;
    }
    emit Scroll();
}

// The end of a drag is a change even where the thumb ends where it began: the bar's value takes the
// thumb's place first, so the bar's own change that would follow never comes.
void CLongScroll::onClientReleased() {
    if (!m_client)
        return;
    {
        const QScopedValueRollback<bool> writing(m_writing, true);
        m_client->setValue(m_client->sliderPosition());
    }
    SyncFromClientChange();
}
