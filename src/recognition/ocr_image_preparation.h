#pragma once

#include <QImage>

namespace velkin {

// Turns a screen capture into what the recogniser reads best: dark text on a
// white page at a size its model was trained for.
//
// Screens mix light and dark themes, coloured buttons and bars in one image,
// and a single threshold for the whole image loses the text on one side.
// Instead the fills are found first (flat areas too thick to be strokes:
// windows, bars, buttons, gradients) and every pixel is compared with the
// nearest fill: fills become white page, and strokes that stand out from the
// fill they sit on, lighter or darker, become dark ink in proportion to their
// contrast. An image without any fill has nothing to read. Rules and frames
// around text (table grids, field borders) are then erased.
struct OcrPreparation
{
    // Neighbouring grey levels that differ by no more than this are one fill.
    int flatTolerance = 6;
    // A flat area is a fill when it holds a square of twice this side
    // (pixels of the capture); strokes of text are thinner.
    int fillThickness = 5;
    // Contrast with the background (grey levels) below which a pixel is
    // page, and from which on it is full ink.
    double faintContrast = 10.0;
    double fullContrast = 60.0;
    // Shapes of ink holding a straight run this long (pixels of the capture)
    // are rules and frames, not text, and are erased; 0 keeps them.
    int ruleLength = 40;
    // Scale factor applied after the clean-up, for scale-1 screen fonts;
    // lowered for large captures so the page stays within `maximumMegapixels`.
    int upscale = 3;
    double maximumMegapixels = 40;
};

// Returns an 8-bit grey image; a null image for a null or empty input.
QImage prepareForRecognition(const QImage &image, const OcrPreparation &options = {});

// The factor prepareForRecognition enlarges an image of `size` by.
int recognitionUpscale(const QSize &size, const OcrPreparation &options = {});

} // namespace velkin
