#pragma once

#include <QHash>
#include <QString>

class HtmlFragment;

// The two image elements through which a card back refers to media files, and the list of files a
// back refers to (CardFilesList: plain names joined by "|", in document order, duplicates kept).
namespace FileHandlingMod {

// CardPicture: <img src="file:///<data folder>/J/<name>" alt = "J" style="float: left; clear: left;"/>
// The folder address is the one QUrl::fromLocalFile gives; & " < > in the name become entities.
QString PictureImgTag(const QString& fileName);

// MediaMarker of a recording (1, "record.png"), an audio file (2, "audio.png") or a video (3,
// "video.png"); another kind gives a src that ends with the media folder:
// <img src="file:///<media folder>/record.png"style="max-width: 24px; max-height: 24px;"alt = "M, <name>"/>
QString MediaIconImgTag(const QString& fileName, qint32 iconKind);

// The names of the media files the back refers to: pictures (alt starting "J", the src's last
// segment; inline data: pictures are skipped) and markers (alt starting "M", the alt from its fourth
// character on). Names that are not plain file names are left out.
QString CardFilesFromHtml(const QString& html);
// The same from a back already parsed into a valid fragment.
QString CardFilesFromHtml(const HtmlFragment& parsed);

// The back with its references to media files renamed (old name -> new name): the picture
// addresses (as "./J/<new name>") and the markers' alt texts; the rest stays as it is written. On a
// parse failure the back is returned unchanged.
QString RenameMediaReferences(const QString& html, const QHash<QString, QString>& newNames);

} // namespace FileHandlingMod
