// The calls a program made to the simulated PC, in order, one line each: the
// operation's name, then its arguments in hexadecimal ("port_out 3d4 0f",
// "read_memory c600:03db", "query_cursor 3").
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/pc.hpp"

namespace platform::sim {

class CallLog {
  public:
    void add(std::string_view name) {
        if (recording_) {
            entries_.emplace_back(name);
        }
    }
    // An entry with arguments, made only while the log records: a long run
    // with the log off should not pay for formatting every port access.
    template <typename MakeEntry>
    requires std::is_invocable_r_v<std::string, MakeEntry>
    void add(MakeEntry&& make_entry) {
        if (recording_) {
            entries_.push_back(std::forward<MakeEntry>(make_entry)());
        }
    }
    void clear() { entries_.clear(); }
    // A program that runs for long on the simulated PC keeps no log.
    void set_recording(bool recording) { recording_ = recording; }
    [[nodiscard]] bool recording() const { return recording_; }

    [[nodiscard]] const std::vector<std::string>& entries() const { return entries_; }
    // Calls of the operation `name`, whatever their arguments.
    [[nodiscard]] std::size_t count(std::string_view name) const;
    // The entries of the operations in `names`, in order; the others left out.
    [[nodiscard]] std::vector<std::string> only(
        std::initializer_list<std::string_view> names) const;

  private:
    std::vector<std::string> entries_;
    bool recording_ = true;
};

// Hexadecimal with `digits` digits, lower case, as the log writes numbers.
std::string hex(std::uint32_t value, int digits);
std::string hex(FarAddress address);

}  // namespace platform::sim
