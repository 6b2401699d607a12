#include "modules/common/MessageFile.h"

#include <cstdio>
#include <memory>

namespace qv::modules {

namespace {

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

std::string ReadWholeFile(const std::string &path)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw FileError("cannot open " + path);
    std::string data;
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        data.append(buffer, n);
    if (std::ferror(file.get()))
        throw FileError("cannot read " + path);
    return data;
}

bool CanOpenFile(const std::string &path)
{
    return FilePtr(std::fopen(path.c_str(), "rb")) != nullptr;
}

} // namespace qv::modules
