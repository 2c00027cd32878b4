// Content into the card back: a fragment put on the clipboard as HTML and pasted by the engine, the
// learner's clipboard put back afterwards; the four insert commands and the pasted picture made a JPEG
// file on that road.

#include "controls/FormsModule.h"
#include "controls/MediaPause.h"
#include "editor/ClipboardCtl.h"
#include "editor/EditorHooks.h"
#include "editor/EditorLog.h"
#include "editor/NewEditor.h"
#include "editor/PictureFiles.h"
#include "platform/Caught.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/MediaFileNames.h"
#include "store/MediaMarkup.h"
#include "store/StringMod.h"

#include <QClipboard>
#include <QCursor>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace {

// A picture still being made after this long shows the busy sign.
constexpr int BusySignAfterMs = 500;

// The dialog filter of an extension list "a,b": "<label>*.a;*.b)|*.a;*.b".
QString Filter(const QString& label, const QString& extensions) {
    QString list = extensions;
    list.replace(QLatin1Char(','), QStringLiteral(";*."));
    return label + list + QStringLiteral(")|*.") + list;
}

// A copy of every format of the data (a picture as a picture).
QMimeData* CopyOf(const QMimeData* data) {
    auto* copy = new QMimeData;
    if (!data)
        return copy;
    const QString imageType = QStringLiteral("application/x-qt-image");
    for (const QString& format : data->formats()) {
        if (format != imageType)
            copy->setData(format, data->data(format));
    }
    if (data->hasImage())
        copy->setImageData(data->imageData());
    return copy;
}

} // namespace

bool NewEditor::InsertEditorData(const QString& htmlText, bool insertdownloaddata) {
    if (htmlText.isEmpty() || EditorReadOnly)
        return false;
    try {
        // One clipboard operation at a time: a timer or handler that starts another meanwhile is refused
        // rather than overwriting the clipboard saved here.
        const ClipboardGuard held;
        const QPointer<ClipboardCtl> clip = ClipboardCtl1;
        if (!held.acquired() || !clip || !clip->isLoaded() || !EditorDocument)
            return false;
        QPointer<NewEditor> self(this);
        FocusBackElement();
        if (!self || !EditorDocument)
            return false;
        // The caret: at the end of the back for a download, otherwise after a selection, which the
        // fragment must never replace.
        bool ok = false;
        EditorDocument->evaluate(
            QStringLiteral("(function(end){var s=window.getSelection(),b=document.body;if(!s||!b)return;"
                           "if(end){s.selectAllChildren(b);s.collapseToEnd();}"
                           "else if(s.rangeCount&&!s.isCollapsed)s.collapseToEnd();})(%1)")
                .arg(insertdownloaddata ? QStringLiteral("true") : QStringLiteral("false")),
            &ok);
        if (!self || !ok)
            return false;

        // Every format the clipboard holds, so that text, formatted text, a picture or copied files all
        // come back as they were; the learner's clipboard is put back on every way out from here.
        const std::shared_ptr<QMimeData> saved(CopyOf(QGuiApplication::clipboard()->mimeData()));
        const auto restore = qScopeGuard([saved] {
            if (saved->formats().isEmpty())
                QGuiApplication::clipboard()->clear();
            else
                QGuiApplication::clipboard()->setMimeData(CopyOf(saved.get()));
        });
        if (!clip->copyHtmlHeld(htmlText) || !self || !EditorDocument)
            return false;
        if (BeforeBackPaste)
            BeforeBackPaste();
        EditorDocument->execCommand(QStringLiteral("paste"));
        if (self)
            update();
        return true;
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
        return false;
    }
}

void NewEditor::insert_picture_file() {
    try {
        const MediaPause pause;
        const QString path = FormsModule::ShowBrowseDialog(
            true, QStringLiteral("Insert picture file"), QString(),
            Filter(QStringLiteral("Picture files (*."), QStringLiteral("bmp,jpg,gif,wmf,emf,dib,png")));
        if (path.isEmpty())
            return;
        insertPictureFile(path);
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
        // Nothing is inserted; the player is resumed on the way out.
    }
}

void NewEditor::insertPictureFile(const QString& path) {
    const QString name = FileHandlingMod::NewMediaFileName(
        FileHandlingMod::ExtensionOf(FileHandlingMod::FileNameOf(path)).toLower(), QString());
    const QString target = BaseMod::MediaFolder + name;
    // A picture element whose file is not there would be saved with the card: only a whole copy goes in.
    insertPictureMadeAside(name, [path, target] {
        return FileHandlingMod::CopyFileOver(path, target) ? PictureFiles::Made::Written : PictureFiles::Made::Failed;
    });
}

void NewEditor::insert_audio_file() {
    insertMediaFile(QStringLiteral("Insert audio file"), QStringLiteral("Audio files (*."),
                    QStringLiteral("mp3,wma,ogg,wav"));
}

void NewEditor::insert_video_file() {
    insertMediaFile(QStringLiteral("Insert video file"), QStringLiteral("Video files (*."),
                    QStringLiteral("avi,mpg,mpeg,mp4,wmv,mkv,asf,flv,rmvb,3gp"));
}

