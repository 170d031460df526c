/*
 * Tests ShortcutStore and the key-code table it relies on. The tests cover reading the stored
 * table from an INI QSettings file and how malformed stored JSON is handled, saving before
 * shortcutsChanged is emitted, clashes between capture modes, display labels, key labels taken
 * from QKeyEvents, and the mapping between key codes and keysyms both ways. A QTemporaryDir member
 * holds the settings file, and init deletes it before every run so each test starts with nothing
 * stored. Tables are compared as describe strings so a failing QCOMPARE prints readable text.
 */
#include "platform/key_codes.h"
#include "shortcuts/shortcut_store.h"
#include "shortcuts/shortcut_table_format.h"

#include <QFile>
#include <QKeyEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;

namespace {

// "1:20/2560/3 2:21/2560/4 3:23/2560/5": readable when a comparison fails.
QString describe(const ShortcutTable &table)
{
    // Walks the table in its own iteration order and writes each entry as mode number, key code,
    // mask and label.
    QStringList parts;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        parts.append(QStringLiteral("%1:%2/%3/%4")
                         .arg(captureModeNumber(it.key()))
                         .arg(it.value().keyCode)
                         .arg(it.value().modifierMask)
                         .arg(it.value().keyLabel));
    }
    return parts.join(QLatin1Char(' '));
}

// insert replaces the mode's default entry, leaving the other two defaults as they are.
ShortcutTable defaultsWith(CaptureMode mode, const Shortcut &shortcut)
{
    ShortcutTable table = ShortcutStore::defaultShortcuts();
    table.insert(mode, shortcut);
    return table;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as an empty array, so an absent file compares equal before and after.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The JSON below treats carbonModifiers 4352 (0x1100) as control plus super and 4608 (0x1200) as
// control plus shift.
const Shortcut controlCommandF5 {96, ShortcutModifier::control | ShortcutModifier::super, QStringLiteral("F5")};
const Shortcut controlShiftA {0, ShortcutModifier::control | ShortcutModifier::shift, QStringLiteral("A")};

} // namespace

class TestShortcutStore : public QObject
{
    Q_OBJECT

private:
    // One directory for the whole test object; only the file inside it is removed between runs.
    QTemporaryDir m_dir;

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("settings.conf")); }
    // A new QSettings on each call, so it sees what another object has synced to the file.
    std::unique_ptr<QSettings> openSettings() const
    {
        return std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
    }
    QVariant storedValue() const { return openSettings()->value(ShortcutStore::settingsKey); }

