// Feeds arbitrary bytes to the subtitle loader's reading and parsing: the bytes are a subtitle file
// read as the program reads it (byte-order marks, UTF-8 or the system code page), then cleaned and
// parsed into cues. Checks the promises the parse makes about any text. Run with -timeout: the parse
// must take time in proportion to the file, so a slow input is a finding too.
#include "media/SubtitleParse.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* g_dir = nullptr;

void check(bool condition, const char* what, const QByteArray& input) {
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\ninput: %s\n", what, input.left(4096).toHex().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_dir = new QTemporaryDir;
    // The folder goes when the run ends, as the corpus replay of the tests ends it.
    std::atexit([] { delete g_dir; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString file = g_dir->path() + QStringLiteral("/talk.txt");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    out.write(input);
    out.close();

    const QString text = SubtitlesMod::ReadSubtitleFile(file);
    int asked = 0;
    const SubtitlesMod::ParsedSubtitles parsed = SubtitlesMod::ParseSubtitleText(text, [&] {
        ++asked;
        return true;
    });
    if (parsed.outcome != SubtitlesMod::ParsedSubtitles::Complete) {
        check(parsed.outcome == SubtitlesMod::ParsedSubtitles::Failed, "only the go-on test abandons", input);
        check(parsed.Cues.isEmpty(), "a failed parse keeps no cue", input);
        return 0;
    }
    check(!parsed.Cues.isEmpty(), "a complete parse keeps the last cue", input);
    check(asked > 0, "the go-on test is asked after every line", input);
    for (qsizetype i = 0; i < parsed.Cues.size(); ++i) {
        const SubtitlesMod::SubtitleCue& cue = parsed.Cues.at(i);
        check(cue.Number == i + 1, "cues are numbered 1, 2, 3 in file order", input);
        check(!cue.CaptionText.contains(QStringLiteral("{\\NEWLINE}")), "no line marker is left", input);
        check(i + 1 == parsed.Cues.size() || !cue.CaptionText.isEmpty(), "only the last cue may be empty", input);
    }
    const QString& first = parsed.Cues.first().CaptionText;
    if (!first.isEmpty())
        check(first.startsWith(parsed.FirstCaptionText), "the first caption line starts the first cue", input);

    // Stopping after the first line keeps nothing.
    const SubtitlesMod::ParsedSubtitles stopped = SubtitlesMod::ParseSubtitleText(text, [] { return false; });
    check(stopped.outcome == SubtitlesMod::ParsedSubtitles::Abandoned && stopped.Cues.isEmpty(),
          "an abandoned parse keeps no cue", input);
    return 0;
}
