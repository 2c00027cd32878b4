// editor_demo [--type N] [--out FILE]: the card editor as host type N shows it (1 the create-card
// window, 2 the card preview window, 3 the study screen; 1 by default) in a window of its design size,
// with a current card set of its own colours and sizes, a data folder of its own holding one picture,
// and a sample card written into the panes. On the study screen the main window counts as studying,
// so a short selection brings up the word-selection bar. A row of buttons above the editor runs the
// four insert commands; Record opens the real recording window with the recorder of the program folder.
// --out saves a picture of the window once the documents are there, and ends.
// The user's settings store is not touched: a private one is used for the run.

#include "controls/FormsModule.h"
#include "controls/MainWindowModeSource.h"
#include "controls/OleColor.h"
#include "controls/PlainTextBox.h"
#include "editor/ClipboardCtl.h"
#include "editor/EditorHooks.h"
#include "editor/InsertRecordFileFrm.h"
#include "editor/NewEditor.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/FormsModuleState.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// A small picture for the sample back.
bool WriteSamplePicture(const QString& path) {
    QImage picture(160, 100, QImage::Format_RGB32);
    picture.fill(QColor(255, 236, 179));
    QPainter p(&picture);
    p.setPen(QPen(QColor(230, 120, 0), 4));
    p.drawEllipse(QRect(50, 20, 60, 60));
    p.end();
    return picture.save(path);
}

void SeedCurrentCardSet() {
    auto& set = FormsModule::CurrentCardSet;
    set.ID = 1;
    set.Name = QStringLiteral("Phrasal verbs");
    set.CardFrontFS = 18;
    set.CardFrontFC = OleColor::RGB(255, 255, 255);
    set.CardFrontBC = OleColor::RGB(0, 132, 255);
    set.CardBackFS = 14;
    set.CardBackFC = OleColor::RGB(33, 33, 33);
    set.CardBackBC = OleColor::RGB(255, 250, 235);
}

void WriteSampleCard(NewEditor& editor) {
    editor.setFrontData(QStringLiteral("give up"));
    editor.setBackData(
        QStringLiteral("<p><b>give up</b> (phrasal verb)</p><p>to stop trying to do something, usually because it is "
                       "too difficult</p><p><i>Don't give up now, you're nearly there!</i></p>"
                       "<img src=\"./J/sample.png\" alt=\"J\" style=\"float: left; clear: left;\"/>"));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("type"), QStringLiteral("The host's editor type (1, 2 or 3)."),
                      QStringLiteral("N"), QStringLiteral("1")});
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("Save a picture of the window and end."), QStringLiteral("FILE")});
    parser.process(app);
    const int type = parser.value(QStringLiteral("type")).toInt();
    if (type < 1 || type > 3) {
        std::fprintf(stderr, "editor_demo: --type takes 1, 2 or 3\n");
        return 2;
    }

    QTemporaryDir sandbox;
    if (!sandbox.isValid()) {
        std::fprintf(stderr, "editor_demo: no temporary folder\n");
        return 1;
    }
    platform::SetSettingsFile(sandbox.filePath(QStringLiteral("Mnemora.ini")));
    const QString data = sandbox.path() + QStringLiteral("/ZorvekData/");
    QDir().mkpath(data + QStringLiteral("J"));
    WriteSamplePicture(data + QStringLiteral("J/sample.png"));
    BaseMod::SetDataPath(data);
    SeedCurrentCardSet();
    MainWindowModeSource::install([] { return 5; });

    QWidget window;
    window.setWindowTitle(QStringLiteral("Card editor, type %1").arg(type));
    window.resize(platform::Twips::ToPixelsX(13680), platform::Twips::ToPixelsY(7695) + 36);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* commands = new QHBoxLayout;
    commands->setContentsMargins(6, 4, 6, 0);
    layout->addLayout(commands);
    auto* editor = new NewEditor(&window);
    layout->addWidget(editor, 1);
    const QList<std::pair<const char*, void (NewEditor::*)()>> inserts = {
        {"Record", &NewEditor::insert_record_file},
        {"Picture file", &NewEditor::insert_picture_file},
        {"Audio file", &NewEditor::insert_audio_file},
        {"Video file", &NewEditor::insert_video_file}};
    for (const auto& [caption, command] : inserts) {
        auto* button = new QPushButton(QString::fromLatin1(caption), &window);
        button->setFocusPolicy(Qt::NoFocus);
        commands->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, editor, [editor, command = command] {
            editor->FocusBackElement();
            (editor->*command)();
        });
    }
    commands->addStretch(1);
    // The real recording window, running the recorder of the build's program folder.
    BaseMod::AppFolder = QStringLiteral(MNEMORA_PROGRAM_DIR "/");
    EditorHooks::OpenRecordingWindow() = InsertRecordFileFrm::Open;
    // The main window's hidden clipboard bridge and plain-text box.
    auto* plainText = new PlainTextBox(&window);
    plainText->hide();
    auto* clipboard = new ClipboardCtl(&window);
    clipboard->hide();
    clipboard->PlainTextBox1 = plainText;
    ClipboardCtl1 = clipboard;
    // The host's notice anchor.
    auto* notices = new QLabel(&window);
    notices->setObjectName(QStringLiteral("notificationLBL"));
    notices->setGeometry(window.width() / 2, 40, 1, 1);
    editor->setEditorType(type);
    editor->setForIntroForm(type == 3);
    if (type == 3)
        FormsModule::MainWindow = &window;
    window.show();
    plainText->loadControl();
    clipboard->loadControl();
    editor->loadControls();
    WriteSampleCard(*editor);
    // The hosts lay the editor out once it is loaded.
    editor->ArrangeDivs();

    const QString out = parser.value(QStringLiteral("out"));
    if (!out.isEmpty()) {
        // Let the pages paint before the picture is taken.
        QTimer::singleShot(1500, &window, [&] {
            const bool saved = window.grab().save(out);
            if (!saved)
                std::fprintf(stderr, "editor_demo: cannot write %s\n", qPrintable(out));
            app.exit(saved ? 0 : 1);
        });
    }
    const int result = app.exec();
    platform::SetSettingsFile(QString());
    return result;
}
