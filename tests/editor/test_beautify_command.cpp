/*
 * Runs the built executable's beautify verb as a child process, with the display variables removed
 * and HOME inside a temporary directory, then checks its exit status, its standard error and the
 * PNG it writes. Each test writes its inputs into that same directory, through writeInput, a data
 * function or the test itself. initTestCase must run first: it skips everything when the binary
 * path is unset and creates notes.png for one refusal row. Refusals must give status 2, one line
 * naming the offending argument and no output file. Successful runs must give status 0, and the
 * test then checks the output's size, resolution and sample pixels.
 */
#include "library/png_encoder.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The beautify verb of the real executable, run the way a script runs it:
// no display, no running instance.
class TestBeautifyCommand : public QObject
{
    Q_OBJECT

private:
    // Holds inputs, outputs and the HOME the child sees; it lives for the whole run, so files made
    // in initTestCase and in data functions are still there when the tests read them.
    QTemporaryDir m_dir;

    // The default status of -1 stands for a run that timed out or did not exit normally, so it
    // fails every comparison with 0 or 2.
    struct Result
    {
        int status = -1;
        QByteArray errors;
    };

    // Only standard error is kept; the verb's output goes to the file named after -o.
    Result run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With no display and no platform plugin chosen, the verb must work headless, as from a
        // script.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        // Points HOME at a fresh path in the temporary directory instead of the real home.
        environment.insert("HOME", m_dir.filePath("home"));
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("VELKIN_SNAP_BINARY"), QStringList {"beautify"} + arguments);
        // A run longer than 30 seconds yields the default Result, status -1.
        if (!process.waitForFinished(30000))
            return {};
        return Result {
            process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError()};
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // 200 x 100 pixels: left half red, right half blue, recorded at `dpi`.
    QString writeInput(const QString &name, double scale)
    {
        // The scale goes to encodePng. The rendersTheComposition rows expect scale 1 to be read
        // back as 2835 dots per metre and scale 2 as 5669.
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // Columns 0 to 99 turn red, so points 20 pixels either side of the card's centre fall in
        // different colours.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        QFile file(path(name));
        // If the file cannot be opened, nothing is written, but the path is still returned.
        if (file.open(QIODevice::WriteOnly))
            file.write(velkin::encodePng(image, scale));
        return path(name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("VELKIN_SNAP_BINARY"))
            QSKIP("VELKIN_SNAP_BINARY is not set");
        QVERIFY(m_dir.isValid());
        // A text file with a .png name, for the "not an image" row.
        QFile notAnImage(path("notes.png"));
        QVERIFY(notAnImage.open(QIODevice::WriteOnly));
        notAnImage.write("these are notes, not pixels\n");
    }

    void badInputIsRefusedAndWritesNothing_data()
    {
        // Paths are unknown until run time, so arguments carry {dir}, {in} and {out}, which the
        // test replaces; "mentions" is text the single error line must contain.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("missing file") << QStringList {"{dir}/absent.png", "-o", "{out}"} << "absent.png";
        QTest::newRow("not an image") << QStringList {"{dir}/notes.png", "-o", "{out}"} << "notes.png";
        QTest::newRow("unknown preset") << QStringList {"{in}", "-o", "{out}", "--background", "Velkin"} << "Velkin";
        QTest::newRow("negative padding") << QStringList {"{in}", "-o", "{out}", "--padding", "-4"} << "--padding";
        QTest::newRow("padding not a number")
            << QStringList {"{in}", "-o", "{out}", "--padding", "wide"} << "--padding";
        QTest::newRow("scale below 1") << QStringList {"{in}", "-o", "{out}", "--scale", "0.5"} << "--scale";
        // Bounded like the editor's controls, so that no option asks for an
        // image of gigabytes.
        QTest::newRow("padding over 120") << QStringList {"{in}", "-o", "{out}", "--padding", "121"} << "--padding";
        // Each bound is exactly at the edge: padding 120, radius 40 and scale 8 are accepted in
        // largestOptionsAreTaken, while 121, 40.5 and 9 are refused here.
        QTest::newRow("corner radius over 40")
            << QStringList {"{in}", "-o", "{out}", "--corner-radius", "40.5"} << "--corner-radius";
        QTest::newRow("scale over 8") << QStringList {"{in}", "-o", "{out}", "--scale", "9"} << "--scale";
        QTest::newRow("no output") << QStringList {"{in}"} << "-o";
        QTest::newRow("unknown option") << QStringList {"{in}", "-o", "{out}", "--glow"} << "--glow";
    }

    void badInputIsRefusedAndWritesNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, mentions);
        const QString input = writeInput("input.png", 1);
        const QString output = path("refused.png");
        // The "missing file" row uses {dir}/absent.png, which no test creates.
        for (QString &argument : arguments)
            argument.replace("{dir}", m_dir.path()).replace("{in}", input).replace("{out}", output);

        const Result result = run(arguments);
        QCOMPARE(result.status, 2);
        const QList<QByteArray> lines = result.errors.trimmed().split('\n');
        // The message must be exactly one line after trimming.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(mentions.toUtf8()), result.errors.constData());
        // No other test uses refused.png, so its absence shows that no refused run wrote output.
        QVERIFY(!QFile::exists(output));
    }

    // Only a regular file is read, and only once: a FIFO would wait for a
    // writer (and a second opening for a second one), a device could go on
    // for ever.
    void inputThatIsNotAFileIsRefused_data()
    {
        QTest::addColumn<QString>("make"); // shell command making $1, the input
        QTest::addColumn<QString>("writer"); // shell command feeding $1 meanwhile; empty: none
        QTest::addColumn<QString>("problem");
        // Both FIFO rows expect the same message: the presence of a writer must not change the
        // refusal.
        QTest::newRow("FIFO without a writer")
            << QStringLiteral("mkfifo \"$1\"") << QString() << QStringLiteral("is a FIFO, not a regular file");
        QTest::newRow("FIFO with a writer") << QStringLiteral("mkfifo \"$1\"") << QStringLiteral("cat \"$2\" > \"$1\"")
                                            << QStringLiteral("is a FIFO, not a regular file");
        QTest::newRow("link to a device") << QStringLiteral("ln -s /dev/zero \"$1\"") << QString()
                                          << QStringLiteral("is a device, not a regular file");
    }

    void inputThatIsNotAFileIsRefused()
    {
        QFETCH(QString, make);
        QFETCH(QString, writer);
        QFETCH(QString, problem);
        const QString input = path("odd-input.png");
        // mkfifo and ln -s fail if the path already exists, which would fail the QCOMPARE below,
        // so any leftover is removed first.
        QFile::remove(input);
        // With sh -c, the word after the command becomes $0 and the input path becomes $1.
        QCOMPARE(QProcess::execute(QStringLiteral("sh"), {"-c", make, "sh", input}), 0);
        QProcess feeding;
        if (!writer.isEmpty()) {
            // The writer gets the input as $1 and a freshly written PNG as $2, so a reader of the
            // FIFO would receive a real image; the verb must refuse anyway.
            feeding.start(QStringLiteral("sh"), {"-c", writer, "sh", input, writeInput("input.png", 1)});
            // Only the start is awaited; the redirection into the FIFO waits until some reader
            // opens it.
            QVERIFY(feeding.waitForStarted());
        }
        const QString output = path("from-odd.png");
        const Result result = run({input, "-o", output});
        // The writer is killed in every case, so one still waiting on the FIFO does not outlive
        // the row.
        feeding.kill();
        feeding.waitForFinished();
        // The input is removed so that the next row's make command can create it.
        QFile::remove(input);
        QCOMPARE(result.status, 2);
        // The message has the form "cannot read '<input>': <problem>", with the input path exactly
        // as passed.
        QVERIFY2(result.errors.contains(QStringLiteral("cannot read '%1': %2").arg(input, problem).toUtf8()),
            result.errors.constData());
        QVERIFY(!QFile::exists(output));
    }

    // Defaults as in a new editor: padding 48, the velkin gradient, corner
    // radius 12, shadow; scale as the input records.
    void rendersTheComposition_data()
    {
        QTest::addColumn<double>("recordedScale");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("dotsPerMetre");
        // At scale 1, the 200 x 100 input plus 48 on each side gives 296 x 196. 2835 dots per
        // metre is 72 / 0.0254 rounded.
        QTest::newRow("defaults, 72 dpi") << 1.0 << QStringList() << QSize(296, 196) << 2835;
        // At scale 2, the input is 100 x 50 points; plus 96 gives 196 x 146 points, times 2 gives
        // 392 x 292 pixels at 5669 dots per metre.
        QTest::newRow("defaults, 144 dpi") << 2.0 << QStringList() << QSize(392, 292) << 5669;
        // --scale 1 overrides the recorded 2, so the output matches the 72 dpi row.
        QTest::newRow("scale given") << 2.0 << QStringList {"--scale", "1"} << QSize(296, 196) << 2835;
        QTest::newRow("padding 10") << 1.0 << QStringList {"--padding", "10"} << QSize(220, 120) << 2835;
    }

    void rendersTheComposition()
    {
        QFETCH(double, recordedScale);
        QFETCH(QStringList, options);
        QFETCH(QSize, size);
        QFETCH(int, dotsPerMetre);
        const QString output = path("out.png");
        // A stale out.png from an earlier row is removed so that a successful load proves this run
        // wrote it.
        QFile::remove(output);
        const Result result = run(QStringList {writeInput("input.png", recordedScale), "-o", output} + options);
        QCOMPARE(result.status, 0);
        // A successful run writes nothing to standard error.
        QVERIFY(result.errors.isEmpty());
        QImage image;
        QVERIFY(image.load(output));
        QCOMPARE(image.size(), size);
        QCOMPARE(image.dotsPerMeterX(), dotsPerMetre);
        QCOMPARE(image.pixelColor(0, 0), QColor(31, 168, 154)); // the gradient's first colour
        // The padding is equal on both sides, so the image's centre is the card's centre, where
        // the red and blue halves meet.
        QCOMPARE(image.pixelColor(image.width() / 2 - 20, image.height() / 2), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(image.width() / 2 + 20, image.height() / 2), QColor(0, 0, 255));
    }

    void optionsReachTheComposition()
    {
        const QString output = path("plain.png");
        const Result result = run({writeInput("input.png", 1), "-o", output, "--padding", "0", "--corner-radius", "0",
            "--no-shadow", "--background", "transparent"});
        QCOMPARE(result.status, 0);
        QImage image;
        QVERIFY(image.load(output));
        // With no padding, radius 0, no shadow and a transparent background, the output is the
        // input pixel for pixel, corners included.
        QCOMPARE(image.size(), QSize(200, 100));
        QCOMPARE(image.pixelColor(0, 0), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(199, 99), QColor(0, 0, 255));

        const QString rounded = path("rounded.png");
        QCOMPARE(run({path("input.png"), "-o", rounded, "--padding", "0", "--corner-radius", "30", "--no-shadow",
                         "--background", "transparent"})
                     .status,
            0);
        // The same QImage is reused; load replaces its contents.
        QVERIFY(image.load(rounded));
        // Pixel (1, 1) lies outside a 30-point rounded corner, so only the transparent background
        // shows there.
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
        QCOMPARE(image.pixelColor(50, 50), QColor(255, 0, 0));
    }

    void largestOptionsAreTaken()
    {
        const QString output = path("largest.png");
        const Result result = run(
            {writeInput("input.png", 1), "-o", output, "--padding", "120", "--corner-radius", "40", "--scale", "8"});
        QCOMPARE(result.status, 0);
        QImage image;
        QVERIFY(image.load(output));
        // 200 x 100 pixels are 25 x 12.5 points at scale 8, plus 120 points each side.
        QCOMPARE(image.size(), QSize(2120, 2020));
    }

    // A finished image over 50 million pixels is refused before it is drawn.
    void finishedImageOverThePixelCapIsRefused()
    {
        // 31.4 million pixels, within what the image reader takes.
        QImage big(5600, 5600, QImage::Format_RGB32);
        big.fill(Qt::gray);
        QFile file(path("big.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Recorded at scale 1, so the output's size follows from the padding and --scale alone.
        file.write(velkin::encodePng(big, 1, velkin::PngOptions {1}));
        file.close();
        // Frees the roughly 125 MB buffer (5600 x 5600 x 4 bytes) before the child runs.
        big = QImage();

        // 120 points of padding at scale 8 add 1920 pixels each way.
        const QString output = path("too-big.png");
        const Result result = run({path("big.png"), "-o", output, "--scale", "8", "--padding", "120"});
        QCOMPARE(result.status, 2);
        // 5600 + 1920 = 7520 each way, and 7520 x 7520 = 56,550,400 pixels, which is over the 50
        // million cap; the message must name that size.
        QVERIFY2(result.errors.contains("7520 x 7520"), result.errors.constData());
        QVERIFY(!QFile::exists(output));
        // Without padding it fits.
        QCOMPARE(run({path("big.png"), "-o", output, "--padding", "0", "--no-shadow"}).status, 0);
    }

    // Whatever layout a file keeps its opaque pixels in, the finished image
    // with the transparent background shows them opaque, in their colours;
    // only the padding and the corners outside the card are see-through.
    void opaqueFilesStayOpaqueOnATransparentBackground_data()
    {
        QTest::addColumn<QString>("file");
        QImage picture(200, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                picture.setPixel(x, y, x < 100 ? qRgb(43, 74, 99) : qRgb(250, 250, 250));
        // The format follows from the file name's suffix.
        const auto write = [this](const QImage &image, const QString &name) {
            image.save(path(name));
            return path(name);
        };
        QTest::newRow("RGB PNG") << write(picture, "rgb.png");
        QTest::newRow("RGBA PNG") << write(picture.convertToFormat(QImage::Format_ARGB32), "rgba.png");
        QTest::newRow("16-bit PNG") << write(picture.convertToFormat(QImage::Format_RGBA64), "deep.png");
        QTest::newRow("palette PNG") << write(picture.convertToFormat(QImage::Format_Indexed8), "palette.png");
        QTest::newRow("TIFF") << write(picture, "picture.tiff");
        // 32 bits a pixel with the fourth byte 0, as some programs store a
        // screen: bottom-up rows of B, G, R, 0.
        QByteArray bmp;
        // 800 bytes per row is a multiple of 4, so BMP rows need no padding.
        const int rowBytes = 200 * 4;
        // Appends `value` as `bytes` little-endian bytes, as BMP headers store numbers.
        const auto le = [&bmp](quint32 value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                bmp.append(char((value >> (8 * i)) & 0xff));
        };
        // The 14-byte file header (total size, reserved 0, pixels at offset 54) is followed by the
        // 40-byte info header: width 200, a positive height of 100 (rows bottom-up), one plane, 32
        // bits, no compression, the pixel data size, 2835 dots per metre both ways and no palette
        // counts.
        bmp.append("BM");
        le(14 + 40 + rowBytes * 100, 4);
        le(0, 4);
        le(54, 4);
        le(40, 4);
        le(200, 4);
        le(100, 4);
        le(1, 2);
        le(32, 2);
        le(0, 4);
        le(rowBytes * 100, 4);
        le(2835, 4);
        le(2835, 4);
        le(0, 4);
        le(0, 4);
        for (int y = 99; y >= 0; --y)
            for (int x = 0; x < 200; ++x)
                le(picture.pixel(x, y) & 0x00ffffffu, 4);
        QFile file(path("zero.bmp"));
        if (file.open(QIODevice::WriteOnly))
            file.write(bmp);
        QTest::newRow("BMP, fourth byte 0") << path("zero.bmp");
    }

    void opaqueFilesStayOpaqueOnATransparentBackground()
    {
        QFETCH(QString, file);
        // Catches a BMP the data function failed to write, since it does not check.
        QVERIFY(QFile::exists(file));
        const QString output = path("on-transparent.png");
        QFile::remove(output);
        const Result result = run({file, "-o", output, "--background", "transparent", "--padding", "20",
            "--corner-radius", "8", "--scale", "1"});
        QCOMPARE(result.status, 0);
        QImage image;
        QVERIFY(image.load(output));
        // The 200 x 100 input plus 20 on each side gives 240 x 140.
        QCOMPARE(image.size(), QSize(240, 140));
        // The card spans 20..219 by 20..119; staying 8 pixels inside it keeps clear of the
        // radius-8 corners, so every pixel tested must be fully opaque.
        for (int y = 28; y < 112; ++y) {
            for (int x = 28; x < 212; ++x) {
                if (image.pixelColor(x, y).alpha() != 255)
                    QFAIL(qPrintable(
                        QStringLiteral("alpha %1 at %2,%3").arg(image.pixelColor(x, y).alpha()).arg(x).arg(y)));
            }
        }
        // (70, 70) is card pixel (50, 50), in the left half; (170, 70) is card pixel (150, 50), in
        // the right half.
        QCOMPARE(image.pixelColor(70, 70), QColor(43, 74, 99));
        QCOMPARE(image.pixelColor(170, 70), QColor(250, 250, 250));
        // Pixel (1, 1) lies in the padding.
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
    }

    void otherFormatsAreReadWithTheirResolution_data()
    {
        QTest::addColumn<int>("dotsPerMetre");
        QTest::addColumn<QSize>("size");
        // 120 x 80 at scale 1, plus 96 in each direction, gives 216 x 176.
        QTest::newRow("72 dpi") << 2835 << QSize(216, 176);
        // The JPEG's 144 dpi reads as scale 2: 60 x 40 points plus 96 gives 156 x 136 points,
        // times 2 gives 312 x 272.
        QTest::newRow("144 dpi") << 5669 << QSize(312, 272);
    }

    void otherFormatsAreReadWithTheirResolution()
    {
        QFETCH(int, dotsPerMetre);
        QFETCH(QSize, size);
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        QVERIFY(image.save(path("input.jpg"), "JPEG", 95));
        const QString output = path("from-jpeg.png");
        QCOMPARE(run({path("input.jpg"), "-o", output, "--background", "white"}).status, 0);
        QImage result;
        QVERIFY(result.load(output));
        QCOMPARE(result.size(), size);
        QCOMPARE(result.pixelColor(1, 1), QColor(Qt::white));
    }
};

QTEST_MAIN(TestBeautifyCommand)
#include "test_beautify_command.moc"
