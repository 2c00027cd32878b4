// The two data-folder windows, shown inside the gallery as they open.

#include "controls/SelectDataFolderPathFrm.h"
#include "controls/SelectDefaultDataStorageLocationFrm.h"
#include "store/BaseMod.h"
#include "tools/controls_gallery/GalleryLabel.h"
#include "tools/controls_gallery/GalleryPage.h"

#include <QDir>
#include <QGridLayout>
#include <QTemporaryDir>

namespace {

// A dialog laid into the page as a plain child, at its own fixed size.
QWidget* embedded(QDialog* window, QWidget* page) {
    window->setParent(page, Qt::Widget);
    return window;
}

QWidget* DataFolderWindows(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->addWidget(GalleryLabel("first start: choose where the data go"), 0, 0);
    grid->addWidget(embedded(new SelectDefaultDataStorageLocationFrm, page), 1, 0, Qt::AlignLeft | Qt::AlignTop);
    // The change window shows the folder in use, which must exist.
    static QTemporaryDir inUse;
    QDir(inUse.path()).mkdir(QStringLiteral("ZorvekData"));
    const QString saved = BaseMod::DataPath;
    BaseMod::DataPath = inUse.path() + QStringLiteral("/ZorvekData/");
    grid->addWidget(GalleryLabel("change of data folder"), 2, 0);
    grid->addWidget(embedded(new SelectDataFolderPathFrm, page), 3, 0, Qt::AlignLeft | Qt::AlignTop);
    BaseMod::DataPath = saved;
    grid->setColumnStretch(1, 1);
    return page;
}

GalleryPage dataFolderWindows(140, "Data folder windows (SelectDefaultDataStorageLocationFrm, SelectDataFolderPathFrm)",
                              DataFolderWindows);

} // namespace
