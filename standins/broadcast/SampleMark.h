#pragma once
// The mark that QV_broadcast leaves in the root of every archive it fills, so that a folder of
// generated hours is told from a folder of recordings: QV_broadcast adds hours only to a folder
// that holds no hour file it did not write, and the download names QV_broadcast as the way to
// add missing hours only for the sample's archives. It is a plain text file whose name is no
// hour file's ("PRNppp" folders hold those), so the download passes over it.
namespace qv::broadcast {

inline constexpr char kSampleMarkFile[] = "generated-by-QV_broadcast.txt";

// Its whole text, lines ended by CR LF.
inline constexpr char kSampleMarkText[] =
    "The hour files below this folder were written by QV_broadcast: a generated sample broadcast,\r\n"
    "not recorded messages. Keep recordings in a folder of their own.\r\n";

// The folder, relative to the working folder, that is the sample's archive whether marked or
// not: QV_broadcast fills it by default, and its earlier versions left no mark there.
inline constexpr char kWorkingArchive[] = "archive";

} // namespace qv::broadcast
