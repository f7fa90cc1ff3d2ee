// Renders an SVG icon into a square PNG of the size asked, for the fixed-size folders of the
// hicolor icon theme: render-icon IN.svg SIZE OUT.png
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render-icon IN.svg SIZE OUT.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int size = QString::fromLocal8Bit(argv[2]).toInt();
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    reader.setScaledSize(QSize(size, size));
    const QImage picture = reader.read();
    if (size <= 0 || picture.isNull()) {
        std::fprintf(stderr, "render-icon: cannot render %s: %s\n", argv[1],
                     qPrintable(reader.errorString()));
        return 1;
    }
    if (!picture.save(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "render-icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
