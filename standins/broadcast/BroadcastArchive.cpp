#include "standins/broadcast/BroadcastArchive.h"

#include "standins/broadcast/SampleMark.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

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

void WriteWhole(const fs::path &path, const std::string &text) {
    fs::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + temporary.string());
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        throw std::runtime_error("cannot write " + path.string());
    }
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

// The names of the entries of folder that fit a level of the layout, in name order; a
// folder that cannot be read holds none.
std::vector<std::string> Entries(const fs::path &folder, std::string_view prefix, std::size_t digits,
                                 std::string_view suffix, bool folders) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (Named(name, prefix, digits, suffix) &&
            (folders ? it->is_directory(kind) : it->is_regular_file(kind)))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The first hour file below the archive of those the download reads
// (PRNppp/yYYYY/dDDD/hHH.ems, an empty one too), relative to the archive; empty when none.
std::string FirstHourFile(const fs::path &archive) {
    for (const std::string &prn : Entries(archive, "PRN", 3, "", true))
        for (const std::string &year : Entries(archive / prn, "y", 4, "", true))
            for (const std::string &day : Entries(archive / prn / year, "d", 3, "", true))
                for (const std::string &hour : Entries(archive / prn / year / day, "h", 2, ".ems", false))
                    return prn + "/" + year + "/" + day + "/" + hour;
    return {};
}

// The folder as a full path without a final separator, as the user would look it up.
std::string FolderName(const fs::path &folder) {
    fs::path path = fs::absolute(folder).lexically_normal();
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path.string();
}

// The mark goes in before the archive's first generated hour (its folder is there by then),
// so that no generated hour is ever found in an unmarked folder but the working folder's own.
void MarkArchive(const fs::path &archive) {
    std::error_code error;
    const fs::path mark = archive / kSampleMarkFile;
    if (!fs::exists(mark, error))
        WriteWhole(mark, kSampleMarkText);
}

} // namespace

bool IsSampleArchive(const std::string &folder) {
    std::error_code error;
    return fs::exists(fs::path(folder) / kSampleMarkFile, error) ||
           fs::equivalent(folder, kWorkingArchive, error);
}

std::string HourPath(int geoPrn, Seconds hourStart) {
    const sbas::MessageTime time = ToMessageTime(hourStart);
    char path[64];
    std::snprintf(path, sizeof path, "PRN%03d/y%04d/d%03d/h%02d.ems", geoPrn, time.year, DayOfYear(time),
                  time.hour);
    return path;
}

ArchiveResult WriteArchive(const ArchiveRequest &request) {
    if (!IsSampleArchive(request.archive)) {
        const std::string found = FirstHourFile(request.archive);
        if (!found.empty())
            throw ArchiveRefused("nothing written: the folder " + FolderName(request.archive) +
                                 " holds hour files that QV_broadcast did not write (such as " + found +
                                 "), and generated hours are never added to them");
    }
    ArchiveResult result;
    bool marked = false;
    for (int geo : request.geoPrns) {
        const GeoBroadcast broadcast(geo, request.seed);
        for (int h = 0; h < request.hours; ++h) {
            const Seconds hour = request.firstHour + Seconds(h) * 3600;
            const fs::path path = fs::path(request.archive) / HourPath(geo, hour);
            if (request.onlyMissing && fs::exists(path)) {
                ++result.kept;
                continue;
            }
            std::error_code error;
            fs::create_directories(path.parent_path(), error);
            if (error)
                throw std::runtime_error("cannot create the folder " + path.parent_path().string() + ": " +
                                         error.message());
            if (!marked)
                MarkArchive(request.archive);
            marked = true;
            WriteWhole(path, broadcast.HourText(hour));
            ++result.written;
        }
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
           "DIR/PRNppp/yYYYY/dDDD/hHH.ems, one file per GEO PRN and UTC hour, and leaves the file\n" +
           std::string(kSampleMarkFile) +
           " in DIR to mark its hours as generated. It writes nothing into a folder\n"
           "that holds hour files without that mark (recordings); the folder \"archive\" of the current\n"
           "folder is the sample's own, marked or not.\n"
           "  --seed N       the broadcast's random choices (default 1); the same seed gives the same hours\n"
           "  --from ...     first hour (year, day of year, hour); default: the hours up to the current one\n"
           "  --hours N      number of hours (default 26)\n"
           "  --prn P        only this GEO (120, 122, 124, 126 or 131); may be repeated\n"
           "  --if-stale     write only the hour files that are missing\n"
           "  --first-start  also write Quorvel's Tarsel_download.cfg and frmwrk.cnf into the current\n"
           "                 folder, each only when nothing of its name (not even a link) is there: the\n"
           "                 configured message server and PRN120, \"Last\" checked, and From and To the\n"
           "                 24 hours up to the last whole hour written\n";
}

} // namespace qv::broadcast
