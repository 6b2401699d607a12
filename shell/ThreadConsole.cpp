#include "shell/ThreadConsole.h"

#include "platform/core/Process.h"
#include "platform/gui/Modal.h"
#include "shell/QVMainForm.h"

#include <QFileInfo>
#include <cstring>
#include <utility>

QString NormalizeLineBreaks(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            out += u'\r';
        out += text[i];
    }
    return out;
}

namespace {

// The bytes at the end of data that begin a UTF-8 character whose last bytes may still come.
qsizetype OpenCharacterLength(const QByteArray &data)
{
    for (qsizetype k = 1; k <= 3 && k <= data.size(); ++k) {
        const auto byte = static_cast<unsigned char>(data[data.size() - k]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const int length = byte > 0xF4 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 1;
        return length > k ? k : 0;
    }
    return 0;
}

} // namespace

ConsoleEcho::Piece ConsoleEcho::Take(const QByteArray &bytes)
{
    // Qt's stateful decoder drops the byte that follows a broken character held over from
    // the previous read (an "E" of "ERROR:" too), so the open character is carried here and
    // every piece decoded on its own.
    QByteArray data = open_ + bytes;
    const qsizetype openLength = OpenCharacterLength(data);
    open_ = data.right(openLength);
    data.chop(openLength);
    // Every byte counts, a NUL's neighbours too: the NUL itself is shown as a stray byte
    // is, so that neither the memo nor the marker check loses what follows it.
    QString decoded = QString::fromUtf8(data);
    decoded.replace(QChar(u'\0'), QChar::ReplacementCharacter);
    const QString text = NormalizeLineBreaks(decoded);
    const QString seen = tail_ + text;
    Piece piece{text, !lineEnded_, seen.contains(kErrorMarker)};
    tail_ = seen.right(kErrorMarker.size() - 1);
    // A piece that brings no text (only part of a character) leaves the memo and the open
    // line as they were.
    if (!text.isEmpty())
        lineEnded_ = text.endsWith(u'\n');
    return piece;
}

void ConsoleEcho::Show(qv::MemoLines &lines, const Piece &piece)
{
    if (piece.text.isEmpty())
        return;
    // Every writer of the memo adds whole lines, so its last line is the one left open.
    if (piece.continuesLine)
        lines.AppendToLastLine(piece.text);
    else
        lines.Add(piece.text);
}

void TThreadConsole::SetCommand(const QString &program, const QStringList &arguments)
{
    program_ = program;
    arguments_ = arguments;
}

void TThreadConsole::SetMemo(qv::Memo *memo) { memo_ = memo; }

void TThreadConsole::SetStopRequest(std::function<bool()> stopRequested)
{
    stopRequested_ = std::move(stopRequested);
}

void TThreadConsole::Execute() { RunCaptured(); }

void TThreadConsole::RunCaptured()
{
    qv::ChildProcess child;
    // A box that comes meanwhile (an error of the viewer, a late one of the Help menu) shows
    // without holding the reading.
    const auto serveEvents = [] { qv::ServeEventsUnheld(); };
    try {
        child.Start(program_, arguments_, serveEvents);
    } catch (const qv::ProcessStartError &e) {
        // Said in the memo and failing the run: a download tool or module that never ran
        // must not let the run go on as if it had.
        AddLine(kErrorMarker + u' ' + QString::fromLocal8Bit(e.what()));
        FlagError();
        return;
    }
    started_ = true;
    // Events served while the child runs may ask for it to end (a close of the main
    // window): then it goes with whatever it started, and the reads and the wait end.
    const auto pump = [&] {
        serveEvents();
        if (!stopped_ && stopRequested_ && stopRequested_()) {
            stopped_ = true;
            child.Stop(serveEvents);
        }
    };
    // A child that has ended is done with, whatever it left running: that goes on by itself,
    // untouched, and only its hold on the output is told.
    if (ReadChildOutput(child, pump) == qv::ChildProcess::OutputEnd::LeftHeld)
        AddLine(OutputLeftHeldLine(program_));
    // The output may end before the child does: its status is what tells how it ended.
    end_ = child.WaitForEnd(pump);
    child.Finish();
}

qv::ChildProcess::OutputEnd TThreadConsole::ReadChildOutput(qv::ChildProcess &child,
                                                            const std::function<void()> &pump)
{
    ConsoleEcho echo;
    return child.ReadPieces(pump, [&](const QByteArray &bytes) {
        const ConsoleEcho::Piece piece = echo.Take(bytes);
        // The memo may have gone with its window while the child ran.
        if (memo_)
            ConsoleEcho::Show(memo_->Lines(), piece);
        if (piece.errorMarker)
            FlagError();
    });
}

QString AbnormalEndLine(const QString &program, const qv::ChildEnd &end, bool exitStatusCounts)
{
    const QString name = QFileInfo(program).fileName();
    switch (end.kind) {
    case qv::ChildEnd::Kind::Signalled:
        return QStringLiteral("%1 %2 ended by signal %3 (%4)")
            .arg(kErrorMarker, name)
            .arg(end.value)
            .arg(QString::fromLocal8Bit(::strsignal(end.value)));
    case qv::ChildEnd::Kind::Exited:
        if (exitStatusCounts && end.value != 0)
            return QStringLiteral("%1 %2 ended with exit status %3").arg(kErrorMarker, name).arg(end.value);
        return QString();
    case qv::ChildEnd::Kind::Unknown:
    case qv::ChildEnd::Kind::Lost:
        break;
    }
    return QString();
}

QString EndNotKnownLine(const QString &program)
{
    return QStringLiteral("%1: how it ended is not known, as the %2 that started it ended while it ran.")
        .arg(QFileInfo(program).fileName(), QString::fromLatin1(qv::ChildGuard::kName));
}

QString OutputLeftHeldLine(const QString &program)
{
    return QFileInfo(program).fileName() + QStringLiteral(" has ended; a process it started still holds its "
                                                          "output, which is no longer shown.");
}

QString GuardReplacedLine(const qv::ChildGuard::Replacement &replacement)
{
    const QString guard = QString::fromLatin1(qv::ChildGuard::kName);
    QString line = QStringLiteral("%1 (process %2) ").arg(guard).arg(replacement.ended);
    if (!replacement.answered)
        line += QStringLiteral("does not answer");
    else switch (replacement.end.kind) {
    case qv::ChildEnd::Kind::Signalled:
        line += QStringLiteral("ended by signal %1 (%2)")
                    .arg(replacement.end.value)
                    .arg(QString::fromLocal8Bit(::strsignal(replacement.end.value)));
        break;
    case qv::ChildEnd::Kind::Exited:
        line += QStringLiteral("ended with exit status %1").arg(replacement.end.value);
        break;
    case qv::ChildEnd::Kind::Unknown:
    case qv::ChildEnd::Kind::Lost:
        line += QStringLiteral("has ended");
        break;
    }
    if (replacement.started > 0)
        return line +
               QStringLiteral("; a new %1 (process %2) takes its place.").arg(guard).arg(replacement.started);
    return line + QStringLiteral("; no new one could be started yet, so until one is, the programs Quorvel "
                                 "starts may outlive it.");
}

void TThreadConsole::AddLine(const QString &line)
{
    if (memo_)
        memo_->Lines().Add(line);
}

// The run's error flag is the main window's, whatever memo the output goes to.
void TThreadConsole::FlagError()
{
    if (MainFrm)
        MainFrm->SetErrorFlag(true);
}

namespace {

// The controls that could start a second run while a child runs, in the order they change.
void SetRunControlsEnabled(TMainFrm &form, bool enabled)
{
    QWidget *const controls[] = {form.MnuFile, form.MnuAnalysis, form.MnuHelp,
                                 form.GroupBox1, form.GroupBox2, form.ToolBar1};
    for (QWidget *control : controls)
        control->setEnabled(enabled);
}

} // namespace

// Nested: a run disables them once for its whole length, and each child of the run again.
void TMainFrm::DisableControls()
{
    if (controlsDisabled_++ == 0)
        SetRunControlsEnabled(*this, false);
}

void TMainFrm::EnableControls()
{
    if (controlsDisabled_ > 0 && --controlsDisabled_ == 0)
        SetRunControlsEnabled(*this, true);
}

void TMainFrm::SayBetweenChildOutputs(const QString &line)
{
    // A child's output may have left the memo's last line open for its next piece, which
    // would go on after this line.
    if (Console && Console->Started())
        heldLines_ << line;
    else
        Status->Lines().Add(line);
}

void TMainFrm::ShowHeldLines()
{
    for (const QString &line : std::exchange(heldLines_, {}))
        Status->Lines().Add(line);
}

bool TMainFrm::RunChild(const QString &program, const QStringList &arguments, ExitStatus exitStatus)
{
    AbortRunIfClosing();
    DisableControls();
    // The controls come back and the runner goes also when the run is left by an exception.
    struct Restore {
        TMainFrm *form;
        ~Restore()
        {
            delete form->Console;
            form->Console = nullptr;
            form->ShowHeldLines();
            form->EnableControls();
        }
    } restore{this};
    Console = new TThreadConsole;
    Console->SetCommand(program, arguments);
    Console->SetMemo(Status);
    Console->SetStopRequest([this] { return Closing(); });
    Console->Execute();
    ShowHeldLines();
    // A child ended by the close leaves the run at once: the program is ending.
    AbortRunIfClosing();
    bool ranWell = Console->Started();
    lastChildEnd_ = Console->End();
    // Said, not judged: the run goes on as its output decides.
    if (Console->End().kind == qv::ChildEnd::Kind::Lost)
        Status->Lines().Add(EndNotKnownLine(program));
    const QString abnormal = AbnormalEndLine(program, Console->End(), exitStatus == ExitStatus::Judged);
    if (!abnormal.isEmpty()) {
        // A crash must never pass for a run whose output merely held no error.
        Status->Lines().Add(abnormal);
        SetErrorFlag(true);
        ranWell = false;
    }
    Status->Lines().Add(QString());
    return ranWell;
}
