/*
 * Collects text in a string until an addition would pass the limit, then sends that addition and
 * every later one to a temporary file, however short, so that write_to can give the string and
 * then the file in the order the text was added.
 */
#include "apps/held_text.hpp"

#include <unistd.h>

#include <array>

bool HeldText::add(std::string_view text) {
    if (!spilled_ && in_memory_.size() + text.size() <= IN_MEMORY_LIMIT) {
        in_memory_ += text;
        return true;
    }
    if (!file_) {
        // Made at the first spill; a file that clear has emptied is used again.
        file_.reset(std::tmpfile());
        if (!file_) {
            return false;
        }
    }
    spilled_ = true;
    return std::fwrite(text.data(), 1, text.size(), file_.get()) == text.size();
}

bool HeldText::write_to(std::FILE* out) {
    bool written = std::fwrite(in_memory_.data(), 1, in_memory_.size(), out) == in_memory_.size();
    if (spilled_) {
        // rewind clears the stream's error indicator, so buffered text is flushed first to notice
        // a failed write.
        written = std::fflush(file_.get()) == 0 && written;
        std::rewind(file_.get());
        std::array<char, 64 * 1024> chunk{};
        std::size_t got = 0;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), file_.get())) > 0) {
            written = std::fwrite(chunk.data(), 1, got, out) == got && written;
        }
        written = std::ferror(file_.get()) == 0 && written;
    }
    clear();
    return written;
}

void HeldText::clear() {
    in_memory_.clear();
    if (spilled_) {
        std::rewind(file_.get());
        if (::ftruncate(::fileno(file_.get()), 0) != 0) {
            file_.reset();  // the next spill takes a new one
        }
        spilled_ = false;
    }
}
