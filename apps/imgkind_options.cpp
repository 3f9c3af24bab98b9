/*
 * Reads the options in front of the file names into an ImgkindOptions, or gives the usage error to
 * print. starts_host_form decides from the first word whether the command line is of this form at
 * all; if not, the result is empty and the caller treats the words as plain names. Otherwise one
 * pass takes options up to the first other word, and the checks on combinations come after it, so
 * the order of the options does not matter to them.
 */
#include "apps/imgkind_options.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace imgkind {

namespace {

struct FormOption {
    std::string_view word;
    ReportForm form;
};

constexpr std::array<FormOption, 3> FORM_OPTIONS{{
    {"--json", ReportForm::JSON},
    {"--csv", ReportForm::CSV},
    {"--droid", ReportForm::DROID},
}};

// These words are tested again by name in the loop of imgkind_options. One added here alone would
// open the host form and then be taken as a file name.
constexpr std::array<std::string_view, 3> SHORT_OPTIONS{"-r", "-L", "-q"};
constexpr std::string_view HASH_OPTION = "--hash";

bool is_form_option(std::string_view word) {
    return std::any_of(FORM_OPTIONS.begin(), FORM_OPTIONS.end(),
                       [&](const FormOption& option) { return option.word == word; });
}

bool is_short_option(std::string_view word) {
    return std::find(SHORT_OPTIONS.begin(), SHORT_OPTIONS.end(), word) != SHORT_OPTIONS.end();
}

bool starts_host_form(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return false;
    }
    const std::string_view first = arguments.front();
    // "-r" alone stays a file name, while "-r pictures" is of the host form. "--" is not among the
    // words tested, so it does not open the form.
    return is_form_option(first) || first == HASH_OPTION || first.starts_with("--hash=") ||
           (is_short_option(first) && arguments.size() > 1);
}

std::string usage_error(const std::string& line) {
    return "imgkind: " + line + "\nTry 'imgkind --help'.\n";
}

// --hash NAME or --hash=NAME at arguments[next] into `options`, `next` left
// on its last word: the mistake, or nothing.
std::optional<OptionsError> take_hash(const std::vector<std::string>& arguments, std::size_t& next,
                                      ImgkindOptions& options) {
    const std::string& word = arguments[next];
    std::string name;
    if (word == HASH_OPTION) {
        // Checked before the step forward, which would otherwise read past the last argument.
        if (next + 1 == arguments.size()) {
            return OptionsError{usage_error("--hash needs sha256, sha1 or md5")};
        }
        name = arguments[++next];
    } else {
        // The one added to the size skips the '=': "--hash=md5" gives "md5", and "--hash=" gives
        // an empty name, which no digest has, so it is refused below.
        name = word.substr(HASH_OPTION.size() + 1);
    }
    // A second --hash replaces the digest of the first.
    options.digest = digest_kind_named(name);
    if (!options.digest) {
        return OptionsError{usage_error("--hash takes sha256, sha1 or md5, not '" + name + "'")};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::variant<ImgkindOptions, OptionsError>> imgkind_options(
    const std::vector<std::string>& arguments) {
    if (!starts_host_form(arguments)) {
        return std::nullopt;
    }
    ImgkindOptions options;
    std::string form_word;
    std::size_t next = 0;
    for (; next < arguments.size(); ++next) {
        const std::string& word = arguments[next];
        // Steps past the "--" so that it is not taken as a name; the words after it are names even
        // when they look like options.
        if (word == "--") {
            ++next;
            break;
        }
        const auto form =
            std::find_if(FORM_OPTIONS.begin(), FORM_OPTIONS.end(),
                         [&](const FormOption& option) { return option.word == word; });
        if (form != FORM_OPTIONS.end()) {
            // The same form given twice is accepted; two different ones are a mistake.
            if (!form_word.empty() && form_word != word) {
                std::string both = form_word;
                both += " and ";
                both += word;
                both += " are two reports; give one of them";
                return OptionsError{usage_error(both)};
            }
            form_word = word;
            options.form = form->form;
        } else if (word == "-r") {
            options.recursive = true;
        } else if (word == "-L") {
            options.follow_links = true;
        } else if (word == "-q") {
            options.quiet = true;
        } else if (word == HASH_OPTION || word.starts_with("--hash=")) {
            if (std::optional<OptionsError> mistake = take_hash(arguments, next, options)) {
                return *mistake;
            }
        } else {
            // next stays on this word, which becomes the first name.
            break;
        }
    }
    options.names.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
    // front() is valid because starts_host_form has refused an empty command line. The message
    // names the form if one was given, otherwise the first word: "-r --" gives "-r needs the names
    // of the files to report".
    const std::string& lead = form_word.empty() ? arguments.front() : form_word;
    if (options.names.empty()) {
        return OptionsError{usage_error(lead + " needs the names of the files to report")};
    }
    // form is still DOS when no form option was given, so "--hash md5 a.pcx" ends here.
    if (options.digest && options.form == ReportForm::DOS) {
        return OptionsError{usage_error("--hash goes with --json, --csv or --droid")};
    }
    // With both -L and -q but no -r, the message names -L.
    if ((options.follow_links || options.quiet) && !options.recursive) {
        return OptionsError{
            usage_error(std::string(options.follow_links ? "-L" : "-q") + " goes with -r")};
    }
    return options;
}

}  // namespace imgkind
