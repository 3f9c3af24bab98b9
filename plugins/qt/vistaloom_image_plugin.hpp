// The Qt image I/O plug-in of capture and picture files, through which
// Gwenview, Dolphin's previews and every QImageReader open them: each record
// one image, with square pixels as reelview --png --square-pixels writes it
// (an 8-bit indexed QImage with the screen's palette), on the default
// hardware, which shows every kind of picture.
#pragma once

#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <optional>

#include "vistaloom/vistaloom.hpp"

class VistaloomImageHandler final : public QImageIOHandler {
  public:
    // Whether `device` starts like a picture record, without reading it.
    static bool can_read(QIODevice* device);

    bool canRead() const override;
    bool read(QImage* image) override;
    int imageCount() const override;
    bool jumpToImage(int number) override;
    bool jumpToNextImage() override;
    int currentImageNumber() const override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

  private:
    // The file, read whole from the device at the first call that needs it;
    // nothing when it is no file the display path shows.
    vistaloom::File* file() const;

    mutable std::optional<vistaloom::File> file_;
    mutable bool opened_ = false;
    int current_ = 0;
};

class VistaloomImagePlugin final : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "vistaloom.json")

  public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override;
};
