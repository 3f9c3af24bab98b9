#include "apps/split_target.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "core/program_state.hpp"
#include "platform/host/dos_names.hpp"
#include "platform/host/host_files.hpp"
#include "split/output_name.hpp"
#include "split/split_run.hpp"

namespace apps {

namespace {

namespace host = platform::host;

// The machine of the trial reading: the host's files, nothing on a screen.
class Unseen final : public platform::Console, public platform::Keyboard {
  public:
    void put_char(std::uint8_t /*byte*/) override {}
    void sound_beep(std::uint16_t /*timer_divisor*/, std::uint16_t /*wait_loops*/) override {}
    std::uint16_t read_key() override { throw platform::EndOfRun{}; }
};

std::optional<struct stat> status_of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

bool is_directory(const std::string& path) {
    const std::optional<struct stat> info = status_of(path);
    return info && S_ISDIR(info->st_mode);
}

bool same_folder(const std::string& a, const std::string& b) {
    const std::optional<struct stat> first = status_of(a);
    const std::optional<struct stat> second = status_of(b);
    return first && second && first->st_dev == second->st_dev && first->st_ino == second->st_ino;
}

std::string folder_of(const std::string& host_path) {
    const std::size_t slash = host_path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : host_path.substr(0, slash);
}

// The host folder that the DOS reading of `dos_target` writes into, when
// the split's own check takes the name.
std::optional<std::string> dos_output_folder(const core::DeliverableOf<split::SplitRun>& split,
                                             const std::string& dos_target,
                                             const host::HostCharset& charset) {
    host::HostFiles files(charset);
    Unseen unseen;
    split::SplitRun run(split, {files, unseen, unseen}, "");
    core::FileName& name = run.state.target_name;
    std::copy(dos_target.begin(), dos_target.end(), name.begin());
    if (validate_output_name(run)) {
        return std::nullopt;
    }
    host::DirectoryListings listings;
    const host::HostPath output =
        host::resolve_dos_name(name.data(), charset, host::NameUse::CREATE, listings);
    if (output.error != 0) {
        return std::nullopt;
    }
    return folder_of(output.path);
}

// The file-name part as the run gets it. A blank would end the name on a
// DOS command line, and nothing at all would leave the run without its
// target, so either stands as a character DOS takes in no name, which its
// check refuses as it refuses every name it cannot take.
std::string dos_file_name(std::string name) {
    constexpr char REFUSED = '"';
    std::replace(name.begin(), name.end(), ' ', REFUSED);
    return name.empty() ? std::string(1, REFUSED) : name;
}

}  // namespace

SplitTarget read_split_target(const core::DeliverableOf<split::SplitRun>& split,
                              const std::string& typed, const host::HostCharset& charset) {
    const std::string dos_target = charset.to_cp850(typed);
    const std::size_t separator = typed.find_last_of("/\\");
    const std::string folder = separator == std::string::npos ? ""
                               : separator == 0               ? "/"
                                                              : typed.substr(0, separator);
    const bool command_line_carries_it =
        dos_target.find(' ') == std::string::npos && dos_target.size() < core::FILE_NAME_BYTES;
    if (command_line_carries_it) {
        if (folder.empty() || !is_directory(folder)) {
            return {dos_target, "."};
        }
        const std::optional<std::string> dos_folder = dos_output_folder(split, dos_target, charset);
        if (dos_folder && same_folder(*dos_folder, folder)) {
            return {dos_target, "."};
        }
    }
    const std::string name = dos_file_name(
        charset.to_cp850(separator == std::string::npos ? typed : typed.substr(separator + 1)));
    if (folder.empty() || is_directory(folder)) {
        return {name, folder.empty() ? "." : folder};
    }
    // No folder of that name: the DOS reading may still find it in
    // another case; otherwise the run finds no folder there.
    host::DirectoryListings listings;
    const host::HostPath found = host::resolve_dos_name((charset.to_cp850(folder) + "\\X").c_str(),
                                                        charset, host::NameUse::CREATE, listings);
    return {name, found.error == 0 ? folder_of(found.path) : folder};
}

}  // namespace apps
