// brevion-picture-raster SVG OUT RATIO: draws an SVG picture at a pixel ratio
// exactly as the program would (Picture::renderSvg) and keeps its pixels
// (Picture::saveDrawn), for the pictures the build compiles in ready-made.
// brevion-picture-raster --brand OUT RATIO: the same for the product's name
// as the login window writes it (Brand::draw).
#include "Brand.h"
#include "Picture.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // No display is needed, nor wanted, during a build.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    bool ok = false;
    const double ratio = args.size() == 4 ? args.at(3).toDouble(&ok) : 0;
    if (!ok || ratio <= 0) {
        std::fputs("usage: brevion-picture-raster SVG OUT RATIO\n"
                   "       brevion-picture-raster --brand OUT RATIO\n",
                   stderr);
        return 2;
    }
    const QImage image =
        args.at(1) == QLatin1String("--brand") ? Brand::draw(ratio) : Picture::renderSvg(args.at(1), ratio);
    if (image.isNull() || !Picture::saveDrawn(image, args.at(2))) {
        std::fprintf(stderr, "brevion-picture-raster: cannot draw %s into %s\n", qPrintable(args.at(1)),
                     qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
