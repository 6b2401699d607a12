#include "modules/common/MessageFile.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace qv::modules {

namespace {

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading; null for anything else. fopen alone would open a
// folder (whose reads then fail) or wait on a pipe without a writer.
FilePtr OpenRegularFile(const std::string &path, off_t &size)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    size = st.st_size;
    return FilePtr(std::fopen(path.c_str(), "rb"));
}

} // namespace

std::string ReadWholeFile(const std::string &path)
{
    off_t size = 0;
    FilePtr file = OpenRegularFile(path, size);
    if (!file)
        throw FileError("cannot open " + path);
    std::string data;
    data.reserve(std::size_t(size));
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        data.append(buffer, n);
    if (std::ferror(file.get()))
        throw FileError("cannot read " + path);
    return data;
}

bool CanOpenFile(const std::string &path, std::uintmax_t *bytes)
{
    off_t size = 0;
    if (!OpenRegularFile(path, size))
        return false;
    if (bytes)
        *bytes = std::uintmax_t(size);
    return true;
}

} // namespace qv::modules
