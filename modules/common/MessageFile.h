#pragma once
// Whole text files read into memory and handed out line by line.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv::modules {

// A text file that cannot be opened or read, or a console line that cannot be written:
// the modules end with "ERROR: File not found, processing aborted" on it.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Only a readable regular file counts as one that opens: a folder, a device or a pipe
// listed as a message file is refused before anything is read.
//
// Throws FileError when the file cannot be opened or read.
std::string ReadWholeFile(const std::string &path);
// Whether a file can be opened for reading (it is closed again at once), and its size.
bool CanOpenFile(const std::string &path, std::uintmax_t *bytes = nullptr);

// Calls f(line) for every line of a text, from the first to the last. Lines end at LF or
// CR LF; a final line end adds no empty line, but an empty text is one empty line. f
// returns false to stop early.
template <class F>
void ForEachLine(std::string_view text, F &&f)
{
    std::size_t pos = 0;
    do {
        std::size_t end = text.find('\n', pos);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!f(line))
            return;
        pos = next;
    } while (pos < text.size());
}

} // namespace qv::modules
