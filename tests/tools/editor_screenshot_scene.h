#pragma once

// What the editor screenshot tools share: the dark palette, and the editor
// as users first see it, rendered into a PNG file.

#include "editor/editor_model.h"
#include "editor/main_thread_scheduler.h"
#include "editor/widgets/editor_view.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>

namespace screenshot {

inline QPalette darkPalette()
{
    QPalette palette;
    const QColor window(45, 47, 52), base(30, 31, 35), text(225, 228, 234);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(58, 61, 67));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(140, 144, 150));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 113, 120));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 113, 120));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 113, 120));
    palette.setColor(QPalette::Light, QColor(70, 73, 80));
    palette.setColor(QPalette::Midlight, QColor(62, 65, 71));
    palette.setColor(QPalette::Mid, QColor(38, 40, 44));
    palette.setColor(QPalette::Dark, QColor(25, 26, 29));
    palette.setColor(QPalette::Shadow, Qt::black);
    return palette;
}

// Lays `snap` out in an editor of the size it opens at, in the light or dark
// palette, with its recognised text and the marks `annotate` makes, and
// writes what it shows to `output`. Given a recogniser, the editor can search
// for sensitive text; `prepare` sets up the editor before it is shown.
// Returns the process's exit status.
inline int renderEditor(const velkin::Snap &snap, const std::optional<QString> &recognisedText, bool dark,
    const QString &output, const std::function<void(velkin::EditorModel &)> &annotate,
    const velkin::TextRecognizer *recognizer = nullptr, const std::function<void(velkin::EditorView &)> &prepare = {})
{
    using namespace velkin;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    EditorModel model(snap, recognisedText);
    annotate(model);

    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    QtMainThreadScheduler scheduler;
    EditorView view(model, scheduler, settings, nullptr, recognizer);
    if (prepare)
        prepare(view);
    view.resize(880, 620);
    view.show();
    QApplication::processEvents();
    if (!view.grab().save(output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}

// One mark of `tool`, dragged from `from` to `to`.
inline void mark(velkin::EditorModel &model, velkin::AnnotationTool tool, QPointF from, QPointF to)
{
    model.selectTool(tool);
    model.dragChanged(from, to);
    model.dragEnded(from, to);
}

// A text label at `at`.
inline void label(velkin::EditorModel &model, QPointF at, const QString &text)
{
    model.selectTool(velkin::AnnotationTool::text);
    model.dragEnded(at, at);
    model.textBinding(*model.editingTextID())->set(text);
    model.commitTextEditing();
}

} // namespace screenshot
