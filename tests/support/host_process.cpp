/*
 * Starts a built program with fork and execve, joined to the test by three pipes, and gathers its
 * output and its end into a ProcessResult. The environment and argument arrays are made before the
 * fork, so the child has little left to do but system calls. The parent then feeds standard input
 * and drains both outputs from one poll loop, and reaps the child with wait4 after it. TempFolder
 * gives a test a folder on disk that lives as long as the object.
 */
#include "tests/support/host_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifndef REEL_BIN_DIR
#error "REEL_BIN_DIR names the folder of the built programs"
#endif

namespace fixture {

namespace {

// Close-on-exec leaves the started program with just the copies made by dup2, which do not inherit
// the flag. If it kept the write end of its own input pipe, it would never see end of file there.
void make_pipe(int (&ends)[2]) {
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
}

}  // namespace

ProcessResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                          const ProcessOptions& options) {
    const std::string path = std::string(REEL_BIN_DIR) + "/" + program;
    // A program that ends before it has read all its input closes the pipe;
    // the write then fails with EPIPE instead of ending the test.
    std::signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    int error[2];
    make_pipe(input);
    make_pipe(output);
    make_pipe(error);

    // Without a '=' find gives npos and substr takes the whole entry, so "HOME" and "HOME=/tmp"
    // both name HOME.
    const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> replaced{"LC_ALL", "LC_CTYPE", "LANG"};
    for (const std::string& entry : options.environment) {
        replaced.push_back(name_of(entry));
    }
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry(*variable);
        if (std::find(replaced.begin(), replaced.end(), name_of(entry)) == replaced.end()) {
            environment.push_back(entry);
        }
    }
    // "LANG=C" has dropped the inherited LANG above and is added here; a bare "HOME" has dropped
    // HOME and adds nothing.
    for (const std::string& entry : options.environment) {
        if (entry.find('=') != std::string::npos) {
            environment.push_back(entry);
        }
    }
    // The pointers reach into the strings of `environment`, which must not change from here until
    // execve.
    std::vector<char*> env_pointers;
    env_pointers.reserve(environment.size() + 1);
    for (std::string& entry : environment) {
        env_pointers.push_back(entry.data());
    }
    env_pointers.push_back(nullptr);
    std::vector<std::string> argv_strings{path};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv_pointers;
    argv_pointers.reserve(argv_strings.size() + 1);
    for (std::string& entry : argv_strings) {
        argv_pointers.push_back(entry.data());
    }
    argv_pointers.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        if (options.close_input) {
            ::close(STDIN_FILENO);
        } else {
            ::dup2(input[0], STDIN_FILENO);
        }
        if (options.close_output) {
            ::close(STDOUT_FILENO);
        } else {
            ::dup2(output[1], STDOUT_FILENO);
        }
        if (options.close_error) {
            ::close(STDERR_FILENO);
        } else {
            ::dup2(options.error_to_output ? output[1] : error[1], STDERR_FILENO);
        }
        if (!options.working_directory.empty() && ::chdir(options.working_directory.c_str()) != 0) {
            ::_exit(126);
        }
        ::execve(path.c_str(), argv_pointers.data(), env_pointers.data());
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    ::close(error[1]);

    ProcessResult result;
    std::size_t written = 0;
    int input_end = input[1];
    if (options.standard_input.empty()) {
        ::close(input_end);
        input_end = -1;
    }
    // Outputs that have not reached end of file yet. The parent gave up its own write ends above;
    // while it held them, read could not report the end.
    int open_outputs = 2;
    while (open_outputs > 0) {
        // poll skips an entry whose descriptor is -1, so an output that has ended can keep its
        // place in the array.
        pollfd fds[3] = {{output[0], POLLIN, 0}, {error[0], POLLIN, 0}, {input_end, POLLOUT, 0}};
        if (::poll(fds, input_end >= 0 ? 3 : 2, options.hang_seconds * 1000) <= 0) {
            ::kill(child, SIGKILL);  // a hang: the test sees no exit code
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // A pipe whose writers are gone may report POLLHUP alone; read then returns 0 and the
            // end is closed below. Ignoring it would make poll return at once, over and over.
            if ((fds[k].revents & (POLLIN | POLLHUP)) != 0 && fds[k].fd >= 0) {
                char buffer[4096];
                const ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
                if (got <= 0) {
                    ::close(k == 0 ? output[0] : error[0]);
                    (k == 0 ? output[0] : error[0]) = -1;
                    --open_outputs;
                } else {
                    (k == 0 ? result.out : result.err)
                        .append(buffer, static_cast<std::size_t>(got));
                }
            }
        }
        // POLLERR tells that the reader is gone. The write then fails, and the failure closes this
        // end.
        if (input_end >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t put = ::write(input_end, options.standard_input.data() + written,
                                        options.standard_input.size() - written);
            if (put > 0) {
                written += static_cast<std::size_t>(put);
            }
            if (put <= 0 || written == options.standard_input.size()) {
                ::close(input_end);
                input_end = -1;
            }
        }
    }
    // The loop can stop with input unsent, after a hang or once both outputs are closed. Closing
    // the pipe before wait4 gives end of file to a child that still reads.
    if (input_end >= 0) {
        ::close(input_end);
    }
    for (const int end : {output[0], error[0]}) {
        if (end >= 0) {
            ::close(end);
        }
    }
    // wait4 also fills in the resource usage of this one child, which waitpid does not.
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    result.peak_memory_kb = usage.ru_maxrss;
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

// mkdtemp writes the chosen name over the X's in `pattern`, so path_ can be set only after the
// call.
TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "reeltest.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

// A failed permission change or removal lands in `ignored` instead of being thrown out of the
// destructor.
TempFolder::~TempFolder() {
    std::error_code ignored;
    // Give back write permission first, so read-only fixtures go too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& name, const Bytes& bytes) const {
    write_file(path_ / name, bytes);
}

// A file that cannot be opened reads as empty, just like an empty file.
Bytes TempFolder::read(const std::string& name) const {
    std::ifstream file(path_ / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace fixture
