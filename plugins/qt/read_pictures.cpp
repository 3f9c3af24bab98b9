// Reads every image of a file through QImageReader and the image plug-ins
// on QT_PLUGIN_PATH, jumping to each in turn: read_pictures FILE PREFIX
// writes PREFIX-1.png, PREFIX-2.png, ... and prints the image count and the
// format; a file that cannot be read gives the reader's error and status 1.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    if (argc != 3) {
        QTextStream(stderr) << "usage: qt_read_pictures FILE PREFIX\n";
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    out << "format " << reader.format() << "\n";
    const int count = reader.imageCount();
    out << "count " << count << "\n";
    if (count <= 0) {
        QTextStream(stderr) << reader.errorString() << "\n";
        return 1;
    }
    for (int number = count - 1; number >= 0; --number) {
        // Last to first: every jump goes back.
        if (!reader.jumpToImage(number)) {
            QTextStream(stderr) << "cannot jump to image " << number + 1 << "\n";
            return 1;
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            QTextStream(stderr) << reader.errorString() << "\n";
            return 1;
        }
        const QString name =
            QString::fromLocal8Bit(argv[2]) + "-" + QString::number(number + 1) + ".png";
        if (!image.save(name, "PNG")) {
            QTextStream(stderr) << "cannot write " << name << "\n";
            return 1;
        }
    }
    return 0;
}
