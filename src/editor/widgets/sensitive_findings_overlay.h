#pragma once

#include <QRectF>
#include <QWidget>

#include <optional>

namespace velkin {

class EditorModel;
class EditorPreview;
class SensitiveReview;

// Shows the findings under review over the preview: a dashed box labelled
// with its kind for each pending one, the pixelated snap in a solid box for
// each accepted one. A click on a box accepts it (or puts an accepted one
// back), a click on the "×" of its label drops it. The overlay takes only
// those clicks: everywhere else the preview gets them as before.
class SensitiveFindingsOverlay : public QWidget
{
    Q_OBJECT

public:
    SensitiveFindingsOverlay(EditorPreview *preview, EditorModel &model, SensitiveReview &review);

    // Where finding `index` shows, in this widget: its box and its label
    // with the label's drop button; none when it is not shown.
    std::optional<QRectF> boxArea(int index) const;
    std::optional<QRectF> dropArea(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Placed
    {
        QRectF box;
        QRectF label;
        QRectF drop;
    };
    std::optional<Placed> placed(int index) const;
    QRectF shownArea() const;
    void follow(bool repaint);

    EditorPreview *m_preview;
    EditorModel &m_model;
    SensitiveReview &m_review;
    QRegion m_laidOutMask;
};

} // namespace velkin
