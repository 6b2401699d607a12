#include "standins/broadcast/BroadcastArchive.h"

#include "standins/broadcast/SampleMark.h"

#include "platform/core/FileNames.h"
#include "platform/core/FileWrite.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::broadcast {

namespace fs = std::filesystem;

namespace {

constexpr Seconds kEndOfRange = 4102444800; // 2100-01-01 00:00:00 UTC: years are written in two digits

long long Number(const std::vector<std::string> &args, std::size_t &i, const char *option, long long lo,
                 long long hi) {
    if (i + 1 >= args.size())
        throw std::invalid_argument(std::string(option) + " needs a value");
    const std::string &text = args[++i];
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
        throw std::invalid_argument(std::string(option) + " \"" + text + "\" is not a number from " +
                                    std::to_string(lo) + " to " + std::to_string(hi));
    return value;
}

// A name of the archive's layout: prefix, digits decimal digits, suffix ("PRN120", "h05.ems").
bool Named(const std::string &name, std::string_view prefix, std::size_t digits, std::string_view suffix) {
    return name.size() == prefix.size() + digits + suffix.size() &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + std::ptrdiff_t(prefix.size()),
                       name.begin() + std::ptrdiff_t(prefix.size() + digits),
                       [](char c) { return c >= '0' && c <= '9'; }) &&
           name.compare(prefix.size() + digits, suffix.size(), suffix) == 0;
}

// The folder as a full path without a final separator, as the user would look it up, shown
// as a line shows a name.
std::string FolderName(const fs::path &folder) {
    fs::path path = fs::absolute(folder).lexically_normal();
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return ShownName(path.string());
}

// Through a temporary of its own (mkstemp) renamed into place: writers at once never share
// one, and a link at the name is replaced, never followed.
void WriteWhole(const fs::path &path, const std::string &text) {
    qv::WriteFileAtomicRaw(QByteArray::fromStdString(path.string()), QByteArray::fromStdString(text),
                           qv::AtLink::Replace);
}

// FNV-1a, 64 bits: tells a listed hour from any other content of its size.
std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ULL;
    return hash;
}

std::optional<std::string> ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return in.bad() ? std::nullopt : std::optional<std::string>(std::move(bytes));
}

// An hour file as the list holds it. inode and change time identify the file that was put in
// place: while both are unchanged its content is, and it need not be read again.
struct Listed {
    std::uintmax_t size = 0;
    std::uint64_t checksum = 0;
    std::uint64_t inode = 0;
    std::int64_t changed = 0; // ns
    bool operator==(const Listed &) const = default;
};

std::string ListLine(const std::string &hour, const Listed &l) {
    char line[160];
    std::snprintf(line, sizeof line, " %ju %016llx %llu %lld\r\n", l.size, (unsigned long long)l.checksum,
                  (unsigned long long)l.inode, (long long)l.changed);
    return hour + line;
}

// Every listing of each hour: a writer that was killed may have listed an hour it did not
// put in place, so an hour may have two.
std::multimap<std::string, Listed> ReadList(const fs::path &archive) {
    std::multimap<std::string, Listed> list;
    std::ifstream in(archive / kSampleListFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string hour, checksum;
        Listed l;
        long long changed = 0;
        if (fields >> hour >> l.size >> checksum >> l.inode >> changed) {
            l.checksum = std::strtoull(checksum.c_str(), nullptr, 16);
            l.changed = changed;
            list.emplace(hour, l);
        }
    }
    return list;
}

