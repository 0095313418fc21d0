// Running a piece of a test without the right to override file permissions,
// so that read-only files and folders mean the same under root.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace test {

// Runs fn in a child process, as the user nobody when the tests run as root,
// and gives the text that fn returned; a text starting with "child failed"
// when the child could not run it. fn must not touch what the child shares
// with the parent beyond files.
inline std::string RunAsPlainUser(const std::function<std::string()>& fn)
{
    constexpr uid_t kNobody = 65534;
    int channel[2];
    if (::pipe(channel) != 0)
        return "child failed: no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "child failed: no fork";
    if (child == 0) {
        ::close(channel[0]);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        const std::string text = fn();
        for (size_t done = 0; done < text.size();) {
            const ssize_t written = ::write(channel[1], text.data() + done, text.size() - done);
            if (written <= 0)
                ::_exit(3);
            done += static_cast<size_t>(written);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t got; (got = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed: status " + std::to_string(status);
    return text;
}

}  // namespace test
