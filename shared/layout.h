#pragma once
// Where things stand on the 800 × 600 drawing area, as the curriculum generator and both
// programs must agree. The stroke data is fitted to the model kanji drawn exactly here and at
// this size; the programs judge a pupil's presses against it with the tolerances below. A
// change here means regenerating the curriculum.
//
// Header only, no dependencies: the stroke painting, the generator and the programs include it.

namespace mojitan::layout {

// Text cells at magnification 1: a half-width character 9 × 18, a full-width one 18 × 18.
constexpr int HALF_WIDTH_CELL = 9;
constexpr int FULL_WIDTH_CELL = 18;
constexpr int CELL_HEIGHT = 18;

// The model kanji: the reference rendering of the stroke data, the top-left of its cell and
// its magnification (h = v). At 20 × 20 it fills a 360 × 360 cell.
constexpr int MODEL_KANJI_X = 200;
constexpr int MODEL_KANJI_Y = 100;
constexpr int MODEL_KANJI_MAGNIFICATION = 20;
constexpr int MODEL_KANJI_CELL = FULL_WIDTH_CELL * MODEL_KANJI_MAGNIFICATION;

// The writing area of the pupil's main screen (both corners included); every stroke point
// lies in it.
constexpr int WRITING_AREA_LEFT = 199;
constexpr int WRITING_AREA_TOP = 99;
constexpr int WRITING_AREA_RIGHT = 570;
constexpr int WRITING_AREA_BOTTOM = 463;

// The stroke brush: a filled disc of this radius in colour 0, repeated along each segment.
constexpr float BRUSH_RADIUS = 10.0f;
constexpr int BRUSH_COLOUR = 0;

// Judging: a press passes when |px − x0| + |py − y0| is below START_TOLERANCE from the
// stroke's first point, a release when it is below END_TOLERANCE from its last point.
constexpr float START_TOLERANCE = 68.0f;
constexpr float END_TOLERANCE = 60.0f;

// Points per stroke in a stroke data file: one segment at least, the storage at most.
constexpr int MIN_STROKE_POINTS = 2;
constexpr int MAX_STROKE_POINTS = 19;

// The pictures beside the pupil program: top-left corners and the room they have before
// the edge of the drawing area.
constexpr int PC_PICTURE_X = 530, PC_PICTURE_Y = 250;       // pa1.bmp, PC-number screen
constexpr int DRIVE_PICTURE_X = 570, DRIVE_PICTURE_Y = 350; // pa2.bmp, drive screen
constexpr int PC_PICTURE_MAX_WIDTH = 800 - PC_PICTURE_X, PC_PICTURE_MAX_HEIGHT = 600 - PC_PICTURE_Y;
constexpr int DRIVE_PICTURE_MAX_WIDTH = 800 - DRIVE_PICTURE_X, DRIVE_PICTURE_MAX_HEIGHT = 600 - DRIVE_PICTURE_Y;

// The selection screens: visible cells, and the width a category name has at 2 × 2 in its
// cell and, followed by "の字", at 1 × 1 on the main screen's category label.
constexpr int CATEGORY_CELLS = 16;
constexpr int KANJI_TABLE_CELLS = 119;
constexpr int CATEGORY_CELL_WIDTH = 300;
constexpr int CATEGORY_LABEL_WIDTH = 180;

} // namespace mojitan::layout
