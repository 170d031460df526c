#pragma once

#include <QLabel>

namespace velkin {

// A one-line label that gives up its width before anything beside it does:
// it asks for its whole text but takes less, then ends the text in "…".
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // What the label shows at its current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velkin
