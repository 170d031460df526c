#include "editor/widgets/editor_window.h"

#include "editor/editor_model.h"
#include "editor/editor_window_placement.h"
#include "editor/sensitive_review.h"
#include "editor/widgets/editor_view.h"
#include "platform/window_activation.h"
#include "support/screen_pixels.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace velkin {

EditorWindow::EditorWindow(EditorModel &model, MainThreadScheduler &scheduler, QSettings &settings,
    WindowActivation &activation, std::function<void()> closing, const TextRecognizer *recognizer)
    : QWidget(nullptr, Qt::Window)
    , m_view(new EditorView(model, scheduler, settings, this, recognizer))
    , m_activation(activation)
    , m_closing(std::move(closing))
{
    setWindowTitle(QStringLiteral("Velkin Snap"));
    // Every editor has the same title: the task bar tells them apart by the
    // snap each one shows.
    setWindowIcon(snapIcon(model.snap().image));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(initialContentSize);
    placeOnScreen();
}

void EditorWindow::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    m_activation.activate(windowHandle());
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    // A search under way is dropped, and findings not yet decided with it.
    if (m_view->sensitiveReview())
        m_view->sensitiveReview()->cancel();
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_closing)
        m_closing();
}

QIcon EditorWindow::snapIcon(const QImage &image)
{
    if (image.isNull())
        return {};
    // A coarse step first: a full-screen snap is large, the icon small.
    const QImage coarse = image.width() > 4 * iconSide || image.height() > 4 * iconSide
        ? image.scaled(4 * iconSide, 4 * iconSide, Qt::KeepAspectRatio, Qt::FastTransformation)
        : image;
    // Drawn onto a square with alpha, an RGB32 image's fourth byte becomes
    // its alpha: it must be 0xff, whoever made the image.
    const QImage scaled
        = withOpaqueRgb32Bytes(coarse.scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QImage square(iconSide, iconSide, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage(QPoint((iconSide - scaled.width()) / 2, (iconSide - scaled.height()) / 2), scaled);
    painter.end();
    return QIcon(QPixmap::fromImage(square));
}

void EditorWindow::placeOnScreen()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Where the other editors still open on this screen are.
    QList<QPoint> openEditors;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != this && qobject_cast<EditorWindow *>(window) && window->isVisible() && window->screen() == screen)
            openEditors.append(window->pos());
    }
    // A screen too small for the usual size (a dense one at a large scale)
    // gets a smaller window, never one taller than the screen.
    const QRect available = screen->availableGeometry();
    const QSize size = editorWindowSize(initialContentSize, m_view->layout()->minimumSize(), available);
    m_view->fitMinimumWithin(size);
    resize(size);
    move(editorWindowPosition(size, available, openEditors));
}

EditorWindowWidgetFactory::EditorWindowWidgetFactory(
    MainThreadScheduler &scheduler, QSettings &settings, WindowActivation &activation, const TextRecognizer *recognizer)
    : m_scheduler(scheduler)
    , m_settings(settings)
    , m_activation(activation)
    , m_recognizer(recognizer)
{
}

std::unique_ptr<EditorWindowHandle> EditorWindowWidgetFactory::create(EditorModel &model, std::function<void()> closing)
{
    return std::make_unique<EditorWindow>(
        model, m_scheduler, m_settings, m_activation, std::move(closing), m_recognizer);
}

} // namespace velkin
