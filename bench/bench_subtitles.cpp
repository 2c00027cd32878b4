// Subtitle files: the parse of a long SRT file with style tags, the whole load of it into the
// language database, and the lookup of the cue at a moment. Run by hand (see bench/README.md).

#include "bench/BenchSupport.h"
#include "media/MediaMod.h"
#include "media/SubtitleParse.h"
#include "media/SubtitlesMod.h"
#include "platform/Database.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "store/LanguageDatabase.h"
#include "tools/make_langdb/LanguageDatabaseSchema.h"

#include <QFile>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

constexpr int kCues = 10000;

// An SRT text of kCues cues, CR LF line ends, two lines in most cues, with override tags, italics,
// coloured text and character references in many of them.
const QString& LongSrt() {
    static const QString text = [] {
        QString srt;
        for (int i = 0; i < kCues; ++i) {
            const qint64 start = qint64(i) * 3000 + 500;
            auto stamp = [](qint64 ms) {
                return QStringLiteral("%1:%2:%3,%4")
                    .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                    .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                    .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                    .arg(ms % 1000, 3, 10, QLatin1Char('0'));
            };
            srt += QString::number(i + 1) + QStringLiteral("\r\n") + stamp(start) + QStringLiteral(" --> ") +
                   stamp(start + 2400) + QStringLiteral("\r\n");
            switch (i % 4) {
            case 0:
                srt += QStringLiteral("{\\an8}<i>Where are you going, my friend?</i>\r\nTo the market &amp; back.\r\n");
                break;
            case 1:
                srt += QStringLiteral("<font color=\"#ffff00\">I don't know yet.</font>\r\n");
                break;
            case 2:
                srt += QStringLiteral("{\\i1}Maybe later{\\i0} - <b>or not</b>.\r\n- Really?\r\n");
                break;
            default:
                srt += QStringLiteral("Plain words, nothing else on this line.\r\nAnd a second one.\r\n");
                break;
            }
            srt += QStringLiteral("\r\n");
        }
        return srt;
    }();
    return text;
}

void BM_ParseSrt10000Cues(benchmark::State& state) {
    const QString& text = LongSrt();
    for (auto _ : state) {
        const SubtitlesMod::ParsedSubtitles parsed = SubtitlesMod::ParseSubtitleText(text, [] { return true; });
        if (parsed.Cues.size() != kCues)
            state.SkipWithError("wrong number of cues");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
    state.counters["cues"] = kCues;
}
BENCHMARK(BM_ParseSrt10000Cues)->Unit(benchmark::kMillisecond);

// A program folder in the sandbox with a keyed lang.db of the shipped shape, opened as the program
// opens it, and the long SRT text as a subtitle file beside it.
QString OpenProgramFolder(benchmark::State& state) {
    static benchsupport::Sandbox box;
    static QString subtitleFile;
    if (subtitleFile.isEmpty()) {
        BaseMod::AppFolder = box.dataFolder(QStringLiteral("program"));
        platform::Database db;
        if (!db.createDatabase(StringMod::LanguageDatabasePath(), GraphicsModule::LanguageDatabasePassPhrase()) ||
            !db.execute(langdb::SchemaScript())) {
            state.SkipWithError("lang.db could not be made");
            return QString();
        }
        db.close();
        StringMod::ConnectTovConfigDB();
        subtitleFile = BaseMod::AppFolder + QStringLiteral("talk.txt");
        QFile out(subtitleFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(LongSrt().toUtf8()) < 0) {
            state.SkipWithError("the subtitle file could not be written");
            return QString();
        }
    }
    return subtitleFile;
}

void BM_LoadSubtitlesFile10000Cues(benchmark::State& state) {
    const QString file = OpenProgramFolder(state);
    MediaMod::MediaBusy = true;
    for (auto _ : state) {
        SubtitlesMod::LoadSubtitlesFile(0, file);
        if (SubtitlesMod::SubtitleTableRs[0].recordCount() != kCues)
            state.SkipWithError("wrong number of rows");
    }
    state.counters["cues"] = kCues;
}
BENCHMARK(BM_LoadSubtitlesFile10000Cues)->Unit(benchmark::kMillisecond);

// The lookup at a random moment of the 10,000 cues with the current cue emptied first, so that it
// always searches, as when the position leaves a cue or the video window seeks.
void BM_FindCurrentCaptionMiss(benchmark::State& state) {
    const QString file = OpenProgramFolder(state);
    MediaMod::MediaBusy = true;
    if (SubtitlesMod::SubtitleTableRs[0].recordCount() != kCues)
        SubtitlesMod::LoadSubtitlesFile(0, file);
    QRandomGenerator random(38);
    const qint32 end = kCues * 3000;
    for (auto _ : state) {
        SubtitlesMod::ResetCurrentSub(0);
        SubtitlesMod::FindCurrentCaption(0, qint32(random.bounded(end)));
        benchmark::DoNotOptimize(SubtitlesMod::CurrentCues[0]);
    }
}
BENCHMARK(BM_FindCurrentCaptionMiss)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::RunBenchmarks(argc, argv);
}
