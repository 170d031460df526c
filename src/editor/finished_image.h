#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace velkin {

class EditorModel;

// The finished image at the snap's scale, with every annotation, after the
// label being typed is committed (or dropped when blank). Null on failure.
QImage renderFinishedImage(EditorModel &model);

// The finished image as PNG, recording 72 x scale pixels per inch. None when
// rendering or encoding fails.
std::optional<QByteArray> pngData(EditorModel &model);

} // namespace velkin