private Q_SLOTS:
    // Runs before every test function and before each of its data rows.
    void init() { QFile::remove(settingsPath()); }

    // stored is written raw under settingsKey, and expected is the describe text of the table the
    // store should end up with.
    void storedTableIsRead_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");

        const QString defaults = describe(ShortcutStore::defaultShortcuts());
        // These objects decode to controlShiftA and controlCommandF5.
        const QByteArray area = R"({"keyCode":0,"carbonModifiers":4608,"keyLabel":"A"})";
        const QByteArray f5 = R"({"keyCode":96,"carbonModifiers":4352,"keyLabel":"F5"})";

        QTest::newRow("nothing stored") << QVariant() << defaults;
        // The stored form is a flat array alternating a mode number and a shortcut object; 2 is
        // the area mode.
        QTest::newRow("only area") << QVariant(QByteArray("[2," + area + "]"))
                                   << describe(defaultsWith(CaptureMode::area, controlShiftA));
        // 7 is no mode number, so its pair is skipped while 1 still sets full screen.
        QTest::newRow("key 7 ignored, the others apply")
            << QVariant(QByteArray("[7," + area + ",1," + f5 + "]"))
            << describe(defaultsWith(CaptureMode::screen, controlCommandF5));
        // Both numbers fit in 32 bits, so the array stays readable, but neither names a mode.
        QTest::newRow("keys 0 and 4294967295 are valid but not actions")
            << QVariant(QByteArray("[0," + area + ",4294967295," + area + ",3," + f5 + "]"))
            << describe(defaultsWith(CaptureMode::window, controlCommandF5));
        // A later pair for the same mode overwrites the earlier one.
        QTest::newRow("repeated key keeps its last value") << QVariant(QByteArray("[2," + f5 + ",2," + area + "]"))
                                                           << describe(defaultsWith(CaptureMode::area, controlShiftA));
        QTest::newRow("unknown members ignored")
            << QVariant(QByteArray(R"([2,{"keyLabel":"A","extra":[1],"keyCode":0,"carbonModifiers":4608}])"))
            << describe(defaultsWith(CaptureMode::area, controlShiftA));
        QTest::newRow("empty array") << QVariant(QByteArray("[]")) << defaults;

        // Any of these makes the whole stored value unreadable: all defaults.
        QTest::newRow("object instead of array") << QVariant(QByteArray(R"({"2":)" + area + "}")) << defaults;
        QTest::newRow("odd length") << QVariant(QByteArray("[1," + f5 + ",2]")) << defaults;
        QTest::newRow("not JSON") << QVariant(QByteArray("[2,{\"keyCode\":0")) << defaults;
        // keyCode given as a string spoils the whole table, even though the earlier pair was
        // valid.
        QTest::newRow("bad pair after a good one")
            << QVariant(QByteArray("[1," + f5 + R"(,2,{"keyCode":"0","carbonModifiers":4608,"keyLabel":"A"}])"))
            << defaults;
        QTest::newRow("label not a string")
            << QVariant(QByteArray(R"([2,{"keyCode":0,"carbonModifiers":4608,"keyLabel":4}])")) << defaults;
        QTest::newRow("member missing") << QVariant(QByteArray(R"([2,{"keyCode":0,"keyLabel":"A"}])")) << defaults;
        QTest::newRow("value not an object") << QVariant(QByteArray("[2,[0,4608,\"A\"]]")) << defaults;
        QTest::newRow("key as string") << QVariant(QByteArray("[\"2\"," + area + "]")) << defaults;
        QTest::newRow("negative key") << QVariant(QByteArray("[-1," + area + "]")) << defaults;
        // 4294967296 is one past the largest 32-bit value.
        QTest::newRow("key above 32 bits") << QVariant(QByteArray("[4294967296," + area + "]")) << defaults;
        QTest::newRow("fractional key") << QVariant(QByteArray("[2.5," + area + "]")) << defaults;
        QTest::newRow("key code above 32 bits")
            << QVariant(QByteArray(R"([2,{"keyCode":4294967296,"carbonModifiers":4608,"keyLabel":"A"}])")) << defaults;
        QTest::newRow("negative modifiers")
            << QVariant(QByteArray(R"([2,{"keyCode":0,"carbonModifiers":-512,"keyLabel":"A"}])")) << defaults;
        // The same text stored as a string instead of bytes is not read.
        QTest::newRow("text instead of data") << QVariant(QString::fromLatin1("[2," + area + "]")) << defaults;
    }

    void storedTableIsRead()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);

        // An invalid QVariant writes nothing, so the file may not exist at all.
        if (stored.isValid()) {
            auto settings = openSettings();
            settings->setValue(ShortcutStore::settingsKey, stored);
            settings->sync();
        }
        // Taken after the writer synced, so it holds exactly what was stored before the store was
        // built.
        const QByteArray fileBefore = readFile(settingsPath());

        auto settings = openSettings();
        ShortcutStore store(settings.get());
        QCOMPARE(describe(store.shortcuts()), expected);
        // Flushes any write the store made, so a rewrite would show up in the comparison below.
        settings->sync();
        // Loading never rewrites what is stored, readable or not.
        QCOMPARE(readFile(settingsPath()), fileBefore);
    }

    // The slot reads the file through a second store; seeing the new value there proves the save
    // happened before the signal.
    void changesAreSavedBeforeTheChangeSignal()
    {
        auto settings = openSettings();
        ShortcutStore store(settings.get());
        QSignalSpy changed(&store, &ShortcutStore::shortcutsChanged);
        QStringList seenOnChange;
        connect(&store, &ShortcutStore::shortcutsChanged, this, [&] {
            // What a fresh reader of the settings file sees at this moment.
            const auto fresh = openSettings();
            ShortcutStore reader(fresh.get());
            seenOnChange.append(describe(reader.shortcuts()));
        });

        store.setShortcut(CaptureMode::window, controlCommandF5);
        QCOMPARE(store.currentShortcut(CaptureMode::window), controlCommandF5);
        QCOMPARE(seenOnChange, QStringList {describe(defaultsWith(CaptureMode::window, controlCommandF5))});
        QCOMPARE(changed.count(), 1);

        const QVariant stored = storedValue();
        // The value is saved as bytes of compact JSON: no spaces, no line breaks, and an array at
        // the top.
        QCOMPARE(stored.typeId(), QMetaType::QByteArray);
        const QByteArray bytes = stored.toByteArray();
        QVERIFY2(!bytes.contains(' ') && !bytes.contains('\n'), bytes.constData());
        QVERIFY(bytes.startsWith('['));

        // After a reset the key still holds data: the three defaults encoded as pairs 1, 2 and 3.
        store.resetToDefaults();
        QCOMPARE(seenOnChange.size(), 2);
        QCOMPARE(seenOnChange.last(), describe(ShortcutStore::defaultShortcuts()));
        QCOMPARE(changed.count(), 2);
        const auto decoded = decodeShortcutPairs(storedValue().toByteArray());
        QVERIFY(decoded);
        QCOMPARE(decoded->keys(), (QList<quint32> {1, 2, 3}));
        // 20, 21 and 23 are the key codes of 3, 4 and 5; 0x0A00 is Alt+Shift.
        QCOMPARE(decoded->value(1), (Shortcut {20, 0x0A00, QStringLiteral("3")}));
        QCOMPARE(decoded->value(2), (Shortcut {21, 0x0A00, QStringLiteral("4")}));
        QCOMPARE(decoded->value(3), (Shortcut {23, 0x0A00, QStringLiteral("5")}));
    }

    // Reading defaults when nothing is stored must not create the settings key.
    void freshUserGetsDefaultsAndNothingIsWritten()
    {
        auto settings = openSettings();
        ShortcutStore store(settings.get());
        QCOMPARE(
            ShortcutStore::displayLabel(store.currentShortcut(CaptureMode::screen)), QStringLiteral("Alt+Shift+3"));
        QCOMPARE(ShortcutStore::displayLabel(store.currentShortcut(CaptureMode::area)), QStringLiteral("Alt+Shift+4"));
        QCOMPARE(
            ShortcutStore::displayLabel(store.currentShortcut(CaptureMode::window)), QStringLiteral("Alt+Shift+5"));
        settings->sync();
        QVERIFY(!openSettings()->contains(ShortcutStore::settingsKey));
    }

    // editing is the mode being recorded, given by number.
    void conflictingMode_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<int>("editing");
        QTest::addColumn<int>("expected"); // the mode's number; 0 for none

        const quint32 altShift = ShortcutModifier::alt | ShortcutModifier::shift;
        // A mode's own shortcut is never reported as a clash with itself.
        QTest::newRow("own shortcut") << 21u << altShift << 2 << 0;
        QTest::newRow("full screen's while editing area") << 20u << altShift << 2 << 1;
        QTest::newRow("window's while editing full screen") << 23u << altShift << 1 << 3;
        // A clash needs both the key code and the whole mask to match.
        QTest::newRow("same key, other modifiers") << 20u << quint32(ShortcutModifier::alt) << 2 << 0;
        // 22 is the 6 key, which no default uses.
        QTest::newRow("same modifiers, other key") << 22u << altShift << 2 << 0;
    }

    void conflictingMode()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, modifiers);
        QFETCH(int, editing);
        QFETCH(int, expected);

        ShortcutStore store(nullptr);
        // captureModeFromNumber returns an optional; the rows use only 1 to 3, so it always has a
        // value here.
        const auto conflict = store.conflictingMode(keyCode, modifiers, *captureModeFromNumber(editing));
        QCOMPARE(conflict ? int(captureModeNumber(*conflict)) : 0, expected);
    }

    // Only key code and mask are compared, so a different label still clashes.
    void conflictsIgnoreLabels()
    {
        ShortcutStore store(nullptr);
        store.setShortcut(CaptureMode::window, Shortcut {96, 0x1100, QStringLiteral("whatever")});
        QCOMPARE(store.conflictingMode(96, 0x1100, CaptureMode::area), std::optional(CaptureMode::window));
    }

    // The text every view shows for a shortcut: the desktop's own words, in
    // Qt's order, whatever label was stored with the key.
    void nativeKeyText_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<QString>("storedLabel");
        QTest::addColumn<QString>("text");
        // Masks traced by the rows: 0x0100 is Super, 0x0200 Shift, 0x0800 Alt and 0x1000 Ctrl, so
        // 0x0A00 is Alt+Shift and 0x1B00 all four.
        QTest::newRow("default area") << 21u << 0x0A00u << "4"
                                      << "Alt+Shift+4";
        QTest::newRow("all four, fixed order") << 96u << 0x1B00u << "F5"
                                               << "Super+Ctrl+Alt+Shift+F5";
        QTest::newRow("super alone") << 0u << 0x0100u << "A"
                                     << "Super+A";
        QTest::newRow("control shift") << 0u << 0x1200u << "A"
                                       << "Ctrl+Shift+A";
        QTest::newRow("no modifiers") << 122u << 0u << "F1"
                                      << "F1";
        // Bits outside those four leave no trace in the text.
        QTest::newRow("other bits only") << 122u << 0x00FFu << "F1"
                                         << "F1";
        // Keys stored with a symbol for a label read as the desktop names them.
        QTest::newRow("return") << 36u << 0x1000u << "\u21A9"
                                << "Ctrl+Return";
        QTest::newRow("left arrow") << 123u << 0x0800u << "\u2190"
                                    << "Alt+Left";
        QTest::newRow("page down") << 121u << 0x1000u << "\u21DF"
                                   << "Ctrl+PgDown";
        QTest::newRow("space") << 49u << 0x0900u << "Space"
                               << "Super+Alt+Space";
        QTest::newRow("punctuation") << 44u << 0x1000u << "/"
                                     << "Ctrl+/";
        // The key name comes from the key code, not from the stored lower-case label.
        QTest::newRow("lower-case label of a letter") << 40u << 0x0800u << "k"
                                                      << "Alt+K";
        // A key code outside the table keeps its stored label.
        QTest::newRow("unknown key") << 200u << 0x0A00u << "\u00A7"
                                     << "Alt+Shift+\u00A7";
    }

    void nativeKeyText()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, mask);
        QFETCH(QString, storedLabel);
        QFETCH(QString, text);
        QCOMPARE(ShortcutStore::displayLabel(Shortcut {keyCode, mask, storedLabel}), text);
    }

    // The keysym arrives with the modifiers applied, yet the label names the key without them.
    void keyLabelForEvent_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<quint32>("keysym"); // as X reports it with the modifiers applied
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");

        const auto row = [](const char *name, int qtKey, int modifiers, quint32 keysym, const char *text,
                             const char *label) {
            QTest::newRow(name) << qtKey << modifiers << keysym << QString::fromUtf8(text) << QString::fromUtf8(label);
        };
        const int shift = Qt::ShiftModifier;
        const int controlOption = Qt::ControlModifier | Qt::AltModifier;
        row("a", Qt::Key_A, 0, 0x61, "a", "A");
        row("shift a", Qt::Key_A, shift, 0x41, "A", "A");
        row("a with caps lock", Qt::Key_A, 0, 0x41, "A", "A");
        // Shift+4 reports the dollar keysym, which maps back to the 4 key, so the label is 4.
        row("shift 4 is 4, not $", Qt::Key_Dollar, shift, 0x24, "$", "4");
        row("shift slash", Qt::Key_Question, shift, 0x3f, "?", "/");
        // Empty text does not matter; the label comes from the keysym.
        row("control option 3", Qt::Key_3, controlOption, 0x33, "", "3");
        row("return", Qt::Key_Return, 0, 0xff0d, "\r", "↩");
        row("shift tab", Qt::Key_Backtab, shift, 0xfe20, "", "⇥");
        row("space", Qt::Key_Space, 0, 0x20, " ", "Space");
        row("backspace", Qt::Key_Backspace, 0, 0xff08, "\b", "⌫");
        row("forward delete", Qt::Key_Delete, 0, 0xffff, "", "⌦");
        row("page down", Qt::Key_PageDown, 0, 0xff56, "", "⇟");
        row("left arrow", Qt::Key_Left, 0, 0xff51, "", "←");
        row("F1", Qt::Key_F1, 0, 0xffbe, "", "F1");
        row("F12", Qt::Key_F12, 0, 0xffc9, "", "F12");
        // Escape is labelled ? even though the event carries a character.
        row("escape has no characters", Qt::Key_Escape, 0, 0xff1b, "\x1b", "?");
        row("print key, outside the table", Qt::Key_Print, 0, 0xff61, "", "?");
        // A keysym outside the table falls back to the event's text, upper-cased.
        row("u umlaut, outside the table", Qt::Key_Udiaeresis, 0, 0xfc, "ü", "Ü");
        // Upper-casing ß gives the two letters SS.
        row("sharp s upper-cases to two letters", Qt::Key_ssharp, 0, 0xdf, "ß", "SS");
        // With keysym 0 the label also comes from the text.
        row("no keysym from the platform", Qt::Key_B, 0, 0, "b", "B");
    }

    void keyLabelForEvent()
    {
        QFETCH(int, qtKey);
        QFETCH(int, modifiers);
        QFETCH(quint32, keysym);
        QFETCH(QString, text);
        QFETCH(QString, label);

        const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers), 0, keysym, 0, text);
        QCOMPARE(ShortcutStore::keyLabelForEvent(event), label);
    }

    void keyCodeTable_data()
    {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<quint32>("keysym");
        // A non-zero shifted keysym must map back to the same key code as the plain one.
        QTest::addColumn<quint32>("shiftedKeysym"); // 0: none
        QTest::newRow("A") << 0u << 0x61u << 0x41u;
        // Key code 10 has no keysym, as keyCodeTableRoundTrips checks.
        QTest::newRow("B, after the gap at 10") << 11u << 0x62u << 0x42u;
        QTest::newRow("3") << 20u << 0x33u << 0x23u;
        QTest::newRow("4") << 21u << 0x34u << 0x24u;
        QTest::newRow("5") << 23u << 0x35u << 0x25u;
        // Codes do not follow digit order: 6 is 22 while 5 is 23.
        QTest::newRow("6") << 22u << 0x36u << 0x5eu;
        QTest::newRow("quote") << 39u << 0x27u << 0x22u;
        QTest::newRow("grave") << 50u << 0x60u << 0x7eu;
        QTest::newRow("return") << 36u << 0xff0du << 0u;
        QTest::newRow("tab") << 48u << 0xff09u << 0xfe20u;
        QTest::newRow("escape") << 53u << 0xff1bu << 0u;
        QTest::newRow("forward delete") << 117u << 0xffffu << 0u;
        QTest::newRow("F1") << 122u << 0xffbeu << 0u;
        QTest::newRow("F10") << 109u << 0xffc7u << 0u;
        QTest::newRow("down") << 125u << 0xff54u << 0u;
    }

    void keyCodeTable()
    {
        QFETCH(quint32, keyCode);
        QFETCH(quint32, keysym);
        QFETCH(quint32, shiftedKeysym);
        QCOMPARE(keysymForKeyCode(keyCode), std::optional(keysym));
        QCOMPARE(keyCodeForKeysym(keysym), std::optional(keyCode));
        if (shiftedKeysym)
            QCOMPARE(keyCodeForKeysym(shiftedKeysym), std::optional(keyCode));
    }

    void keyCodeTableRoundTrips()
    {
        // Each code from 0 to 255 that has a keysym must map back to itself.
        for (quint32 keyCode = 0; keyCode < 256; ++keyCode) {
            const auto keysym = keysymForKeyCode(keyCode);
            if (keysym)
                QCOMPARE(keyCodeForKeysym(*keysym), std::optional(keyCode));
        }
        // Every key with a fixed label can be registered.
        const auto labels = ShortcutStore::specialKeyLabels();
        // Each key of specialKeyLabels is a key code that must have a keysym.
        for (auto it = labels.cbegin(); it != labels.cend(); ++it)
            QVERIFY2(keysymForKeyCode(it.key()), qPrintable(it.value()));
        QCOMPARE(keysymForKeyCode(10), std::nullopt);
        QCOMPARE(keyCodeForKeysym(0), std::nullopt);
        QCOMPARE(keyCodeForKeysym(0xff61), std::nullopt); // Print
    }
};

// Runs under a full GUI application object.
QTEST_MAIN(TestShortcutStore)
#include "test_shortcut_store.moc"
