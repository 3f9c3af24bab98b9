// open_window in reelview itself, which is built without the window's
// libraries: it becomes the build with them, run on the same command line.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "viewer/window.hpp"

#ifndef REEL_WINDOW_PROGRAM
#error "REEL_WINDOW_PROGRAM names the build with the window, from the program's folder"
#endif

namespace viewer {

std::unique_ptr<Window> open_window(const WindowRequest& request, std::string& error) {
    std::error_code unknown;
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe", unknown).parent_path() /
        REEL_WINDOW_PROGRAM;
    std::vector<std::string> words{"reelview"};
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    error = program.lexically_normal().string() + ": " + std::strerror(errno);
    return nullptr;
}

}  // namespace viewer
