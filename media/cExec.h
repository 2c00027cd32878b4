#pragma once

#include <QString>
#include <memory>

class QProcess;

// Runs a console program with its standard output, standard error and standard input each on a pipe of
// its own, and lets the owner read either output in pieces, by line, wholly or as far as data is waiting,
// write to its input, read its exit code and end it. The program is started directly with an argument
// list, never through a shell. Reads wait, on the calling thread, until data comes or the child closes
// that stream; a stream is at its end once the child has closed it and everything was read, or a read
// failed. Text crosses the pipes as bytes of the system code page.
class cExec {
public:
    cExec() = default;
    ~cExec();
    cExec(const cExec&) = delete;
    cExec& operator=(const cExec&) = delete;

    // Starts sFile (surrounding double quotes removed) with sParams split into arguments as a command
    // line splits them; true when the child runs. A console child has no window here, so the two window
    // flags change nothing.
    bool Run(const QString& sFile, const QString& sParams, bool bStartHidden = false, bool bStartMimized = false);

    bool AtEndOfError();
    // Up to lSize bytes of the error stream; waits for at least one unless the stream ends.
    QString ReadError(qint32 lSize);
    // One line of the error stream, ending with CR LF or, when given, with sTerminator (kept in the
    // result); at the end of the stream what is left.
    QString ReadLineError(const QString& sTerminator = QString());
    QString ReadAllError();
    // What is waiting in the error stream now, without waiting for more.
    QString ReadPendingError();

    bool AtEndOfOutput();
    QString ReadOutput(qint32 lSize);
    QString ReadLineOutput();
    QString ReadAllOutput();
    QString ReadPendingOutput();

    // Writes the text to the child's input; false when the input is closed or the write failed.
    bool WriteInput(const QString& sValue);
    // The child's exit code (0 without a child). A child that still runs gets its pipes closed and is
    // waited for. The child is forgotten afterwards.
    qint32 GetExitCode();
    // Ends the child, but only while neither output stream is at its end; true when it was ended.
    bool KillProcess();

private:
    bool AtEnd(int& fd);
    QString Read(int& fd, qint32 size);
    QString ReadLine(int& fd, const QString& terminator);
    QString ReadAll(int& fd);
    QString ReadPending(int& fd);
    // Lets go of the child: a finished one is forgotten, a running one is left to run.
    void ReleaseProcess();

    std::unique_ptr<QProcess> m_process;
    bool m_killed = false;
    int m_output = -1; // our ends of the child's pipes; -1 when closed
    int m_error = -1;
    int m_input = -1;
};
