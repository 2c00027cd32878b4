#include "packages/PackageExtraction.h"

#include "packages/PackageFormat.h"
#include "platform/ArchiveChecks.h"
#include "platform/ArchiveRun.h"
#include "platform/Paths.h"
#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"

#include <QFileInfo>

namespace PackageExtraction {

namespace {

StagedPackage refused(const QString& reason, const QString& stagingFolder = QString()) {
    platform::RemoveStagingFolder(stagingFolder);
    StagedPackage result;
    result.outcome = StagedPackage::Refused;
    result.reason = reason;
    return result;
}

StagedPackage cancelled(const QString& stagingFolder = QString()) {
    platform::RemoveStagingFolder(stagingFolder);
    StagedPackage result;
    result.outcome = StagedPackage::Cancelled;
    return result;
}

} // namespace

StagedPackage ExtractPackage(platform::ArchiveRun& run, const QString& packagePath, const QString& dataPath,
                             const std::function<bool()>& isCancelled, qint64 availableBytes) {
    const auto cancelRequested = [&] { return isCancelled && isCancelled(); };
    const QFileInfo package(packagePath);
    if (packagePath.isEmpty() || !package.isFile())
        return refused(QStringLiteral("The package file does not exist."));
    if (dataPath.isEmpty() || !QFileInfo(dataPath).isDir())
        return refused(QStringLiteral("There is no data folder."));
    // Absolute, so that the path can never be taken for one of the tool's switches.
    const QString archive = package.absoluteFilePath();
    const QString tool = platform::ArchiveToolPath();
    const QString password = GraphicsModule::ArchivePassPhrase();

    const platform::ArchiveListing listing = platform::ListArchive(tool, archive, password, cancelRequested);
    if (cancelRequested())
        return cancelled();
    if (!listing.ok)
        return refused(listing.error);
    if (availableBytes < 0)
        availableBytes = qint64(FileHandlingMod::GetDriveFreeSpace(dataPath));
    const QString problem = platform::CheckListedEntries(listing.entries, availableBytes);
    if (!problem.isEmpty())
        return refused(problem);

    const QString staging = platform::CreateStagingFolder(dataPath);
    if (staging.isEmpty())
        return refused(QStringLiteral("No staging folder can be made in the data folder."));
    const qint64 listedBytes = platform::ListedBytes(listing.entries);
    bool overgrown = false;
    run.tickCheck = [&] {
        overgrown = platform::StagedBytes(staging) > listedBytes;
        return !overgrown;
    };
    const bool started = run.start(tool, PackageFormat::ExtractArguments(archive, password, staging), dataPath);
    const bool ended = started && run.wait(isCancelled);
    run.tickCheck = nullptr;
    if (!started)
        return refused(run.error(), staging);
    if (cancelRequested())
        return cancelled(staging);
    // The tick may not have looked since the tool's last write.
    if (!ended || overgrown || platform::StagedBytes(staging) > listedBytes)
        return refused(QStringLiteral("The package grew past its listed size while it was extracted."), staging);
    if (run.exitCode() != 0)
        return refused(QStringLiteral("The archive tool failed (%1): %2").arg(run.exitCode()).arg(run.errorOutput()),
                       staging);
    const QString treeProblem = platform::CheckStagedTree(staging, listing.entries);
    if (!treeProblem.isEmpty())
        return refused(treeProblem, staging);

    StagedPackage result;
    for (const platform::ArchiveEntry& entry : listing.entries) {
        if (!entry.folder && PackageFormat::IsAcceptedEntry(entry.path))
            result.acceptedEntries.append(entry.path);
    }
    if (!result.acceptedEntries.contains(PackageFormat::PackedExchangeDatabaseName()))
        return refused(QStringLiteral("The package holds no exchange database."), staging);
    result.outcome = StagedPackage::Staged;
    result.stagingFolder = staging;
    return result;
}

void Discard(StagedPackage& package) {
    platform::RemoveStagingFolder(package.stagingFolder);
    package.stagingFolder.clear();
}

} // namespace PackageExtraction
