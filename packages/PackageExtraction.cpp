/*
 * Lists a package with the archive tool, checks the listing, and extracts the package into a new
 * staging folder inside the data folder. Before the result is returned as Staged, the extracted
 * tree is checked against the listing. Every refusal or cancel goes through refused or cancelled,
 * which remove the staging folder they are given. With an exchange-database use, the window's
 * ArchiveRun extracts everything but the database. In its meanwhile step a separate QProcess
 * extracts the database alone into a second folder, the database is moved to the target, and it is
 * handed to the caller's use. Scope guards remove that folder and, unless dismissed, the moved
 * database.
 */
#include "packages/PackageExtraction.h"

#include "packages/ExchangeDatabase.h"
#include "packages/PackageFormat.h"
#include "platform/ArchiveChecks.h"
#include "platform/ArchiveRun.h"
#include "platform/Paths.h"
#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace PackageExtraction {

namespace {

// The default empty folder serves the refusals that come before any staging folder exists.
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

// One entry by a tool process of its own, beside the window's run (whose start ends any tool of
// this path it finds, so this one starts after it). Like that run's tool it dies with the program,
// and it is stopped when the folder grows past the entry's size. "" when it ended with exit code 0
// and the folder holds just the entry at its listed size; else why not ("" and *stopped when
// cancelled).
QString extractEntry(const QString& tool, const QStringList& arguments, const QString& folder,
                     const platform::ArchiveEntry& entry, const std::function<bool()>& cancelled, bool* stopped) {
    *stopped = false;
    // All three standard streams go to the null device, so the tool never waits for input and its
    // output is not collected.
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const pid_t self = ::getpid();
    // In the child before exec, setsid makes the tool a process-group leader so the whole group
    // can be killed by its negative pid. PR_SET_PDEATHSIG kills it when the parent dies, and the
    // getppid check exits with 127 if the parent died before that was set.
    process.setChildProcessModifier([self] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != self)
            ::_exit(127);
    });
    process.start(tool, arguments);
    // Allows ten seconds to start; a failure returns the tool's error string.
    if (!process.waitForStarted(10000))
        return QStringLiteral("The archive tool could not be started: ") + process.errorString();
    bool overgrown = false;
    // Polls every 20 ms and pumps events, then measures the folder after each poll.
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(20);
        QCoreApplication::processEvents(); // the window's run goes on meanwhile
        overgrown = platform::StagedBytes(folder) > entry.size;
        *stopped = cancelled && cancelled();
        // Growth past the entry's listed size, or a cancel, kills the whole group and then the
        // process, and waits up to five seconds.
        if (overgrown || *stopped) {
            ::kill(-pid_t(process.processId()), SIGKILL);
            process.kill();
            process.waitForFinished(5000);
            break;
        }
    }
    if (*stopped)
        return QString();
    // The folder is measured once more because the last write may come after the last poll.
    if (overgrown || platform::StagedBytes(folder) > entry.size)
        return QStringLiteral("The package grew past its listed size while it was extracted.");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("The archive tool failed (%1).").arg(process.exitCode());
    // Last, the folder must hold just this entry; CheckStagedTree's message, or "", is the result.
    return platform::CheckStagedTree(folder, {entry});
}

} // namespace

