#pragma once

#include <QWidget>

#include <functional>

class QSettings;

namespace velkin {

class EditorControls;
class EditorModel;
class EditorPreview;
class EditorToolbar;
class MainThreadScheduler;

// The content of an editor window: toolbar, preview, controls, tinted with
// the program's accent.
class EditorView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize minimumContentSize {760, 540};

    // `settings` keeps the last folder saved to.
    EditorView(EditorModel &model, MainThreadScheduler &scheduler, QSettings &settings, QWidget *parent = nullptr);

    EditorToolbar *toolbar() const { return m_toolbar; }
    EditorPreview *preview() const { return m_preview; }
    EditorControls *controls() const { return m_controls; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyAccent();

    EditorModel &m_model;
    EditorToolbar *m_toolbar = nullptr;
    EditorPreview *m_preview = nullptr;
    EditorControls *m_controls = nullptr;
};

} // namespace velkin
