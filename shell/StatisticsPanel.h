#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class StatisticsChartView;

// The statistics face of the main window (StatisticsPic): the heading "The Last Month Activity" over
// the 30-day chart of the selected card set. Entering the face starts ChartTimer, whose one tick
// draws the chart.
class StatisticsPanel : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsPanel(QWidget* parent = nullptr);

    // The card set the next tick draws (the main window's SelectedCardSetID).
    qint32 CardSetID = 0;

    QLabel* StatisticsHeadingLBL = nullptr;
    StatisticsChartView* MSChart1 = nullptr;
    QTimer ChartTimer; // 100 ms, single shot

    // Reads the set's last 30 days and draws them, with FormsModule::CurrentCardSetStatus's count of
    // cards studied at least once as the scale's ceiling.
    void ChartTimer_Timer();
};
