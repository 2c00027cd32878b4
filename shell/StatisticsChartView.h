#pragma once

#include "shell/StatisticsChartData.h"

#include <QChartView>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QValueAxis;

// The statistics chart of the main window (MSChart1): one bar per day of the last 30 days, the cards
// rated that day, over the day labels.
class StatisticsChartView : public QChartView {
    Q_OBJECT
public:
    explicit StatisticsChartView(QWidget* parent = nullptr);

    // Shows these 30 days; every label and value is replaced, so nothing of an earlier set stays.
    void SetData(const StatisticsChartData::ChartData& data);

    QBarSet* barSet() {
        ensureChart();
        return m_set;
    }
    QBarCategoryAxis* dayAxis() {
        ensureChart();
        return m_days;
    }
    QValueAxis* valueAxis() {
        ensureChart();
        return m_values;
    }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ensureChart();
    void fill(const StatisticsChartData::ChartData& data);

    QBarSeries* m_series = nullptr;
    QBarSet* m_set = nullptr;
    QBarCategoryAxis* m_days = nullptr;
    QValueAxis* m_values = nullptr;
};
