#pragma once
// Whole text files read into memory and handed out line by line.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace detail {

// The first CR or LF from pos on, or size when there is none.
inline std::size_t FindLineEnd(const char *p, std::size_t pos, std::size_t size)
{
#if defined(__SSE2__)
    // Both characters looked for in one pass, 32 bytes at a time: a memchr call for each
    // would make the reading of a day's file about half as slow again.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    auto ends = [&](std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at));
        return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    };
    for (; pos + 32 <= size; pos += 32) {
        if (const unsigned m = ends(pos) | (ends(pos + 16) << 16))
            return pos + unsigned(__builtin_ctz(m));
    }
#endif
    for (; pos < size; ++pos)
        if (p[pos] == '\r' || p[pos] == '\n')
            break;
    return pos;
}

} // namespace detail

// Calls f(line) for every line of a text, from the first to the last. Lines end at CR LF,
// at a lone LF or at a lone CR; CR LF is one line end, and so is a run of CRs followed by
// an LF (CR CR LF is what a CR LF file copied once more in text mode has). CRs that no LF
// follows end a line each. A final line end adds no empty line, but an empty text is one
// empty line. f returns false to stop early.
template <class F>
void ForEachLine(std::string_view text, F &&f)
{
    const char *const p = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    // The CRs before this position are known to be lone: a long run of them is looked
    // through once, not once for each of its CRs.
    std::size_t loneCrsUntil = 0;
    do {
        const std::size_t end = detail::FindLineEnd(p, pos, size);
        std::size_t next = end + 1;
        if (next < size && p[end] == '\r' && end >= loneCrsUntil) {
            std::size_t after = next;
            while (after < size && p[after] == '\r')
                ++after;
            if (after < size && p[after] == '\n')
                next = after + 1;
            else
                loneCrsUntil = after;
        }
        if (!f(std::string_view(p + pos, end - pos)))
            return;
        pos = next;
    } while (pos < size);
}

} // namespace qv::modules
