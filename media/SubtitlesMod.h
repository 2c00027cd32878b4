#pragma once

#include "media/SubtitleParse.h"

#include <QString>
#include <functional>

// The two subtitle tracks of a video (track 0 "Subtitles File #1", track 1 "Subtitles File #2"): the
// cue tables SubT1 and SubT2 of the language database, loading a subtitle file into one, the cue that
// covers a moment, and the subtitle state that the video window, the subtitle settings and the subtitle
// list share. The shared recordsets SubtitleTableRs are in store/LanguageDatabase.h. Everything runs on
// the GUI thread; the routines take the track as 0 or 1 (any other value counts as 1).
namespace SubtitlesMod {

// Per track.
extern SubtitleCue CurrentCues[2];  // the cue covering the moment asked for last; empty when none
extern SubtitleCue ShownCues[2];    // the cue each overlay box shows now (the video window's)
extern QString FirstCaptionText[2]; // first caption line of the file last parsed into the track
extern bool SubtitleTrackLoaded[2]; // the current video has a subtitle text file for the track
extern bool SubtitleTrackShown[2];  // the user wants the track shown
extern bool SubtitlesWindowOpen;    // the subtitle list window is open

// "SubT2" for a track other than 0, else "SubT1".
QString SubTableName(qint16 track);

// Empties FirstCaptionText, the current cue and the track's table, then parses the file into it in
// one transaction. Runs only while MediaMod::MediaBusy is true (the caller sets it): the flag is
// tested after every line, and a false one abandons the load. A load that fails or is abandoned
// leaves the table empty and shows nothing; FirstCaptionText keeps what the parse reached.
void LoadSubtitlesFile(qint16 track, const QString& path);

// Sets CurrentCues(track) to the cue with StartTime <= time < EndTime, or empties it. While the time
// stays inside the current cue nothing else is done; otherwise the answer comes from a copy of the
// track's rows in memory (where cues overlap, the first stored row that covers the time).
void FindCurrentCaption(qint16 track, qint32 time);

// Deletes the track's rows and reads its shared recordset again. Errors are ignored.
void ClearCaptionsRS(qint16 track);

// Empties CurrentCues(track).
void ResetCurrentSub(qint16 track);

// For tests: how many times the lookup has searched the rows (the current cue did not answer), and a
// call after every line of a load, before MediaMod::MediaBusy is tested.
qint64 CueSearches();
extern std::function<void()> LineParsedHook;

} // namespace SubtitlesMod
