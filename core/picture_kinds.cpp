#include "core/picture_kinds.hpp"

#include <cstdlib>

const PictureKind* find_picture_kind(std::uint16_t signature, std::uint16_t mode_word) {
    for (const PictureKind& kind : PICTURE_KINDS) {
        if (kind.signature == signature &&
            (signature != SIGNATURE_MODE_WORD || kind.number == mode_word)) {
            return &kind;
        }
    }
    return nullptr;
}

const PictureKind* find_picture_kind(const PictureHeader& header) {
    return find_picture_kind(header.signature(), header.mode());
}

const PictureKind& planar_kind(std::uint16_t number) {
    for (const PictureKind& kind : PICTURE_KINDS) {
        if (kind.number == number &&
            (kind.show == PictureShow::PLANES || kind.show == PictureShow::COPY_256)) {
            return kind;
        }
    }
    // The display path keeps only numbers of such kinds: any other is a
    // fault of this program, which stops here rather than decode as a kind
    // the record is not.
    std::abort();
}
