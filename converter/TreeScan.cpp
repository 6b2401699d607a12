/*
 * Lists folders by their raw byte names, sorts entries, matches wildcard masks, and runs
 * TTreeScanner's depth-first walk. StartSearch fixes the start folder as bytes ending in "/" and
 * turns the sorted mask list into TFileMask objects. It then calls ScanFolder, which fires a
 * folder's event first, then its matching files, then its subfolders in name order. Report keeps
 * the raw and the decoded path in step for every event. FSearchInProgress blocks mask writes while
 * a search runs, and it is cleared again when a handler throws.
 */
#include "converter/TreeScan.h"

#include <QCollator>
#include <QCoreApplication>
#include "platform/core/FileNames.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One collator serves sorting and mask de-duplication, so both ignore case in the same way.
QCollator NameCollator() {
    QCollator Collator{QLocale::system()};
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
    return Collator;
}

// Every code unit up to the space counts as blank, so tabs and line breaks separate items too.
bool IsBlank(QChar C) {
    return C.unicode() <= u' ';
}

// Comma text: items separated by commas, blanks or control characters; an item in double
// quotes may hold any of them, with "" standing for one quote; a final comma adds an empty item.
QStringList SplitCommaText(const QString &Text) {
    QStringList Items;
    qsizetype P = 0;
    const qsizetype End = Text.size();
    auto SkipBlanks = [&] {
        while (P < End && IsBlank(Text[P]))
            ++P;
    };
    // Example: a, "b ""c""", splits into the items a, b "c" and an empty one. A quoted item with
    // no closing quote runs to the end of the text.
    SkipBlanks();
    while (P < End) {
        QString Item;
        if (Text[P] == u'"') {
            for (++P; P < End; ++P) {
                if (Text[P] != u'"') {
                    Item += Text[P];
                } else if (P + 1 < End && Text[P + 1] == u'"') {
                    Item += u'"';
                    ++P;
                } else {
                    ++P;
                    break;
                }
            }
        } else {
            const qsizetype Start = P;
            while (P < End && !IsBlank(Text[P]) && Text[P] != u',')
                ++P;
            Item = Text.mid(Start, P - Start);
        }
        Items.append(Item);
        SkipBlanks();
        if (P < End && Text[P] == u',') {
            // Only a comma that is the very last character adds the empty item: "a, " yields just
            // "a".
            if (P + 1 == End)
                Items.append(QString());
            ++P;
            SkipBlanks();
        }
    }
    return Items;
}

QString JoinCommaText(const QStringList &Items) {
    // A lone empty item is written as "" because an empty text splits back into no items at all.
    if (Items.size() == 1 && Items[0].isEmpty())
        return QStringLiteral("\"\"");
    QStringList Parts;
    for (const QString &Item : Items) {
        const bool Quote = std::any_of(Item.begin(), Item.end(),
                                       [](QChar C) { return IsBlank(C) || C == u',' || C == u'"'; });
        Parts.append(Quote ? u'"' + QString(Item).replace(u'"', QStringLiteral("\"\"")) + u'"' : Item);
    }
    return Parts.join(u',');
}

} // namespace

QList<TFolderEntry> ListFolder(const QByteArray &Folder) {
    QList<TFolderEntry> Entries;
    // An empty Folder leaves names relative to the current folder.
    const QByteArray Prefix = Folder.isEmpty() || Folder.endsWith('/') ? Folder : Folder + '/';
    for (const QByteArray &Raw : qv::FolderEntryNames(Folder)) {
        const QByteArray Path = Prefix + Raw;
        struct stat Link, Target;
        // lstat tells whether the entry itself is a link; stat below reports on what it leads to.
        const bool IsLink = ::lstat(Path.constData(), &Link) == 0 && S_ISLNK(Link.st_mode);
        // What a link leads to counts; a link that leads nowhere is neither file nor folder.
        const bool Found = ::stat(Path.constData(), &Target) == 0;
        const bool IsFile = Found && S_ISREG(Target.st_mode);
        TFolderEntry Entry;
        Entry.RawName = Raw;
        Entry.Name = QFile::decodeName(Raw);
        Entry.Folder = Found && S_ISDIR(Target.st_mode);
        // A link to a real folder is marked System as well, so ScanFolder never enters it.
        Entry.System = (!IsFile && !Entry.Folder) || (IsLink && Entry.Folder);
        Entry.Hidden = Raw.startsWith('.');
        Entry.Size = IsFile ? qint64(Target.st_size) : 0;
        Entries.append(Entry);
    }
    return Entries;
}

