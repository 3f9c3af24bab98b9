// Runs a built program as a user would: in a folder of its own, with given
// arguments, standard input and environment, and catches what it prints.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/fixtures.hpp"

namespace fixture {

struct ProcessResult {
    std::string out;
    std::string err;
    int exit_code = -1;       // -1 when the program did not exit by itself
    int signal = 0;           // the signal that ended it, if any
    long peak_memory_kb = 0;  // its largest resident set
};

struct ProcessOptions {
    std::filesystem::path working_directory;
    std::string standard_input;
    // Variables to set, "NAME=value", in place of those inherited; "NAME"
    // alone removes one. LC_ALL, LC_CTYPE and LANG are cleared first so the
    // locale is only what a test sets.
    std::vector<std::string> environment;
    // Start the program with standard input, output or error closed (`<&-`,
    // `>&-`, `2>&-`).
    bool close_input = false;
    bool close_output = false;
    bool close_error = false;
    // Standard error on the pipe of standard output (`2>&1`), so that `out`
    // holds both in the order they were written.
    bool error_to_output = false;
    // Seconds without a byte of output after which the program counts as
    // hung and is killed.
    int hang_seconds = 10;
};

// `program` is a name in the build's bin folder ("imgkind").
ProcessResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                          const ProcessOptions& options);

// A fresh empty folder under the system's temporary folder, removed again
// when the object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const Bytes& bytes) const;
    [[nodiscard]] Bytes read(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

}  // namespace fixture
