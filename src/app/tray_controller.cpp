#include "app/tray_controller.h"

#include "app/app_state.h"
#include "app/history_model.h"
#include "app/thumbnail_loader.h"
#include "app/updater_controller.h"
#include "app/widgets/history_item_delegate.h"
#include "app/widgets/history_window.h"
#include "app/widgets/panel_window.h"
#include "app/widgets/tray_icon_image.h"
#include "app/widgets/update_dialog.h"
#include "capture/capture_manager.h"
#include "platform/file_manager.h"
#include "platform/image_clipboard.h"
#include "platform/window_activation.h"
#include "shortcuts/hotkey_wiring.h"
#include "support/background_tasks.h"
#include "support/log.h"
#include "support/regular_file_read.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

namespace velkin {

namespace {

// Keeps the history's list in step with the store: the whole history once it
// has been read, arriving snaps on top, their text once recognised.
void followStore(SnapStore *store, HistoryModel *model)
{
    const auto fill
        = [store, model] { model->setItems(snapHistory(store->index(), store->snapsFolder(), store->snaps())); };
    fill();
    if (!store->isIndexLoaded()) {
        // Until the history has been read, the window shows this run's snaps; the rest follow.
        QObject::connect(store, &SnapStore::indexLoaded, model, fill, Qt::SingleShotConnection);
        store->loadIndex();
    }
    QObject::connect(store, &SnapStore::snapAdded, model, [store, model](const Snap &snap) {
        model->addItem(historyItem(snap, store->snapsFolder(), store->keepOriginals()));
    });
    QObject::connect(store, &SnapStore::snapsChanged, model, [store, model] {
        QSet<QString> recent;
        for (const Snap &snap : store->snaps())
            recent.insert(uuidString(snap.id));
        model->releaseImages(recent);
    });
    QObject::connect(store, &SnapStore::recognizedTextApplied, model,
        [model](const QString &text, const QUuid &snapId) { model->setText(uuidString(snapId), text); });
}

} // namespace

TrayController::TrayController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_scriptedCapture(m_services.state)
{
    if (ImageClipboard *clipboard = m_services.clipboard) {
        m_scriptedCapture.setClipboardWriter([clipboard](const QByteArray &png, ScriptedCapture::ClipboardDone done) {
            clipboard->putPng(png, std::move(done));
        });
    }
    if (m_services.updater) {
        connect(m_services.updater, &UpdaterController::finished, this, [this](const UpdateCheckResult &result) {
            if (m_updateDialog)
                m_updateDialog->showResult(result);
        });
    }
}

TrayController::~TrayController() = default;

void TrayController::start()
{
    if (m_started)
        return;
    m_started = true;

    if (m_services.hotkeys) {
        const QPointer<TrayController> self(this);
        wireHotkeys(m_services.hotkeys, m_services.state->shortcuts(), [self](CaptureMode mode) {
            if (self)
                self->m_services.state->capture()->capture(mode);
        });
    }

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayIcon = new QSystemTrayIcon(trayIconImage(trayInk()), this);
        m_trayIcon->setToolTip(QStringLiteral("Velkin Snap"));
        // A double click is a press (Trigger) and then DoubleClick: only the
        // press toggles, so a double click opens the panel once.
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                togglePanel();
        });
        m_trayIcon->show();
        // The icon's ink follows what the tray shows around it once the tray
        // has placed it, else the palette, light or dark.
        qApp->installEventFilter(this);
        lookAtTray(trayLookAttempts);
    } else {
        // Nowhere to put an icon: the panel is the program's window.
        showPanel();
    }
    // A long history is read once the app is up, not while it starts.
    m_services.state->store()->loadIndex();
}

