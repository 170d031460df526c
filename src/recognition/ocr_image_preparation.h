#pragma once

#include <QImage>
#include <QList>
#include <QRect>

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
// around text (table grids, field borders) are then erased, and the page is
// enlarged by the size of its letters.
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
    // A pixel within this distance of two fills of different grey, whose own
    // grey lies between theirs, is the smoothed edge between them: page.
    int edgeRadius = 2;
    // Shapes of ink holding a straight run this long (pixels of the capture)
    // are rules and frames, not text, and are erased; 0 keeps them.
    int ruleLength = 40;
    // After the clean-up the page is enlarged so that its typical letter
    // (the median height of letter-sized shapes of ink) reaches this many
    // pixels, the size the recogniser reads best; by no more than
    // `maximumUpscale`, and less for captures that would exceed
    // `maximumMegapixels`. Pages whose letters are already large enough are
    // left as they are.
    double letterHeight = 12;
    double maximumUpscale = 4;
    double maximumMegapixels = 40;
};

// The page the recogniser reads, and the factor it was enlarged by.
struct RecognitionPage
{
    QImage image; // 8-bit grey
    double scale = 1;
    // False when no two letter-sized shapes stand side by side as letters
    // of a word do (see holdsLetterPair): then the page holds no text.
    bool mayHoldText = false;
};

// A null page for a null or empty input.
RecognitionPage prepareForRecognition(const QImage &image, const OcrPreparation &options = {});

// The letter-sized shapes of ink (dark on a light page) in `ink`: connected
// shapes at least 4 pixels high and no more than twice as wide as high, so
// neither specks (dots, commas) nor long shapes (underlines, pictures).
QList<QRect> letterShapes(const QImage &ink);

// The median height of `shapes`; 0 when there are none.
int typicalLetterHeight(const QList<QRect> &shapes);

// Whether two of `shapes` stand side by side as neighbouring letters of a
// word do: of like height (the taller at most twice the shorter), overlapping
// by at least half the shorter's height, and with a gap of at most 0.4 of the
// taller's height (narrow letters of a monospaced font leave about 0.35). A
// row of icons leaves wider gaps; pictures and specks give
// no letter-sized pairs. A page without such a pair holds no word of two or
// more letters.
bool holdsLetterPair(QList<QRect> shapes);

// The factor prepareForRecognition enlarges a page of `size` by, whose
// typical letter is `letterHeight` pixels high (0: unknown).
double recognitionScale(const QSize &size, int letterHeight, const OcrPreparation &options = {});

} // namespace velkin
