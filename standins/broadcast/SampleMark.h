#pragma once
// The mark that QV_broadcast leaves in the root of every archive it fills, so that a folder of
// generated hours is told from a folder of recordings by whoever looks into it. Beside it lies
// the list of the hours QV_broadcast wrote there, with their sizes and checksums: what
// QV_broadcast adds hours to (and the download advises it for) is judged by the hours'
// content, never by the mark or the folder's name. Both are plain text files whose names are
// no hour file's ("PRNppp" folders hold those), so the download passes over them.
namespace qv::broadcast {

inline constexpr char kSampleMarkFile[] = "generated-by-QV_broadcast.txt";

// Its whole text, lines ended by CR LF.
inline constexpr char kSampleMarkText[] =
    "The hour files below this folder were written by QV_broadcast: a generated sample broadcast,\r\n"
    "not recorded messages. Keep recordings in a folder of their own.\r\n";

// The list: one line per hour file, "<path below the archive> <size> <checksum> <inode>
// <change time in ns>", the last two 0 until the file is in place; lines ended by CR LF.
inline constexpr char kSampleListFile[] = "generated-by-QV_broadcast.lst";

// The folder, relative to the working folder, that QV_broadcast fills when given no folder: the
// download's advice names the folder for any other.
inline constexpr char kWorkingArchive[] = "archive";

} // namespace qv::broadcast
