/*
 * Builds the HTML text of the subtitle list: a fixed page template, then for each cue an arrow
 * image tagged with its start time and a div whose id is that time, holding the escaped caption.
 * ArrowSeconds turns a clicked arrow's SubTime text back into a whole second for seeking, so Line
 * and ArrowSeconds must agree on how SubTime is written.
 */
#include "media/SubtitleListLines.h"

#include "store/MathModule.h"

#include <QStringList>
#include <QUrl>
#include <cfenv>
#include <cmath>
#include <limits>

namespace SubtitleListLines {

QString PageTemplate() {
    static const QStringList lines = {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<META charset=utf-8>"),
        QStringLiteral("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=8\">"),
        QStringLiteral("<style>"),
        QStringLiteral("div.mark { background: orange; color: blue; }"),
        QStringLiteral("div.unmark { background: rgb(240, 240, 240); color: black; }"),
        QStringLiteral("p { margin: 0; padding: 0;}"),
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body style=\"overflow-y: scroll; background-color:rgb(240, 240, 240); margin: 0px 0px; "
                       "padding: 0px 0px; font-family: Arial Unicode MS; font-size: 18px; word-wrap: break-word;\">"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    // Lines are joined with CR LF between them, so the last line "</html>" has no line end after
    // it.
    return lines.join(QStringLiteral("\r\n"));
}

QString ArrowSource(const QString& mediaFolder) {
    const QUrl url = QUrl::fromLocalFile(mediaFolder + QStringLiteral("SubArrow.png"));
    // toEncoded percent-encodes the path; the HTML escape then protects the attribute from quotes
    // and ampersands.
    return QString::fromLatin1(url.toEncoded()).toHtmlEscaped();
}

QString CaptionHtml(const QString& captionText) {
    // The caption is split before escaping, because escaping first would turn each "<br>"
    // separator into "&lt;br&gt;" and the line breaks would be lost.
    QStringList lines = captionText.split(QStringLiteral("<br>"));
    // A line break inside a line (a decoded <br> of the file) breaks the line in the list too.
    for (QString& line : lines)
        line = line.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return lines.join(QStringLiteral("<br>"));
}

QString Line(qint32 startTime, const QString& captionText, const QString& arrowSource) {
    const QString time = QString::number(startTime);
    QString line;
    line += QStringLiteral("<img SubTime=");
    // The start time is written as decimal milliseconds, which ArrowSeconds divides by 1000.
    line += QLatin1Char('"') + time + QLatin1Char('"');
    line += QStringLiteral(" style=");
    line += QStringLiteral("  \" float: left; clear: left;  \"  ");
    line += QStringLiteral(" src=\"");
    line += arrowSource;
    line += QStringLiteral("\">");
    line += QStringLiteral("<div id=\"") + time + QStringLiteral("\">");
    line += CaptionHtml(captionText);
    line += QStringLiteral("</div><br>");
    return line;
}

std::optional<qint32> ArrowSeconds(const QString& subTime) {
    bool ok = false;
    const double ms = subTime.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(ms))
        return std::nullopt;
    // The rounding mode is set to nearest (halves to even) for nearbyint and then restored, so the
    // caller's floating-point environment is left unchanged; "2500" gives 2.5, which rounds to 2,
    // and "3500" gives 3.5, which rounds to 4.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double seconds = std::nearbyint(ms / 1000);
    std::fesetround(mode);
    if (seconds > std::numeric_limits<qint32>::max() || seconds < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return MathModule::NonNegative(qint32(seconds));
}

} // namespace SubtitleListLines
