// Build tool: renders our own SVG drawings to the PNG files the window's resources carry (the
// page icons and the splash screen), so that the pictures are kept as editable vector sources.
// Usage: talvimark_svgtopng <in.svg> <out.png> <width> <height>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char** argv)
{
    // No display is needed to render into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 5) {
        err << "usage: talvimark_svgtopng <in.svg> <out.png> <width> <height>\n";
        return 2;
    }
    bool okWidth = false;
    bool okHeight = false;
    const int width = QString::fromLocal8Bit(argv[3]).toInt(&okWidth);
    const int height = QString::fromLocal8Bit(argv[4]).toInt(&okHeight);
    if (!okWidth || !okHeight || width < 1 || height < 1 || width > 4096 || height > 4096) {
        err << "talvimark_svgtopng: width and height are whole numbers of pixels, 1..4096\n";
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        err << "talvimark_svgtopng: cannot read " << argv[1] << "\n";
        return 1;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        err << "talvimark_svgtopng: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