StagedPackage ExtractPackage(platform::ArchiveRun& run, const QString& packagePath, const QString& dataPath,
                             const std::function<bool()>& isCancelled, qint64 availableBytes,
                             const ExchangeDatabaseUse& useExchangeDatabase) {
    // A null isCancelled never cancels.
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

    // A cancel during the listing is reported before the listing's result is looked at.
    const platform::ArchiveListing listing = platform::ListArchive(tool, archive, password, cancelRequested);
    if (cancelRequested())
        return cancelled();
    if (!listing.ok)
        return refused(listing.error);
    // Any negative value asks for the free space of the data folder's drive.
    if (availableBytes < 0)
        availableBytes = qint64(FileHandlingMod::GetDriveFreeSpace(dataPath));
    const QString problem = platform::CheckListedEntries(listing.entries, availableBytes);
    if (!problem.isEmpty())
        return refused(problem);
    const QString exchangeName = PackageFormat::PackedExchangeDatabaseName();
    QList<platform::ArchiveEntry> exchangeEntry; // the exchange database's own entry
    QList<platform::ArchiveEntry> otherEntries;
    for (const platform::ArchiveEntry& entry : listing.entries)
        (!entry.folder && entry.path == exchangeName ? exchangeEntry : otherEntries).append(entry);
    const QString noExchangeDatabase = QStringLiteral("The package holds no exchange database.");
    // With a target, a package without the database is refused before anything is extracted.
    if (exchangeEntry.isEmpty() && !useExchangeDatabase.target.isEmpty())
        return refused(noExchangeDatabase);

    // Filled before use runs, with the accepted entries minus the exchange database.
    if (useExchangeDatabase.listedEntries) {
        useExchangeDatabase.listedEntries->clear();
        for (const platform::ArchiveEntry& entry : otherEntries) {
            if (!entry.folder && PackageFormat::IsAcceptedEntry(entry.path))
                useExchangeDatabase.listedEntries->append(entry.path);
        }
    }

    const QString staging = platform::CreateStagingFolder(dataPath);
    if (staging.isEmpty())
        return refused(QStringLiteral("No staging folder can be made in the data folder."));

    // One run of the tool into the staging folder, stopped when the folder grows past bound; "" when
    // it ended with exit code 0, else why not (nothing when cancelled).
    const auto extract = [&](const QStringList& arguments, qint64 bound, const std::function<bool()>& meanwhile,
                             QString* why) {
        bool overgrown = false;
        // The tick check records whether the folder has passed bound and returns false from then
        // on.
        run.tickCheck = [&] {
            overgrown = platform::StagedBytes(staging) > bound;
            return !overgrown;
        };
        const bool started = run.start(tool, arguments, dataPath);
        // meanwhile runs right after the start, while the tool is working; when it returns false
        // the run is killed.
        const bool kept = !started || !meanwhile || meanwhile();
        if (started && !kept)
            run.kill();
        const bool ended = started && kept && run.wait(isCancelled);
        // Cleared before returning, because it captures locals of this call by reference.
        run.tickCheck = nullptr;
        if (!started) {
            *why = run.error();
            return false;
        }
        // A refused meanwhile step or a cancel returns false with no reason of its own; the caller
        // chooses between cancelled and refused.
        if (!kept || cancelRequested())
            return false;
        // The tick may not have looked since the tool's last write.
        if (!ended || overgrown || platform::StagedBytes(staging) > bound) {
            *why = QStringLiteral("The package grew past its listed size while it was extracted.");
            return false;
        }
        if (run.exitCode() != 0) {
            *why = QStringLiteral("The archive tool failed (%1): %2").arg(run.exitCode()).arg(run.errorOutput());
            return false;
        }
        return true;
    };
    const QStringList arguments = PackageFormat::ExtractArguments(archive, password, staging);
    QString why;
    StagedPackage result;
    if (useExchangeDatabase.target.isEmpty()) {
        // Without a target, the whole package is bounded by the listed bytes of all entries.
        if (!extract(arguments, platform::ListedBytes(listing.entries), {}, &why))
            return cancelRequested() ? cancelled(staging) : refused(why, staging);
        why = platform::CheckStagedTree(staging, listing.entries);
    } else {
        // The exchange database by a second tool into a folder of its own while the window's run
        // extracts the media; the caller works with it meanwhile.
        const QString databaseFolder = platform::CreateStagingFolder(dataPath);
        // The database folder is removed whenever this block is left, whether or not the database
        // was moved out of it.
        const auto removeDatabaseFolder = qScopeGuard([&] { platform::RemoveStagingFolder(databaseFolder); });
        // A refused or cancelled package leaves no exchange database behind either.
        auto removeDatabase = qScopeGuard([&] {
            if (!result.exchangeDatabase.isEmpty())
                ExchangeDatabase::Remove(result.exchangeDatabase);
        });
        if (databaseFolder.isEmpty())
            return refused(QStringLiteral("No staging folder can be made in the data folder."), staging);
        const auto use = [&] {
            bool stopped = false;
            // The database entry alone goes into its own folder, bounded by that entry's listed
            // size, with cancels polled through isCancelled.
            why = extractEntry(
                tool, PackageFormat::ExtractArguments(archive, password, databaseFolder) + QStringList{exchangeName},
                databaseFolder, exchangeEntry.first(), isCancelled, &stopped);
            if (stopped || !why.isEmpty())
                return false;
            // The staging folder path ends in "/", so the file is the folder plus the entry name;
            // the rename puts it at the caller's target.
            if (!QFile::rename(databaseFolder + exchangeName, useExchangeDatabase.target)) {
                why = QStringLiteral("The exchange database cannot be moved out of the staging folder.");
                return false;
            }
            // Recorded before use runs, so the guard removes the moved database if use or any
            // later check refuses the package.
            result.exchangeDatabase = useExchangeDatabase.target;
            return useExchangeDatabase.use(useExchangeDatabase.target, &why);
        };
        // "-x!" leaves the database out of the main extraction, so the bound is the other entries'
        // listed bytes.
        if (!extract(arguments + QStringList{QStringLiteral("-x!") + exchangeName}, platform::ListedBytes(otherEntries),
                     use, &why)) {
            if (cancelRequested())
                return cancelled(staging);
            // A meanwhile step that failed without setting a reason gets this generic one.
            return refused(why.isEmpty() ? QStringLiteral("The exchange database was refused.") : why, staging);
        }
        why = platform::CheckStagedTree(staging, otherEntries);
        if (!why.isEmpty())
            return refused(why, staging);
        // Only a fully checked package keeps the database at its target.
        removeDatabase.dismiss();
    }
    if (!why.isEmpty())
        return refused(why, staging);

    // The database is left out of acceptedEntries when it was moved to the target, and kept in
    // when it was not.
    for (const platform::ArchiveEntry& entry : listing.entries) {
        if (!entry.folder && PackageFormat::IsAcceptedEntry(entry.path) &&
            (result.exchangeDatabase.isEmpty() || entry.path != exchangeName))
            result.acceptedEntries.append(entry.path);
    }
    // Without a moved database, the packed database must be among the accepted staged files.
    if (result.exchangeDatabase.isEmpty() && !result.acceptedEntries.contains(exchangeName))
        return refused(noExchangeDatabase, staging);
    result.outcome = StagedPackage::Staged;
    result.stagingFolder = staging;
    return result;
}

void Discard(StagedPackage& package) {
    // The path is cleared afterwards so the package no longer names the removed folder.
    platform::RemoveStagingFolder(package.stagingFolder);
    package.stagingFolder.clear();
}

} // namespace PackageExtraction
