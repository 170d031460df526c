#include "platform/portal/wl_copy_clipboard.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace velkin;

// The Wayland clipboard through wl-copy, with stand-in programs in its place:
// what the program gets, and what the caller hears back.
class TestWlCopyClipboard : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A stand-in for wl-copy running `body` (sh), its arguments in "args"
    // and its input in "input" of the test's folder.
    QString program(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("#!/bin/sh\ncd '" + m_dir.path().toLocal8Bit() + "'\n" + body + "\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: no program at all
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("getsTheImage");
        QTest::newRow("copied") << QByteArray("echo \"$@\" > args; cat > input") << QString() << true;
        QTest::newRow("refused") << QByteArray("cat > input; exit 3")
                                 << QStringLiteral("wl-copy failed with exit status 3") << true;
        QTest::newRow("killed") << QByteArray("kill -9 $$") << QStringLiteral("wl-copy crashed") << false;
        // The copy that stays to serve the clipboard writes after we are gone.
        QTest::newRow("stays in the background")
            << QByteArray("cat > input; (sleep 0.3; echo late; echo late >&2; touch survived) & exit 0") << QString()
            << true;
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(bool, getsTheImage);
        QFile::remove(m_dir.filePath("input"));
        WlCopyClipboard clipboard(program(QString::fromLatin1(QTest::currentDataTag()), body));
        const QByteArray png("\x89PNG\r\n\x1a\n-some image bytes-", 26);
        std::optional<QString> heard;
        int calls = 0;
        clipboard.putPng(png, [&](const QString &failure) {
            heard = failure;
            ++calls;
        });
        QVERIFY(!heard); // later, never inside the call
        QTRY_VERIFY_WITH_TIMEOUT(heard.has_value(), 4000);
        QCOMPARE(*heard, error);
        if (getsTheImage) {
            QFile input(m_dir.filePath("input"));
            QVERIFY(input.open(QIODevice::ReadOnly));
            QCOMPARE(input.readAll(), png);
        }
        QTest::qWait(50);
        QCOMPARE(calls, 1);
        if (QByteArray(QTest::currentDataTag()) == "stays in the background") {
            // Not killed by a pipe of ours closing under it.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir.filePath("survived")), 3000);
        }
    }

    void asksForThePngType()
    {
        WlCopyClipboard clipboard(program("types", "echo \"$@\" > args; cat > /dev/null"));
        bool done = false;
        clipboard.putPng("png", [&done](const QString &) { done = true; });
        QTRY_VERIFY(done);
        QFile args(m_dir.filePath("args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readAll(), QByteArray("--type image/png\n"));
    }

    void missingProgramIsSaid()
    {
        WlCopyClipboard clipboard(m_dir.filePath("no-such-program"));
        std::optional<QString> heard;
        clipboard.putPng("png", [&heard](const QString &failure) { heard = failure; });
        QTRY_VERIFY(heard.has_value());
        QVERIFY2(heard->startsWith(QLatin1String("wl-copy did not start: ")), qPrintable(*heard));
    }
};

QTEST_GUILESS_MAIN(TestWlCopyClipboard)
#include "test_wl_copy_clipboard.moc"