void NewEditor::insertMediaFile(const QString& title, const QString& label, const QString& extensions) {
    try {
        const MediaPause pause;
        const QString path = FormsModule::ShowBrowseDialog(true, title, QString(), Filter(label, extensions));
        if (path.isEmpty())
            return;
        // The copy window copies with its progress and inserts the marker through InsertEditorData.
        FormsModule::ShowWaitingFrm(ParentForm(), path, this);
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
        // Nothing is inserted; the player is resumed on the way out.
    }
}

void NewEditor::insert_record_file() {
    // One recording at a time.
    if (FormsModule::RecordingDialogOpen)
        return;
    const EditorHooks::RecordingWindowOpener open = EditorHooks::OpenRecordingWindow();
    if (!open)
        return;
    try {
        QPointer<NewEditor> self(this);
        const MediaPause pause;
        QWidget* parentForm = ParentForm();
        const QString name = FileHandlingMod::NewMediaFileName(QStringLiteral("mp3"), QStringLiteral("r_"));
        const QString path = BaseMod::MediaFolder + name;
        FormsModule::RecordingDialogOpen = true;
        FormsModule::RecordingDialogParent = parentForm;
        FormsModule::RecordFileName = name;
        // The marker is in the back before its file exists.
        InsertEditorData(FileHandlingMod::MediaIconImgTag(name, 1));
        QWidget* window = open(parentForm, name, path);
        FormsModule::RecordingDialog = window;
        if (!window) {
            FormsModule::RecordingDialogOpen = false;
            FormsModule::RecordingDialogParent = nullptr;
            FormsModule::RecordFileName.clear();
            if (self)
                CancelRecording(name);
        }
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
        // The window owns the recording once it is open; before that nothing was started.
    }
}

QImage NewEditor::ClipboardPicture() {
    try {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasImage())
            return QImage();
        return QGuiApplication::clipboard()->image();
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
        return QImage();
    }
}

void NewEditor::InsertPictureAsJpeg(const QString& path, const QImage& picture) {
    try {
        const QString name = FileHandlingMod::NewMediaFileName(QStringLiteral("jpg"), QString());
        const QString target = BaseMod::MediaFolder + name;
        insertPictureMadeAside(name, [path, picture, target] {
            // The bitmap file first, as the paste keeps it, then the JPEG made from what that file holds.
            if (picture.isNull() || !picture.save(path, "BMP"))
                return PictureFiles::Made::Nothing;
            return PictureFiles::WriteJpeg(path, target);
        });
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
        // A picture that cannot be read or encoded inserts nothing.
    }
}

void NewEditor::insertPictureMadeAside(const QString& name, std::function<PictureFiles::Made()> make) {
    const int epoch = m_cardEpoch;
    auto* watcher = new QFutureWatcher<PictureFiles::Made>(this);
    ++m_picturesPending;
    if (!m_busyDelay) {
        m_busyDelay = new QTimer(this);
        m_busyDelay->setSingleShot(true);
        m_busyDelay->setInterval(BusySignAfterMs);
        connect(m_busyDelay, &QTimer::timeout, this, [this] { showBusy(m_picturesPending > 0); });
    }
    if (!m_busyDelay->isActive() && !m_busyShown)
        m_busyDelay->start();
    connect(watcher, &QFutureWatcher<PictureFiles::Made>::finished, this, [this, watcher, name, epoch] {
        watcher->deleteLater();
        pictureMade(watcher->result(), name, epoch);
    });
    watcher->setFuture(QtConcurrent::run([make = std::move(make)] {
        try {
            return make();
        } catch (...) {
            platform::LogCaught(lcEditor(), Q_FUNC_INFO);
            return PictureFiles::Made::Nothing;
        }
    }));
}

void NewEditor::pictureMade(PictureFiles::Made made, const QString& name, int cardEpoch) {
    QPointer<NewEditor> self(this);
    const auto done = qScopeGuard([self] {
        if (!self || --self->m_picturesPending > 0)
            return;
        self->m_busyDelay->stop();
        self->showBusy(false);
        emit self->picturesDone();
    });
    // The card it was made for is no longer shown: its file stays unsaved and goes at the program's end.
    if (cardEpoch != m_cardEpoch)
        return;
    if (made == PictureFiles::Made::Failed)
        processFailed();
    else if (made == PictureFiles::Made::Written)
        InsertEditorData(FileHandlingMod::PictureImgTag(name));
}

void NewEditor::showBusy(bool on) {
    if (on == m_busyShown)
        return;
    m_busyShown = on;
    if (on) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    } else if (const QCursor* cursor = QGuiApplication::overrideCursor(); cursor && cursor->shape() == Qt::BusyCursor) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void NewEditor::processFailed() {
    FormsModule::ShowToolTip(ParentForm(), notificationLabel(), StringMod::Translate(QStringLiteral("Process Failed")),
                             2000, true, true);
}
