#pragma once

#include "editor/editor_window_factory.h"

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <functional>

class QSettings;

namespace velkin {

class EditorModel;
class EditorView;
class MainThreadScheduler;
class TextRecognizer;
class WindowActivation;

// A top-level "Velkin Snap" window around one EditorView: titled, closable,
// minimisable, resizable, 880 x 620 at first (less on a screen too small for
// that), centred on the screen under
// the pointer (where captures come from), or down and right of an editor
// still open there; the snap is its window icon.
class EditorWindow : public QWidget, public EditorWindowHandle
{
    Q_OBJECT

public:
    static constexpr QSize initialContentSize {880, 620};
    static constexpr int iconSide = 64;

    // `image` scaled to fit an iconSide square, centred; none for no image.
    static QIcon snapIcon(const QImage &image);

    // With a recogniser (not owned), the editor finds sensitive text.
    EditorWindow(EditorModel &model, MainThreadScheduler &scheduler, QSettings &settings, WindowActivation &activation,
        std::function<void()> closing, const TextRecognizer *recognizer = nullptr);

    void bringToFront() override;
    bool isShown() const override { return isVisible(); }

    EditorView *view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void placeOnScreen();

    EditorView *m_view = nullptr;
    WindowActivation &m_activation;
    std::function<void()> m_closing;
};

// Makes EditorWindows.
class EditorWindowWidgetFactory : public EditorWindowFactory
{
public:
    EditorWindowWidgetFactory(MainThreadScheduler &scheduler, QSettings &settings, WindowActivation &activation,
        const TextRecognizer *recognizer = nullptr);
    std::unique_ptr<EditorWindowHandle> create(EditorModel &model, std::function<void()> closing) override;

private:
    MainThreadScheduler &m_scheduler;
    QSettings &m_settings;
    WindowActivation &m_activation;
    const TextRecognizer *m_recognizer;
};

} // namespace velkin