void SortByName(QList<TFolderEntry> &Entries) {
    const QCollator Collator = NameCollator();
    // Names equal under the collator, such as "a.png" and "A.png", fall back to QString order,
    // which puts "A.png" first. Names that decode alike fall back to their bytes.
    std::sort(Entries.begin(), Entries.end(), [&](const TFolderEntry &A, const TFolderEntry &B) {
        const int Order = Collator.compare(A.Name, B.Name);
        if (Order != 0)
            return Order < 0;
        return A.Name != B.Name ? A.Name < B.Name : A.RawName < B.RawName;
    });
    // Only adjacent entries with the same Name and the same RawName are removed, and the sort
    // makes such duplicates adjacent.
    Entries.erase(std::unique(Entries.begin(), Entries.end(),
                              [](const TFolderEntry &A, const TFolderEntry &B) {
                                  return A.Name == B.Name && A.RawName == B.RawName;
                              }),
                  Entries.end());
}

TFileMask::TFileMask(const QString &Mask)
    : FPattern(Mask == u"*.*" ? QStringLiteral("*") : Mask.toCaseFolded()) {}

bool TFileMask::Matches(const QString &Name) const {
    // Greedy match that backs up to the last "*" on a mismatch.
    const QString Text = Name.toCaseFolded();
    // Example: "*.png" against "a.b.png" fails on "b" after the first ".". It then restarts one
    // character past the star until ".png" meets the tail.
    qsizetype P = 0, T = 0, StarP = -1, StarT = 0;
    while (T < Text.size()) {
        if (P < FPattern.size() && FPattern[P] == u'*') {
            StarP = P++;
            StarT = T;
        } else if (P < FPattern.size() && (FPattern[P] == u'?' || FPattern[P] == Text[T])) {
            ++P;
            ++T;
        } else if (StarP >= 0) {
            P = StarP + 1;
            T = ++StarT;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "a*" matches "a".
    while (P < FPattern.size() && FPattern[P] == u'*')
        ++P;
    return P == FPattern.size();
}

TTreeScanner::TTreeScanner(QObject *AOwner) : QObject(AOwner) {}

QString TTreeScanner::FileMask() const {
    // This is the first mask in collator order, not necessarily the last one set.
    return FMasks.isEmpty() ? QString() : FMasks.first();
}

void TTreeScanner::SetFileMask(const QString &Value) {
    if (FSearchInProgress)
        return;
    FMasks.clear();
    AddMask(Value);
}

QString TTreeScanner::FileMaskCommaText() const {
    return JoinCommaText(FMasks);
}

void TTreeScanner::SetFileMaskCommaText(const QString &Value) {
    if (FSearchInProgress)
        return;
    FMasks.clear();
    for (const QString &Mask : SplitCommaText(Value))
        AddMask(Mask);
}

void TTreeScanner::AddMask(const QString &Mask) {
    const QCollator Collator = NameCollator();
    const auto At =
        std::lower_bound(FMasks.begin(), FMasks.end(), Mask,
                         [&](const QString &A, const QString &B) { return Collator.compare(A, B) < 0; });
    // A mask equal to a stored one under the collator is dropped and the stored spelling kept:
    // "*.PNG" after "*.png" adds nothing.
    if (At == FMasks.end() || Collator.compare(*At, Mask) != 0)
        FMasks.insert(At, Mask);
}

void TTreeScanner::Fire(const TNotifyEvent &Event) {
    // A copy, so that a handler may reassign its own event.
    if (const TNotifyEvent Handler = Event)
        Handler(this);
}

namespace {

// The current folder as the system's bytes (QDir's form of it may have lost some).
QByteArray CurrentFolder() {
    QByteArray Path(4096, '\0');
    while (!::getcwd(Path.data(), size_t(Path.size()))) {
        if (errno != ERANGE)
            return QFile::encodeName(QDir::currentPath());
        // The buffer doubles only on ERANGE. Any other failure falls back to QDir's path, encoded.
        Path.resize(Path.size() * 2);
    }
    // The buffer was zero-filled, so strlen finds the end of the path getcwd wrote.
    Path.truncate(qsizetype(std::strlen(Path.constData())));
    return Path;
}

} // namespace

void TTreeScanner::Report(const QByteArray &Path) {
    FRawFileFound = Path;
    FFileFound = QFile::decodeName(Path);
}

void TTreeScanner::StartSearch() {
    // This is set first, so mask writes made by handlers during the walk are ignored.
    FSearchInProgress = true;
    Report(QByteArray());
    FFileSize = 0;
    QByteArray Start = FInitialDirectory.isEmpty() ? CurrentFolder() : QFile::encodeName(FInitialDirectory);
    if (!Start.endsWith('/'))
        Start += '/';
    FInitialDirectory = QFile::decodeName(Start);
    // The masks are copied once per search; a mask write that reaches FMasks later waits for the
    // next search.
    FSearchMasks.clear();
    for (const QString &Mask : FMasks)
        FSearchMasks.emplace_back(Mask);
    try {
        ScanFolder(Start);
    } catch (...) {
        // The walker is idle again, so its masks can be set for the next search.
        FSearchInProgress = false;
        throw;
    }
    FSearchInProgress = false;
    // This is reached only when the walk ends without an exception.
    Fire(OnSearchDone);
}

void TTreeScanner::ScanFolder(const QByteArray &Folder) {
    // Keep the application responsive during long walks.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();

    // A folder is reported with size 0.
    FFileSize = 0;
    Report(Folder);
    Fire(OnDirectoryFound);

    // The folder is listed once, on entry: a folder made by a handler during this visit is
    // not walked.
    const QList<TFolderEntry> Entries =
        FRecursive || !FSearchMasks.empty() ? ListFolder(Folder) : QList<TFolderEntry>();

    // With Recursive cleared on entry, no subfolders are collected, so only files are reported.
    QList<TFolderEntry> SubFolders;
    if (FRecursive) {
        for (const TFolderEntry &Entry : Entries)
            if (Entry.Folder && !Entry.System && (!Entry.Hidden || FFindHiddenFolders))
                SubFolders.append(Entry);
        SortByName(SubFolders);
    }

    QList<TFolderEntry> Files;
    for (const TFolderEntry &Entry : Entries) {
        // Only folders are excluded here: a system entry that is not a folder, such as a pipe, is
        // still offered to the masks.
        if (Entry.Folder || (Entry.Hidden && !FFindHiddenFiles))
            continue;
        if (std::any_of(FSearchMasks.begin(), FSearchMasks.end(),
                        [&](const TFileMask &Mask) { return Mask.Matches(Entry.Name); }))
            Files.append(Entry);
    }
    SortByName(Files);

    for (const TFolderEntry &File : Files) {
        Report(Folder + File.RawName);
        // Only the low 32 bits are kept: a 5 GiB file reports 1073741824, and a 3 GiB one a
        // negative size.
        FFileSize = qint32(quint32(quint64(File.Size)));
        Fire(OnFileFound);
    }
    FFileSize = 0;

    for (const TFolderEntry &SubFolder : SubFolders) {
        const QByteArray Path = Folder + SubFolder.RawName + '/';
        // FRecursive is read again here. If a handler cleared it during this folder's events, the
        // remaining subfolders are only reported, not entered.
        if (FRecursive) {
            ScanFolder(Path);
        } else {
            Report(Path);
            Fire(OnDirectoryFound);
        }
    }
    // This fires after the folder's files and its whole subtree are done.
    Fire(OnDirectoryDone);
}
