#pragma once

#include "library/snap_store.h"
#include "shortcuts/shortcut_store.h"

#include <QObject>

#include <functional>
#include <memory>

namespace velkin {

class CaptureManager;

// The application-wide state every view and flow reaches. Owns the snap store
// and, from its first use, the capture coordinator. Main thread only.
class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool screenPermissionDenied READ screenPermissionDenied NOTIFY screenPermissionDeniedChanged)

public:
    // Builds the capture coordinator that delivers its snaps to `store`.
    using CaptureFactory = std::function<std::unique_ptr<CaptureManager>(SnapStore *store)>;

    AppState(SnapStore::Dependencies storeDependencies, CaptureFactory captureFactory, QObject *parent = nullptr);
    ~AppState() override;

    bool screenPermissionDenied() const { return m_screenPermissionDenied; }
    void setScreenPermissionDenied(bool denied);

    // What the desktop, not this program, decides; set at start from the
    // platform (and again when a later answer from the desktop changes it),
    // for the panel's texts. Captures may be refused by the desktop
    // and are allowed in its own settings; global shortcuts are bound in its
    // keyboard settings (to "velkin-snap capture area|window|screen").
    struct DesktopSettings
    {
        bool allowCapture = false;
        bool bindShortcuts = false;

        bool operator==(const DesktopSettings &) const = default;
    };
    const DesktopSettings &desktopSettings() const { return m_desktopSettings; }
    void setDesktopSettings(const DesktopSettings &settings);

    SnapStore *store() const { return m_store.get(); }
    ShortcutStore *shortcuts() const { return m_shortcuts.get(); }
    // Created on first use.
    CaptureManager *capture();

    void refreshScreenPermission();

Q_SIGNALS:
    void screenPermissionDeniedChanged(bool denied);
    void desktopSettingsChanged();

private:
    bool m_screenPermissionDenied = false;
    DesktopSettings m_desktopSettings;
    std::unique_ptr<SnapStore> m_store;
    std::unique_ptr<ShortcutStore> m_shortcuts;
    CaptureFactory m_captureFactory;
    std::unique_ptr<CaptureManager> m_capture;
};

} // namespace velkin
