// imgkind's host form: options in front of the names, for scripts and
// archives. A command line is of the host form when its first word is one
// of the options below; a short option (-r, -L, -q) counts only with a word
// after it, so that a DOS command line naming a file "-r" keeps its
// meaning. The options end at the first other word or at "--"; every word
// after them is one whole file name.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "apps/file_digest.hpp"

enum class ReportForm { DOS, JSON, CSV, DROID };

struct ImgkindOptions {
    ReportForm form = ReportForm::DOS;
    bool recursive = false;     // -r: walk the folders named
    bool follow_links = false;  // -L: and the links met on the way
    bool quiet = false;         // -q: no progress line
    std::optional<DigestKind> digest;
    std::vector<std::string> names;
};

// The usage error to print, one line ending in a line end.
struct OptionsError {
    std::string message;
};

// Nothing when `arguments` are not of the host form.
std::optional<std::variant<ImgkindOptions, OptionsError>> imgkind_options(
    const std::vector<std::string>& arguments);
