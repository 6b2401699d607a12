#pragma once
// TTreeScanner walks a folder tree depth-first in pre-order and reports every folder, and
// every file that matches one of its masks, through events; each level in name order.
//
// Linux has no hidden or system attributes. Here a name that begins with "." is hidden, and
// an entry that is neither a plain file nor a real folder (device, pipe, socket, dangling
// link, or a link to a folder) counts as a system entry. System folders are never walked, so
// a link loop cannot make a walk endless.
//
// Names are read as the system's bytes: an entry whose name is not valid UTF-8 is seen as
// any other, under a Name in which each such byte stands as U+FFFD, and its true bytes.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

using TNotifyEvent = std::function<void(QObject *Sender)>;

// One entry of a folder listing.
struct TFolderEntry {
    QString Name;       // for masks and order
    QByteArray RawName; // as the system holds it
    bool Folder = false;
    bool System = false;
    bool Hidden = false;
    qint64 Size = 0;
};

// Every entry of a folder (a path as the system's bytes) except "." and ".."; empty when the
// folder cannot be listed.
QList<TFolderEntry> ListFolder(const QByteArray &Folder);

// Sorts entries case-insensitively by the user's locale; names that differ only by case are
// different files here, so both stay, in a fixed order, as do names that read the same but
// differ in their bytes. Entries with the same name fall away.
void SortByName(QList<TFolderEntry> &Entries);

// A file-search mask: "*" stands for any run of characters, "?" for one, letters match
// regardless of case, and "*.*" matches every name, with or without a dot.
class TFileMask {
  public:
    explicit TFileMask(const QString &Mask);
    bool Matches(const QString &Name) const;

  private:
    QString FPattern;
};

class TTreeScanner : public QObject {
    Q_OBJECT
  public:
    // An owned walker is freed with its owner.
    explicit TTreeScanner(QObject *AOwner = nullptr);

    TNotifyEvent OnDirectoryFound; // a folder is entered (or, once Recursive is cleared, listed)
    TNotifyEvent OnDirectoryDone;  // a folder, its files and all its subfolders are done
    TNotifyEvent OnSearchDone;
    TNotifyEvent OnFileFound;

    // Path of the folder (ending in "/") or file being reported.
    const QString &FileFound() const { return FFileFound; }
    // The same path as the system's bytes, which opens the entry whatever its name holds.
    const QByteArray &RawFileFound() const { return FRawFileFound; }
    // Low 32 bits of the reported file's size; 0 while a folder is reported.
    qint32 FileSize() const { return FFileSize; }
    bool SearchInProgress() const { return FSearchInProgress; }

    // Where a search starts; empty means the current folder. Each search stores it back
    // ending in "/".
    const QString &InitialDirectory() const { return FInitialDirectory; }
    void SetInitialDirectory(const QString &Value) { FInitialDirectory = Value; }

    // The masks are held sorted, each once regardless of case. Writes are ignored while a
    // search runs.
    QString FileMask() const;
    void SetFileMask(const QString &Value);
    QString FileMaskCommaText() const;
    void SetFileMaskCommaText(const QString &Value);

    // Read again at every folder, so event handlers may change them during a search.
    bool Recursive() const { return FRecursive; }
    void SetRecursive(bool Value) { FRecursive = Value; }
    bool FindHiddenFiles() const { return FFindHiddenFiles; }
    void SetFindHiddenFiles(bool Value) { FFindHiddenFiles = Value; }
    bool FindHiddenFolders() const { return FFindHiddenFolders; }
    void SetFindHiddenFolders(bool Value) { FFindHiddenFolders = Value; }

    // Runs one whole search, firing the events from inside the call. An exception thrown by a
    // handler ends the search and reaches the caller; OnSearchDone is then not fired.
    void StartSearch();

  private:
    void ScanFolder(const QByteArray &Folder);
    void Report(const QByteArray &Path);
    void AddMask(const QString &Mask);
    void Fire(const TNotifyEvent &Event);

    QString FFileFound;
    QByteArray FRawFileFound;
    qint32 FFileSize = 0;
    bool FSearchInProgress = false;
    QString FInitialDirectory;
    bool FRecursive = true;
    bool FFindHiddenFiles = false;
    bool FFindHiddenFolders = false;
    QStringList FMasks;
    std::vector<TFileMask> FSearchMasks; // the masks of the running search
};