// Adds one line to the list, before its hour is put in place; a single write at the end.
void AppendToList(const fs::path &archive, const std::string &hour, const Listed &listed) {
    const fs::path list = archive / kSampleListFile;
    const std::string line = ListLine(hour, listed);
    const int fd = ::open(list.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    bool whole = fd >= 0 && ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    if (fd >= 0 && ::close(fd) != 0)
        whole = false;
    if (!whole)
        throw std::runtime_error("Cannot write file \"" + ShownName(list.string()) + "\". " +
                                 std::strerror(errno));
}

Listed InPlace(const struct stat &st, std::uint64_t checksum) {
    return {std::uintmax_t(st.st_size), checksum, std::uint64_t(st.st_ino),
            std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// What a folder holds that is not QV_broadcast's own: the first such entry, in name order.
struct Foreign {
    enum class Kind { Hour, Link, HourOutOfLayout, Other } kind;
    std::string entry;  // below the folder
    std::string target; // of a link
};

// Whether the archive holds the mark in its root: only then are the writers' temporaries
// there its own, but for the mark's.
bool Marked(const fs::path &archive) {
    struct stat st;
    return ::lstat((archive / kSampleMarkFile).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Which files named as its writers' temporaries a judgement takes for what they left.
enum class Temporaries {
    // Every one, whatever it holds: a writer at work may be writing it now. A judgement
    // without the lock, made again under it.
    AtWork,
    // In a marked folder, each that holds a beginning of what its writer writes at its name.
    Marked,
    // In a folder without the mark, only the mark's, by the same test: a first fill stopped
    // while it put its mark in place. Any other such name may as well be a user's backup or
    // another tool's copy halfway.
    Unmarked,
};

// What a temporary's writer writes at its name.
struct Writing {
    enum class Of { Hour, Mark, List } of;
    std::string hour; // the hour's entry ("PRN120/y2024/d100/h05.ems")
};

// Whether text is, whole, "N M\r\n" (the two numbers that identify an hour file in place, as
// ListLine writes them), or, not whole, a beginning of it. Read by hand: a pattern matcher
// would recurse once a digit, and a file of digits would end the program.
bool IsPlaceTail(std::string_view text, bool whole) {
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < text.size() && at - from < 20 && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at - from;
    };
    const auto ended = [&] { return at == text.size(); };
    if (digits() == 0)
        return !whole && ended();
    if (ended())
        return !whole;
    if (text[at++] != ' ')
        return false;
    if (!ended() && text[at] == '-')
        ++at;
    const std::size_t n = digits();
    if (ended())
        return !whole;
    if (n == 0)
        return false;
    const std::string_view rest = text.substr(at);
    return whole ? rest == "\r\n" : rest == "\r";
}

// The most bytes of the list of the hours, as ListLine writes it.
std::uintmax_t MostListBytes(const std::map<std::string, Listed> &hours) {
    std::uintmax_t most = 0;
    for (const auto &hour : hours)
        most += hour.first.size() + 1 + 20 + 1 + 16 + 1 + 20 + 1 + 20 + 2;
    return most;
}

// Whether text is a beginning of the list that a writer writes for the hours: one line a
// hour, in name order, with its size and checksum; the two numbers that identify the file in
// place may have changed since (with its mode, or a link made to it).
bool BeginsList(std::string_view text, const std::map<std::string, Listed> &hours) {
    for (const auto &[hour, listed] : hours) {
        if (text.empty())
            return true;
        char fields[64];
        std::snprintf(fields, sizeof fields, " %ju %016llx ", listed.size, (unsigned long long)listed.checksum);
        const std::string head = hour + fields;
        if (text.size() <= head.size())
            return head.compare(0, text.size(), text) == 0;
        if (text.compare(0, head.size(), head) != 0)
            return false;
        text.remove_prefix(head.size());
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return IsPlaceTail(text, false);
        if (!IsPlaceTail(text.substr(0, end + 1), true))
            return false;
        text.remove_prefix(end + 1);
    }
    return text.empty();
}

// Walks an archive and judges each entry by what it is and holds: the mark and the list in
// its root, the layout's folders, hour files whose content the list holds or the seed
// generates at their place, and the temporaries of its writers, as temporaries says, which it
// gathers (those that killed writers left, or that writers at work have open).
class Judge {
  public:
    Judge(fs::path archive, std::uint64_t seed, std::multimap<std::string, Listed> list, Temporaries temporaries)
        : archive_(std::move(archive)), seed_(seed), list_(std::move(list)), temporaries_(temporaries) {}

    std::optional<Foreign> Walk() {
        if (std::optional<Foreign> found = Visit("", 0))
            return found;
        // A list's temporary once every hour is known; one larger than their list is not read.
        for (const std::string &entry : lists_) {
            const fs::path path = archive_ / entry;
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0)
                continue; // renamed into place, or removed, meanwhile
            if (!S_ISREG(st.st_mode) || std::uintmax_t(st.st_size) > MostListBytes(own))
                return Foreign{Foreign::Kind::Other, entry, {}};
            const std::optional<std::string> text = ReadFile(path);
            if (!text)
                throw std::runtime_error("cannot read " + ShownName(path.string()));
            if (!BeginsList(*text, own))
                return Foreign{Foreign::Kind::Other, entry, {}};
            leftovers.push_back(entry);
        }
        std::sort(leftovers.begin(), leftovers.end());
        return std::nullopt;
    }

    std::map<std::string, Listed> own;  // every hour file, as it now is
    std::vector<std::string> leftovers; // below the archive: what killed writers left halfway

  private:
    std::optional<Foreign> Visit(const std::string &folder, int level) {
        std::vector<std::string> names;
        std::error_code error;
        for (fs::directory_iterator it(archive_ / folder, error), end; !error && it != end;
             it.increment(error))
            names.push_back(it->path().filename().string());
        if (error)
            throw std::runtime_error("cannot read the folder " + ShownName((archive_ / folder).string()) +
                                     ": " + error.message());
        std::sort(names.begin(), names.end());
        // The folders above the hour files: PRNppp, yYYYY, dDDD.
        static constexpr std::string_view kPrefixes[] = {"PRN", "y", "d"};
        static constexpr std::size_t kDigits[] = {3, 4, 3};
        for (const std::string &name : names) {
            const std::string entry = folder + name;
            const fs::path path = archive_ / entry;
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0)
                continue; // gone meanwhile
            std::optional<Foreign> found;
            if (S_ISLNK(st.st_mode)) {
                std::error_code ignored;
                found = Foreign{Foreign::Kind::Link, entry, fs::read_symlink(path, ignored).string()};
            } else if (level < 3 && S_ISDIR(st.st_mode) &&
                       Named(name, kPrefixes[level], kDigits[level], "")) {
                found = Visit(entry + '/', level + 1);
            } else if (level == 3 && S_ISREG(st.st_mode) && Named(name, "h", 2, ".ems")) {
                if (!IsOwnHour(entry, path, st))
                    found = Foreign{Foreign::Kind::Hour, entry, {}};
            } else if (const std::optional<Writing> writing =
                           S_ISREG(st.st_mode) ? TemporaryOf(folder, name, level) : std::nullopt;
                       writing && IsLeftover(*writing, entry, path, st)) {
            } else if (!(level == 0 && S_ISREG(st.st_mode) &&
                         (name == kSampleMarkFile || name == kSampleListFile))) {
                const std::string hour = HourBelow(path, entry);
                found = hour.empty() ? Foreign{Foreign::Kind::Other, entry, {}}
                                     : Foreign{Foreign::Kind::HourOutOfLayout, hour, {}};
            }
            if (found)
                return found;
        }
        return std::nullopt;
    }

    // What the writer of a temporary file of the shared writer (".h05.ems.XXXXXX",
    // ".generated-by-...lst.XXXXXX", the six places letters or digits as mkstemp fills them),
    // or of earlier versions ("h05.ems.part", "generated-by-QV_broadcast.txt.part"), writes;
    // none for any other name, or for one out of its place in the layout.
    static std::optional<Writing> TemporaryOf(const std::string &folder, const std::string &name, int level) {
        const QByteArray entry = QByteArray::fromStdString(name);
        if (level == 0) {
            if (qv::IsWriteTemporaryOf(entry, kSampleListFile))
                return Writing{Writing::Of::List, {}};
            if (qv::IsWriteTemporaryOf(entry, kSampleMarkFile) || name == std::string(kSampleMarkFile) + ".part")
                return Writing{Writing::Of::Mark, {}};
            return std::nullopt;
        }
        if (level != 3)
            return std::nullopt;
        const std::string hour = name.size() > 8 && name[0] == '.' ? name.substr(1, 7) : name.substr(0, 7);
        if (Named(hour, "h", 2, ".ems") &&
            (name == hour + ".part" || qv::IsWriteTemporaryOf(entry, QByteArray::fromStdString(hour))))
            return Writing{Writing::Of::Hour, folder + hour};
        return std::nullopt;
    }

    // Whether a temporary is what a killed writer left, as temporaries_ says: then it is
    // gathered (a list's, to be judged once the hours are known). A file gone meanwhile is.
    bool IsLeftover(const Writing &writing, const std::string &entry, const fs::path &path,
                    const struct stat &st) {
        if (temporaries_ == Temporaries::Unmarked && writing.of != Writing::Of::Mark)
            return false;
        if (temporaries_ != Temporaries::AtWork) {
            // A list's is judged once the hours are known.
            if (writing.of == Writing::Of::List) {
                lists_.push_back(entry);
                return true;
            }
            // Larger than what is written there, it is not read.
            const std::string hour = writing.of == Writing::Of::Hour ? Generated(writing.hour) : std::string();
            if ((writing.of == Writing::Of::Hour && std::uintmax_t(st.st_size) > hour.size()) ||
                (writing.of == Writing::Of::Mark && std::size_t(st.st_size) > std::strlen(kSampleMarkText)))
                return false;
            const std::optional<std::string> content = ReadFile(path);
            if (!content) {
                struct stat st;
                if (::lstat(path.c_str(), &st) != 0)
                    return true; // renamed into place, or removed, meanwhile
                throw std::runtime_error("cannot read " + ShownName(path.string()));
            }
            switch (writing.of) {
            case Writing::Of::Hour:
                if (hour.empty() || hour.compare(0, content->size(), *content) != 0)
                    return false;
                break;
            case Writing::Of::Mark:
                if (std::string_view(kSampleMarkText).substr(0, content->size()) != *content)
                    return false;
                break;
            case Writing::Of::List:
                break;
            }
        }
        leftovers.push_back(entry);
        return true;
    }

    // The first file named as an hour at or below an entry out of the layout; empty when none.
    static std::string HourBelow(const fs::path &path, const std::string &entry) {
        if (Named(path.filename().string(), "h", 2, ".ems"))
            return entry;
        std::error_code error;
        std::vector<std::string> hours;
        for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            if (Named(it->path().filename().string(), "h", 2, ".ems"))
                hours.push_back(entry + '/' + it->path().lexically_relative(path).string());
        return hours.empty() ? std::string() : *std::min_element(hours.begin(), hours.end());
    }

    bool IsOwnHour(const std::string &entry, const fs::path &path, const struct stat &st) {
        const auto [first, last] = list_.equal_range(entry);
        for (auto it = first; it != last; ++it) {
            const Listed now = InPlace(st, it->second.checksum);
            if (it->second == now) {
                own[entry] = now;
                return true;
            }
        }
        const std::optional<std::string> content = ReadFile(path);
        if (!content)
            throw std::runtime_error("cannot read " + ShownName(path.string()));
        const std::uint64_t checksum = Checksum(*content);
        for (auto it = first; it != last; ++it)
            if (it->second.size == content->size() && it->second.checksum == checksum)
                return Keep(entry, path, checksum);
        if (*content == Generated(entry))
            return Keep(entry, path, checksum);
        return false;
    }

    bool Keep(const std::string &entry, const fs::path &path, std::uint64_t checksum) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return false;
        own[entry] = InPlace(st, checksum);
        return true;
    }

    // What the seed generates at the place of an hour file ("PRN120/y2024/d100/h05.ems"); empty
    // for a place that is no GEO's hour.
    std::string Generated(const std::string &entry) const {
        const int prn = std::atoi(entry.c_str() + 3), year = std::atoi(entry.c_str() + 8),
                  day = std::atoi(entry.c_str() + 14), hour = std::atoi(entry.c_str() + 19);
        if (std::find(kGeoPrns.begin(), kGeoPrns.end(), prn) == kGeoPrns.end())
            return {};
        try {
            const Seconds start = HourStart(year, day, hour);
            if (HourPath(prn, start) != entry)
                return {};
            return GeoBroadcast(prn, seed_).HourText(start);
        } catch (const std::invalid_argument &) {
            return {};
        }
    }

    fs::path archive_;
    std::uint64_t seed_;
    std::multimap<std::string, Listed> list_;
    Temporaries temporaries_;
    std::vector<std::string> lists_; // list temporaries, judged once the hours are known
};

std::string RefusalLine(const std::string &folder, const Foreign &found) {
    const std::string head = "nothing written: the folder " + FolderName(folder) + " holds ";
    const std::string tail = ", and generated hours are never added to them";
    const std::string entry = ShownName(found.entry);
    switch (found.kind) {
    case Foreign::Kind::Hour:
        return head + "hour files that QV_broadcast did not write (such as " + entry + ")" + tail;
    case Foreign::Kind::Link:
        return head + "links that QV_broadcast did not write (such as " + entry + ", which leads to " +
               ShownName(found.target) + ")" + tail;
    case Foreign::Kind::HourOutOfLayout:
        return head + "hour files out of the layout PRNppp/yYYYY/dDDD/hHH.ems (such as " + entry +
               "), as a part of a folder of recordings does" + tail;
    case Foreign::Kind::Other:
        break;
    }
    return head + "files or folders that QV_broadcast did not write (such as " + entry + ")" + tail;
}

// The folder itself, or a folder on the way to it, when it is a link that leads nowhere (to
// a disk that is not there, say): no folder is made where it leads. Empty when none is.
std::string DanglingLinkLine(const fs::path &folder) {
    fs::path named = folder; // "gone/" is the link gone itself
    if (!named.has_filename() && named.has_relative_path())
        named = named.parent_path();
    for (fs::path path = named; !path.empty(); path = path.parent_path()) {
        std::error_code error;
        if (fs::symlink_status(path, error).type() == fs::file_type::symlink &&
            fs::status(path, error).type() == fs::file_type::not_found) {
            const std::string target = fs::read_symlink(path, error).string();
            return "nothing written: the folder " + FolderName(folder) +
                   (path == named ? " is a link that"
                                  : " lies behind the link " + FolderName(path) + ", which") +
                   " leads nowhere (to " + ShownName(target) +
                   ", which does not exist), and QV_broadcast makes no folder where it leads";
        }
        if (path == path.parent_path())
            break;
    }
    return {};
}

// The folder itself, or a folder on the way to it, when it is a file (or a link to one, or
// anything else that is no folder): hours go into no file, and no folder is made in one.
// Empty when none is.
std::string NotAFolderLine(const fs::path &folder) {
    fs::path named = folder;
    if (!named.has_filename() && named.has_relative_path())
        named = named.parent_path();
    for (fs::path path = named; !path.empty(); path = path.parent_path()) {
        std::error_code error;
        const fs::file_type type = fs::status(path, error).type();
        if (type != fs::file_type::not_found && type != fs::file_type::none && type != fs::file_type::directory)
            return "nothing written: " +
                   (path == named ? FolderName(folder) + " is"
                                  : "the folder " + FolderName(folder) + " lies below " + FolderName(path) +
                                        ", which is") +
                   " a file, not a folder, and generated hours are never added to it";
        if (path == path.parent_path())
            break;
    }
    return {};
}

// Holds the lock on an archive folder that its writers take turns on.
class ArchiveLock {
  public:
    explicit ArchiveLock(const fs::path &archive)
        : fd_(::open(archive.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0)
            throw std::runtime_error("cannot open the folder " + ShownName(archive.string()) + ": " +
                                     std::strerror(errno));
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~ArchiveLock() { ::close(fd_); }
    ArchiveLock(const ArchiveLock &) = delete;
    ArchiveLock &operator=(const ArchiveLock &) = delete;

  private:
    int fd_;
};

// Marks the archive, unless it is marked; true.
bool Mark(const fs::path &archive) {
    std::error_code error;
    if (!fs::exists(archive / kSampleMarkFile, error))
        WriteWhole(archive / kSampleMarkFile, kSampleMarkText);
    return true;
}

// Judges the archive; throws ArchiveRefused for one that holds anything but its own hours.
Judge Judged(const ArchiveRequest &request, std::multimap<std::string, Listed> list, Temporaries temporaries) {
    Judge judge(request.archive, request.seed, std::move(list), temporaries);
    if (const std::optional<Foreign> found = judge.Walk())
        throw ArchiveRefused(RefusalLine(request.archive, *found));
    return judge;
}

} // namespace

std::string ShownName(const std::string &name) {
    return qv::ReadableFileName(QByteArray::fromStdString(name)).toStdString();
}

bool WouldFill(const std::string &folder, std::uint64_t seed) {
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return fs::symlink_status(folder, error).type() == fs::file_type::not_found &&
               DanglingLinkLine(folder).empty() && NotAFolderLine(folder).empty();
    try {
        return !Judge(folder, seed, ReadList(folder), Marked(folder) ? Temporaries::Marked : Temporaries::Unmarked)
                    .Walk();
    } catch (const std::runtime_error &) {
        return false; // a folder it cannot read, it cannot fill
    }
}

std::string HourPath(int geoPrn, Seconds hourStart) {
    const sbas::MessageTime time = ToMessageTime(hourStart);
    char path[64];
    std::snprintf(path, sizeof path, "PRN%03d/y%04d/d%03d/h%02d.ems", geoPrn, time.year, DayOfYear(time),
                  time.hour);
    return path;
}

ArchiveResult WriteArchive(const ArchiveRequest &request, const std::function<void(const std::string &)> &removed) {
    const fs::path archive = request.archive;
    std::error_code error;
    const bool exists = fs::is_directory(archive, error);
    if (!exists)
        for (const std::string &line : {DanglingLinkLine(archive), NotAFolderLine(archive)})
            if (!line.empty())
                throw ArchiveRefused(line);
    // Judged first without the lock, so that a refusal never waits for another writer; the
    // temporaries of a writer at work pass here, whether it has put the mark in place yet or
    // not, and are judged under the lock.
    std::multimap<std::string, Listed> judgedBefore;
    if (exists)
        for (const auto &hour : Judged(request, ReadList(archive), Temporaries::AtWork).own)
            judgedBefore.insert(hour);
    fs::create_directories(archive, error);
    if (error)
        throw std::runtime_error("cannot create the folder " + ShownName(archive.string()) + ": " +
                                 error.message());
    const ArchiveLock lock(archive);
    // Again under the lock, against what writers before this one left: what they left halfway
    // goes only from a folder that holds nothing but its own hours besides, and only when it
    // is a beginning of what they were writing.
    std::multimap<std::string, Listed> listed = ReadList(archive);
    listed.merge(judgedBefore);
    Judge judge = Judged(request, std::move(listed), Marked(archive) ? Temporaries::Marked : Temporaries::Unmarked);
    for (const std::string &leftover : judge.leftovers)
        if (::unlink((archive / leftover).c_str()) == 0 && removed)
            removed(ShownName((archive / leftover).string()));

    ArchiveResult result;
    bool marked = false;
    for (int geo : request.geoPrns) {
        const GeoBroadcast broadcast(geo, request.seed);
        for (int h = 0; h < request.hours; ++h) {
            const Seconds hour = request.firstHour + Seconds(h) * 3600;
            const std::string entry = HourPath(geo, hour);
            const fs::path path = archive / entry;
            if (request.onlyMissing && judge.own.count(entry)) {
                ++result.kept;
                continue;
            }
            fs::create_directories(path.parent_path(), error);
            if (error)
                throw std::runtime_error("cannot create the folder " +
                                         ShownName(path.parent_path().string()) + ": " + error.message());
            // The mark and the hour's listing go in before the hour, so that no generated hour
            // is ever found unlisted, whenever a writer is stopped.
            if (!marked)
                marked = Mark(archive);
            const std::string text = broadcast.HourText(hour);
            const Listed listed{text.size(), Checksum(text)};
            AppendToList(archive, entry, listed);
            WriteWhole(path, text);
            struct stat st;
            judge.own[entry] = ::lstat(path.c_str(), &st) == 0 ? InPlace(st, listed.checksum) : listed;
            ++result.written;
        }
    }
    // The list anew: one line per hour, each with what identifies it in place.
    std::string list;
    for (const auto &[entry, listed] : judge.own)
        list += ListLine(entry, listed);
    if (!judge.own.empty() && ReadFile(archive / kSampleListFile).value_or(std::string()) != list) {
        if (!marked)
            Mark(archive);
        WriteWhole(archive / kSampleListFile, list);
    }
    return result;
}

ArchiveRequest ParseArguments(const std::vector<std::string> &args, Seconds now) {
    ArchiveRequest request;
    bool explicitFrom = false;
    bool prnsGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--archive") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw std::invalid_argument("--archive needs a folder");
            request.archive = args[++i];
        } else if (a == "--seed") {
            request.seed = std::uint64_t(Number(args, i, "--seed", 0, 9223372036854775807LL));
        } else if (a == "--from") {
            const int year = int(Number(args, i, "--from year", 2000, 2099));
            const int day = int(Number(args, i, "--from day of year", 1, 366));
            const int hour = int(Number(args, i, "--from hour", 0, 23));
            request.firstHour = HourStart(year, day, hour);
            explicitFrom = true;
        } else if (a == "--hours") {
            request.hours = int(Number(args, i, "--hours", 1, 24 * 366));
        } else if (a == "--prn") {
            const int prn = int(Number(args, i, "--prn", 0, 999));
            if (std::find(kGeoPrns.begin(), kGeoPrns.end(), prn) == kGeoPrns.end())
                throw std::invalid_argument("--prn " + std::to_string(prn) +
                                            " is not one of 120, 122, 124, 126, 131");
            if (!prnsGiven)
                request.geoPrns.clear();
            prnsGiven = true;
            if (std::find(request.geoPrns.begin(), request.geoPrns.end(), prn) == request.geoPrns.end())
                request.geoPrns.push_back(prn);
        } else if (a == "--if-stale") {
            request.onlyMissing = true;
        } else if (a == "--first-start") {
            request.firstStart = true;
        } else if (a == "--help" || a == "-h") {
            request.help = true;
        } else {
            throw std::invalid_argument("unknown argument \"" + a + "\"");
        }
    }
    if (!explicitFrom)
        request.firstHour = (now / 3600 - (request.hours - 1)) * 3600;
    if (request.firstHour < HourStart(2000, 1, 1) ||
        request.firstHour + Seconds(request.hours) * 3600 > kEndOfRange)
        throw std::invalid_argument("the period must lie within the years 2000 to 2099");
    return request;
}

