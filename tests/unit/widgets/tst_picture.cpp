// SVG pictures are drawn through Qt's SVG image plugin; every picture of the
// program must come out exactly as Qt Svg's own renderer draws it, at the
// screen scales the window supports.
#include "Picture.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The picture as QSvgRenderer draws it: its own size times the ratio, rounded
// up, antialiased, on a transparent premultiplied image.
QImage referenceDrawing(const QString& fileName, qreal ratio)
{
    QSvgRenderer renderer(fileName);
    if (!renderer.isValid())
        return {};
    const QSize logical = renderer.defaultSize();
    const QSize physical(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio)));
    QImage image(physical, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(physical)));
    painter.end();
    return image;
}

// The first pixel where the two images differ, or an empty text.
QString firstDifference(const QImage& drawn, const QImage& reference)
{
    if (drawn.size() != reference.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(drawn.width())
            .arg(drawn.height())
            .arg(reference.width())
            .arg(reference.height());
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != reference.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(drawn.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(reference.pixel(x, y), 8, 16, QLatin1Char('0'));
    return {};
}

} // namespace

class TstPicture : public QObject
{
    Q_OBJECT

private slots:
    // Without Qt's SVG image plugin the pictures come out empty, and that is
    // said once rather than left to be guessed. First, before any picture
    // loads the plugin.
    void missingPluginIsSaid()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("square.svg"));
        QFile svg(file);
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                  "<rect width='8' height='8' fill='#18A8C8'/></svg>");
        svg.close();
        const QStringList paths = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths({dir.path()});
        QTest::ignoreMessage(QtWarningMsg,
                             "SVG pictures cannot be drawn: Qt's SVG image plugin (imageformats/libqsvg) is missing");
        QVERIFY(Picture::renderSvg(file, 1.0).isNull());
        QTest::failOnWarning(QRegularExpression(QStringLiteral("SVG pictures cannot be drawn")));
        QVERIFY(Picture::renderSvg(file, 2.0).isNull());
        QCoreApplication::setLibraryPaths(paths);
        QCOMPARE(Picture::renderSvg(file, 1.0).size(), QSize(8, 8));
    }

    void svgDrawnAsTheRendererDrawsIt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qreal>("ratio");
        QDirIterator pictures(QStringLiteral(BREVION_RESOURCES_DIR), {QStringLiteral("*.svg")}, QDir::Files,
                              QDirIterator::Subdirectories);
        QStringList files;
        while (pictures.hasNext())
            files << pictures.next();
        files.sort();
        QVERIFY(files.size() > 10);
        for (const QString& file : files) {
            const QString name = QDir(QStringLiteral(BREVION_RESOURCES_DIR)).relativeFilePath(file);
            for (const qreal ratio : {1.0, 1.25, 1.5, 2.0})
                QTest::addRow("%s@%g", qPrintable(name), ratio) << file << ratio;
        }
    }

    void svgDrawnAsTheRendererDrawsIt()
    {
        QFETCH(QString, file);
        QFETCH(qreal, ratio);
        const QImage reference = referenceDrawing(file, ratio);
        QVERIFY(!reference.isNull());
        const QImage drawn = Picture::renderSvg(file, ratio);
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(drawn.devicePixelRatio(), ratio);
        const QString difference = firstDifference(drawn, reference);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        // Picture::load gives the same pixels, for a window of that scale.
        const QPixmap loaded = Picture::load(file, ratio);
        QCOMPARE(loaded.devicePixelRatio(), ratio);
        QCOMPARE(loaded.deviceIndependentSize(), QSizeF(reference.size()) / ratio);
        const QString loadedDifference =
            firstDifference(loaded.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), reference);
        QVERIFY2(loadedDifference.isEmpty(), qPrintable(loadedDifference));
    }

    // A picture drawn without a size of its own takes its view box's.
    void viewBoxGivesTheSize()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("box.svg"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 6\">"
                  "<circle cx=\"5\" cy=\"3\" r=\"2.5\" fill=\"#c00\"/></svg>");
        out.close();
        const QImage drawn = Picture::renderSvg(file, 1.5);
        QCOMPARE(drawn.size(), QSize(15, 9));
        const QString difference = firstDifference(drawn, referenceDrawing(file, 1.5));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Broken or missing files give a null picture, never a blank one.
    void unreadableFilesGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not SVG") << QByteArray("GIF89a not a picture");
        QTest::newRow("truncated") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" heig");
        QTest::newRow("no size") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>");
        QTest::newRow("empty") << QByteArray();
    }

    void unreadableFilesGiveNothing()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("bad.svg"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        QVERIFY(Picture::renderSvg(file, 1.0).isNull());
        QVERIFY(Picture::load(file, 2.0).isNull());
        QVERIFY(Picture::renderSvg(folder.filePath(QStringLiteral("missing.svg")), 1.0).isNull());
    }
};

QTEST_MAIN(TstPicture)
#include "tst_picture.moc"