PanelWindow *TrayController::panel()
{
    if (!m_panel) {
        const QPointer<TrayController> self(this);
        PanelActions actions;
        actions.capture = [self](CaptureMode mode) {
            if (!self)
                return;
            if (CaptureManager *coordinator = self->m_services.state->capture())
                coordinator->capture(mode);
        };
        actions.openEditor = [self](const Snap &snap) {
            if (self && self->m_services.openEditor)
                self->m_services.openEditor(snap);
        };
        actions.checkForUpdates = [self] {
            if (self)
                self->checkForUpdates();
        };
        actions.quit = [] { QCoreApplication::quit(); };
        actions.openHistory = [self] {
            if (self)
                self->showHistory();
        };
        // Unset where there is no settings page to open (X11 never refuses).
        if (!m_services.permissionSettingsCommand.isEmpty()) {
            actions.openPermissionSettings = [command = m_services.permissionSettingsCommand] {
                // A fixed program with fixed arguments, started without a shell.
                if (!QProcess::startDetached(command.first(), command.mid(1)))
                    logLine(QStringLiteral("VelkinSnap: cannot open the desktop's settings: ") + command.first()
                        + QStringLiteral(" did not start"));
            };
        }
        m_panel = std::make_unique<PanelWindow>(m_services.state, std::move(actions), m_trayIcon != nullptr);
        m_panel->setPlacement(m_services.placement);
        m_panel->setTaskbarHint(m_services.taskbar);
        m_panel->setKeepOpenWhile([self] {
            // A selection started from the panel has the focus now.
            return self && self->m_services.state->capture() && self->m_services.state->capture()->isSelecting();
        });
    }
    return m_panel.get();
}

void TrayController::showPanel()
{
    panel()->open(m_trayIcon ? m_trayIcon->geometry() : QRect());
}

void TrayController::togglePanel()
{
    if (m_panel && m_panel->isVisible())
        m_panel->close();
    else
        showPanel();
}

void TrayController::showHistory()
{
    if (!m_history)
        createHistoryWindow();
    m_history->show();
    m_history->raise();
    if (m_services.activation)
        m_services.activation->activate(m_history->windowHandle());
    else
        m_history->activateWindow();
}

void TrayController::createHistoryWindow()
{
    // Thumbnails as sharp as the screen shows them; at most 48 MB of them
    // in memory (about 600 at scale 1, 150 at scale 2: a window full,
    // with room to scroll back).
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;
    const QSize box = (QSizeF(HistoryItemDelegate::thumbnailBox) * ratio).toSize();
    const ThumbnailCache cache(ThumbnailCache::defaultFolder(), box);
    // A few megabytes a thousand snaps; what was made longest ago goes.
    runInBackground([cache] { cache.trim(qint64(64) << 20); });
    m_thumbnails = std::make_unique<ThumbnailLoader>(cache, 48 * 1024);
    const QPointer<TrayController> self(this);
    HistoryActions actions;
    actions.open = [self](const HistoryItem &item) {
        if (self)
            self->openHistoryItem(item);
    };
    if (m_services.fileManager) {
        actions.showInFolder
            = [fileManager = m_services.fileManager](const HistoryItem &item) { fileManager->showItem(item.filePath); };
    }
    m_history = std::make_unique<HistoryWindow>(m_thumbnails.get(), std::move(actions), m_services.settings);
    followStore(m_services.state->store(), m_history->model());
}

