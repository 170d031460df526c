/*
 * Holds the snap store and the shortcut store, both built from one set of dependencies so they
 * share the same settings. It makes the capture coordinator lazily through the factory given at
 * construction. The setters for permission and desktop settings emit their change signal only when
 * the value really differs, so repeated identical reports send nothing.
 */
#include "app/app_state.h"

#include "capture/capture_manager.h"

namespace velkin {

AppState::AppState(SnapStore::Dependencies storeDependencies, CaptureFactory captureFactory, QObject *parent)
    : QObject(parent)
    , m_store(std::make_unique<SnapStore>(storeDependencies))
    , m_shortcuts(std::make_unique<ShortcutStore>(storeDependencies.settings))
    , m_captureFactory(std::move(captureFactory))
{
}

AppState::~AppState() = default;

void AppState::setScreenPermissionDenied(bool denied)
{
    if (m_screenPermissionDenied == denied)
        return;
    m_screenPermissionDenied = denied;
    Q_EMIT screenPermissionDeniedChanged(denied);
}

void AppState::setDesktopSettings(const DesktopSettings &settings)
{
    if (m_desktopSettings == settings)
        return;
    m_desktopSettings = settings;
    Q_EMIT desktopSettingsChanged();
}

CaptureManager *AppState::capture()
{
    // Without a factory the coordinator stays null, and refreshScreenPermission then does nothing.
    // The permission connection is made once, when the coordinator is created.
    if (!m_capture && m_captureFactory) {
        m_capture = m_captureFactory(m_store.get());
        connect(m_capture.get(), &CaptureManager::screenPermissionKnown, this, &AppState::setScreenPermissionDenied);
    }
    return m_capture.get();
}

void AppState::refreshScreenPermission()
{
    if (CaptureManager *coordinator = capture())
        coordinator->refreshScreenPermission();
}

} // namespace velkin
