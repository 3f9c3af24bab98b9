#include "core/picture_kinds.hpp"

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
    // Never reached from a record: what a number of no such kind decodes as.
    return *find_picture_kind(SIGNATURE_320X200X256, 0);
}