void TrayController::openHistoryItem(const HistoryItem &item)
{
    // A snap of this run: the store's copy, with its image in memory.
    for (const Snap &snap : m_services.state->store()->snaps()) {
        if (uuidString(snap.id) == item.id) {
            if (m_services.openEditor)
                m_services.openEditor(snap);
            return;
        }
    }
    Snap snap;
    snap.id = QUuid::fromString(item.id);
    if (snap.id.isNull()) // a hand-made entry: known by its file
        snap.id = QUuid::createUuidV5(QUuid(), item.filePath.isEmpty() ? item.id : item.filePath);
    snap.createdAt = item.createdAt;
    snap.kind = kindFromRawValue(item.kind).value_or(Snap::Kind::area);
    if (!item.text.isEmpty())
        snap.ocrText = item.text;
    if (!item.image.isNull()) {
        snap.image = item.image;
        snap.scale = item.scale;
        if (m_services.openEditor)
            m_services.openEditor(snap);
        return;
    }
    const QPointer<TrayController> self(this);
    const QString path = item.filePath;
    runInBackground([self, snap, path]() mutable {
        const RegularFileRead file = readRegularFile(path, ThumbnailCache::maximumSourceFileSize);
        QImage image;
        if (file.status == RegularFileRead::Status::read)
            image = QImage::fromData(file.bytes);
        if (image.isNull()) {
            logLine(QStringLiteral("VelkinSnap: cannot open snap ") + path + QStringLiteral(": ")
                + (file.problem.isEmpty() ? QStringLiteral("no image could be read") : file.problem));
            return;
        }
        // Our originals record 72 dots per inch for each pixel per point; a
        // file that records nothing reads as the toolkit's default: scale 1.
        const bool recorded = image.dotsPerMeterX() != QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
        snap.scale = recorded ? std::max(1.0, std::round(image.dotsPerMeterX() * 0.0254 / 72.0 * 100) / 100) : 1.0;
        snap.image = image;
        QMetaObject::invokeMethod(
            qApp,
            [self, snap] {
                if (self && self->m_services.openEditor)
                    self->m_services.openEditor(snap);
            },
            Qt::QueuedConnection);
    });
}

void TrayController::checkForUpdates()
{
    if (!m_services.updater)
        return;
    if (!m_updateDialog) {
        m_updateDialog = std::make_unique<UpdateDialog>();
        connect(m_updateDialog.get(), &UpdateDialog::openPageRequested, this,
            [](const QUrl &url) { QDesktopServices::openUrl(url); });
    }
    if (!m_services.updater->isChecking())
        m_updateDialog->showChecking();
    m_updateDialog->show();
    m_updateDialog->raise();
    m_updateDialog->activateWindow();
    m_services.updater->checkForUpdates();
}

bool TrayController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && m_trayIcon)
        m_trayIcon->setIcon(trayIconImage(trayInk()));
    return QObject::eventFilter(watched, event);
}

QColor TrayController::trayInk() const
{
    return velkin::trayInk(m_trayBackground, qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

void TrayController::lookAtTray(int attemptsLeft)
{
    // Only an X11 tray can be looked at: its icon is a window of ours on the
    // screen. A tray that has not placed the icon yet is looked at again.
    if (!m_trayIcon || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QRect place = m_trayIcon->geometry();
    QScreen *screen = place.isValid() ? QGuiApplication::screenAt(place.center()) : nullptr;
    if (!screen) {
        if (attemptsLeft > 1)
            QTimer::singleShot(trayLookIntervalMs, this, [this, attemptsLeft] { lookAtTray(attemptsLeft - 1); });
        return;
    }
    const QRect inScreen = place.translated(-screen->geometry().topLeft());
    const QImage grab
        = screen->grabWindow(0, inScreen.x(), inScreen.y(), inScreen.width(), inScreen.height()).toImage();
    const int glyphSide = qRound(trayIconImageSide * grab.devicePixelRatio());
    m_trayBackground = trayBackground(grab, glyphSide);
    m_trayIcon->setIcon(trayIconImage(trayInk()));
}

bool TrayController::perform(
    const Command &command, const ScriptedCapture::Reply &reply, const ScriptedCapture::WhenCallerGone &whenGone)
{
    if (command.kind == Command::Kind::capture) {
        m_scriptedCapture.run(command, reply, whenGone);
        return true;
    }
    if (!perform(command.kind))
        return false;
    reply(QStringLiteral("ok"));
    return true;
}

bool TrayController::perform(Command::Kind command)
{
    switch (command) {
    case Command::Kind::launch:
    case Command::Kind::panel:
        showPanel();
        return true;
    case Command::Kind::quit:
        QCoreApplication::quit();
        return true;
    case Command::Kind::history:
        showHistory();
        return true;
    default:
        return false;
    }
}

} // namespace velkin
