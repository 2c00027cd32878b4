// What a quiet handler caught reaches the developer only when its logging category is asked for.

#include "platform/Caught.h"

#include <QtTest>
#include <stdexcept>

namespace {

// The threshold QtInfoMsg keeps this category's debug output off until the filter rule below turns
// it on.
Q_LOGGING_CATEGORY(lcProbe, "mnemora.probe", QtInfoMsg)

QStringList messages;

// Records each message as category name, a space and the text, so the comparisons check both which
// category logged and what it said.
void Keep(QtMsgType, const QMessageLogContext& context, const QString& text) {
    messages << QString::fromLatin1(context.category) + QLatin1Char(' ') + text;
}

template <typename Throw> void CatchQuietly(Throw thrower) {
    try {
        thrower();
    } catch (...) {
        platform::LogCaught(lcProbe(), "CatchQuietly");
    }
}

} // namespace

class tst_Caught : public QObject {
    Q_OBJECT
private slots:
    void loggedOnlyWhenAskedFor();
};

void tst_Caught::loggedOnlyWhenAskedFor() {
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Keep);
    // Restores the previous handler and clears the filter rules even when a QCOMPARE returns
    // early.
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    });

    CatchQuietly([] { throw std::runtime_error("disk full"); });
    // Nothing reaches the handler while the category's debug output is off.
    QCOMPARE(messages, QStringList());

    QLoggingCategory::setFilterRules(QStringLiteral("mnemora.probe.debug=true"));
    CatchQuietly([] { throw std::runtime_error("disk full"); });
    // A thrown value that is not a standard exception is reported as unknown.
    CatchQuietly([] { throw 42; });
    QCOMPARE(messages, (QStringList{QStringLiteral("mnemora.probe caught in CatchQuietly - disk full"),
                                    QStringLiteral("mnemora.probe caught in CatchQuietly - unknown")}));
}

QTEST_GUILESS_MAIN(tst_Caught)
#include "tst_caught.moc"
