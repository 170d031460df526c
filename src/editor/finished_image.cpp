#include "editor/finished_image.h"

#include "editor/beautified_snap_painter.h"
#include "editor/editor_model.h"
#include "library/png_encoder.h"

namespace velkin {

QImage renderFinishedImage(EditorModel &model)
{
    model.commitTextEditing();
    BeautifiedSnapPainter view(model);
    return view.render(model.snap().scale);
}

std::optional<QByteArray> pngData(EditorModel &model)
{
    const QImage image = renderFinishedImage(model);
    if (image.isNull())
        return std::nullopt;
    // Copy, save and drag wait for this: a fast zlib level with row filters.
    QByteArray png = encodePng(image, model.snap().scale, PngOptions {1, PngOptions::RowFilters::up});
    if (png.isEmpty())
        return std::nullopt;
    return png;
}

} // namespace velkin
