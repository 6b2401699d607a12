// Plays a child program for the runner tests. Each argument is one step, done in order:
//   out:TEXT      write TEXT to standard output (\n, \r, \t, \0 and \\ are decoded)
//   err:TEXT      write TEXT to standard error
//   sleep:MS      wait MS milliseconds
//   stdin         read standard input to its end, then print "stdin:<bytes read>\n"
//   cwd           print the current directory and "\n"
//   env:NAME      print the value of NAME and "\n"
//   fork:MS:TEXT  leave behind a process that holds the output, waits MS milliseconds,
//                 writes TEXT and ends; this program goes on at once
//   exit:N        end at once with exit status N
//   raise:SIG     end by the signal numbered SIG (its default action restored first)
//   close         close standard output and standard error: the output ends here
//   waitfor:MS:PATH  wait until the file PATH exists, at most MS milliseconds
//   term:ignore   ignore SIGTERM from here on (and so does every process started after)
//   term:default  end on SIGTERM again
//   grandchild:MS leave behind a process that holds the output, prints "grandchild:<pid>\n"
//                 at once and lives MS milliseconds; this program goes on at once
//   flood:MS:BYTES:PATH  leave behind a process that holds the output, waits MS
//                 milliseconds, writes BYTES bytes to it, creates the file PATH and ends
//                 (a write the output refuses ends it before PATH is made); this program
//                 goes on at once
// Writes go straight to the descriptors, so nothing waits in a buffer.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::string Decode(const std::string &s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            r += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c == '0' ? '\0' : c;
        } else {
            r += s[i];
        }
    }
    return r;
}

void Write(int fd, const std::string &s)
{
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

void Sleep(const std::string &ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms.c_str()))); }

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const std::string value = step.substr(step.find(':') + 1);
        if (step.rfind("out:", 0) == 0) {
            Write(1, Decode(value));
        } else if (step.rfind("err:", 0) == 0) {
            Write(2, Decode(value));
        } else if (step.rfind("sleep:", 0) == 0) {
            Sleep(value);
        } else if (step == "stdin") {
            char buf[512];
            long total = 0;
            ssize_t n;
            while ((n = ::read(0, buf, sizeof buf)) > 0)
                total += n;
            Write(1, "stdin:" + std::to_string(total) + "\n");
        } else if (step == "cwd") {
            char buf[4096];
            Write(1, std::string(::getcwd(buf, sizeof buf) ? buf : "?") + "\n");
        } else if (step.rfind("env:", 0) == 0) {
            const char *v = std::getenv(value.c_str());
            Write(1, std::string(v ? v : "") + "\n");
        } else if (step.rfind("fork:", 0) == 0) {
            const std::string ms = value.substr(0, value.find(':'));
            const std::string text = Decode(value.substr(value.find(':') + 1));
            if (::fork() == 0) {
                Sleep(ms);
                Write(1, text);
                ::_exit(0);
            }
        } else if (step == "term:ignore" || step == "term:default") {
            std::signal(SIGTERM, step == "term:ignore" ? SIG_IGN : SIG_DFL);
        } else if (step.rfind("grandchild:", 0) == 0) {
            if (::fork() == 0) {
                Write(1, "grandchild:" + std::to_string(::getpid()) + "\n");
                Sleep(value);
                ::_exit(0);
            }
        } else if (step.rfind("flood:", 0) == 0) {
            const std::string ms = value.substr(0, value.find(':'));
            const std::string rest = value.substr(value.find(':') + 1);
            const std::string bytes = rest.substr(0, rest.find(':'));
            const std::string path = rest.substr(rest.find(':') + 1);
            if (::fork() == 0) {
                Sleep(ms);
                const std::string block(4096, 'f');
                for (long left = std::atol(bytes.c_str()); left > 0; left -= long(block.size())) {
                    const size_t size = size_t(std::min<long>(left, long(block.size())));
                    if (::write(1, block.data(), size) != ssize_t(size))
                        ::_exit(1);
                }
                if (FILE *f = std::fopen(path.c_str(), "w"))
                    std::fclose(f);
                ::_exit(0);
            }
        } else if (step.rfind("exit:", 0) == 0) {
            return std::atoi(value.c_str());
        } else if (step.rfind("raise:", 0) == 0) {
            std::signal(std::atoi(value.c_str()), SIG_DFL);
            std::raise(std::atoi(value.c_str()));
        } else if (step == "close") {
            ::close(1);
            ::close(2);
        } else if (step.rfind("waitfor:", 0) == 0) {
            const int ms = std::atoi(value.c_str());
            const std::string path = value.substr(value.find(':') + 1);
            for (int waited = 0; waited < ms && ::access(path.c_str(), F_OK) != 0; waited += 10)
                Sleep("10");
        } else {
            Write(2, "unknown step " + step + "\n");
            return 2;
        }
    }
    return 0;
}