std::string Usage() {
    return "usage: QV_broadcast [--archive DIR] [--seed N] [--from YYYY DDD HH] [--hours N] [--prn P]... "
           "[--if-stale] [--first-start]\n"
           "Writes a sample SBAS broadcast, one message a second, into DIR (default \"archive\") as\n"
           "DIR/PRNppp/yYYYY/dDDD/hHH.ems, one file per GEO PRN and UTC hour. It leaves the file\n"
           "generated-by-QV_broadcast.txt in DIR to mark its hours as generated, and lists them in\n"
           "generated-by-QV_broadcast.lst. It writes only into a new or empty folder, or one that\n"
           "holds nothing but its own hours (listed there, or what the seed generates at their place);\n"
           "a folder with anything else (recordings, links, other files) gets nothing. What a\n"
           "QV_broadcast that was stopped left halfway there goes, and is named.\n"
           "  --seed N       the broadcast's random choices (default 1); the same seed gives the same hours\n"
           "  --from ...     first hour (year, day of year, hour); default: the hours up to the current one\n"
           "  --hours N      number of hours (default 26)\n"
           "  --prn P        only this GEO (120, 122, 124, 126 or 131); may be repeated\n"
           "  --if-stale     write only the hour files that are missing\n"
           "  --first-start  also write Quorvel's Tarsel_download.cfg and frmwrk.cnf into the current\n"
           "                 folder, each only when nothing of its name (not even a link) is there: the\n"
           "                 configured message server and PRN120, \"Last\" checked, and From and To the\n"
           "                 24 hours up to the last whole hour written\n"
           "Exit status: 0 done, 1 the folder holds what QV_broadcast did not write, or is a file\n"
           "(nothing written), 2 a wrong argument, 3 a file or folder that could not be written or read.\n";
}

} // namespace qv::broadcast
