#pragma once

#include "tools/window_walk/WindowWalk.h"

// The program's windows in the order a learner meets them, each opened the learner's way (a click, a
// key, a menu command's own procedure), from the card-set list to the exit question and the updater.
namespace WalkSteps {

struct Material {
    qint32 cardSetId = 0;    // the card set the walk opens
    qint32 studiedSetId = 0; // a set with weeks of study behind it
    QString audioFile;       // a sound in the media folder
    QString videoFile;       // a video in the media folder, with two subtitle tracks beside it
    QString exportPath;      // where the package window writes the set
    QString updaterFolder;   // a program folder of its own for the updater
};

QList<WindowWalk::Step> All(const Material& material);

} // namespace WalkSteps
