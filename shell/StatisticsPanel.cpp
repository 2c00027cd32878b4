/*
 * A panel that builds its heading label, its chart view and a single-shot 100 ms timer. The
 * timer's timeout calls ChartTimer_Timer, which builds 30 days of data for CardSetID and passes it
 * to the chart. The count of studied cards serves as the cap. Callers set CardSetID before
 * starting the timer.
 */
#include "shell/StatisticsPanel.h"

#include "platform/Clock.h"
#include "shell/StatisticsChartView.h"
#include "store/FormsModuleState.h"
#include "store/StringMod.h"

#include <QLabel>

StatisticsPanel::StatisticsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatisticsPic"));
    setFocusPolicy(Qt::StrongFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(p);
    setAutoFillBackground(true);

    StatisticsHeadingLBL = new QLabel(StringMod::Translate(QStringLiteral("The Last Month Activity")), this);
    StatisticsHeadingLBL->setObjectName(QStringLiteral("StatisticsHeadingLBL"));
    QFont heading = font();
    heading.setPointSize(14);
    heading.setBold(true);
    StatisticsHeadingLBL->setFont(heading);
    MSChart1 = new StatisticsChartView(this);

    ChartTimer.setSingleShot(true);
    // A start within the interval restarts the timer, so repeated starts give one redraw.
    ChartTimer.setInterval(100);
    connect(&ChartTimer, &QTimer::timeout, this, &StatisticsPanel::ChartTimer_Timer);
}

void StatisticsPanel::ChartTimer_Timer() {
    ChartTimer.stop();
    // The date comes from platform::Clock, so the 30 days end on that clock's date.
    MSChart1->SetData(StatisticsChartData::Build(CardSetID, FormsModule::CurrentCardSetStatus.StudiedCards,
                                                 platform::Clock::Today()));
}
