// Renders the program's scalable icon at the sizes of the desktop's icon theme, at build time,
// so that only the drawing is kept in the sources.
// usage: dovev-render-icon ICON.svg OUTDIR SIZE...   writes OUTDIR/SIZE/<name of ICON>.png

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fputs("usage: dovev-render-icon ICON.svg OUTDIR SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "dovev-render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString name = QFileInfo(QString::fromLocal8Bit(argv[1])).completeBaseName() + ".png";
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const QString dir = QString::fromLocal8Bit(argv[2]) + "/" + QString::number(size);
        if (!QDir().mkpath(dir) || !image.save(dir + "/" + name)) {
            std::fprintf(stderr, "dovev-render-icon: cannot write %s\n",
                         qPrintable(dir + "/" + name));
            return 1;
        }
    }
    return 0;
}
