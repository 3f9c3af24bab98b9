/*
 * The plug-in decides whether it takes a device, by format name or by the first bytes, and hands
 * out a handler that decodes one record for each read. Methods that need the records go through
 * file(), which drains the device once and keeps the result, even a failure. They share current_,
 * the record that the next read or size query applies to; a successful read or jump moves it.
 */
#include "vistaloom_image_plugin.hpp"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QVariant>
#include <cstdint>
#include <cstring>

namespace {

const QByteArray FORMAT = "vistaloom";

}  // namespace

bool VistaloomImageHandler::can_read(QIODevice* device) {
    // Byte 0 of a record is not used; bytes 1 and 2 are the kind of record.
    const QByteArray start = device != nullptr ? device->peek(3) : QByteArray();
    // The casts matter where char is signed: 0xC1 would otherwise compare as -63. A missing or too
    // short device fails on the size before a byte is looked at.
    return start.size() == 3 && static_cast<std::uint8_t>(start[2]) == 0xC1 &&
           static_cast<std::uint8_t>(start[1]) >= 0x84 &&
           static_cast<std::uint8_t>(start[1]) <= 0x86;
}

bool VistaloomImageHandler::canRead() const {
    // Once file() has drained the device there is nothing left to peek at, so the answer comes
    // from the counter: after the last of three records current_ is 3 and a read loop ends.
    if (opened_) {
        return file_ && current_ < static_cast<int>(file_->record_count());
    }
    if (can_read(device())) {
        setFormat(FORMAT);
        return true;
    }
    return false;
}

vistaloom::File* VistaloomImageHandler::file() const {
    if (!opened_) {
        // Set before the attempt, so that a failed open is not tried again on a device already
        // read to its end.
        opened_ = true;
        const QByteArray bytes = device() != nullptr ? device()->readAll() : QByteArray();
        try {
            file_ = vistaloom::File::open_memory(
                {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                 static_cast<std::size_t>(bytes.size())});
        } catch (const vistaloom::Error&) {
            file_.reset();
        }
    }
    return file_ ? &*file_ : nullptr;
}

bool VistaloomImageHandler::read(QImage* image) {
    vistaloom::File* opened = file();
    if (opened == nullptr || current_ >= static_cast<int>(opened->record_count())) {
        return false;
    }
    try {
        const vistaloom::Screen screen = opened->screen(static_cast<std::size_t>(current_),
                                                        VL_HARDWARE_DEFAULT, VL_SQUARE_PIXELS);
        QImage picture(screen.width(), screen.height(), QImage::Format_Indexed8);
        // QImage is null when its memory cannot be had; the copy below would then have no lines to
        // write to.
        if (picture.isNull()) {
            return false;
        }
        QList<QRgb> colours;
        const auto palette = screen.palette();
        for (int i = 0; i < screen.colour_count(); ++i) {
            colours.append(qRgb(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]));
        }
        picture.setColorTable(colours);
        const auto pixels = screen.pixels();
        for (int y = 0; y < screen.height(); ++y) {
            std::memcpy(picture.scanLine(y),
                        pixels.data() + static_cast<std::size_t>(y) * screen.width(),
                        static_cast<std::size_t>(screen.width()));
        }
        *image = picture;
        // Reached only on success; a failed read leaves both the caller's image and the position
        // as they were.
        ++current_;
        return true;
    } catch (const vistaloom::Error&) {
        return false;
    }
}

int VistaloomImageHandler::imageCount() const {
    const vistaloom::File* opened = file();
    return opened != nullptr ? static_cast<int>(opened->record_count()) : 0;
}

// The count comes from file(), so a jump may load the device; a file that did not open counts 0
// and refuses every number.
bool VistaloomImageHandler::jumpToImage(int number) {
    if (number < 0 || number >= imageCount()) {
        return false;
    }
    current_ = number;
    return true;
}

bool VistaloomImageHandler::jumpToNextImage() {
    return jumpToImage(current_ + 1);
}

int VistaloomImageHandler::currentImageNumber() const {
    return current_;
}

bool VistaloomImageHandler::supportsOption(ImageOption option) const {
    return option == Size;
}

QVariant VistaloomImageHandler::option(ImageOption option) const {
    if (option != Size) {
        return {};
    }
    vistaloom::File* opened = file();
    if (opened == nullptr || current_ >= static_cast<int>(opened->record_count())) {
        return {};
    }
    try {
        // The same hardware and flag as in read(), so that the size announced is that of the
        // squared picture; the position stays.
        const vistaloom::Screen screen = opened->screen(static_cast<std::size_t>(current_),
                                                        VL_HARDWARE_DEFAULT, VL_SQUARE_PIXELS);
        return QSize(screen.width(), screen.height());
    } catch (const vistaloom::Error&) {
        return {};
    }
}

QImageIOPlugin::Capabilities VistaloomImagePlugin::capabilities(QIODevice* device,
                                                                const QByteArray& format) const {
    if (format == FORMAT || format == "cap" || format == "pic") {
        return CanRead;
    }
    // Another format name is refused unseen; the content decides only when no name is given and
    // the device is open.
    if (!format.isEmpty() || device == nullptr || !device->isOpen()) {
        return {};
    }
    return VistaloomImageHandler::can_read(device) ? CanRead : Capabilities();
}

QImageIOHandler* VistaloomImagePlugin::create(QIODevice* device, const QByteArray& format) const {
    auto* handler = new VistaloomImageHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? FORMAT : format);
    return handler;
}
