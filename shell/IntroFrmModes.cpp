#include "shell/IntroFrmModes.h"

namespace IntroFrmModes {

Face Adjust(qint32 mode, qint32 listCount, const QString& link) {
    Face face;
    auto& v = face.visible;
    v["Frame1"] = !link.isEmpty() && mode == 1;
    face.raiseFrame1 = v["Frame1"];
    for (const char* name : {"FileMnu", "SettingCMD", "HelpMnu", "ShadowBar2"})
        v[name] = mode == 0;
    v["ShadowImgGray"] = mode == 3;
    v["StudyCardSetCtl1"] = mode == 5;
    v["CardSetBrowserCtl1"] = mode == 4;
    v["ShadowBarImg"] = listCount == 0 && mode == 0;

    const bool list = mode == 0, overview = mode == 1, statistics = mode == 3;
    if (!list && !overview && !statistics && mode != 4 && mode != 5)
        return face;

    const bool rows = listCount > 0;
    // The top bar carries the back button and the banner, so it stays up in the overview and the
    // statistics; only its link group belongs to the list.
    v["TopPic"] = list || overview || statistics;
    v["VersionNumLBL"] = list;
    v["DecksList"] = list && rows;
    v["Label1"] = list && rows;
    v["InstructionsCtl"] = list && !rows;
    v["BannerLBL"] = overview || statistics;
    v["BackCMD"] = overview || statistics;
    v["Picture2"] = overview;
    v["StatisticsPic"] = statistics;
    v["Picture1"] = list;
    v["CardSetStatusBar"] = overview;
    v["Image1"] = overview;
    // The band and the list header buttons follow the header; the statistics link follows the panel.
    for (const char* name : {"BackLabel2", "RefreshCMD", "MoveCardSetDownCMD", "MoveCardSetUpCMD"})
        v[name] = v["Label1"];
    v["ShowStatisticsCMD"] = v["Picture2"];

    face.bannerFromList = overview || statistics;
    if (list || overview)
        face.backColour = QColor(255, 255, 255);
    else if (statistics)
        face.backColour = QColor(240, 240, 240);
    face.chartTimer = statistics                 ? ChartTimerAction::Start
                      : (mode == 4 || mode == 5) ? ChartTimerAction::Stop
                                                 : ChartTimerAction::Unchanged;
    static const char* const focus[] = {"DecksList",     "Picture2",           "",
                                        "StatisticsPic", "CardSetBrowserCtl1", "StudyCardSetCtl1"};
    face.focus = QString::fromLatin1(focus[mode]);
    return face;
}

} // namespace IntroFrmModes
