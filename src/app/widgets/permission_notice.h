#pragma once

#include <QAbstractButton>

namespace velkin {

// The orange notice shown while screen capture is not allowed; a click opens
// the system's settings for it. Where the desktop itself decides (a Wayland
// desktop's screenshot permission), the text sends the user to its settings.
class PermissionNotice : public QAbstractButton
{
    Q_OBJECT

public:
    static QString message(bool allowedInDesktopSettings = false);

    explicit PermissionNotice(bool allowedInDesktopSettings = false, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect(int width) const;
};

} // namespace velkin
