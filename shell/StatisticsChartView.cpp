/*
 * A Qt Charts bar view whose chart, series, bar set and both axes are built lazily by ensureChart.
 * This happens on the first show, the first SetData or the first accessor call, whichever comes
 * first. fill then replaces every label and value and sets the value axis from ScaleFor. The view
 * takes the chart through setChart, and the chart takes the series and axes it is given.
 */
#include "shell/StatisticsChartView.h"

#include "store/StringMod.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QValueAxis>
#include <algorithm>

StatisticsChartView::StatisticsChartView(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("MSChart1"));
    setRenderHint(QPainter::Antialiasing);
}

void StatisticsChartView::ensureChart() {
    // Made when it is first shown, given data or asked for: the main window makes this view with its
    // statistics face, which stays hidden while the program starts.
    if (m_set)
        return;
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));

    m_set = new QBarSet(StringMod::Translate(QStringLiteral("Rated Cards")));
    m_set->setColor(QColor(66, 103, 178));
    m_set->setBorderColor(QColor(66, 103, 178));
    m_series = new QBarSeries;
    m_series->append(m_set);
    chart->addSeries(m_series);

    m_days = new QBarCategoryAxis;
    m_days->setLabelsAngle(-90);
    chart->addAxis(m_days, Qt::AlignBottom);
    m_series->attachAxis(m_days);
    m_values = new QValueAxis;
    m_values->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(m_values, Qt::AlignLeft);
    m_series->attachAxis(m_values);
    setChart(chart);
    // An empty ChartData gives no bars and no labels, and ScaleFor(0) gives the 0-to-1 axis, so
    // the freshly built chart is in a defined state.
    fill(StatisticsChartData::ChartData{});
}

void StatisticsChartView::showEvent(QShowEvent* event) {
    ensureChart();
    QChartView::showEvent(event);
}

void StatisticsChartView::SetData(const StatisticsChartData::ChartData& data) {
    ensureChart();
    fill(data);
}

void StatisticsChartView::fill(const StatisticsChartData::ChartData& data) {
    m_days->clear();
    m_days->append(data.labels);
    // Removes every old value, so the set holds only the new counts and no earlier day lingers.
    m_set->remove(0, m_set->count());
    QList<qreal> values;
    for (qint32 count : data.counts)
        values << count;
    m_set->append(values);

    const StatisticsChartData::Scale scale = StatisticsChartData::ScaleFor(data.cap);
    // Minor ticks are switched off in both branches, so only whole-number major ticks are shown.
    m_values->setMinorTickCount(0);
    if (scale.automatic) {
        // This branch runs only for caps above 10, so counts are not empty in practice. The range
        // top is the largest daily count, kept at least 1 so the range never collapses.
        const qint32 top = data.counts.isEmpty() ? 1 : *std::max_element(data.counts.cbegin(), data.counts.cend());
        m_values->setRange(0, std::max(top, 1));
        m_values->setTickCount(6); // nice numbers keep the count of ticks they are given
        m_values->applyNiceNumbers();
    } else {
        m_values->setRange(scale.min, scale.max);
        m_values->setTickCount(scale.tickCount);
    }
}
